// Cells of the relation signs the notation modules share. A sign that includes
// equality is its strict sign followed by the equals cell, and a negated sign is
// dot 4 followed by the sign it negates, so that none of them reads as another
// ("x ≤ 3" never as "x < 3", "≠" never as "=").
export const NOT_EQUAL = "4 2356";
export const NOT_ELEMENT = "4 15";
export const LESS_OR_EQUAL = "126 2356";
export const GREATER_OR_EQUAL = "345 2356";
export const EQUIVALENT = "456 2356";

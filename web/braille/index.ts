export * from "./types";
export * from "./ascii-tables";
export * from "./coding";
export * from "./encoders";
export * from "./print-settings";
export * from "./modules";

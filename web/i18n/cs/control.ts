// The braille controls: each one's name and the sentence of its description.
// The description's dots ("Braille: bod 6.") are added by the control
// catalogue from the same data as the English ones, so they are not written here.
import type { Catalogue } from "../catalogues";

/** Member name, name, description sentence. */
type Control = [member: string, label: string, sentence: string];

// The pitch keeps the letter that its chip, its palette button and the
// button's tooltip show, so one note has one name everywhere.
const PITCHES = ["C", "D", "E", "F", "G", "A", "B"];
const DURATIONS: [value: number, adjective: string][] = [
  [1, "Celá"], [2, "Půlová"], [4, "Čtvrťová"], [8, "Osminová"], [16, "Šestnáctinová"],
];
const INTERVALS = ["", "", "sekunda", "tercie", "kvarta", "kvinta", "sexta", "septima", "oktáva"];
const PIECES: [name: string, king: string, queen: string, rook: string, bishop: string, knight: string, pawn: string][] = [
  ["White", "Bílý král", "Bílá dáma", "Bílá věž", "Bílý střelec", "Bílý jezdec", "Bílý pěšec"],
  ["Black", "Černý král", "Černá dáma", "Černá věž", "Černý střelec", "Černý jezdec", "Černý pěšec"],
];
const PIECE_MEMBERS = ["King", "Queen", "Rook", "Bishop", "Knight", "Pawn"];

function families(): Control[] {
  const out: Control[] = [];
  for (const [colour, ...names] of PIECES) {
    PIECE_MEMBERS.forEach((piece, i) => {
      const name = names[i]!;
      out.push([`Chess${piece}${colour}`, name, `Šachová figurka: ${name.toLowerCase()}.`]);
    });
  }
  for (const [value, adjective] of DURATIONS) {
    for (const pitch of PITCHES) {
      const label = `${adjective} nota ${pitch}`;
      out.push([`MusicNote${pitch}${value}`, label, `${label}.`]);
    }
    out.push([`MusicRest${value}`, `${adjective} pomlka`, `${adjective} pomlka.`]);
  }
  for (let o = 1; o <= 7; o++) {
    const label = `${o}. oktáva`;
    out.push([`MusicOctave${o}`, label, o === 4 ? `${label} (jednočárkovaná, se středním C).` : `${label}.`]);
  }
  for (let i = 2; i <= 8; i++) {
    const label = `Interval ${INTERVALS[i]}`;
    out.push([`MusicInterval${i}`, label, `${label}.`]);
  }
  return out;
}

const controls = (): Control[] => [
  ["CapitalLetter", "Velké písmeno", "Označí následující písmeno jako velké."],
  ["CapitalWord", "Slovo velkými písmeny", "Označí následující slovo jako psané velkými písmeny."],
  ["CapitalPassage", "Úsek velkými písmeny", "Označí veškerý text až po ukončovací znak jako psaný velkými písmeny."],
  ["CapitalTerminator", "Konec úseku velkými písmeny", "Ukončí úsek psaný velkými písmeny."],
  ["Grade1Word", "Slovo v plnopisu", "Přepne následující slovo do plnopisu (bez zkratek)."],
  ["Grade1Passage", "Úsek v plnopisu", "Přepne veškerý text až po ukončovací znak do plnopisu."],
  ["Grade1Terminator", "Konec úseku v plnopisu", "Ukončí úsek v plnopisu."],
  ["NumberIndicator", "Číselný znak", "Přepne do číselného režimu."],
  ["LetterIndicator", "Písmenný znak", "Vrátí se z číselného režimu k písmenům."],
  ["FillBlank", "Mezera k doplnění", "Mezera, kterou čtenář doplní."],
  ["ItalicOpen", "Začátek kurzívy", "Zahájí zvýraznění kurzívou."],
  ["ItalicClose", "Konec kurzívy", "Ukončí zvýraznění kurzívou."],
  ["BoldOpen", "Začátek tučného písma", "Zahájí zvýraznění tučným písmem."],
  ["BoldClose", "Konec tučného písma", "Ukončí zvýraznění tučným písmem."],
  ["UnderlineOpen", "Začátek podtržení", "Zahájí zvýraznění podtržením."],
  ["UnderlineClose", "Konec podtržení", "Ukončí zvýraznění podtržením."],
  ["FractionOpen", "Začátek zlomku", "Zahájí zápis zlomku."],
  ["FractionClose", "Konec zlomku", "Ukončí zápis zlomku."],
  ["CodeBlockOpen", "Začátek bloku kódu", "Zahájí blok kódu (rozšíření pro programování)."],
  ["CodeBlockClose", "Konec bloku kódu", "Ukončí blok kódu (rozšíření pro programování)."],
  ["ArrowRight", "Šipka vpravo", "Šipka směřující doprava."],
  ["ArrowLeft", "Šipka vlevo", "Šipka směřující doleva."],
  ["ArrowUp", "Šipka nahoru", "Šipka směřující nahoru."],
  ["ArrowDown", "Šipka dolů", "Šipka směřující dolů."],
  ["ArrowUpRight", "Šipka vpravo nahoru", "Šipka směřující nahoru a doprava."],
  ["ArrowDownRight", "Šipka vpravo dolů", "Šipka směřující dolů a doprava."],
  ["ArrowDownLeft", "Šipka vlevo dolů", "Šipka směřující dolů a doleva."],
  ["ArrowUpLeft", "Šipka vlevo nahoru", "Šipka směřující nahoru a doleva."],
  ["Approx", "Přibližně rovno", "Znak přibližné rovnosti."],
  ["NotEqual", "Nerovná se", "Znak nerovnosti: negovaný znak rovnosti."],
  ["LessOrEqual", "Menší nebo rovno", "Znak menší nebo rovno."],
  ["GreaterOrEqual", "Větší nebo rovno", "Znak větší nebo rovno."],
  ["Perpendicular", "Kolmost", "Znak kolmosti."],
  ["Parallel", "Rovnoběžnost", "Znak rovnoběžnosti."],
  ["Degree", "Stupeň", "Znak stupně (úhly, teplota)."],
  ["Arcminute", "Úhlová minuta", "Úhlová minuta (jednotka úhlu, 1/60°)."],
  ["Arcsecond", "Úhlová vteřina", "Úhlová vteřina (jednotka úhlu, 1/3600°)."],
  ["PlusMinus", "Plus minus", "Znak plus minus."],
  ["Infinity", "Nekonečno", "Znak nekonečna."],
  ["PartialDeriv", "Parciální derivace", "Znak parciální derivace."],
  ["Integral", "Integrál", "Znak integrálu."],
  ["SquareRoot", "Druhá odmocnina", "Znak druhé odmocniny."],
  ["ChessCapture", "Braní (šachy)", "Braní v zápisu šachového tahu."],
  ["ChessCheck", "Šach", "Šach v zápisu šachového tahu."],
  ["ChessCheckmate", "Mat", "Mat v zápisu šachového tahu."],
  ["ChessDash", "Pomlčka (šachy)", "Pomlčka mezi poli v zápisu šachového tahu."],
  ["LogicAnd", "Konjunkce", "Logická konjunkce (a)."],
  ["LogicOr", "Disjunkce", "Logická disjunkce (nebo)."],
  ["LogicNot", "Negace", "Logická negace (ne)."],
  ["LogicBiconditional", "Bikondicionál", "Bikondicionál (právě tehdy, když)."],
  ["LogicEquiv", "Ekvivalence", "Logická ekvivalence."],
  ["LogicProvable", "Dokazatelné", "Dokazatelné z (turniket)."],
  ["LogicModels", "Vyplývání", "Sémantické vyplývání (model)."],
  ["LogicBox", "Nutnost", "Modální nutnost (čtverec)."],
  ["LogicDiamond", "Možnost", "Modální možnost (kosočtverec)."],
  ["LogicTop", "Tautologie", "Tautologie (verum, vždy pravdivé)."],
  ["LogicBottom", "Kontradikce", "Kontradikce (falsum, vždy nepravdivé)."],
  ["LogicForAll", "Pro všechna", "Obecný kvantifikátor (pro všechna)."],
  ["LogicExists", "Existuje", "Existenční kvantifikátor (existuje)."],
  ["LogicElement", "Je prvkem", "Je prvkem množiny."],
  ["LogicSubset", "Podmnožina", "Je podmnožinou."],
  ["LogicIntersect", "Průnik", "Průnik množin."],
  ["LogicUnion", "Sjednocení", "Sjednocení množin."],
  ["LogicEmpty", "Prázdná množina", "Prázdná množina."],
  ["AstroSun", "Slunce", "Slunce."],
  ["AstroMoon", "Měsíc", "Měsíc."],
  ["AstroMars", "Mars", "Planeta Mars."],
  ["AstroVenus", "Venuše", "Planeta Venuše."],
  ["AstroJupiter", "Jupiter", "Planeta Jupiter."],
  ["AstroSaturn", "Saturn", "Planeta Saturn."],
  ["AstroUranus", "Uran", "Planeta Uran."],
  ["AstroNeptune", "Neptun", "Planeta Neptun."],
  ["AstroStarFilled", "Hvězda (plná)", "Hvězda (plný symbol)."],
  ["AstroStarEmpty", "Hvězda (prázdná)", "Hvězda (prázdný symbol)."],
  ["Hbar", "Redukovaná Planckova konstanta", "Redukovaná Planckova konstanta (h s pruhem)."],
  ["Proportional", "Úměrnost", "Znak přímé úměrnosti."],
  ["OhmSign", "Ohm", "Ohm — jednotka elektrického odporu."],
  ["GraphNodeFull", "Uzel (plný)", "Plný kulatý uzel grafu."],
  ["GraphNodeEmpty", "Uzel (prázdný)", "Prázdný kulatý uzel grafu."],
  ["GraphNodeSquareFull", "Čtverec (plný)", "Plný čtvercový uzel grafu."],
  ["GraphNodeSquareEmpty", "Čtverec (prázdný)", "Prázdný čtvercový uzel grafu."],
  ["GraphNodeTriUp", "Trojúhelník nahoru", "Plný trojúhelníkový uzel směřující nahoru."],
  ["GraphNodeTriUpEmpty", "Trojúhelník nahoru (prázdný)", "Prázdný trojúhelníkový uzel směřující nahoru."],
  ["GraphNodeDiamond", "Kosočtverec (plný)", "Plný kosočtvercový uzel grafu."],
  ["GraphNodeDiamondEmpty", "Kosočtverec (prázdný)", "Prázdný kosočtvercový uzel grafu."],
  ["GraphLineHoriz", "Vodorovná čára", "Vodorovná čára grafu."],
  ["GraphLineVert", "Svislá čára", "Svislá čára grafu."],
  ["GraphLineCross", "Křížení čar", "Křížení dvou čar."],
  ["GraphLineTopT", "Čára T (nahoře)", "Rozvětvení T otevřené dolů."],
  ["GraphLineRightT", "Čára T (vpravo)", "Rozvětvení T otevřené doleva."],
  ["GraphLineLeftT", "Čára T (vlevo)", "Rozvětvení T otevřené doprava."],
  ["GraphLineBottomT", "Čára T (dole)", "Rozvětvení T otevřené nahoru."],
  ["MusicSharp", "Křížek", "Křížek: zvýší následující notu o půltón."],
  ["MusicFlat", "Béčko", "Béčko: sníží následující notu o půltón."],
  ["MusicNatural", "Odrážka", "Odrážka: ruší křížek nebo béčko."],
  ["MusicTrebleClef", "Houslový klíč", "Houslový (G) klíč."],
  ["MusicBassClef", "Basový klíč", "Basový (F) klíč."],
  ["MusicDot", "Tečka za notou", "Prodlouží předchozí notu o polovinu její hodnoty."],
  ["MusicBarLine", "Taktová čára", "Taktová čára nebo pomlčka."],
  ["CrossLatin", "Latinský kříž", "Latinský kříž."],
  ["CrossOrnate", "Zdobený kříž", "Zdobený kříž."],
  ["CrossSquare", "Čtvercový kříž", "Čtvercový kříž."],
  ["CrossMaltese", "Maltézský kříž", "Maltézský kříž."],
  ["CrossOrthodox", "Pravoslavný kříž", "Pravoslavný kříž."],
  ["Dagger", "Křížek (typografický)", "Typografický křížek (označuje také datum úmrtí)."],
  ["DoubleDagger", "Dvojitý křížek", "Dvojitý typografický křížek."],
  ["StarOfDavid", "Davidova hvězda", "Davidova hvězda."],
  ["Crescent", "Půlměsíc", "Hvězda a půlměsíc."],
  ["YinYang", "Jin a jang", "Jin a jang."],
  ["Om", "Óm", "Posvátná slabika óm (aum)."],
  ["StatMean", "Aritmetický průměr", "Značka aritmetického průměru (x s pruhem)."],
  ["StatSummation", "Suma", "Znak sumy (velké sigma)."],
  ["TimeColon", "Oddělovač času", "Odděluje hodiny od minut."],
  ["MathFloorOpen", "Začátek dolní celé části", "Zahájí výraz dolní celé části."],
  ["MathFloorClose", "Konec dolní celé části", "Ukončí výraz dolní celé části."],
  ["MathCeilOpen", "Začátek horní celé části", "Zahájí výraz horní celé části."],
  ["MathCeilClose", "Konec horní celé části", "Ukončí výraz horní celé části."],
  ["MathComposition", "Skládání", "Skládání funkcí."],
  ["MathAleph", "Alef", "Alef, mohutnost nekonečných množin."],
  ["PhoneticStress", "Hlavní přízvuk", "Značka hlavního přízvuku."],
  ["PhoneticSecStress", "Vedlejší přízvuk", "Značka vedlejšího přízvuku."],
  ["PhoneticLong", "Dlouhá samohláska", "Značka délky za dlouhou samohláskou."],
  ["ChemTripleBond", "Trojná vazba", "Trojná vazba mezi atomy."],
  ["ChemBranchOpen", "Začátek větve", "Zahájí postranní větev strukturního vzorce."],
  ["ChemBranchClose", "Konec větve", "Ukončí postranní větev strukturního vzorce."],
  ["ChemCycle", "Kruh / cyklus", "Kruh (cyklus) ve strukturním vzorci."],
  ["ChemBenzene", "Benzenové jádro", "Benzenové jádro."],
  ["ChemElectron", "Valenční elektron", "Valenční elektron."],
  ["ChemElectronPair", "Elektronový pár", "Elektronový pár."],
  ["ChemElectronUp", "Elektron se spinem nahoru", "Elektron se spinem nahoru v orbitalu."],
  ["ChemElectronDown", "Elektron se spinem dolů", "Elektron se spinem dolů v orbitalu."],
  ["ChemOrbitalLeft", "Orbital vlevo", "Levá strana rámečku orbitalu."],
  ["ChemOrbitalRight", "Orbital vpravo", "Pravá strana rámečku orbitalu."],
  ...families(),
];

const control = (): Catalogue =>
  Object.fromEntries(
    controls().flatMap(([member, label, sentence]) => [
      [`control.${member}.label`, label],
      [`control.${member}.description`, sentence],
    ]),
  );

export default control;

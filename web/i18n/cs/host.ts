// The desktop's services: native failures, the printers, the scanner and the OCR engines.
import type { Catalogue } from "../catalogues";

const host = (): Catalogue => ({
  "host.dialog.open": "Otevřít",
  "host.error.dataFolder": "složku s daty se nepodařilo vytvořit ({detail})",
  "host.error.fileOpen": "Soubor se nepodařilo otevřít: {detail}",
  "host.error.fileRead": "Soubor se nepodařilo přečíst: {detail}",
  "host.error.fileReadOnly": "Soubor je jen pro čtení: {detail}",
  "host.error.fileTooLarge": "Soubor je příliš velký: {detail}",
  "host.error.fileWrite": "Soubor se nepodařilo zapsat: {detail}",
  "host.error.ibprintLaunch": "Tiskový nástroj se nepodařilo spustit: {detail}",
  "host.error.notARegularFile": "Toto není běžný soubor (může to být složka, zařízení nebo roura): {detail}",
  "host.error.portOpen": "Port se nepodařilo otevřít ({detail})",
  "host.error.portWrite": "Do portu se nepodařilo zapisovat ({detail})",
  "host.error.printRefused":
    "Tiskový systém úlohu odmítl. Zkontrolujte v dialogu tisku název reliéfní tiskárny. Důvod: {detail}",
  "host.error.printToolRefused": "Spouští se jen tiskový nástroj dodaný s aplikací, ne „{detail}“.",
  "host.error.powershell": "Program scanimage se nepodařilo spustit: {detail}",
  "host.error.scanFailed": "Skenování se nezdařilo: {detail}",
  "host.error.scanNoFile": "Skener nevrátil žádný soubor",
  "host.error.tempWrite": "Dočasný soubor se nepodařilo zapsat: {detail}",
  "host.error.tesseractFailed": "Tesseract selhal: {detail}",
  "host.error.tesseractNotProgram": "„{detail}“ není program, který lze spustit.",
  "host.error.tesseractRefused": "Program „{detail}“ nebyl pro Tesseract vybrán, proto se nespustí. Vyberte program Tesseract v Nastavení.",
  "host.error.tesseractStart": "Tesseract se nepodařilo spustit ({detail}). Zkontrolujte cestu k programu v Nastavení.",
  "host.ibprint.embosser": "Reliéfní tiskárna (název tiskárny v CUPS)",
  "host.ibprint.title": "Tisk přes Index Braille",
  "host.lpt": "Paralelní port (LPT)",
  "host.lpt.port": "Port",
  "host.lpt.title": "Tisk na port LPT",
  "host.print.coding": "Kódování reliéfní tiskárny (64 položek, nepovinné)",
  "host.print.codingInvalid": "Kódování reliéfní tiskárny musí mít 64 položek oddělených čárkami",
  "host.print.codingItemInvalid": "Položka kódování č. {position} („{item}“) není jeden znak ani desítkový kód znaku",
  "host.print.copies": "Počet kopií",
  "host.scanner": "Skener (SANE)",
  "host.tesseract": "Tesseract (místní)",

  "ocr.assistantEngine": "Rozpoznávání pomocí AI (asistent)",
  "ocr.assistantFailed": "Požadavek na rozpoznání textu pomocí AI se nezdařil.",
  "ocr.chooseProgram.accept": "Vybrat",
  "ocr.chooseProgram.title": "Vyberte program Tesseract",
  "ocr.noTextAnswer": "Tesseract nevrátil žádný text",
  "ocr.writeFailed": "Obrázek pro rozpoznávání se nepodařilo zapsat: {detail}",

  "scanner.readFailed": "Naskenovanou stránku se nepodařilo načíst: {detail}",
});

export default host;

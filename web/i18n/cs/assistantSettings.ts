// The assistant settings dialog: providers, keys, models and the connection test.
import type { Catalogue } from "../catalogues";

const assistantSettings = (): Catalogue => ({
  "assistantSettings.advanced": "Pokročilé",
  "assistantSettings.apiKey": "Klíč API",
  "assistantSettings.baseUrl": "Základní URL",
  "assistantSettings.connected":
    "Připojeno — {count, plural, one {k dispozici je # model} few {k dispozici jsou # modely} many {k dispozici je # modelu} other {k dispozici je # modelů}}{state, select, found {, „{model}“ mezi nimi je} missing {; „{model}“ v seznamu není (přesto může fungovat)} other {}}.",
  "assistantSettings.connectionFailed": "Připojení se nezdařilo: {error}",
  "assistantSettings.contacting": "Navazuje se spojení s poskytovatelem {provider}…",
  "assistantSettings.customModel": "Vlastní ID modelu",
  "assistantSettings.customModelHint":
    "Vlastní ID modelu — schopnosti se předpokládají podle předvolby {provider}; tlačítkem Vyzkoušet připojení ověříte, že je v seznamu.",
  "assistantSettings.customModelPlaceholder": "ID modelu",
  "assistantSettings.effort": "Míra uvažování",
  "assistantSettings.effortHigh": "vysoká",
  "assistantSettings.effortHint":
    "Platí pro modely, které před odpovědí přemýšlejí (OpenAI 5.x, Gemini, DeepSeek reasoner); ostatní ji nevyužijí.",
  "assistantSettings.effortLow": "nízká",
  "assistantSettings.effortMedium": "střední",
  "assistantSettings.intro":
    "Vyberte poskytovatele a vložte jeho klíč API. Klíč se ukládá jen v tomto počítači a posílá se pouze tomuto poskytovateli.",
  "assistantSettings.keyNotSet": "nenastaven",
  "assistantSettings.keyStored": "uložen",
  "assistantSettings.keyStoredPlaceholder": "Klíč je uložen — vložením ho nahradíte",
  "assistantSettings.loadingModels": "Načítání modelů…",
  "assistantSettings.model": "Model",
  "assistantSettings.modelsFailed": "Modely se nepodařilo načíst: {error}",
  "assistantSettings.modelsFromApi": "{count, plural, one {# model} few {# modely} many {# modelu} other {# modelů}} z API",
  "assistantSettings.noModels": "API nevrátilo žádné modely",
  "assistantSettings.noModelsOption": "— žádné modely —",
  "assistantSettings.otherModel": "Jiný (zadejte ID modelu)…",
  "assistantSettings.provider": "Poskytovatel",
  "assistantSettings.providerKey": "Klíč API pro {provider}",
  "assistantSettings.reload": "Znovu načíst modely",
  "assistantSettings.reloadTitle": "Znovu načíst seznam modelů od poskytovatele",
  "assistantSettings.sameAsChat": "Stejný jako poskytovatel konverzace",
  "assistantSettings.saveFailed": "Nastavení se nepodařilo uložit: {error}",
  "assistantSettings.test": "Vyzkoušet připojení",
  "assistantSettings.vision": "Poskytovatel pro obrázky (úlohy s obrázkem)",
  "assistantSettings.visionHint":
    "Ponechte „Stejný jako poskytovatel konverzace“, pokud váš model pro konverzaci umí číst obrázky.",
});

export default assistantSettings;

export {
  formatMessage,
  defineMessage,
  formatDescriptor,
  formatNumber,
  defaultDocumentName,
  resetMessageCache,
  type MessageDescriptor,
  type MessageValues,
} from "./messages";
export {
  localeSetting,
  detectLocale,
  SUPPORTED_LOCALES,
  LOCALE_NAMES,
  LOCALE_STORAGE_KEY,
  type Locale,
  type LocaleChoice,
} from "./locale";
export { catalogues, type Catalogue } from "./catalogues";
export { loadCatalogue, registerCatalogueSupplement } from "./load";

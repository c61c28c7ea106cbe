// What the end-to-end tests reach through window.__quilletFramework when the
// host says the page is being automated (see core.ts).
export { fetch } from "./http";
export * as fs from "./fs";

// Host events (the window's close request among them).
export { listen, unlisten } from "./core";
export type { EventHandler, EventMessage, UnlistenFn } from "./core";

// The top of the front-end: nothing imports it; main.tsx mounts DesktopRoot.
export { App, type AppProps } from "./App";
export { DesktopRoot } from "./DesktopRoot";
export { announce } from "./announce";
export { desktopHost } from "./desktopHost";

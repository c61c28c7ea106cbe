export { App, panelForKey, type AppProps } from "./App";
export { DesktopRoot, handleCloseRequest } from "./DesktopRoot";
export { announce } from "./announce";
export { desktopHost, createDesktopHost } from "./desktopHost";

// A copy of the front-end inside a frame would share the autosave and reach the
// bridge of the window around it: it starts only as the top window. Imported
// first by the main module, so nothing else of the app runs in a frame.
if (window.top !== window) throw new Error("Quillet starts only as the top window");

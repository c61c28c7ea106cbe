#pragma once
// Backend-internal: what the GTK-bound command sets need of the running app.
#include <gtk/gtk.h>

namespace quillet::framework::gtk {

// The main window, parent of the native dialogs (null before it exists).
GtkWindow* main_window();

}  // namespace quillet::framework::gtk

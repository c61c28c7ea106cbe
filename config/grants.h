#pragma once
// Permission grants of the page in the window "main", for content served from the
// app's own origin only. Keys are "plugin:<set>|<command>". Nothing is denied
// explicitly; what is not listed is refused.
#include <array>
#include <string_view>

namespace quillet::config {

inline constexpr std::string_view kGrantedWindow = "main";

inline constexpr std::array<std::string_view, 132> kGrantedCommands{
    // app
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name",
    "plugin:app|register_listener", "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows", "plugin:app|version", "plugin:app|framework_version",
    // event
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // image
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",
    // menu
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
    "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    // path
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu", "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path", "plugin:tray|set_title", "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position", "plugin:webview|webview_size",
    // window: read-only queries, maximise toggle, and title/destroy for the front-end
    "plugin:window|activity_name", "plugin:window|available_monitors",
    "plugin:window|current_monitor", "plugin:window|cursor_position",
    "plugin:window|get_all_windows", "plugin:window|inner_position", "plugin:window|inner_size",
    "plugin:window|is_always_on_top", "plugin:window|is_closable", "plugin:window|is_decorated",
    "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
    "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible",
    "plugin:window|monitor_from_point", "plugin:window|outer_position", "plugin:window|outer_size",
    "plugin:window|primary_monitor", "plugin:window|scale_factor", "plugin:window|scene_identifier",
    "plugin:window|theme", "plugin:window|title", "plugin:window|internal_toggle_maximize",
    "plugin:window|set_title", "plugin:window|destroy",
    // dialog (message serves confirmations; the separate ask/confirm are not granted)
    "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message",
    // ocr: the native dialog that chooses the Tesseract program
    "plugin:ocr|choose_tesseract",
    // shell: opening only, no process spawning
    "plugin:shell|open",
    // clipboard
    "plugin:clipboard-manager|write_text", "plugin:clipboard-manager|read_text",
    // http, each behind the URL scope
    "plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_read_body",
    "plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body",
    // fs, each behind the file scope; the two scope keys name no command
    "plugin:fs|copy_file", "plugin:fs|create", "plugin:fs|exists", "plugin:fs|fstat",
    "plugin:fs|ftruncate", "plugin:fs|lstat", "plugin:fs|mkdir", "plugin:fs|open", "plugin:fs|read",
    "plugin:fs|read_dir", "plugin:fs|read_file", "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next", "plugin:fs|remove",
    "plugin:fs|rename", "plugin:fs|seek", "plugin:fs|stat", "plugin:fs|truncate", "plugin:fs|unwatch",
    "plugin:fs|watch", "plugin:fs|write", "plugin:fs|write_file", "plugin:fs|write_text_file",
    "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive",
};

// URL scope of the HTTP commands (allow list): any https address, and plain http
// to the loopback host by name or IPv4 address, any port.
inline constexpr std::array<std::string_view, 2> kHttpLoopbackHosts{"localhost", "127.0.0.1"};

}  // namespace quillet::config

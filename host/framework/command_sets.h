#pragma once
// Command sets ("plugin:<set>|<command>") and the router that takes every page
// request either to a set, behind the permission grants, or to the application's
// command handler.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "args.h"
#include "permissions.h"
#include "picked_files.h"
#include "request.h"

namespace quillet::framework {

// Which page listeners wait for which event. Main thread only.
class EventHub {
 public:
  void listen(const std::string& event, long long id) { listeners_[event].insert(id); }
  void unlisten(const std::string& event, long long id);
  bool has_listeners(const std::string& event) const;
  void clear() { listeners_.clear(); }  // the page was replaced

 private:
  std::map<std::string, std::set<long long>> listeners_;
};

// The event a page hears when the user asks to close the window.
inline constexpr const char* kCloseRequestedEvent = "quillet://close-requested";

class Engine;

// What commands may use.
struct Services {
  FileScope files;
  EventHub& events;
  const Permissions& permissions;
  // The window, the dialogs and the clipboard; null until the engine runs (and
  // in tests without a display).
  Engine* engine = nullptr;
  // The dialogs' picks, remembered for the next start.
  PickedFiles picked = {};
};

// A command of a set: its arguments (read with the command's own name in the
// error texts), the reply, and what commands may use.
using SetCommand = std::function<void(ArgReader& args, Reply reply, Services& services)>;

struct CommandSet {
  std::string name;  // "fs", "dialog", ...
  std::vector<std::pair<std::string, SetCommand>> commands;
  // Called when the page is replaced or its process ended: what the set holds
  // for that page (open requests) goes with it.
  std::function<void()> page_gone = nullptr;
};

class Router {
 public:
  void add(const CommandSet& set);
  void set_handler(CommandHandler handler) { handler_ = std::move(handler); }
  // Whether a set carries the command key "plugin:<set>|<command>".
  bool has(const std::string& key) const { return commands_.count(key) > 0; }
  void page_gone() const;
  // `local`: the request comes from a page of the app's own origin.
  void route(const std::string& cmd, Json args, const std::string& window, bool local, Reply reply,
             Services& services) const;

 private:
  std::map<std::string, SetCommand> commands_;
  std::vector<std::function<void()>> page_gone_;
  CommandHandler handler_;
};

// The sets this framework carries. Each reads its arguments here; what only
// the toolkit can do (the window, dialogs, the clipboard) it asks of the engine.
CommandSet fs_commands();
CommandSet path_commands();
CommandSet event_commands();
CommandSet window_commands();
CommandSet dialog_commands();
CommandSet clipboard_commands();
CommandSet http_commands();

}  // namespace quillet::framework

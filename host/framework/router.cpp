/*
 * Sends a page's command either to a registered plugin command or to the application handler, and
 * keeps the table of event listeners. Sets are added first; routing then checks permission, looks
 * the command up and turns exceptions into failures.
 */
#include "command_sets.h"

#include <exception>

namespace quillet::framework {

void EventHub::unlisten(const std::string& event, long long id) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(id);
  // Drops the event's entry with its last listener, so names nobody listens to do not pile up.
  if (it->second.empty()) listeners_.erase(it);
}

bool EventHub::has_listeners(const std::string& event) const {
  auto it = listeners_.find(event);
  return it != listeners_.end() && !it->second.empty();
}

void Router::add(const CommandSet& set) {
  // Set "fs" with command "read" is stored as "plugin:fs|read"; a later set with the same key
  // replaces it.
  for (const auto& [name, command] : set.commands) commands_["plugin:" + set.name + "|" + name] = command;
  if (set.page_gone) page_gone_.push_back(set.page_gone);
}

void Router::page_gone() const {
  for (const auto& hook : page_gone_) hook();
}

void Router::route(const std::string& cmd, Json args, const std::string& window, bool local, Reply reply,
                   Services& services) const {
  if (cmd.rfind("plugin:", 0) == 0) {
    // Checked before the lookup, so an ungranted name is refused whether or not it exists.
    if (!services.permissions.command_granted(cmd, window, local)) return reply(Failure{not_allowed_text(cmd)});
    auto it = commands_.find(cmd);
    if (it == commands_.end()) return reply(Failure{"Command " + cmd + " not found"});
    if (!args.is_object()) args = Json::object();
    ArgReader reader(args, cmd.substr(cmd.find('|') + 1));
    // No exception crosses the bridge: a command that throws answers with its
    // text instead.
    try {
      return it->second(reader, reply, services);
    } catch (const std::exception& e) {
      return reply(Failure{e.what()});
    } catch (...) {
      return reply(Failure{"unknown error"});
    }
  }
  Request request{cmd, args.is_null() ? Json::object() : std::move(args), window, reply};
  if (!handler_ || !handler_(request)) reply(Failure{"Command " + cmd + " not found"});
}

}  // namespace quillet::framework

// The file, path, event and window command sets.
#include <glib.h>

#include "args.h"
#include "command_sets.h"
#include "file_io.h"
#include "main_loop.h"

namespace quillet::framework {

namespace {

// Set commands report their own argument errors in the same form as the
// dispatcher, naming the command key.
template <typename T>
bool take(Result<T> r, T& out, const Reply& reply) {
  if (!r) {
    reply(Failure{r.error()});
    return false;
  }
  out = std::move(r).value();
  return true;
}

Result<std::vector<std::uint8_t>> data_arg(const Json& a, const std::string& cmd) {
  return args::bytes(a, cmd, "data");
}

}  // namespace

CommandSet fs_commands() {
  CommandSet set{"fs", {}};
  set.commands.emplace_back("read_file", [](Json& a, Reply reply, Services& s) {
    std::string path;
    if (!take(args::text(a, "read_file", "path"), path, reply)) return;
    if (auto checked = s.files.check(path); !checked) return reply(Failure{checked.error()});
    run_on_worker([scope = s.files, path, reply] {
      auto r = read_file_in_scope(scope, path);
      if (!r) return reply(Failure{r.error()});
      reply(Json::binary(std::move(r).value()));
    });
  });
  set.commands.emplace_back("write_file", [](Json& a, Reply reply, Services& s) {
    std::string path;
    if (!take(args::text(a, "write_file", "path"), path, reply)) return;
    if (auto checked = s.files.check(path); !checked) return reply(Failure{checked.error()});
    // Bytes arrive as a binary value; take them without copying when they do.
    auto it = a.find("data");
    if (it != a.end() && it->is_binary()) {
      auto holder = std::make_shared<Json>(std::move(*it));
      run_on_worker([scope = s.files, path, holder, reply] {
        const auto& bin = holder->get_binary();
        auto r = write_file_in_scope(scope, path, bin.data(), bin.size());
        reply(r ? CommandResult(Json(nullptr)) : CommandResult(Failure{r.error()}));
      });
      return;
    }
    std::vector<std::uint8_t> data;
    if (!take(data_arg(a, "write_file"), data, reply)) return;
    run_on_worker([scope = s.files, path, d = std::move(data), reply] {
      auto r = write_file_in_scope(scope, path, d.data(), d.size());
      reply(r ? CommandResult(Json(nullptr)) : CommandResult(Failure{r.error()}));
    });
  });
  return set;
}

CommandSet path_commands() {
  CommandSet set{"path", {}};
  set.commands.emplace_back("resolve_directory", [](Json& a, Reply reply, Services& s) {
    std::string dir;
    if (!take(args::text(a, "resolve_directory", "directory"), dir, reply)) return;
    if (dir == "temp") return reply(Json(s.files.temp().string()));
    if (dir == "home") return reply(Json(std::string(g_get_home_dir())));
    if (dir == "data") return reply(Json(std::string(g_get_user_data_dir())));
    if (dir == "config") return reply(Json(std::string(g_get_user_config_dir())));
    if (dir == "cache") return reply(Json(std::string(g_get_user_cache_dir())));
    reply(Failure{"unknown directory: " + dir});
  });
  set.commands.emplace_back("join", [](Json& a, Reply reply, Services&) {
    auto it = a.find("paths");
    if (it == a.end() || !it->is_array())
      return reply(Failure{"invalid args `paths` for command `join`: expected a sequence of strings"});
    std::filesystem::path joined;
    for (const Json& part : *it) {
      if (!part.is_string())
        return reply(Failure{"invalid args `paths` for command `join`: invalid type: " + args::describe(part) +
                             ", expected a string"});
      joined /= part.get<std::string>();
    }
    reply(Json(joined.string()));
  });
  return set;
}

CommandSet event_commands() {
  CommandSet set{"event", {}};
  set.commands.emplace_back("listen", [](Json& a, Reply reply, Services& s) {
    std::string event;
    if (!take(args::text(a, "listen", "event"), event, reply)) return;
    auto id = a.find("handler");
    if (id == a.end() || !id->is_number_integer())
      return reply(Failure{"invalid args `handler` for command `listen`: expected an integer"});
    s.events.listen(event, id->get<long long>());
    reply(Json(id->get<long long>()));
  });
  set.commands.emplace_back("unlisten", [](Json& a, Reply reply, Services& s) {
    std::string event;
    if (!take(args::text(a, "unlisten", "event"), event, reply)) return;
    auto id = a.find("eventId");
    if (id == a.end() || !id->is_number_integer())
      return reply(Failure{"invalid args `eventId` for command `unlisten`: expected an integer"});
    s.events.unlisten(event, id->get<long long>());
    reply(Json(nullptr));
  });
  return set;
}

CommandSet window_commands() {
  CommandSet set{"window", {}};
  set.commands.emplace_back("set_title", [](Json& a, Reply reply, Services& s) {
    std::string title;
    if (!take(args::text(a, "set_title", "title"), title, reply)) return;
    if (s.window) s.window->set_title(title);
    reply(Json(nullptr));
  });
  set.commands.emplace_back("title", [](Json&, Reply reply, Services& s) {
    reply(Json(s.window ? s.window->title() : std::string()));
  });
  set.commands.emplace_back("destroy", [](Json&, Reply reply, Services& s) {
    reply(Json(nullptr));  // answered first: the page goes with the window
    if (s.window) s.window->destroy();
  });
  return set;
}

}  // namespace quillet::framework

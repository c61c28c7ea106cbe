// The file, path, event and window command sets.
#include <glib.h>

#include <algorithm>

#include "../base/failure_text.h"
#include "args.h"
#include "command_sets.h"
#include "engine.h"
#include "file_io.h"
#include "main_loop.h"

namespace quillet::framework {

// Both commands check the path here, so a refused one fails before a worker starts. The worker's
// function then checks it again and judges the real place, since links may have changed in
// between.
CommandSet fs_commands() {
  CommandSet set{"fs", {}};
  set.commands.emplace_back("read_file", [](ArgReader& a, Reply reply, Services& s) {
    auto path = a.text("path");
    // The caller's own limit (a book's, an image's); never more than the host's.
    const auto limit = a.optional_u32("maxBytes");
    // The reader keeps a failure until it is asked, so the values read above count only after this
    // test.
    if (!a) return reply(a.failure());
    if (auto checked = s.files.check(path); !checked) return reply(Failure{checked.error()});
    // The optional itself is tested, so a maxBytes of 0 is still a limit: only an empty file then
    // passes.
    const std::size_t max_bytes = limit ? std::min<std::size_t>(*limit, kMaxReadBytes) : kMaxReadBytes;
    // The work outlives this call, so the lambda owns copies and holds no reference to the reader
    // or the services.
    run_on_worker([scope = s.files, path, max_bytes, reply] {
      auto r = read_file_in_scope(scope, path, max_bytes);
      if (!r) return reply(Failure{r.error()});
      reply(Json::binary(std::move(r).value()));
    });
  });
  set.commands.emplace_back("write_file", [](ArgReader& a, Reply reply, Services& s) {
    auto path = a.text("path");
    auto data = a.bytes("data");  // moved out of the request, not copied
    if (!a) return reply(a.failure());
    if (auto checked = s.files.check(path); !checked) return reply(Failure{checked.error()});
    run_on_worker([scope = s.files, path, data = std::move(data), reply] {
      auto r = write_file_in_scope(scope, path, data.data(), data.size());
      reply(r ? CommandResult(Json(nullptr)) : CommandResult(Failure{r.error()}));
    });
  });
  return set;
}

CommandSet path_commands() {
  CommandSet set{"path", {}};
  set.commands.emplace_back("resolve_directory", [](ArgReader& a, Reply reply, Services& s) {
    auto dir = a.text("directory");
    if (!a) return reply(a.failure());
    // Taken from the file scope, not from GLib, so the page gets the same temporary folder the
    // scope works with.
    if (dir == "temp") return reply(Json(s.files.temp().string()));
    if (dir == "home") return reply(Json(std::string(g_get_home_dir())));
    if (dir == "data") return reply(Json(std::string(g_get_user_data_dir())));
    if (dir == "config") return reply(Json(std::string(g_get_user_config_dir())));
    if (dir == "cache") return reply(Json(std::string(g_get_user_cache_dir())));
    reply(Failure{coded("unknown directory", dir)});
  });
  set.commands.emplace_back("join", [](ArgReader& a, Reply reply, Services&) {
    auto parts = a.texts("paths");
    if (!a) return reply(a.failure());
    std::filesystem::path joined;
    // An absolute part discards what came before: "/a", "b" gives "/a/b", but "/a", "/c" gives
    // "/c". Any ".." stays as written, and no access is checked here.
    for (const auto& part : parts) joined /= part;
    reply(Json(joined.string()));
  });
  return set;
}

CommandSet event_commands() {
  CommandSet set{"event", {}};
  set.commands.emplace_back("listen", [](ArgReader& a, Reply reply, Services& s) {
    auto event = a.text("event");
    auto id = a.integer("handler");
    if (!a) return reply(a.failure());
    s.events.listen(event, id);
    // The page's own handler number doubles as the event id: listening with handler 7 answers 7,
    // and unlisten takes that 7 as eventId. The hub keeps ids in a set, so a repeated listen needs
    // just one unlisten.
    reply(Json(id));
  });
  set.commands.emplace_back("unlisten", [](ArgReader& a, Reply reply, Services& s) {
    auto event = a.text("event");
    auto id = a.integer("eventId");
    if (!a) return reply(a.failure());
    s.events.unlisten(event, id);
    reply(Json(nullptr));
  });
  return set;
}

CommandSet window_commands() {
  CommandSet set{"window", {}};
  set.commands.emplace_back("set_title", [](ArgReader& a, Reply reply, Services& s) {
    auto title = a.text("title");
    if (!a) return reply(a.failure());
    // Without an engine the title is dropped and the command still succeeds; "title" then answers
    // an empty string.
    if (s.engine) s.engine->set_title(title);
    reply(Json(nullptr));
  });
  set.commands.emplace_back("title", [](ArgReader&, Reply reply, Services& s) {
    reply(Json(s.engine ? s.engine->title() : std::string()));
  });
  set.commands.emplace_back("destroy", [](ArgReader&, Reply reply, Services& s) {
    reply(Json(nullptr));  // answered first: the page goes with the window
    if (s.engine) s.engine->destroy_window();
  });
  return set;
}

}  // namespace quillet::framework

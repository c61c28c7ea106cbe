// Routing of page requests: command sets behind the grants, the nine native
// commands through the dispatcher.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <thread>

#include "commands/dispatcher.h"
#include "framework/command_sets.h"
#include "startup.h"
#include "test_support.h"

using namespace quillet;
using namespace quillet::framework;
using quillet::test::Answer;
using quillet::test::failure_of;

namespace {

// Combines two command sets with the native dispatcher, which handles names without a plugin
// prefix. The engine is null, so only commands that need no window can be run here. Services is
// handed the scope, events and permissions, so they must be declared before it.
struct Harness {
  FileScope scope{"/tmp/quillet-test-none"};
  EventHub events;
  Permissions permissions{app_settings().grants};
  Services services{scope, events, permissions, nullptr};
  Router router;
  Harness() {
    router.add(path_commands());
    router.add(event_commands());
    router.set_handler(commands::dispatch_command);
  }
  // Passing local as false makes the request look as if it came from a page that isn't the app's
  // own. Arguments default to an empty object, not to null.
  CommandResult call(const std::string& cmd, Json args = Json::object(), bool local = true) {
    Answer answer;
    router.route(cmd, std::move(args), "main", local, answer.reply(), services);
    return answer.wait();
  }
};

}  // namespace

TEST(Routing, UnknownNamesAndKeys) {
  Harness h;
  struct Case { const char* cmd; const char* text; };
  // For plugin names the grant is checked before the command is looked up, so an ungranted name
  // gets the ACL text whether or not it exists. Only a granted name with no set behind it, like
  // read_file here, gets as far as "not found". Plain names skip the ACL and fail in the
  // dispatcher.
  const Case cases[] = {
      {"nope", "Command nope not found"},
      {"Print_lpt", "Command Print_lpt not found"},  // names are case-sensitive
      {"LIST_LPT_PORTS", "Command LIST_LPT_PORTS not found"},
      {"plugin:dialog|confirm", "Command plugin:dialog|confirm not allowed by ACL"},
      {"plugin:shell|execute", "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:nothing|x", "Command plugin:nothing|x not allowed by ACL"},
      {"plugin:menu|new", "Command plugin:menu|new not allowed by ACL"},  // no such command: not granted
      {"plugin:fs|scope-app-index", "Command plugin:fs|scope-app-index not allowed by ACL"},
      {"plugin:fs|read_file", "Command plugin:fs|read_file not found"},  // granted, not built here
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(h.call(c.cmd)), c.text) << c.cmd;
  // This command is granted and answers in CoreSetsAnswer; only the non-local flag makes it fail
  // here.
  EXPECT_EQ(failure_of(h.call("plugin:path|join", {{"paths", {"/a", "b"}}}, false)),
            "Command plugin:path|join not allowed by ACL");
}

TEST(Routing, ASetCommandThatThrowsAnswersWithTheText) {
  Harness h;
  // The set borrows the name "dialog" and its commands "open" and "save" because the app's grants
  // cover them; an invented name would be stopped by the ACL before its handler ran.
  CommandSet set{"dialog", {}};
  // As a command reading an option of the wrong type through the JSON reader.
  set.commands.emplace_back("open", [](ArgReader& a, Reply reply, Services&) {
    // get<bool>() throws on a string, before reply is called. The router has to catch that and
    // answer with the exception's own text.
    reply(Json(a.setting("multiple")->get<bool>()));
  });
  // An int is not a std::exception and has no text to pass on, hence the fixed "unknown error".
  set.commands.emplace_back("save", [](ArgReader&, Reply, Services&) { throw 1; });
  h.router.add(set);
  EXPECT_EQ(h.call("plugin:dialog|open", {{"multiple", true}}).value(), true);
  EXPECT_EQ(failure_of(h.call("plugin:dialog|open", {{"multiple", "yes"}})),
            "[json.exception.type_error.302] type must be boolean, but is string");
  EXPECT_EQ(failure_of(h.call("plugin:dialog|save")), "unknown error");
}

TEST(Routing, APageThatIsGoneReachesEverySetsHook) {
  Harness h;
  int http = 0, fs = 0;
  // The third member is the hook to run when a page goes away. It isn't used up by the first call:
  // two calls of page_gone bring each set's counter to 2.
  h.router.add(CommandSet{"http", {}, [&] { ++http; }});
  h.router.add(CommandSet{"fs", {}, [&] { ++fs; }});
  h.router.page_gone();
  h.router.page_gone();
  EXPECT_EQ(http, 2);
  EXPECT_EQ(fs, 2);
}

TEST(Routing, CoreSetsAnswer) {
  Harness h;
  EXPECT_EQ(h.call("plugin:path|join", {{"paths", {"/a", "b", "c.txt"}}}).value(), "/a/b/c.txt");
  // The "temp" directory is the folder that the FileScope was built with, not the system's own.
  EXPECT_EQ(h.call("plugin:path|resolve_directory", {{"directory", "temp"}}).value(), "/tmp/quillet-test-none");
  // listen answers with the handler number it was sent, and unlisten takes that same number as
  // eventId. Removing the only listener leaves the event with none.
  EXPECT_EQ(h.call("plugin:event|listen", {{"event", "quillet://close-requested"}, {"handler", 3}}).value(), 3);
  EXPECT_TRUE(h.events.has_listeners("quillet://close-requested"));
  h.call("plugin:event|unlisten", {{"event", "quillet://close-requested"}, {"eventId", 3}});
  EXPECT_FALSE(h.events.has_listeners("quillet://close-requested"));
}

TEST(Dispatcher, ArgumentErrorsBeforeTheBody) {
  Harness h;
  struct Case { const char* cmd; Json args; const char* text; };
  // Each row fails while its arguments are being read, so no printer or tool is touched. Bytes
  // must fit 0 to 255, which makes 256 the first value refused, and copies must be a whole number
  // that isn't negative. Keys are case-sensitive: "providerid" counts as a missing providerId. A
  // null exePath is present but of the wrong type, so its message differs from that of a missing
  // key.
  const Case cases[] = {
      {"print_lpt", {{"bytes", {1, 2}}},
       "invalid args `port` for command `print_lpt`: command print_lpt missing required key port"},
      {"print_lpt", {{"port", "LPT1"}},
       "invalid args `bytes` for command `print_lpt`: command print_lpt missing required key bytes"},
      {"print_lpt", {{"bytes", {256}}, {"port", "LPT1"}},
       "invalid args `bytes` for command `print_lpt`: invalid value: integer `256`, expected u8"},
      {"print_ibprint", {{"bytes", {1}}, {"ibprintPath", "/x"}, {"embosserName", "E"}, {"copies", -1}},
       "invalid args `copies` for command `print_ibprint`: invalid value: integer `-1`, expected u32"},
      {"print_ibprint", {{"bytes", {1}}, {"ibprintPath", "/x"}, {"embosserName", "E"}, {"copies", 1.5}},
       "invalid args `copies` for command `print_ibprint`: invalid type: floating point `1.5`, expected u32"},
      {"print_ibprint", {{"bytes", {1}}, {"embosserName", "E"}},
       "invalid args `ibprintPath` for command `print_ibprint`: command print_ibprint missing required key ibprintPath"},
      {"ocr_tesseract", {{"exePath", "/t"}, {"imagePath", 7}, {"lang", "ces"}},
       "invalid args `imagePath` for command `ocr_tesseract`: invalid type: integer `7`, expected a string"},
      {"remove_temp_file", Json::object(),
       "invalid args `path` for command `remove_temp_file`: command remove_temp_file missing required key path"},
      {"assistant_get_key", {{"providerid", "openai"}},
       "invalid args `providerId` for command `assistant_get_key`: command assistant_get_key missing required key providerId"},
      {"assistant_set_key", {{"providerId", "openai"}, {"key", 5}},
       "invalid args `key` for command `assistant_set_key`: invalid type: integer `5`, expected a string"},
      {"tesseract_available", {{"exePath", nullptr}},
       "invalid args `exePath` for command `tesseract_available`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(h.call(c.cmd, c.args)), c.text) << c.cmd << " " << c.args.dump();
}

// Each required key, left out of an otherwise complete request, is named; the
// body does not run.
TEST(Dispatcher, EveryMissingRequiredKeyIsNamed) {
  Harness h;
  struct Case { const char* cmd; Json complete; std::vector<const char*> required; };
  // The complete arguments are never sent as they stand. The paths in them are harmless all the
  // same, should a body ever run. The key of assistant_set_key is not among the required ones.
  const Case cases[] = {
      {"print_lpt", {{"bytes", {1}}, {"port", "/dev/null"}}, {"bytes", "port"}},
      {"print_ibprint", {{"bytes", {1}}, {"ibprintPath", "/nonexistent/tool"}, {"embosserName", "E"}},
       {"bytes", "ibprintPath", "embosserName"}},
      {"ocr_tesseract", {{"exePath", "/nonexistent/tesseract"}, {"imagePath", "/nonexistent.png"}, {"lang", "ces"}},
       {"exePath", "imagePath", "lang"}},
      {"remove_temp_file", {{"path", "/nonexistent"}}, {"path"}},
      {"assistant_get_key", {{"providerId", "openai"}}, {"providerId"}},
      {"assistant_set_key", {{"providerId", "openai"}, {"key", nullptr}}, {"providerId"}},
      {"tesseract_available", {{"exePath", "/nonexistent"}}, {"exePath"}},
  };
  for (const auto& c : cases) {
    for (const std::string key : c.required) {
      // A new copy for each key means that exactly one is missing at a time; ocr_tesseract, with
      // three required keys, is therefore sent three times.
      Json args = c.complete;
      args.erase(key);
      EXPECT_EQ(failure_of(h.call(c.cmd, args)), "invalid args `" + key + "` for command `" + c.cmd + "`: command " +
                                                     c.cmd + " missing required key " + key)
          << c.cmd;
    }
  }
  // With nothing at all, the first key of the table's order is the one named.
  EXPECT_EQ(failure_of(h.call("print_ibprint")),
            "invalid args `bytes` for command `print_ibprint`: command print_ibprint missing required key bytes");
  EXPECT_EQ(failure_of(h.call("ocr_tesseract")),
            "invalid args `exePath` for command `ocr_tesseract`: command ocr_tesseract missing required key exePath");
}

// Quick commands answer inside the request callback; long ones only later, from
// the worker through the main loop.
TEST(Dispatcher, EveryNameIsHandledAndArgumentsAreOptionalWhereNoneAreTaken) {
  Harness h;
  // The flag says whether the answer is already there when route returns.
  const std::pair<const char*, bool> names[] = {
      {"print_lpt", false},        {"scan_image", false},        {"print_ibprint", false},
      {"ocr_tesseract", false},    {"list_lpt_ports", true},     {"remove_temp_file", true},
      {"assistant_get_key", true}, {"assistant_set_key", true},  {"tesseract_available", true},
  };
  for (const auto& [name, quick] : names) {
    Answer answer;
    h.router.route(name, Json::object(), "main", true, answer.reply(), h.services);
    // This must be checked before wait(), which lets a late answer come in. Long commands answer
    // late even when the empty arguments are what they fail on: print_lpt lacks its port, yet has
    // no result at this point.
    EXPECT_EQ(answer.result.has_value(), quick) << name;
    EXPECT_NE(failure_of(answer.wait()), std::string("Command ") + name + " not found") << name;
  }
  // A command without arguments ignores whatever it is sent.
  EXPECT_EQ(failure_of(h.call("list_lpt_ports", Json())), failure_of(h.call("list_lpt_ports", {{"x", 1}})));
}

namespace {
// Runs the default main context until done() holds or five seconds have passed. Iterations don't
// block, so the deadline is checked even when no event arrives, and the short sleep keeps the loop
// from spinning. A timeout isn't reported; callers have to check the outcome themselves.
void pump_until(const std::function<bool()>& done) {
  gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(200);
}
}  // namespace

TEST(Reply, AnswersOnceOnTheMainThreadFromAnyThread) {
  std::vector<std::string> got;
  std::thread::id where;
  {
    // The worker gets a copy of this Reply, and the copies share one answer: the first call wins,
    // so Json(2) is ignored. The callback touches got and where without a lock, which works
    // because it runs on the main thread.
    Reply reply([&](CommandResult r) {
      got.push_back(r ? r.value().dump() : r.error());
      where = std::this_thread::get_id();
    });
    std::thread worker([reply] {
      reply(Json(1));
      reply(Json(2));
    });
    // The worker is finished and the Reply out of scope before the loop is pumped, so the answer
    // has to be kept somewhere that outlives both.
    worker.join();
  }
  pump_until([&] { return !got.empty(); });
  EXPECT_EQ(got, std::vector<std::string>{"1"});
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(Reply, DroppedUnansweredStillAnswers) {
  // The only Reply is destroyed at once without being called. The page would otherwise wait for
  // ever, so its end counts as a failure with a fixed text.
  std::optional<std::string> got;
  { Reply reply([&](CommandResult r) { got = r ? "ok" : r.error(); }); }
  // The answer may come through the main loop, so the loop is pumped before looking.
  pump_until([&] { return got.has_value(); });
  EXPECT_EQ(got, "request dropped without an answer");
}

TEST(Dispatcher, LongCommandsRunSideBySide) {
  Harness h;
  Answer first, second;
  // Both requests are started before either is waited for. The first has well-formed arguments and
  // fails on its missing program or image; the second fails on the type of imagePath.
  h.router.route("ocr_tesseract", {{"exePath", "/nonexistent/tesseract"}, {"imagePath", "/nonexistent.png"}, {"lang", "ces"}},
                 "main", true, first.reply(), h.services);
  h.router.route("ocr_tesseract", {{"exePath", "/nonexistent/tesseract"}, {"imagePath", 1}, {"lang", "ces"}}, "main",
                 true, second.reply(), h.services);
  // Both answer, each with its own outcome.
  EXPECT_FALSE(first.wait().ok());
  EXPECT_EQ(failure_of(second.wait()),
            "invalid args `imagePath` for command `ocr_tesseract`: invalid type: integer `1`, expected a string");
  // The results stay in their Answers after wait(), so the two texts can be compared to show that
  // neither overwrote the other.
  EXPECT_NE(failure_of(*first.result), failure_of(*second.result));
}

TEST(Startup, ContextIsBuiltOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::thread::id where;
  // The lambda writes to locals of this test, so the call must not return before the lambda has
  // finished.
  ASSERT_TRUE(quillet::run_on_startup_thread([&] {
    pthread_attr_t attr;
    // A failed ASSERT leaves only the lambda, not the test. The stack size then stays 0 and the
    // check below fails as well.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    // Asks for the size the running thread really has, not the one requested at its creation.
    // pthread_getattr_np fills attr, which must then be destroyed.
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    where = std::this_thread::get_id();
  }));
  // 8 * 1024 * 1024 is 8388608 bytes, and the match must be exact.
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_NE(where, std::this_thread::get_id());
}

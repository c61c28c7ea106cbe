// The dialog and clipboard sets against a stand-in engine: what the page's
// options ask of the toolkit, and how its answers reach the page.
#include <gtest/gtest.h>

#include "framework/command_sets.h"
#include "framework/engine.h"
#include "startup.h"
#include "test_support.h"

using namespace quillet;
using namespace quillet::framework;
using quillet::test::Answer;

namespace {

// Plays the toolkit: each dialog call stores the request it was given and answers at once from the
// preset fields. Tests set paths or pressed before a call and inspect file_request or
// message_request after it.
class FakeEngine final : public Engine {
 public:
  // Holds the latest request only, so checks must come before the next call of the same kind.
  FileDialogRequest file_request;
  MessageRequest message_request;
  std::vector<std::string> paths;         // what the user picks
  std::optional<MessageAnswer> pressed;  // what the user presses
  std::string clipboard;

 protected:
  int run_impl() override { return 0; }
  void set_title_impl(const std::string&) override {}
  std::string title_impl() const override { return {}; }
  void destroy_window_impl() override {}
  void emit_impl(const std::string&, const Json&) override {}
  // The request is stored before done runs, and done runs before this returns. An empty list of
  // paths stands for a cancelled dialog.
  void show_file_dialog_impl(FileDialogRequest request, PathsChosen done) override {
    file_request = std::move(request);
    done(paths);
  }
  // An empty optional passed to done means that the box was closed without pressing a button.
  void show_message_impl(MessageRequest request, Answered done) override {
    message_request = std::move(request);
    done(pressed);
  }
  void write_clipboard_impl(const std::string& text) override { clipboard = text; }
  void read_clipboard_impl(TextRead done) override { done(clipboard); }
};

// Members are constructed in declaration order and Services is handed the engine, scope, events
// and permissions, so those must stay declared above it. GoogleTest builds a new fixture for each
// test, so presets and grants don't leak between tests.
struct DialogHarness : ::testing::Test {
  FakeEngine engine;
  FileScope scope{"/tmp/quillet-test-none"};
  EventHub events;
  Permissions permissions{app_settings().grants};
  Services services{scope, events, permissions, &engine};
  Router router;
  DialogHarness() {
    router.add(dialog_commands());
    router.add(clipboard_commands());
  }
  // Sends a request through the router as a local page would, grants included, and returns the
  // answer once it has arrived.
  CommandResult call(const std::string& cmd, Json args) {
    Answer answer;
    router.route(cmd, std::move(args), "main", true, answer.reply(), services);
    return answer.wait();
  }
};

}  // namespace

TEST_F(DialogHarness, MessageDefaultsAndAnswers) {
  // An unknown button set such as "Maybe" falls back to a lone Ok. cancelDefault moves the default
  // to the declining button where there is one: Cancel for OkCancel and YesNoCancel, No for YesNo,
  // and no change for Ok.
  struct Case {
    const char* buttons;
    bool cancel_default;
    MessageButtons shown;
    MessageAnswer default_answer;
    const char* closed;  // the answer when the box is closed without a button
  } cases[] = {
      {"Ok", false, MessageButtons::ok, MessageAnswer::ok, "Ok"},
      {"Ok", true, MessageButtons::ok, MessageAnswer::ok, "Ok"},
      {"OkCancel", false, MessageButtons::ok_cancel, MessageAnswer::ok, "Cancel"},
      {"OkCancel", true, MessageButtons::ok_cancel, MessageAnswer::cancel, "Cancel"},
      {"YesNo", false, MessageButtons::yes_no, MessageAnswer::yes, "No"},
      {"YesNo", true, MessageButtons::yes_no, MessageAnswer::no, "No"},
      {"YesNoCancel", true, MessageButtons::yes_no_cancel, MessageAnswer::cancel, "Cancel"},
      {"Maybe", false, MessageButtons::ok, MessageAnswer::ok, "Ok"},
  };
  for (const auto& c : cases) {
    engine.pressed = std::nullopt;
    auto r = call("plugin:dialog|message",
                  {{"message", "Delete?"}, {"title", "Delete"}, {"kind", "warning"}, {"buttons", c.buttons},
                   {"cancelDefault", c.cancel_default}});
    ASSERT_TRUE(r) << c.buttons;
    // Closing the box is never taken as consent, whatever the default button is: YesNo with Yes as
    // default still answers "No". Only the single-button box answers "Ok".
    EXPECT_EQ(r.value(), c.closed) << c.buttons;
    EXPECT_EQ(engine.message_request.buttons, c.shown) << c.buttons;
    EXPECT_EQ(engine.message_request.default_answer, c.default_answer) << c.buttons << " " << c.cancel_default;
    EXPECT_EQ(engine.message_request.kind, MessageKind::warning);
    EXPECT_EQ(engine.message_request.title, "Delete");
  }
  // A button that was really pressed is passed on by name, in contrast to the closed boxes above.
  engine.pressed = MessageAnswer::yes;
  EXPECT_EQ(call("plugin:dialog|message", {{"message", "x"}, {"buttons", "YesNo"}}).value(), "Yes");
  EXPECT_EQ(test::failure_of(call("plugin:dialog|message", {{"title", "x"}})),
            "invalid args `message` for command `message`: command message missing required key message");
}

// A box that asks for a choice is a question unless the page says otherwise,
// so a screen reader does not read a question as information.
TEST_F(DialogHarness, AChoiceIsAQuestionAndLabelsReachTheToolkit) {
  // An explicit known kind wins over the one derived from the buttons, so OkCancel with "info"
  // stays info. The unknown "odd" is treated as if no kind had been given, which for OkCancel
  // means question.
  struct Case {
    const char* buttons;
    const char* kind;  // null: none given
    MessageKind shown;
  } cases[] = {
      {"Ok", nullptr, MessageKind::info},           {"OkCancel", nullptr, MessageKind::question},
      {"YesNo", nullptr, MessageKind::question},    {"YesNoCancel", nullptr, MessageKind::question},
      {"OkCancel", "warning", MessageKind::warning}, {"OkCancel", "info", MessageKind::info},
      {"Ok", "error", MessageKind::error},          {"Ok", "question", MessageKind::question},
      {"OkCancel", "odd", MessageKind::question},
  };
  for (const auto& c : cases) {
    Json args{{"message", "Discard 1 unprocessed page?"}, {"buttons", c.buttons}};
    // The key is left out altogether when no kind is given, rather than sent as null.
    if (c.kind) args["kind"] = c.kind;
    ASSERT_TRUE(call("plugin:dialog|message", std::move(args)));
    EXPECT_EQ(engine.message_request.kind, c.shown) << c.buttons << " " << (c.kind ? c.kind : "-");
  }

  ASSERT_TRUE(call("plugin:dialog|message", {{"message", "x"},
                                             {"buttons", "YesNoCancel"},
                                             {"okLabel", "OK"},
                                             {"cancelLabel", "Zrušit"},
                                             {"yesLabel", "Ano"},
                                             {"noLabel", 7}}));
  EXPECT_EQ(engine.message_request.ok_label, "OK");
  EXPECT_EQ(engine.message_request.cancel_label, "Zrušit");
  EXPECT_EQ(engine.message_request.yes_label, "Ano");
  EXPECT_EQ(engine.message_request.no_label, "");  // not a text: the toolkit's own
  ASSERT_TRUE(call("plugin:dialog|save", {{"title", "Uložit"}, {"acceptLabel", "Uložit"}, {"cancelLabel", "Zrušit"}}));
  EXPECT_EQ(engine.file_request.title, "Uložit");
  EXPECT_EQ(engine.file_request.accept_label, "Uložit");
  EXPECT_EQ(engine.file_request.cancel_label, "Zrušit");
  ASSERT_TRUE(call("plugin:dialog|open", Json::object()));
  // The save just before set a label, so an empty one here shows that nothing carries over from
  // one request to the next.
  EXPECT_EQ(engine.file_request.accept_label, "");
}

TEST_F(DialogHarness, PickedFilesAreAnsweredAndJoinTheScope) {
  engine.paths = {"/home/u/a.png", "/home/u/b.png"};
  // The second filter, 7, is not an object and is dropped without failing the request, which
  // leaves one filter. Extensions keep their case.
  auto r = call("plugin:dialog|open", {{"multiple", true},
                                       {"defaultPath", "/home/u/scans/page.png"},
                                       {"filters", {{{"name", "Images"}, {"extensions", {"png", "JPG"}}}, 7}}});
  EXPECT_EQ(r.value(), (Json{"/home/u/a.png", "/home/u/b.png"}));
  EXPECT_TRUE(engine.file_request.multiple);
  EXPECT_EQ(engine.file_request.title, "Open");
  // Opening uses only the folder part of defaultPath: "/home/u/scans/page.png" gives
  // "/home/u/scans" and no name. The save below has no folder part in "book.qlt", so there the
  // folder is empty and the name is set.
  EXPECT_EQ(engine.file_request.folder, "/home/u/scans");
  EXPECT_EQ(engine.file_request.name, "");
  ASSERT_EQ(engine.file_request.filters.size(), 1u);
  EXPECT_EQ(engine.file_request.filters[0].extensions, (std::vector<std::string>{"png", "JPG"}));
  // The pick itself widened the scope: this path lies outside the folder that the scope was built
  // with.
  EXPECT_TRUE(scope.check("/home/u/b.png"));

  engine.paths = {"/home/u/book.qlt"};
  // A save answers with a plain string, whereas an open with multiple answers with an array.
  EXPECT_EQ(call("plugin:dialog|save", {{"defaultPath", "book.qlt"}, {"multiple", true}}).value(), "/home/u/book.qlt");
  EXPECT_FALSE(engine.file_request.multiple);  // a save picks one file
  EXPECT_EQ(engine.file_request.folder, "");
  EXPECT_EQ(engine.file_request.name, "book.qlt");

  engine.paths = {};  // cancelled
  // Cancelling gives null and not an empty array, even when several files could have been picked.
  EXPECT_TRUE(call("plugin:dialog|open", {{"multiple", true}}).value().is_null());
}

TEST_F(DialogHarness, PicksAreRememberedForTheNextStart) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/quillet-picks-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  const auto list = dir / "picked-files";
  services.picked = PickedFiles(list);
  engine.paths = {"/home/u/a.png", "/home/u/b.png"};
  ASSERT_TRUE(call("plugin:dialog|open", {{"multiple", true}}));
  engine.paths = {"/home/u/book.qlt"};
  ASSERT_TRUE(call("plugin:dialog|save", Json::object()));
  engine.paths = {};  // cancelled: nothing to remember
  ASSERT_TRUE(call("plugin:dialog|save", Json::object()));
  // Flushing first, then loading through a second PickedFiles on the same path, makes the
  // comparison rest on what reached the disk.
  services.picked.flush();
  // The predicate accepts every entry, so the made-up paths under /home/u are not filtered out.
  const auto remembered = PickedFiles(list).load([](const PickedFile&) { return true; });
  std::vector<std::string> paths;
  for (const auto& pick : remembered) paths.push_back(pick.path.string());
  // The latest pick comes first, and files picked together keep the order of their dialog: the
  // saved book, then a.png and b.png.
  EXPECT_EQ(paths, (std::vector<std::string>{"/home/u/book.qlt", "/home/u/a.png", "/home/u/b.png"}));
  std::filesystem::remove_all(dir);
}

// Both commands go through the fake's single clipboard string, so the text read back is what the
// write handed to the engine.
TEST_F(DialogHarness, ClipboardRoundTrip) {
  ASSERT_TRUE(call("plugin:clipboard-manager|write_text", {{"text", "rows"}}));
  EXPECT_EQ(call("plugin:clipboard-manager|read_text", Json::object()).value(), "rows");
}

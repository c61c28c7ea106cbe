/*
 * Checks what a page may reach: commands by key, files by path and addresses by URL. Command and
 * URL checks share one `Permissions` built from the app's own settings, so a change to those
 * grants shows up here. File checks build their own `FileScope` from literal paths instead. The
 * grant table is also compared with the command sets the app and the framework define.
 */
#include "framework/permissions.h"

#include <gtest/gtest.h>

#include <set>

#include "../../config/grants.h"
#include "framework/command_sets.h"
#include "startup.h"

using namespace quillet::framework;

namespace {
// Built on the first call and shared by the tests after it; the const reference keeps one test
// from changing it for another.
const Permissions& app_permissions() {
  static const Permissions permissions(quillet::app_settings().grants);
  return permissions;
}
}  // namespace

TEST(Grants, TableHoldsEachKeyOnce) {
  // The set drops duplicates, so a repeated key makes it smaller than the table: three entries
  // with one repeated give 2 against 3.
  std::set<std::string_view> unique(quillet::config::kGrantedCommands.begin(), quillet::config::kGrantedCommands.end());
  EXPECT_EQ(unique.size(), quillet::config::kGrantedCommands.size());
  // Searching backwards from position 0 can match only at the start, so 0 means the prefix is
  // there.
  for (auto key : unique) EXPECT_EQ(key.rfind("plugin:", 0), 0u) << key;
}

// A grant without its command would grant whatever is added later under that
// name; a command without a grant is unreachable. The two lists are one.
TEST(Grants, EachGrantIsACommandOfTheAppsSets) {
  std::set<std::string> commands;
  std::vector<CommandSet> sets = quillet::app_command_sets();
  // Elements of a braced list are const, so each set is copied into `core` and that copy is moved
  // on.
  for (CommandSet core : {path_commands(), event_commands(), window_commands()}) sets.push_back(std::move(core));
  for (const CommandSet& set : sets)
    for (const auto& [name, command] : set.commands) commands.insert("plugin:" + set.name + "|" + name);
  // Copied into owned strings because two sets compare only when their types are the same.
  const std::set<std::string> granted(quillet::config::kGrantedCommands.begin(),
                                      quillet::config::kGrantedCommands.end());
  EXPECT_EQ(granted, commands);
}

TEST(Grants, WhatTheFrontEndCallsIsGrantedAndNothingElse) {
  const Permissions& p = app_permissions();
  for (const char* key : {"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:fs|read_file",
                          "plugin:fs|write_file", "plugin:clipboard-manager|write_text",
                          "plugin:clipboard-manager|read_text", "plugin:path|resolve_directory", "plugin:path|join",
                          "plugin:event|listen", "plugin:event|unlisten", "plugin:window|set_title",
                          "plugin:window|destroy", "plugin:http|fetch", "plugin:http|fetch_read_body"})
    EXPECT_TRUE(p.command_granted(key, "main", true)) << key;
  // The near misses matter as much as the unknown names: `Read_file` and `read_file` with a
  // trailing space show that keys match exactly, with no case folding or trimming.
  for (const char* key : {"plugin:dialog|confirm", "plugin:dialog|ask", "plugin:shell|execute", "plugin:shell|spawn",
                          "plugin:window|close", "plugin:window|set_size", "plugin:fs|Read_file", "plugin:fs|read_file ",
                          "plugin:process|exit"})
    EXPECT_FALSE(p.command_granted(key, "main", true)) << key;
  // Only the window "main", only for the app's own pages.
  EXPECT_FALSE(p.command_granted("plugin:fs|read_file", "other", true));
  // Same key and window as an accepted call above, so the last argument alone causes the refusal.
  EXPECT_FALSE(p.command_granted("plugin:fs|read_file", "main", false));
  EXPECT_EQ(not_allowed_text("plugin:dialog|confirm"), "Command plugin:dialog|confirm not allowed by ACL");
}

TEST(FileScope, TempAndBelowOnlyAfterNormalising) {
  FileScope scope("/run/user/0/quillet");
  struct Case { const char* path; bool allowed; };
  // Paths are judged by where they end up: `/./x/../y.txt` stays inside as `y.txt`, while four
  // steps up from `/run/user/0/quillet` reach the root and then `/etc/passwd`.
  const Case cases[] = {
      {"/run/user/0/quillet", true},
      {"/run/user/0/quillet/", true},
      {"/run/user/0/quillet/a/b/c.png", true},
      {"/run/user/0/quillet/./x/../y.txt", true},
      {"/run/user/0/quillet/../../../../etc/passwd", false},
      {"/run/user/0/quillet/../quillet-other/x", false},
      {"/run/user/0/quillet-other/x", false},  // a prefix of the name is not a parent
      {"/run/user/0", false},
      {"quillet/x", false},  // relative
      {"", false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) {
    auto r = scope.check(c.path);
    EXPECT_EQ(r.ok(), c.allowed) << c.path;
    // The error repeats the path as it was given, not its normalised form.
    if (!c.allowed) EXPECT_EQ(r.error(), std::string("forbidden path: ") + c.path);
  }
  // The explicit length carries the NUL into the string, less the terminator that `sizeof` counts.
  // Passed as a plain C string it would end at `/run/user/0/quillet/a`, which is inside the scope,
  // and the test would check nothing about NULs.
  static const char with_nul[] = "/run/user/0/quillet/a\0/../../x";
  EXPECT_FALSE(scope.check(std::string(with_nul, sizeof with_nul - 1)));
}

TEST(FileScope, DialogPathsJoinExactly) {
  FileScope scope("/tmp/q");
  EXPECT_FALSE(scope.check("/home/u/book.qbk"));
  // Granted with a `./` in it and then found without, so the grant is normalised as well as the
  // path checked.
  scope.grant("/home/u/./book.qbk");
  EXPECT_TRUE(scope.check("/home/u/book.qbk"));
  EXPECT_TRUE(scope.check("/home/u/x/../book.qbk"));
  EXPECT_FALSE(scope.check("/home/u/other.qbk"));        // only the picked file
  // Normalises to `/home/u/x`, a neighbour of the picked file.
  EXPECT_FALSE(scope.check("/home/u/book.qbk/../x"));    // not below it
}

TEST(UrlScope, HttpsAnywhereHttpOnlyToLoopback) {
  struct Case { const char* url; bool allowed; };
  const Case cases[] = {
      {"https://api.example.com/v1/chat", true},
      {"HTTPS://api.example.com/", true},
      {"http://localhost:1234/v1/models", true},
      {"http://LOCALHOST/v1", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://example.com/", false},
      {"http://127.0.0.2/", false},
      {"http://localhost.evil.com/", false},
      {"http://127.0.0.1@evil.com/", false},
      {"http://[::1]:8080/", false},
      {"ftp://localhost/", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"https:///nohost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(app_permissions().url_allowed(c.url), c.allowed) << c.url;
  EXPECT_EQ(url_not_allowed_text("http://example.com/"),
            "url not allowed on the configured scope: http://example.com/");
}

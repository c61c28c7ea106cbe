// Runs under with_keyring.sh: a private session bus with an unlocked gnome-keyring.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "platform/process.h"
#include "support.h"

namespace quillet::commands {
namespace {

// Turns the callback command into a plain call: awaited runs the main context until the answer
// arrives. The name needs commands:: because this wrapper hides the command of the same name.
CommandResult assistant_get_key(const std::string& id) {
  return testing::awaited([&](Answer answer) { commands::assistant_get_key(id, std::move(answer)); });
}
CommandResult assistant_set_key(const std::string& id, std::optional<std::string> key) {
  return testing::awaited([&](Answer answer) { commands::assistant_set_key(id, key, std::move(answer)); });
}

// Asks through a separate program, so an entry is seen as others see it and not through the code
// under test. The attributes service and username are what they search by. A missing entry still
// gives 0 here and shows in run.status.
platform::Captured lookup(const std::string& provider) {
  platform::Captured run;
  EXPECT_EQ(platform::run_captured({"secret-tool", "lookup", "service", "Quillet.Assistant", "username", provider}, run),
            0);
  return run;
}

TEST(SecretServiceKeys, StoresReadsAndDeletesWhereOtherToolsFindThem) {
  ASSERT_TRUE(assistant_get_key("openai").ok());
  EXPECT_TRUE(assistant_get_key("openai").value().is_null());

  // The blanks at both ends are trimmed, and the letters outside ASCII have to come back
  // unchanged.
  auto set = assistant_set_key("openai", "  sk-test-\u017elu\u0165 ");
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_TRUE(set.value().is_null());
  ASSERT_TRUE(assistant_set_key("gemini", "g-key").ok());

  auto got = assistant_get_key("openai");
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.value(), "sk-test-\u017elu\u0165");
  auto seen = lookup("openai");
  EXPECT_TRUE(seen.status.success());
  EXPECT_EQ(seen.out, "sk-test-\u017elu\u0165");

  // A second write under the same id replaces the first value.
  ASSERT_TRUE(assistant_set_key("openai", "sk-replaced").ok());
  EXPECT_EQ(assistant_get_key("openai").value(), "sk-replaced");

  ASSERT_TRUE(assistant_set_key("openai", std::nullopt).ok());
  EXPECT_TRUE(assistant_get_key("openai").value().is_null());
  EXPECT_FALSE(lookup("openai").status.success());
  ASSERT_TRUE(assistant_set_key("openai", "   ").ok());  // nothing left to delete
  EXPECT_EQ(assistant_get_key("gemini").value(), "g-key");  // other providers untouched
}

TEST(SecretServiceKeys, RefusesAnInvalidIdWithoutWriting) {
  EXPECT_EQ(assistant_set_key("bad id", "k").error(), "Invalid provider id");
  EXPECT_EQ(assistant_get_key("").error(), "Invalid provider id");
  // The lookup shows that nothing was stored under the refused id.
  EXPECT_FALSE(lookup("bad id").status.success());
}

}  // namespace
}  // namespace quillet::commands

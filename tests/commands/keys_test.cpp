/*
 * Checks the rules for provider keys: which ids are accepted, how a key is trimmed, when it is
 * deleted and how a store's failure is passed on. Small wrappers wait for the callback, so the
 * tests can work with plain results. All tests but the last use a MemoryKeyStore of their own,
 * whose entries and operation count can be inspected and which can be told to fail. The last one
 * uses the commands that take no store and gives them a bus address that leads nowhere.
 */
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "commands/provider_keys.h"
#include "support.h"

namespace quillet::commands {
namespace {

using platform::MemoryKeyStore;

// The store is taken by reference because the tests look at its entries and its count after the
// call.
CommandResult get_provider_key(MemoryKeyStore& store, const std::string& id) {
  return testing::awaited([&](Answer answer) { commands::get_provider_key(store, id, std::move(answer)); });
}
CommandResult set_provider_key(MemoryKeyStore& store, const std::string& id, std::optional<std::string> key) {
  return testing::awaited([&](Answer answer) { commands::set_provider_key(store, id, key, std::move(answer)); });
}
CommandResult assistant_get_key(const std::string& id) {
  return testing::awaited([&](Answer answer) { commands::assistant_get_key(id, std::move(answer)); });
}
CommandResult assistant_set_key(const std::string& id, std::optional<std::string> key) {
  return testing::awaited([&](Answer answer) { commands::assistant_set_key(id, key, std::move(answer)); });
}

TEST(ProviderKeys, RefusesAnIllFormedIdBeforeTheStoreIsTouched) {
  // Each id breaks the rule in its own way: empty, a blank, a dot, letters outside ASCII, a slash,
  // a colon, and a newline after an otherwise valid name.
  for (const std::string id : {"", "open ai", "a.b", "kl\u00ed\u010d", "a/b", "x:y", "openai\n"}) {
    MemoryKeyStore store;
    auto got = get_provider_key(store, id);
    auto set = set_provider_key(store, id, "sk-1");
    auto deleted = set_provider_key(store, id, std::nullopt);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "Invalid provider id") << id;
    EXPECT_EQ(set.error(), "Invalid provider id") << id;
    EXPECT_EQ(deleted.error(), "Invalid provider id") << id;
    // Zero operations means that reading, writing and deleting all stopped at the id check.
    EXPECT_EQ(store.operations, 0) << id;
  }
}

TEST(ProviderKeys, StoresTheTrimmedKeyUnderTheServiceAndProvider) {
  MemoryKeyStore store;
  // The second id shows that capitals, a hyphen, an underscore and a digit are allowed.
  for (const std::string id : {"openai", "My-provider_2"}) {
    ASSERT_TRUE(set_provider_key(store, id, "  sk-" + id + " \n").ok());
    auto got = get_provider_key(store, id);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), "sk-" + id);
  }
  // Entries are found by service and provider, in that order. Looking into the store shows that
  // the key was trimmed before it was saved, not just when it was read.
  EXPECT_EQ(store.entries.at({"Quillet.Assistant", "openai"}), "sk-openai");
}

TEST(ProviderKeys, ABlankOrNullKeyDeletesAndMissingEntriesAnswerNull) {
  // A null key, an empty one and one made only of white space all mean deletion.
  for (const std::optional<std::string> blank : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                 std::optional<std::string>{" \t\n"}}) {
    MemoryKeyStore store;
    auto missing = get_provider_key(store, "gemini");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing.value().is_null());
    // Deleting what is not there succeeds with null, so a caller need not look first.
    auto nothing_to_delete = set_provider_key(store, "gemini", blank);
    ASSERT_TRUE(nothing_to_delete.ok());
    EXPECT_TRUE(nothing_to_delete.value().is_null());

    ASSERT_TRUE(set_provider_key(store, "gemini", "g-key").ok());
    ASSERT_TRUE(set_provider_key(store, "gemini", blank).ok());
    // The entry itself is gone; it is not kept with an empty value.
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(get_provider_key(store, "gemini").value().is_null());
  }
}

TEST(ProviderKeys, PassesTheStoresFailureTextOn) {
  MemoryKeyStore store;
  // With this set the store's operations fail, and reading, writing and deleting have to hand on
  // the text without adding to it.
  store.fail_with = "Platform secure storage failure: locked";
  EXPECT_EQ(get_provider_key(store, "openai").error(), "Platform secure storage failure: locked");
  EXPECT_EQ(set_provider_key(store, "openai", "k").error(), "Platform secure storage failure: locked");
  EXPECT_EQ(set_provider_key(store, "openai", std::nullopt).error(), "Platform secure storage failure: locked");
}

TEST(ProviderKeys, WithoutASecretServiceOnTheBusTheCommandsSaySo) {
  // The scratch folder is new and holds no socket, so connecting fails, and the session bus of the
  // machine running the test is not used.
  testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + testing::scratch_folder().string() + "/no-bus");
  const std::string prefix = "Couldn't access platform secure storage: ";
  auto got = assistant_get_key("openai");
  ASSERT_FALSE(got.ok());
  // Only the start of the text is fixed; the detail after it depends on the system, so it just has
  // to be there.
  EXPECT_EQ(got.error().rfind(prefix, 0), 0u) << got.error();
  EXPECT_GT(got.error().size(), prefix.size());
  auto set = assistant_set_key("openai", "sk-1");
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error().rfind(prefix, 0), 0u) << set.error();
  // The id is checked first, with or without a store.
  EXPECT_EQ(assistant_get_key("no good").error(), "Invalid provider id");
}

}  // namespace
}  // namespace quillet::commands

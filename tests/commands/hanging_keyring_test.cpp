// Runs in a private session bus (dbus-run-session) where a stand-in Secret
// Service owns the name and never answers, as a keyring does while its unlock
// prompt waits, or a stuck one for ever.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>

#include "commands/dispatcher.h"
#include "support.h"

namespace quillet::commands {
namespace {

GDBusMessage* swallow_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;  // never answered
  }
  return message;
}

// Owns "org.freedesktop.secrets" on its own connection and drops every call.
class HangingSecretService {
 public:
  HangingSecretService() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address)
      connection_ = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
    g_free(address);
    if (!connection_) {
      ADD_FAILURE() << "no session bus: " << (error ? error->message : "?");
      g_clear_error(&error);
      return;
    }
    g_dbus_connection_add_filter(connection_, swallow_calls, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 reply = 0;
    if (owned) g_variant_get(owned, "(u)", &reply), g_variant_unref(owned);
    if (reply != 1) ADD_FAILURE() << "the stand-in does not own the name: " << (error ? error->message : "?");
    g_clear_error(&error);
  }
  ~HangingSecretService() {
    if (connection_) g_object_unref(connection_);
  }

 private:
  GDBusConnection* connection_ = nullptr;
};

struct Call {
  std::optional<CommandResult> answer;

  void send(const std::string& name, Json args) {
    framework::Request request{name, std::move(args), "main",
                               framework::Reply([this](CommandResult r) { answer = std::move(r); })};
    ASSERT_TRUE(dispatch_command(request));
  }
};

bool run_until(const std::function<bool()>& done) {
  const gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  return done();
}

TEST(KeysWhileTheKeyringHangs, OtherCommandsStillAnswer) {
  HangingSecretService service;
  Call read, write, quick, long_running;
  read.send("assistant_get_key", {{"providerId", "openai"}});
  write.send("assistant_set_key", {{"providerId", "gemini"}, {"key", "g-key"}});
  // Not answered yet: the store has not said anything, and the dispatcher did not wait for it.
  EXPECT_FALSE(read.answer.has_value());
  EXPECT_FALSE(write.answer.has_value());

  quick.send("remove_temp_file", {{"path", "/etc/hostname"}});
  long_running.send("print_lpt", {{"bytes", Json::array({1})}, {"port", "LPT9"}});
  ASSERT_TRUE(run_until([&] { return quick.answer && long_running.answer; }));
  EXPECT_EQ(quick.answer->error(), "Not a temp file");
  EXPECT_EQ(long_running.answer->error().rfind("port_open_failed: ", 0), 0u) << long_running.answer->error();
  EXPECT_FALSE(read.answer.has_value());
  EXPECT_FALSE(write.answer.has_value());
}

}  // namespace
}  // namespace quillet::commands

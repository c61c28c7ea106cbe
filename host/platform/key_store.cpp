/*
 * Implements the credential store twice: in memory, answering inside the call, and over libsecret,
 * answering later from the main loop. A libsecret operation moves its callback to the heap and
 * passes it as user data; the matching finish function takes it back, collects the result and
 * calls it once. Errors go through one function that words an unreachable service differently from
 * one that refused. Both stores report a missing entry as a successful empty read.
 */
#include "key_store.h"

#include <libsecret/secret.h>

#include <cstring>
#include <memory>

#include "../base/failure_text.h"
#include "../base/glib_owned.h"

namespace quillet {
// Lets GOwned release a SecretValue by dropping its reference instead of using a plain free.
template <>
struct GLibFree<SecretValue> {
  void operator()(SecretValue* p) const { secret_value_unref(p); }
};
}  // namespace quillet

namespace quillet::platform {

void MemoryKeyStore::read(const std::string& service, const std::string& user, Read done) {
  ++operations;
  // The operation is counted before this check, so failed calls show in the counter too, while the
  // entries stay untouched.
  if (fail_with) return done(Failure{*fail_with});
  const auto it = entries.find({service, user});
  if (it == entries.end()) return done(std::optional<std::string>{});
  done(std::optional<std::string>{it->second});
}

void MemoryKeyStore::write(const std::string& service, const std::string& user, const std::string& secret,
                           Written done) {
  ++operations;
  if (fail_with) return done(Failure{*fail_with});
  entries[{service, user}] = secret;
  done(Done{});
}

void MemoryKeyStore::erase(const std::string& service, const std::string& user, Written done) {
  ++operations;
  if (fail_with) return done(Failure{*fail_with});
  // Erasing an absent key removes nothing and still answers success.
  entries.erase({service, user});
  done(Done{});
}

namespace {

const SecretSchema* schema() {
  // Built once and kept for the life of the process, so the pointer stays valid while an
  // asynchronous call is under way.
  static const SecretSchema s = [] {
    SecretSchema v{};
    v.name = "Quillet.Assistant";
    // Match by attributes alone, so other tools can look the entry up.
    v.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    v.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    v.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    v.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return v;
  }();
  return &s;
}

// No service to talk to (no bus, nobody owning the name) is told apart from a
// service that answered with an error.
bool unreachable(const GError* error) {
  // Counts the whole I/O error domain as unreachable, whatever the code.
  if (error->domain == G_IO_ERROR) return true;
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      // These codes mean that the name has no owner, the bus is gone or the service could not be
      // started. Others, such as access denied, come from a peer that did answer, so they fall to
      // the default.
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return true;
      default:
        return false;
    }
  }
  // Errors of other domains, libsecret's own among them, count as a failure of the service.
  return false;
}

Failure failure_of(GError* error) {
  // Cuts the D-Bus error name that GLib puts before a remote message. Only the message changes, so
  // the domain and code tested below are still intact.
  if (g_dbus_error_is_remote_error(error)) g_dbus_error_strip_remote_error(error);
  return Failure{coded(unreachable(error) ? "Couldn't access platform secure storage" : "Platform secure storage failure",
                       error->message ? error->message : "unknown error")};
}

// Each call holds its callback (new) until its answer (the unique_ptr below).
void on_read(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<KeyStore::Read> done(static_cast<KeyStore::Read*>(data));
  GOwned<GError> error;
  // Released with secret_value_unref, which wipes its copy of the secret.
  GOwned<SecretValue> value(secret_password_lookup_binary_finish(result, out(error)));
  if (error) return (*done)(failure_of(error.get()));
  // No value and no error means that no entry matched.
  if (!value) return (*done)(std::optional<std::string>{});
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The check uses the explicit length, since a binary secret need not end at a zero byte. Other
  // programs can write entries with these attributes, so the content may be something other than
  // text.
  if (!g_utf8_validate_len(bytes, length, nullptr)) return (*done)(Failure{"Data is not UTF-8 encoded"});
  (*done)(std::optional<std::string>{std::string(bytes, length)});
}

void on_stored(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<KeyStore::Written> done(static_cast<KeyStore::Written*>(data));
  GOwned<GError> error;
  secret_password_store_finish(result, out(error));
  if (error) return (*done)(failure_of(error.get()));
  (*done)(Done{});
}

void on_cleared(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<KeyStore::Written> done(static_cast<KeyStore::Written*>(data));
  GOwned<GError> error;
  secret_password_clear_finish(result, out(error));
  if (error) return (*done)(failure_of(error.get()));
  (*done)(Done{});
}

class SecretServiceStore : public KeyStore {
 public:
  // The attribute names and values are variadic pairs closed by nullptr. They must use the names
  // and string types the schema declares, and the same pairs in all three operations, or an entry
  // written here would not be found again.
  void read(const std::string& service, const std::string& user, Read done) override {
    // Finished with the binary form, which hands the secret over as it is.
    secret_password_lookup(schema(), nullptr, on_read, new Read(std::move(done)), "service", service.c_str(),
                           "username", user.c_str(), nullptr);
  }

  void write(const std::string& service, const std::string& user, const std::string& secret,
             Written done) override {
    // User "alice" and service "mail" give the label "alice.mail". It is what keyring programs
    // display; lookups go by the attributes.
    const std::string label = user + "." + service;
    // The call takes its own copy of the secret before it returns.
    secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, on_stored,
                          new Written(std::move(done)), "service", service.c_str(), "username", user.c_str(), nullptr);
  }

  void erase(const std::string& service, const std::string& user, Written done) override {
    secret_password_clear(schema(), nullptr, on_cleared, new Written(std::move(done)), "service", service.c_str(),
                          "username", user.c_str(), nullptr);
  }
};

}  // namespace

KeyStore& secret_service_key_store() {
  // Created on first use and shared by all callers; it has no state of its own.
  static SecretServiceStore store;
  return store;
}

}  // namespace quillet::platform

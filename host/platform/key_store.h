#pragma once
// Where provider keys live: a credential store addressed by service and user
// name. The commands use the Secret Service; tests of their logic use memory.
//
// Every operation answers through a callback and never blocks the caller: the
// Secret Service may take as long as a locked keyring's prompt, or never
// answer. Callbacks run on the thread-default main context of the caller (the
// main loop), or at once for the memory store.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "../base/result.h"

namespace quillet::platform {

using Done = std::monostate;

class KeyStore {
 public:
  // The stored secret, or nullopt when there is no entry.
  using Read = std::function<void(Result<std::optional<std::string>>)>;
  using Written = std::function<void(Result<Done>)>;

  virtual ~KeyStore() = default;
  virtual void read(const std::string& service, const std::string& user, Read done) = 0;
  // Stores or replaces the entry's secret. The store keeps no reference to
  // `secret` after the call returns.
  virtual void write(const std::string& service, const std::string& user, const std::string& secret,
                     Written done) = 0;
  // Deletes the entry; a missing entry is not a failure.
  virtual void erase(const std::string& service, const std::string& user, Written done) = 0;
};

class MemoryKeyStore : public KeyStore {
 public:
  void read(const std::string& service, const std::string& user, Read done) override;
  void write(const std::string& service, const std::string& user, const std::string& secret,
             Written done) override;
  void erase(const std::string& service, const std::string& user, Written done) override;

  // Every operation touches the store and counts; a set failure answers instead.
  int operations = 0;
  std::optional<std::string> fail_with;
  std::map<std::pair<std::string, std::string>, std::string> entries;
};

// The Secret Service store (libsecret's asynchronous calls). Entries carry the
// attributes "service" and "username", so `secret-tool lookup service S
// username U` finds them.
KeyStore& secret_service_key_store();

}  // namespace quillet::platform

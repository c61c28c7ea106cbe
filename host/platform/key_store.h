#pragma once
// Where provider keys live: a credential store addressed by service and user
// name. The commands use the Secret Service; tests of their logic use memory.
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
  virtual ~KeyStore() = default;
  // The stored secret, or nullopt when there is no entry.
  virtual Result<std::optional<std::string>> read(const std::string& service, const std::string& user) = 0;
  // Stores or replaces the entry's secret.
  virtual Result<Done> write(const std::string& service, const std::string& user, const std::string& secret) = 0;
  // Deletes the entry; a missing entry is not a failure.
  virtual Result<Done> erase(const std::string& service, const std::string& user) = 0;
};

class MemoryKeyStore : public KeyStore {
 public:
  Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override;
  Result<Done> write(const std::string& service, const std::string& user, const std::string& secret) override;
  Result<Done> erase(const std::string& service, const std::string& user) override;

  // Every operation touches the store and counts; a set failure answers instead.
  int operations = 0;
  std::optional<std::string> fail_with;
  std::map<std::pair<std::string, std::string>, std::string> entries;
};

// The Secret Service store (libsecret). Entries carry the attributes
// "service" and "username", so `secret-tool lookup service S username U` finds them.
KeyStore& secret_service_key_store();

}  // namespace quillet::platform

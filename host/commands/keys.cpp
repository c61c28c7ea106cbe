// Provider keys live only in the platform's credential store, one entry per
// provider; nothing here logs or caches a key.
#include <string.h>

#include <algorithm>

#include "commands.h"
#include "provider_keys.h"
#include "platform/text.h"

namespace quillet::commands {
namespace {

void wipe(std::string& secret) {
  ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

bool valid_provider_id(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

CommandResult get_provider_key(platform::KeyStore& store, const std::string& providerId) {
  if (!valid_provider_id(providerId)) return Failure{"Invalid provider id"};
  auto found = store.read(kAssistantKeyService, providerId);
  if (!found) return Failure{found.error()};
  auto secret = std::move(found).value();
  if (!secret) return Json(nullptr);
  Json answer = *secret;
  wipe(*secret);
  return answer;
}

CommandResult set_provider_key(platform::KeyStore& store, const std::string& providerId,
                               std::optional<std::string> key) {
  if (!valid_provider_id(providerId)) {
    if (key) wipe(*key);
    return Failure{"Invalid provider id"};
  }
  std::string trimmed = key ? platform::trim_white_space(*key) : std::string();
  if (key) wipe(*key);
  if (trimmed.empty()) {
    auto erased = store.erase(kAssistantKeyService, providerId);
    if (!erased) return Failure{erased.error()};
    return Json(nullptr);
  }
  auto written = store.write(kAssistantKeyService, providerId, trimmed);
  wipe(trimmed);
  if (!written) return Failure{written.error()};
  return Json(nullptr);
}

CommandResult assistant_get_key(std::string providerId) {
  return get_provider_key(platform::secret_service_key_store(), providerId);
}

CommandResult assistant_set_key(std::string providerId, std::optional<std::string> key) {
  return set_provider_key(platform::secret_service_key_store(), providerId, std::move(key));
}

}  // namespace quillet::commands

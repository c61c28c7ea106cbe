// Provider keys live only in the platform's credential store, one entry per
// provider; nothing here logs or caches a key.
#include <string.h>

#include <algorithm>

#include "commands.h"
#include "provider_keys.h"
#include "platform/text.h"

namespace quillet::commands {
namespace {

// Zeroes the characters before clearing, since clear alone may leave them in memory; the compiler
// may drop a plain memset here, but not explicit_bzero. Other copies of the secret are not
// reached.
void wipe(std::string& secret) {
  ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

// Compares ranges instead of calling isalnum, so the locale has no say and a byte of 0x80 or more,
// as in UTF-8 "é", is refused.
bool valid_provider_id(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

void get_provider_key(platform::KeyStore& store, const std::string& providerId, Answer answer) {
  if (!valid_provider_id(providerId)) return answer(Failure{"Invalid provider id"});
  store.read(kAssistantKeyService, providerId, [answer = std::move(answer)](auto found) {
    if (!found) return answer(Failure{found.error()});
    auto secret = std::move(found).value();
    // An absent key is no failure: it is answered with null, so the page can tell it from a store
    // error.
    if (!secret) return answer(Json(nullptr));
    Json key = *secret;
    wipe(*secret);
    answer(std::move(key));
  });
}

void set_provider_key(platform::KeyStore& store, const std::string& providerId, std::optional<std::string> key,
                      Answer answer) {
  if (!valid_provider_id(providerId)) {
    if (key) wipe(*key);
    return answer(Failure{"Invalid provider id"});
  }
  std::string trimmed = key ? platform::trim_white_space(*key) : std::string();
  if (key) wipe(*key);
  const auto done = [answer = std::move(answer)](const Result<platform::Done>& stored) {
    if (!stored) return answer(Failure{stored.error()});
    answer(Json(nullptr));
  };
  // A missing key and one that trims to nothing both arrive here as an empty string and erase the
  // entry.
  if (trimmed.empty()) return store.erase(kAssistantKeyService, providerId, done);
  store.write(kAssistantKeyService, providerId, trimmed, done);
  // Runs as soon as write returns, even if done is called later, so a store must have taken what
  // it needs of the key by then.
  wipe(trimmed);
}

void assistant_get_key(std::string providerId, Answer answer) {
  get_provider_key(platform::secret_service_key_store(), providerId, std::move(answer));
}

void assistant_set_key(std::string providerId, std::optional<std::string> key, Answer answer) {
  set_provider_key(platform::secret_service_key_store(), providerId, std::move(key), std::move(answer));
}

}  // namespace quillet::commands

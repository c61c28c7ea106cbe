#pragma once
// The provider-key commands over any key store (the commands pass the Secret
// Service store; tests pass a memory one). Both answer through `answer`, later
// when the store answers later.
#include <optional>
#include <string>

#include "commands.h"
#include "platform/key_store.h"

namespace quillet::commands {

inline constexpr const char* kAssistantKeyService = "Quillet.Assistant";

// Not empty; ASCII letters, digits, "-" and "_" only.
bool valid_provider_id(const std::string& id);

void get_provider_key(platform::KeyStore& store, const std::string& providerId, Answer answer);
void set_provider_key(platform::KeyStore& store, const std::string& providerId, std::optional<std::string> key,
                      Answer answer);

}  // namespace quillet::commands

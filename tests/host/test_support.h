#pragma once
// Runs the main loop until a reply arrives (long commands answer from a worker).
#include <glib.h>

#include <optional>

#include "framework/command_sets.h"

namespace quillet::test {

struct Answer {
  std::optional<CommandResult> result;
  framework::Reply reply() {
    return framework::Reply([this](CommandResult r) { result = std::move(r); });
  }
  const CommandResult& wait() {
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!result && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(200);
    if (!result) result = Failure{"test: no answer within 10 s"};
    return *result;
  }
};

inline std::string failure_of(const CommandResult& r) { return r ? "<ok " + r.value().dump() + ">" : r.error(); }

}  // namespace quillet::test

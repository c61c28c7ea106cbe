#pragma once
// The one loop that writes a whole buffer.
#include <cstddef>
#include <string>

namespace quillet {

// What write_all answers for a write that took nothing.
inline constexpr int kWroteNothing = -1;

// Writes all `size` bytes, going on after partial and interrupted writes.
// 0 when done, else the errno of the failed write, or kWroteNothing.
int write_all(int fd, const void* data, std::size_t size);

// The system-error part of a failure text for a write_all outcome.
std::string write_error_text(int err);

}  // namespace quillet

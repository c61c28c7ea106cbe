#pragma once
// A command's outcome: its JSON answer, or the failure text the page receives.
// Errors are values here: nothing thrown ever crosses the bridge or a thread.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>

namespace quillet {

// Ordered, so answers keep their fields in the order the commands write them.
using Json = nlohmann::ordered_json;

struct Failure {
  std::string text;
};

template <typename T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Failure failure) : v_(std::move(failure)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, Failure> v_;
};

using CommandResult = Result<Json>;

}  // namespace quillet

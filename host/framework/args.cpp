#include "args.h"

#include <cmath>

namespace quillet::framework::args {

namespace {

Failure invalid(const std::string& command, const std::string& key, const std::string& reason) {
  return Failure{"invalid args `" + key + "` for command `" + command + "`: " + reason};
}

Failure missing(const std::string& command, const std::string& key) {
  return invalid(command, key, "command " + command + " missing required key " + key);
}

const Json* find(const Json& args, const std::string& key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::string float_text(double d) {
  Json j = d;
  return j.dump();
}

}  // namespace

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::binary: return "byte array";
    default: return "map";
  }
}

Result<std::string> text(const Json& a, const std::string& command, const std::string& key) {
  const Json* v = find(a, key);
  if (!v) return missing(command, key);
  if (!v->is_string()) return invalid(command, key, "invalid type: " + describe(*v) + ", expected a string");
  return v->get<std::string>();
}

Result<std::optional<std::string>> optional_text(const Json& a, const std::string& command,
                                                 const std::string& key) {
  const Json* v = find(a, key);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return invalid(command, key, "invalid type: " + describe(*v) + ", expected a string");
  return std::optional<std::string>{v->get<std::string>()};
}

Result<std::optional<std::uint32_t>> optional_u32(const Json& a, const std::string& command,
                                                  const std::string& key) {
  const Json* v = find(a, key);
  if (!v || v->is_null()) return std::optional<std::uint32_t>{};
  if (v->is_number_unsigned()) {
    auto n = v->get<std::uint64_t>();
    if (n > 0xFFFFFFFFull) return invalid(command, key, "invalid value: integer `" + v->dump() + "`, expected u32");
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(n)};
  }
  if (v->is_number_integer()) {
    auto n = v->get<std::int64_t>();
    if (n < 0 || n > 0xFFFFFFFFll) return invalid(command, key, "invalid value: integer `" + v->dump() + "`, expected u32");
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(n)};
  }
  return invalid(command, key, "invalid type: " + describe(*v) + ", expected u32");
}

Result<std::vector<std::uint8_t>> bytes(const Json& a, const std::string& command, const std::string& key) {
  const Json* v = find(a, key);
  if (!v) return missing(command, key);
  if (v->is_binary()) return std::vector<std::uint8_t>(v->get_binary().begin(), v->get_binary().end());
  if (!v->is_array()) return invalid(command, key, "invalid type: " + describe(*v) + ", expected a sequence");
  std::vector<std::uint8_t> out;
  out.reserve(v->size());
  for (const Json& e : *v) {
    if (e.is_number_unsigned() || e.is_number_integer()) {
      auto n = e.get<std::int64_t>();
      if (e.is_number_unsigned() && e.get<std::uint64_t>() > 255) n = 256;
      if (n < 0 || n > 255) return invalid(command, key, "invalid value: integer `" + e.dump() + "`, expected u8");
      out.push_back(static_cast<std::uint8_t>(n));
    } else {
      return invalid(command, key, "invalid type: " + describe(e) + ", expected u8");
    }
  }
  return out;
}

}  // namespace quillet::framework::args

/*
 * Turns the values of a command's JSON object into C++ types and keeps the first mismatch as the
 * command's failure text. Required reads go through require, which gives null once a failure is
 * recorded, so later reads fall through to their empty value without touching the JSON. Optional
 * reads test for an earlier failure themselves, while the settings reads neither test for one nor
 * record one.
 */
#include "args.h"

namespace quillet::framework {

namespace {

// Going through the JSON writer keeps the fraction visible: 1.0 reads "1.0", so the error text
// cannot be mistaken for one about an integer.
std::string float_text(double d) { return Json(d).dump(); }

}  // namespace

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
    // dump adds the quotes and escapes the content.
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::binary: return "byte array";
    default: return "map";
  }
}

ArgReader::ArgReader(Json& args, std::string command) : args_(args), command_(std::move(command)) {}

Json* ArgReader::find(const std::string& key) const {
  // Arguments that are not an object hold no keys: a required read then reports its key as
  // missing, an optional one as absent.
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

void ArgReader::fail(const std::string& key, const std::string& reason) {
  // Only the first failure is kept.
  if (!failure_) failure_ = Failure{"invalid args `" + key + "` for command `" + command_ + "`: " + reason};
}

Json* ArgReader::require(const std::string& key) {
  if (failure_) return nullptr;
  Json* v = find(key);
  if (!v) fail(key, "command " + command_ + " missing required key " + key);
  return v;
}

std::string ArgReader::text(const std::string& key) {
  Json* v = require(key);
  if (!v) return {};
  if (!v->is_string()) {
    fail(key, "invalid type: " + describe(*v) + ", expected a string");
    return {};
  }
  return v->get<std::string>();
}

std::int64_t ArgReader::integer(const std::string& key) {
  Json* v = require(key);
  if (!v) return 0;
  // is_number_integer also holds for unsigned values, so those above INT64_MAX need their own
  // test. 9223372036854775808 is an "invalid value", while 1.5, and even 1.0, is an "invalid
  // type".
  if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<std::uint64_t>() > INT64_MAX)) {
    fail(key, (v->is_number_integer() ? "invalid value: " : "invalid type: ") + describe(*v) + ", expected i64");
    return 0;
  }
  return v->get<std::int64_t>();
}

std::vector<std::string> ArgReader::texts(const std::string& key) {
  Json* v = require(key);
  if (!v) return {};
  if (!v->is_array()) {
    fail(key, "invalid type: " + describe(*v) + ", expected a sequence");
    return {};
  }
  std::vector<std::string> out;
  for (const Json& e : *v) {
    if (!e.is_string()) {
      fail(key, "invalid type: " + describe(e) + ", expected a string");
      // One wrong element drops the whole list; the failure names the argument and the element's
      // value, not its position.
      return {};
    }
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::vector<std::uint8_t> ArgReader::bytes(const std::string& key) {
  Json* v = require(key);
  if (!v) return {};
  // The cast reaches the vector beneath the JSON library's binary type, so the buffer can be moved
  // out. That leaves the argument empty: a second read of the same key gives no bytes and no
  // failure.
  if (v->is_binary()) return std::move(static_cast<std::vector<std::uint8_t>&>(v->get_binary()));
  if (!v->is_array()) {
    fail(key, "invalid type: " + describe(*v) + ", expected a sequence");
    return {};
  }
  std::vector<std::uint8_t> out;
  out.reserve(v->size());
  for (const Json& e : *v) {
    if (!e.is_number_unsigned() && !e.is_number_integer()) {
      fail(key, "invalid type: " + describe(e) + ", expected u8");
      return {};
    }
    // The number is read in the signedness it is stored in, so nothing wraps before the
    // comparison: 255 passes, 256 and -1 fail.
    const bool in_range = e.is_number_unsigned() ? e.get<std::uint64_t>() <= 255
                                                 : e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 255;
    if (!in_range) {
      fail(key, "invalid value: integer `" + e.dump() + "`, expected u8");
      return {};
    }
    out.push_back(static_cast<std::uint8_t>(e.get<std::int64_t>()));
  }
  return out;
}

std::optional<std::string> ArgReader::optional_text(const std::string& key) {
  if (failure_) return std::nullopt;
  Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    fail(key, "invalid type: " + describe(*v) + ", expected a string");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<std::uint32_t> ArgReader::optional_u32(const std::string& key) {
  if (failure_) return std::nullopt;
  Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number_integer()) {
    fail(key, "invalid type: " + describe(*v) + ", expected u32");
    return std::nullopt;
  }
  // Both bounds are inclusive: 0 and 4294967295 pass, -1 and 4294967296 fail as an "invalid
  // value".
  const bool in_range = v->is_number_unsigned() ? v->get<std::uint64_t>() <= 0xFFFFFFFFull
                                                : v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() <= 0xFFFFFFFFll;
  if (!in_range) {
    fail(key, "invalid value: integer `" + v->dump() + "`, expected u32");
    return std::nullopt;
  }
  // The range check above makes both conversions lossless.
  return static_cast<std::uint32_t>(v->get<std::uint64_t>());
}

std::string ArgReader::text_setting(const std::string& key, const std::string& fallback) const {
  const Json* v = find(key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool ArgReader::flag_setting(const std::string& key) const {
  const Json* v = find(key);
  return v && v->is_boolean() && v->get<bool>();
}

// The pointer leads into the caller's JSON, so it lasts only as long as that value stays in place.
// A key set to JSON null gives a pointer to that null, not a null pointer.
const Json* ArgReader::setting(const std::string& key) const { return find(key); }

}  // namespace quillet::framework

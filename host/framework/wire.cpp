/*
 * Converts between binary JSON values and marker objects by walking the whole value tree in either
 * direction. Outgoing values are first searched for bytes, and only those holding some are rebuilt
 * before being written as text.
 */
#include "wire.h"

#include "../base/glib_owned.h"

namespace quillet::framework {

namespace {

// Builds a new tree and leaves the input alone. The bytes 1, 2, 3 become a marker object holding
// "AQID".
Json encode(const Json& v) {
  if (v.is_binary()) {
    const auto& bin = v.get_binary();
    GOwned<char> b64(g_base64_encode(bin.data(), bin.size()));
    Json out = Json::object();
    out[kBytesMarker] = std::string(b64.get());
    return out;
  }
  if (v.is_array()) {
    Json out = Json::array();
    for (const Json& e : v) out.push_back(encode(e));
    return out;
  }
  if (v.is_object()) {
    Json out = Json::object();
    for (const auto& [k, e] : v.items()) out[k] = encode(e);
    return out;
  }
  return v;
}

bool has_binary(const Json& v) {
  if (v.is_binary()) return true;
  if (v.is_array() || v.is_object())
    for (const Json& e : v) if (has_binary(e)) return true;
  return false;
}

}  // namespace

Json bytes_from_wire(Json v) {
  if (v.is_object()) {
    auto it = v.find(kBytesMarker);
    // The marker must be the only member; with a second key beside it the object stays ordinary
    // and its members are walked instead.
    if (it != v.end() && it->is_string() && v.size() == 1) {
      const std::string& text = it->get_ref<const std::string&>();
      if (text.empty()) return Json::binary({});  // GLib's decoder wants at least one byte
      gsize n = 0;
      guchar* raw = g_base64_decode(text.c_str(), &n);
      std::vector<std::uint8_t> bytes(raw, raw + n);
      g_free(raw);
      return Json::binary(std::move(bytes));
    }
    for (auto& [k, e] : v.items()) e = bytes_from_wire(std::move(e));
  } else if (v.is_array()) {
    for (Json& e : v) e = bytes_from_wire(std::move(e));
  }
  return v;
}

std::string to_wire_text(const Json& v) {
  const Json& out = v;
  // Without bytes the value is written directly, which saves copying the tree.
  if (!has_binary(v)) return out.dump(-1, ' ', false, Json::error_handler_t::replace);
  return encode(v).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quillet::framework

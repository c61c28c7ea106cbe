/*
 * Converts values between the page's JavaScript and Json, recursively in both directions. Bytes
 * travel as Json binary: typed arrays and array buffers are copied into it, and it goes back as a
 * Uint8Array. What Json cannot express, such as undefined or a function, becomes null.
 */
#include "jsc_json.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace quillet::framework {

namespace {

struct JscUnref {
  void operator()(JSCValue* v) const { if (v) g_object_unref(v); }
};
using JscPtr = std::unique_ptr<JSCValue, JscUnref>;

constexpr int kMaxDepth = 128;

// The order of the tests matters: typed arrays, buffers, functions and arrays are objects too, so
// the plain object case must come last. The top value has depth 0 and anything below depth 128
// becomes null, which also stops an object that contains itself.
Json from(JSCValue* v, int depth) {
  if (depth > kMaxDepth || jsc_value_is_undefined(v) || jsc_value_is_null(v)) return nullptr;
  if (jsc_value_is_boolean(v)) return static_cast<bool>(jsc_value_to_boolean(v));
  if (jsc_value_is_number(v)) {
    double d = jsc_value_to_double(v);
    // Integral numbers become integers, so argument checks can tell 1 from 1.5.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) {
      // So 3.0 gives unsigned 3, -2.0 gives signed -2, and -0.0 passes this test and gives 0.
      // Beyond 2^53 a double no longer holds every integer, so larger values stay doubles.
      if (d >= 0) return static_cast<std::uint64_t>(d);
      return static_cast<std::int64_t>(d);
    }
    return d;
  }
  if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    Json out = s ? std::string(s) : std::string();
    g_free(s);
    return out;
  }
  if (jsc_value_is_typed_array(v)) {
    gsize size = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(v, nullptr));
    // This size is in bytes, while the length that get_data can report counts elements: three
    // 16-bit elements are 6 bytes here.
    size = jsc_value_typed_array_get_size(v);
    return Json::binary(std::vector<std::uint8_t>(data, data + (data ? size : 0)));
  }
  if (jsc_value_is_array_buffer(v)) {
    gsize size = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_array_buffer_get_data(v, &size));
    return Json::binary(std::vector<std::uint8_t>(data, data + (data ? size : 0)));
  }
  if (jsc_value_is_function(v)) return nullptr;
  if (jsc_value_is_array(v)) {
    JscPtr len(jsc_value_object_get_property(v, "length"));
    int n = jsc_value_to_int32(len.get());
    Json out = Json::array();
    // Holes read as undefined and so become null, which keeps the later elements at their index.
    for (int i = 0; i < n; ++i) {
      JscPtr e(jsc_value_object_get_property_at_index(v, static_cast<guint>(i)));
      out.push_back(from(e.get(), depth + 1));
    }
    return out;
  }
  if (jsc_value_is_object(v)) {
    Json out = Json::object();
    gchar** names = jsc_value_object_enumerate_properties(v);
    // The name list may be null when there are no properties; both this loop and g_strfreev accept
    // that.
    for (gchar** p = names; p && *p; ++p) {
      JscPtr e(jsc_value_object_get_property(v, *p));
      out[*p] = from(e.get(), depth + 1);
    }
    g_strfreev(names);
    return out;
  }
  return nullptr;
}

}  // namespace

Json json_from_jsc(JSCValue* value) { return from(value, 0); }

// The caller owns the returned reference. Items made for arrays and objects are released here once
// the container holds them.
JSCValue* jsc_from_json(JSCContext* ctx, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return jsc_value_new_null(ctx);
    case Json::value_t::boolean: return jsc_value_new_boolean(ctx, v.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    // JavaScript numbers are doubles, so an integer above 2^53 may be rounded: 9007199254740993
    // arrives as 9007199254740992.
    case Json::value_t::number_float: return jsc_value_new_number(ctx, v.get<double>());
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // Passing the length along keeps a NUL inside the string from cutting it short.
      GBytes* bytes = g_bytes_new(s.data(), s.size());
      JSCValue* out = jsc_value_new_string_from_bytes(ctx, bytes);
      g_bytes_unref(bytes);
      return out;
    }
    case Json::value_t::binary: {
      const auto& bin = v.get_binary();
      JSCValue* out = jsc_value_new_typed_array(ctx, JSC_TYPED_ARRAY_UINT8, bin.size());
      if (!bin.empty()) std::memcpy(jsc_value_typed_array_get_data(out, nullptr), bin.data(), bin.size());
      return out;
    }
    case Json::value_t::array: {
      JSCValue* out = jsc_value_new_array(ctx, G_TYPE_NONE);
      guint i = 0;
      for (const Json& e : v) {
        JscPtr item(jsc_from_json(ctx, e));
        jsc_value_object_set_property_at_index(out, i++, item.get());
      }
      return out;
    }
    case Json::value_t::object: {
      JSCValue* out = jsc_value_new_object(ctx, nullptr, nullptr);
      for (const auto& [k, e] : v.items()) {
        JscPtr item(jsc_from_json(ctx, e));
        jsc_value_object_set_property(out, k.c_str(), item.get());
      }
      return out;
    }
  }
  return jsc_value_new_null(ctx);
}

}  // namespace quillet::framework

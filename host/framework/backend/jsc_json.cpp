/*
 * Converts both ways through JSON text, with the wire helpers applied after parsing inward and
 * while printing outward.
 */
#include "jsc_json.h"

#include "framework/wire.h"

namespace quillet::framework {

Json json_from_jsc(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value)) return nullptr;
  GOwned<char> text(jsc_value_to_json(value, 0));
  if (!text) return nullptr;
  // Parses without exceptions: malformed text comes back as discarded and ends as null.
  Json parsed = Json::parse(text.get(), nullptr, false);
  if (parsed.is_discarded()) return nullptr;
  return bytes_from_wire(std::move(parsed));
}

GOwned<JSCValue> jsc_from_json(JSCContext* context, const Json& value) {
  return GOwned<JSCValue>(jsc_value_new_from_json(context, to_wire_text(value).c_str()));
}

}  // namespace quillet::framework

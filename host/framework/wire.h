#pragma once
// How byte arrays cross the bridge: the message channel carries JSON-like values
// only, so bytes travel as {"__quillet_bytes": "<base64>"} and become binary JSON
// values (and Uint8Array on the page) at either end.
#include <string>

#include "../base/result.h"

namespace quillet::framework {

inline constexpr const char* kBytesMarker = "__quillet_bytes";

// Replaces every marker object by a binary value.
Json bytes_from_wire(Json value);
// Replaces every binary value by a marker object and writes the JSON text
// (invalid UTF-8 in texts is replaced, never thrown).
std::string to_wire_text(const Json& value);

}  // namespace quillet::framework

#pragma once
// JSON values to and from JavaScriptCore values. Byte arrays cross as typed
// arrays, never as arrays of numbers. Main thread only.
#include <jsc/jsc.h>

#include "base/glib_owned.h"
#include "base/result.h"

namespace quillet::framework {

Json json_from_jsc(JSCValue* value);
GOwned<JSCValue> jsc_from_json(JSCContext* context, const Json& value);

}  // namespace quillet::framework

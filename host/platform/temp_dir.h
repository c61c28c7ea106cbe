#pragma once
// The one private temporary folder of this user: every temporary file of the app,
// the "$TEMP" file scope and the native commands' files live here.
#include <filesystem>

#include "../result.h"

namespace quillet::platform {

// $XDG_RUNTIME_DIR/quillet, else <system temp>/quillet-<uid>; created 0700 when
// missing, and refused when it is a symbolic link, not a folder or not ours.
Result<std::filesystem::path> private_temp_dir();

}  // namespace quillet::platform

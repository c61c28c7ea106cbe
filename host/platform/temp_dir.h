#pragma once
// The one private temporary folder of this user: every temporary file of the app,
// the "$TEMP" file scope and the native commands' files live here.
#include <filesystem>
#include <string>
#include <vector>

#include "../base/result.h"
#include "../base/unique_fd.h"

namespace quillet::platform {

// $XDG_RUNTIME_DIR/quillet, else <system temp>/quillet-<uid>; created 0700 when
// missing, and refused when it is a symbolic link, not a folder or not ours.
Result<std::filesystem::path> private_temp_dir();

// A new file of the temporary folder, open for writing.
struct TempFile {
  std::filesystem::path path;
  UniqueFd fd;
};

// Creates "<prefix>_<ms>.<extension>" in the temporary folder (exclusive, 0600,
// links not followed). When that name is taken, as by a second job in the same
// millisecond, the next free number is used. The failure is the bare detail
// (a system error text) for the caller to put behind its own code.
Result<TempFile> create_temp_file(const std::string& prefix, const std::string& extension);

// Milliseconds since the Unix epoch; 0 for a clock set before it.
long long epoch_millis();

// A path found inside the temporary folder, held by its parent folder so that
// nothing on the way can be swapped for a link.
struct TempEntry {
  UniqueFd parent;
  // The last component (for the folder itself, its own name under its parent).
  std::string name;
  // The normal form of the path, through the folder's real path.
  std::filesystem::path path;
};

// Outcome of locating a path: Outside when its lexically normal form does not
// lie in the temporary folder or a folder on the way is a link; Error (with errno
// in err) when a folder on the way cannot be opened.
enum class TempLookup { Found, Outside, Error };

// Locates `path` in the temporary folder: makes it lexically normal (drops ".",
// resolves ".."; climbing above the root fails), compares it component by
// component with the folder (its own path or its real path) and opens every
// folder below it without following links.
TempLookup locate_temp_entry(const std::string& path, TempEntry& entry, int& err);

}  // namespace quillet::platform

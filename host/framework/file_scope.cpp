#include "file_scope.h"

#include <algorithm>

#include "../base/failure_text.h"

namespace quillet::framework {

namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& p, const fs::path& root) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

// Where a path really leads now: the file's own real path, or for a file not yet
// there, its folder's real path and its name.
fs::path real_place(const fs::path& p) {
  std::error_code ec;
  if (auto real = fs::canonical(p, ec); !ec) return real;
  if (auto folder = fs::canonical(p.parent_path(), ec); !ec) return folder / p.filename();
  return p;
}

}  // namespace

std::string forbidden_path_text(const std::string& path) { return coded("forbidden path", path); }

fs::path lexically_normal(const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool is_normal_absolute(const fs::path& path) {
  const std::string& s = path.native();
  return !s.empty() && s.front() == '/' && s.find('\0') == std::string::npos && path.has_filename() &&
         lexically_normal(s).native() == s;
}

FileScope::FileScope(fs::path temp, std::vector<fs::path> closed) : state_(std::make_shared<State>()) {
  state_->temp = lexically_normal(temp.string());
  std::error_code ec;
  state_->real_temp = fs::canonical(state_->temp, ec);
  if (ec) state_->real_temp = state_->temp;
  for (const auto& folder : closed) {
    if (!folder.is_absolute()) continue;
    state_->closed.push_back(lexically_normal(folder.string()));
    // A folder not made yet is judged by the real place of what exists of it.
    fs::path real = fs::weakly_canonical(state_->closed.back(), ec);
    state_->real_closed.push_back(ec ? state_->closed.back() : real);
  }
}

bool FileScope::closed(const fs::path& normal) const {
  return std::any_of(state_->closed.begin(), state_->closed.end(), [&](const fs::path& c) { return inside(normal, c); });
}

bool FileScope::real_closed(const fs::path& real) const {
  return std::any_of(state_->real_closed.begin(), state_->real_closed.end(),
                     [&](const fs::path& c) { return inside(real, c); });
}

Result<fs::path> FileScope::check(const std::string& path) const {
  Failure forbidden{forbidden_path_text(path)};
  if (path.empty() || path.find('\0') != std::string::npos || path.front() != '/') return forbidden;
  fs::path p = lexically_normal(path);
  if (closed(p)) return forbidden;
  if (!state_->temp.empty() && inside(p, state_->temp)) return p;
  std::lock_guard lock(state_->mu);
  if (state_->granted.count(p) || state_->remembered.count(p)) return p;
  return forbidden;
}

Result<fs::path> FileScope::check_now(const std::string& path) const {
  auto checked = check(path);
  if (!checked) return checked;
  const fs::path& p = checked.value();
  if (!state_->temp.empty() && inside(p, state_->temp)) return checked;
  std::optional<fs::path> recorded;
  {
    std::lock_guard lock(state_->mu);
    const auto it = state_->remembered.find(p);
    if (it == state_->remembered.end() || state_->granted.count(p)) return checked;
    recorded = it->second;
  }
  // The list is outside input and the disk has changed since: the path must
  // still lead to the very file recorded, and that must still be a plain file.
  // Judged outside the lock: the disk may be slow.
  std::error_code ec;
  const fs::path now = fs::canonical(p, ec);
  if (ec || now != *recorded || !fs::is_regular_file(now, ec)) return Failure{forbidden_path_text(path)};
  std::lock_guard lock(state_->mu);
  state_->granted.insert(p);
  state_->granted_real.insert(*recorded);
  state_->remembered.erase(p);
  return checked;
}

bool FileScope::in_temp(const fs::path& real) const {
  return !state_->real_temp.empty() && inside(real, state_->real_temp);
}

bool FileScope::holds(const fs::path& real) const {
  if (real_closed(real)) return false;
  if (in_temp(real)) return true;
  std::lock_guard lock(state_->mu);
  return state_->granted_real.count(real) > 0;
}

std::optional<PickedFile> FileScope::grant(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos || path.front() != '/') return std::nullopt;
  const fs::path p = lexically_normal(path);
  // Resolved once, when the user picked it: the grant is for that file.
  PickedFile pick{p, real_place(p)};
  if (!add(pick)) return std::nullopt;
  return pick;
}

bool FileScope::regrant(const PickedFile& pick) {
  if (!well_placed(pick)) return false;
  std::lock_guard lock(state_->mu);
  state_->remembered.insert_or_assign(pick.path, pick.real);
  return true;
}

bool FileScope::add(const PickedFile& pick) {
  if (!well_placed(pick)) return false;
  std::lock_guard lock(state_->mu);
  state_->granted.insert(pick.path);
  state_->granted_real.insert(pick.real);
  return true;
}

bool FileScope::well_placed(const PickedFile& pick) const {
  return is_normal_absolute(pick.path) && is_normal_absolute(pick.real) && !closed(pick.path) &&
         !real_closed(pick.real);
}

}  // namespace quillet::framework

#include "picked_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "../base/result.h"
#include "../base/unique_fd.h"
#include "file_io.h"
#include "main_loop.h"

namespace quillet::framework {

namespace fs = std::filesystem;

namespace {

// What the list can hold and write back: well-formed paths that JSON carries
// unchanged.
bool storable(const PickedFile& pick) {
  const auto fits = [](const fs::path& p) {
    return is_normal_absolute(p) && p.native().size() <= PATH_MAX &&
           g_utf8_validate(p.c_str(), static_cast<gssize>(p.native().size()), nullptr);
  };
  return fits(pick.path) && fits(pick.real);
}

std::optional<PickedFile> parse_line(std::string_view line) {
  if (line.size() > kMaxLineBytes) return std::nullopt;
  const Json value = Json::parse(line.begin(), line.end(), nullptr, false);
  if (!value.is_object()) return std::nullopt;  // also what did not parse
  const auto path = value.find("path");
  const auto real = value.find("real");
  if (path == value.end() || real == value.end() || !path->is_string() || !real->is_string()) return std::nullopt;
  PickedFile pick{path->get<std::string>(), real->get<std::string>()};
  if (!storable(pick)) return std::nullopt;
  return pick;
}

// At most `limit` bytes of a regular file; never waits on a pipe or follows
// a link put in its place.
std::string read_head(const fs::path& file, std::size_t limit) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::string text(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd.get(), text.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  // Cut off at the limit: the unfinished last line goes.
  if (got == limit) text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
  return text;
}

// `first`, then what of `rest` names other paths, at most `capacity`.
std::vector<PickedFile> merged(const std::vector<PickedFile>& first, const std::vector<PickedFile>& rest,
                               std::size_t capacity) {
  std::vector<PickedFile> out;
  std::set<fs::path> seen;
  for (const auto* list : {&first, &rest})
    for (const auto& pick : *list)
      if (out.size() < capacity && storable(pick) && seen.insert(pick.path).second) out.push_back(pick);
  return out;
}

}  // namespace

std::vector<PickedFile> parse_picked_files(std::string_view text, std::size_t capacity) {
  std::vector<PickedFile> picks;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (auto pick = parse_line(text.substr(start, end - start))) picks.push_back(std::move(*pick));
    start = end + 1;
  }
  return merged(picks, {}, capacity);
}

std::string format_picked_files(const std::vector<PickedFile>& picks) {
  std::string text;
  for (const auto& pick : picks) {
    if (!storable(pick)) continue;
    Json line = Json::object();
    line["path"] = pick.path.string();
    line["real"] = pick.real.string();
    text += line.dump() + "\n";
  }
  return text;
}

struct PickedFiles::State {
  fs::path file;
  std::size_t capacity = kPickedFilesKept;
  mutable std::mutex mu;
  std::condition_variable written;
  std::vector<PickedFile> list;
  int pending = 0;
  // One write at a time, each of the list as it is then, so the last one wins.
  std::mutex write_mu;
};

PickedFiles::PickedFiles(fs::path file, std::size_t capacity) : state_(std::make_shared<State>()) {
  state_->file = std::move(file);
  state_->capacity = capacity;
}

std::vector<PickedFile> PickedFiles::load(const std::function<bool(const PickedFile&)>& accept) {
  if (!state_) return {};
  std::vector<PickedFile> kept;
  for (auto& pick : parse_picked_files(read_head(state_->file, kMaxFileBytes), state_->capacity))
    if (accept(pick)) kept.push_back(std::move(pick));
  std::lock_guard lock(state_->mu);
  state_->list = kept;
  return kept;
}

void PickedFiles::remember(const std::vector<PickedFile>& picks) {
  if (!state_ || picks.empty()) return;
  {
    std::lock_guard lock(state_->mu);
    state_->list = merged(picks, state_->list, state_->capacity);
    ++state_->pending;
  }
  // Off the main thread: the write waits for the disk.
  run_on_worker([state = state_] {
    {
      std::lock_guard writing(state->write_mu);
      std::string text;
      {
        std::lock_guard lock(state->mu);
        text = format_picked_files(state->list);
      }
      g_mkdir_with_parents(state->file.parent_path().c_str(), 0700);
      auto written = write_private_file(state->file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      if (!written) g_warning("the picked files could not be remembered: %s", written.error().c_str());
    }
    std::lock_guard lock(state->mu);
    --state->pending;
    state->written.notify_all();
  });
}

void PickedFiles::flush() {
  if (!state_) return;
  std::unique_lock lock(state_->mu);
  // A disk that hangs must not keep the app from ending.
  state_->written.wait_for(lock, std::chrono::seconds(5), [this] { return state_->pending == 0; });
}

std::vector<PickedFile> PickedFiles::list() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mu);
  return state_->list;
}

}  // namespace quillet::framework

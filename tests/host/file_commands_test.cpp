// The file commands against a real temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>

#include "framework/command_sets.h"
#include "framework/file_io.h"
#include "startup.h"
#include "test_support.h"

using namespace quillet;
using namespace quillet::framework;
using quillet::test::Answer;
using quillet::test::failure_of;
namespace fsys = std::filesystem;

namespace {

struct FileHarness : ::testing::Test {
  fsys::path root;
  fsys::path temp;
  fsys::path outside;
  FileScope* scope = nullptr;
  EventHub events;
  Permissions permissions{app_settings().grants};
  Router router;
  std::unique_ptr<FileScope> scope_owner;
  std::unique_ptr<Services> services;

  void SetUp() override {
    char tmpl[] = "/tmp/quillet-fs-XXXXXX";
    root = mkdtemp(tmpl);
    temp = root / "temp";
    outside = root / "outside";
    fsys::create_directories(temp);
    fsys::create_directories(outside);
    scope_owner = std::make_unique<FileScope>(temp);
    scope = scope_owner.get();
    services = std::make_unique<Services>(Services{*scope, events, permissions, nullptr});
    router.add(fs_commands());
  }
  void TearDown() override { fsys::remove_all(root); }

  CommandResult call(const std::string& cmd, Json args) {
    Answer answer;
    router.route("plugin:fs|" + cmd, std::move(args), "main", true, answer.reply(), *services);
    return answer.wait();
  }
};

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return v;
}

}  // namespace

TEST_F(FileHarness, WriteThenReadInTemp) {
  auto bytes = pattern(300000);
  std::string path = (temp / "braille_ocr_1.png").string();
  ASSERT_TRUE(call("write_file", {{"path", path}, {"data", Json::binary(bytes)}})) ;
  auto r = call("read_file", {{"path", path}});
  ASSERT_TRUE(r) << failure_of(r);
  EXPECT_EQ(r.value().get_binary(), bytes);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // new files are private
  // Number arrays are accepted too.
  ASSERT_TRUE(call("write_file", {{"path", path}, {"data", {1, 2, 3}}}));
  EXPECT_EQ(call("read_file", {{"path", path}}).value().get_binary(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(FileHarness, OutsideTheScopeIsForbiddenAndUntouched) {
  std::string victim = (outside / "keep.txt").string();
  std::ofstream(victim) << "keep";
  std::string sneaky = temp.string() + "/../outside/keep.txt";
  for (const std::string& path : {victim, sneaky}) {
    EXPECT_EQ(failure_of(call("write_file", {{"path", path}, {"data", {0}}})), "forbidden path: " + path);
    EXPECT_EQ(failure_of(call("read_file", {{"path", path}})), "forbidden path: " + path);
  }
  std::ifstream in(victim);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");
}

TEST_F(FileHarness, PickedPathIsWritableUntilExit) {
  std::string book = (outside / "book.qbk").string();
  std::ofstream(book) << "old";
  chmod(book.c_str(), 0644);
  scope->grant(book);
  ASSERT_TRUE(call("write_file", {{"path", book}, {"data", Json::binary({'n', 'e', 'w'})}}));
  EXPECT_EQ(call("read_file", {{"path", book}}).value().get_binary(), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  struct stat st {};
  ASSERT_EQ(stat(book.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // replacing keeps the file's mode
  int leftovers = 0;
  for (auto& e : fsys::directory_iterator(outside)) leftovers += e.path().filename() != "book.qbk";
  EXPECT_EQ(leftovers, 0);
}

// An export or a new book is the user's file: it gets the usual mode, so a
// colleague or a print server can read it; a replaced file keeps its own mode,
// and only the app's files in "$TEMP" stay private.
TEST_F(FileHarness, NewFilesGetTheUsualModeAndReplacedOnesKeepTheirs) {
  const std::string kept = (outside / "shared.brf").string();
  std::ofstream(kept) << "old";
  ::chmod(kept.c_str(), 0640);
  scope->grant(kept);
  struct RestoreUmask {
    mode_t mask;
    ~RestoreUmask() { ::umask(mask); }
  } restore{::umask(022)};
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    ::umask(mask);
    const std::string brf = (outside / ("export-" + std::to_string(mask) + ".brf")).string();
    const std::string ocr = (temp / ("braille_ocr_" + std::to_string(mask) + ".png")).string();
    scope->grant(brf);
    for (const auto& path : {brf, ocr, kept})
      ASSERT_TRUE(call("write_file", {{"path", path}, {"data", {1}}})) << path;
    struct stat st {};
    ASSERT_EQ(::stat(brf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << "umask " << std::oct << mask;
    ASSERT_EQ(::stat(ocr.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "umask " << std::oct << mask;
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "umask " << std::oct << mask;
  }
}

TEST_F(FileHarness, SystemErrorsNameThePath) {
  std::string missing = (temp / "missing.bin").string();
  EXPECT_EQ(failure_of(call("read_file", {{"path", missing}})),
            "file_open_failed: " + missing + " \u2014 No such file or directory (os error 2)");
  EXPECT_EQ(failure_of(call("read_file", {{"path", temp.string()}})), "not_a_regular_file: " + temp.string());
  EXPECT_EQ(failure_of(call("write_file", {{"path", (temp / "x").string()}})),
            "invalid args `data` for command `write_file`: command write_file missing required key data");
}

// Links are judged by where they lead: what is opened must lie in the scope.
TEST_F(FileHarness, LinksOutOfTheScopeAreRefused) {
  std::ofstream(outside / "secret.txt") << "secret";
  fsys::create_symlink(outside / "secret.txt", temp / "link-file");
  fsys::create_directory_symlink(outside, temp / "link-dir");
  fsys::create_directories(temp / "inner");
  std::ofstream(temp / "inner" / "note.txt") << "note";
  fsys::create_symlink(temp / "inner" / "note.txt", temp / "inner-link");
  fsys::create_directory_symlink(temp / "inner", temp / "inner-dir");

  for (const fsys::path& path : {temp / "link-file", temp / "link-dir" / "secret.txt"})
    EXPECT_EQ(failure_of(call("read_file", {{"path", path.string()}})), "forbidden path: " + path.string());
  const fsys::path planted = temp / "link-dir" / "planted.txt";
  EXPECT_EQ(failure_of(call("write_file", {{"path", planted.string()}, {"data", {1}}})),
            "forbidden path: " + planted.string());
  EXPECT_FALSE(fsys::exists(outside / "planted.txt"));
  EXPECT_EQ(std::distance(fsys::directory_iterator(outside), fsys::directory_iterator()), 1);

  // Links that stay inside are followed.
  EXPECT_EQ(call("read_file", {{"path", (temp / "inner-link").string()}}).value().get_binary(),
            (std::vector<std::uint8_t>{'n', 'o', 't', 'e'}));
  ASSERT_TRUE(call("write_file", {{"path", (temp / "inner-dir" / "new.txt").string()}, {"data", {7}}}));
  EXPECT_TRUE(fsys::exists(temp / "inner" / "new.txt"));
}

// A picked file is the file it was when picked: a folder on its way swapped for
// a link afterwards does not carry the grant elsewhere.
TEST_F(FileHarness, APickedPathIsJudgedByItsRealPlace) {
  fsys::create_directories(root / "docs");
  std::ofstream(root / "docs" / "book.qbk") << "mine";
  std::ofstream(outside / "book.qbk") << "theirs";
  scope->grant((root / "docs" / "book.qbk").string());
  EXPECT_TRUE(call("read_file", {{"path", (root / "docs" / "book.qbk").string()}}));
  fsys::rename(root / "docs", root / "docs-moved");
  fsys::create_directory_symlink(outside, root / "docs");
  const std::string path = (root / "docs" / "book.qbk").string();
  EXPECT_EQ(failure_of(call("read_file", {{"path", path}})), "forbidden path: " + path);
  EXPECT_EQ(failure_of(call("write_file", {{"path", path}, {"data", {1}}})), "forbidden path: " + path);
  std::ifstream in(outside / "book.qbk");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "theirs");
}

namespace {
std::vector<std::string> names_in(const fsys::path& folder) {
  std::vector<std::string> names;
  for (auto& e : fsys::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

// A save killed half-way (here by the file-size limit) leaves the book whole,
// and nothing of it stays beside the book once the next save is done.
TEST_F(FileHarness, AKilledSaveLeavesNoDebris) {
  const fsys::path book = temp / "book.qbk";
  std::ofstream(book) << "old";
  const auto big = pattern(4 << 20);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    write_file_in_scope(*scope, book.string(), big.data(), big.size());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(call("read_file", {{"path", book.string()}}).value().get_binary(), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

  ASSERT_TRUE(call("write_file", {{"path", book.string()}, {"data", {1}}}));
  EXPECT_EQ(names_in(temp), std::vector<std::string>{"book.qbk"});
}

// Where the file system cannot write an unnamed file, the save goes through a
// named sibling; one that no save is writing any more is removed by the next
// save of that file. Other files are left alone.
TEST_F(FileHarness, StaleSiblingsGoAtTheNextSave) {
  const fsys::path book = outside / "book.qbk";
  std::ofstream(book) << "old";
  scope->grant(book.string());
  for (const char* name : {"book.qbk.quillet-a1B2c3", "book.qbk.quillet-live00", "book.qbk.backup", "book.qbk.EkfAFI",
                           "other.qbk.quillet-a1B2c3", "book.qbk.quillet-toolong1"})
    std::ofstream(outside / name) << "partial";
  // A save still running (here: its lock held) keeps its sibling.
  const int live = open((outside / "book.qbk.quillet-live00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  ASSERT_TRUE(call("write_file", {{"path", book.string()}, {"data", {1}}}));
  close(live);
  EXPECT_EQ(names_in(outside), (std::vector<std::string>{"book.qbk", "book.qbk.EkfAFI", "book.qbk.backup",
                                                         "book.qbk.quillet-live00", "book.qbk.quillet-toolong1",
                                                         "other.qbk.quillet-a1B2c3"}));
}

// File commands fail on workers side by side; each failure names its own path
// and its own system error.
TEST_F(FileHarness, FailuresOnWorkersSideBySideKeepTheirOwnText) {
  std::ofstream(temp / "plain") << "x";
  std::vector<std::pair<std::string, std::string>> expected;
  for (int i = 0; i < 24; ++i) {
    const bool missing = i % 2 == 0;
    const std::string path = missing ? (temp / ("missing-" + std::to_string(i))).string()
                                     : (temp / "plain" / ("below-" + std::to_string(i))).string();
    expected.emplace_back(path, missing ? "file_open_failed: " + path + " \u2014 No such file or directory (os error 2)"
                                        : "file_open_failed: " + path + " \u2014 Not a directory (os error 20)");
  }
  std::vector<Answer> answers(expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    router.route("plugin:fs|read_file", {{"path", expected[i].first}}, "main", true, answers[i].reply(), *services);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(failure_of(answers[i].wait()), expected[i].second);
}

// What a user's disk holds besides files: a device or a pipe is refused at
// once, never read to its end or waited on, and a file is read only up to the
// caller's limit.
TEST_F(FileHarness, OnlyRegularFilesAreReadAndOnlyUpToTheLimit) {
  const fsys::path fifo = temp / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  scope->grant("/dev/zero");
  scope->grant("/dev/null");
  for (const std::string path : {fifo.string(), std::string("/dev/zero"), std::string("/dev/null")})
    EXPECT_EQ(failure_of(call("read_file", {{"path", path}})), "not_a_regular_file: " + path);

  const std::string book = (temp / "book.qlt").string();
  ASSERT_TRUE(call("write_file", {{"path", book}, {"data", Json::binary(pattern(1000))}}));
  EXPECT_EQ(call("read_file", {{"path", book}, {"maxBytes", 1000}}).value().get_binary(), pattern(1000));
  EXPECT_EQ(failure_of(call("read_file", {{"path", book}, {"maxBytes", 999}})), "file_too_large: " + book);
  EXPECT_EQ(failure_of(call("read_file", {{"path", book}, {"maxBytes", -1}})),
            "invalid args `maxBytes` for command `read_file`: invalid value: integer `-1`, expected u32");
}

// A file that tells no size (as those of /proc) is cut off at the limit too.
TEST_F(FileHarness, AFileWithoutASizeIsReadUpToTheLimit) {
  scope->grant("/proc/self/status");
  auto whole = read_file_in_scope(*scope, "/proc/self/status");
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_GT(whole.value().size(), 100u);
  EXPECT_EQ(read_file_in_scope(*scope, "/proc/self/status", 100).error(), "file_too_large: /proc/self/status");
}

// Saving writes regular files only: a pipe or a device in the file's place, or
// a file the user made read-only, is refused at once and left as it is.
TEST_F(FileHarness, OnlyWritableRegularFilesAreReplaced) {
  const fsys::path fifo = outside / "book.qlt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  scope->grant(fifo.string());
  EXPECT_EQ(failure_of(call("write_file", {{"path", fifo.string()}, {"data", {1}}})),
            "not_a_regular_file: " + fifo.string());
  EXPECT_TRUE(fsys::is_fifo(fifo));
  scope->grant("/dev/null");
  EXPECT_EQ(failure_of(call("write_file", {{"path", "/dev/null"}, {"data", {1}}})), "not_a_regular_file: /dev/null");
  EXPECT_TRUE(fsys::is_character_file("/dev/null"));

  const fsys::path locked = outside / "locked.qlt";
  std::ofstream(locked) << "old";
  ::chmod(locked.c_str(), 0444);
  scope->grant(locked.string());
  EXPECT_EQ(failure_of(call("write_file", {{"path", locked.string()}, {"data", {1}}})),
            "file_read_only: " + locked.string());
  std::ifstream in(locked);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
  EXPECT_EQ(names_in(outside), (std::vector<std::string>{"book.qlt", "locked.qlt"}));
}

// A replaced file keeps its permissions, never its set-id bits.
TEST_F(FileHarness, AReplacedFileLosesItsSetIdBits) {
  const fsys::path tool = outside / "tool.brf";
  std::ofstream(tool) << "old";
  ASSERT_EQ(::chmod(tool.c_str(), 06755), 0);
  scope->grant(tool.string());
  ASSERT_TRUE(call("write_file", {{"path", tool.string()}, {"data", {1}}}));
  struct stat st {};
  ASSERT_EQ(::stat(tool.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// A book picked through a link is saved onto the link's target, in the
// target's folder and in one step; the link stays. The grant is the target's.
TEST_F(FileHarness, APickedLinkIsSavedThroughToItsTarget) {
  fsys::create_directories(root / "books");
  const fsys::path target = root / "books" / "book.qlt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  const fsys::path link = outside / "book-link.qlt";
  fsys::create_symlink(target, link);
  scope->grant(link.string());
  const auto written = call("write_file", {{"path", link.string()}, {"data", Json::binary({'n', 'e', 'w'})}});
  ASSERT_TRUE(written) << failure_of(written);
  EXPECT_TRUE(fsys::is_symlink(link));
  EXPECT_EQ(fsys::read_symlink(link), target);
  EXPECT_EQ(call("read_file", {{"path", target.string()}}).ok(), false);  // the target itself was not picked
  EXPECT_EQ(call("read_file", {{"path", link.string()}}).value().get_binary(), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(names_in(root / "books"), std::vector<std::string>{"book.qlt"});
  EXPECT_EQ(names_in(outside), std::vector<std::string>{"book-link.qlt"});

  // The link turned to another file afterwards does not carry the grant there.
  std::ofstream(outside / "other.qlt") << "theirs";
  fsys::remove(link);
  fsys::create_symlink(outside / "other.qlt", link);
  EXPECT_EQ(failure_of(call("write_file", {{"path", link.string()}, {"data", {1}}})), "forbidden path: " + link.string());
  std::ifstream in(outside / "other.qlt");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "theirs");
}

// A link remembered from an earlier run writes as well as it reads.
TEST_F(FileHarness, ARememberedLinkIsSavedThroughToo) {
  const fsys::path target = root / "book.qlt";
  std::ofstream(target) << "old";
  const fsys::path link = outside / "book.qlt";
  fsys::create_symlink(target, link);
  ASSERT_TRUE(scope->regrant(PickedFile{link, target}));
  ASSERT_TRUE(call("write_file", {{"path", link.string()}, {"data", {7}}}));
  EXPECT_TRUE(fsys::is_symlink(link));
  EXPECT_EQ(call("read_file", {{"path", link.string()}}).value().get_binary(), (std::vector<std::uint8_t>{7}));
}

TEST_F(FileHarness, EmptyFilesAreWrittenAndRead) {
  const std::string path = (temp / "empty.brf").string();
  ASSERT_TRUE(call("write_file", {{"path", path}, {"data", Json::binary({})}}));
  EXPECT_EQ(call("read_file", {{"path", path}}).value().get_binary(), std::vector<std::uint8_t>{});
}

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
            "failed to open file: " + missing + " \u2014 No such file or directory (os error 2)");
  EXPECT_EQ(failure_of(call("read_file", {{"path", temp.string()}})),
            "failed to read file: " + temp.string() + " \u2014 Is a directory (os error 21)");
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
    expected.emplace_back(path, missing ? "failed to open file: " + path + " \u2014 No such file or directory (os error 2)"
                                        : "failed to open file: " + path + " \u2014 Not a directory (os error 20)");
  }
  std::vector<Answer> answers(expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    router.route("plugin:fs|read_file", {{"path", expected[i].first}}, "main", true, answers[i].reply(), *services);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(failure_of(answers[i].wait()), expected[i].second);
}

// The remembered picks of the file dialogs: their file read back as outside
// input, and the grants they give at the next start judged like a fresh pick.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/file_io.h"
#include "framework/file_scope.h"
#include "framework/picked_files.h"

using namespace quillet;
using namespace quillet::framework;
namespace fsys = std::filesystem;

namespace {

struct PickedHarness : ::testing::Test {
  fsys::path root, temp, data, docs, outside, list_file;

  void SetUp() override {
    char tmpl[] = "/tmp/quillet-picked-XXXXXX";
    root = mkdtemp(tmpl);
    temp = root / "temp";
    data = root / "data" / "quillet";
    docs = root / "docs";
    outside = root / "outside";
    for (const auto& d : {temp, data, docs, outside}) fsys::create_directories(d);
    list_file = data / "picked-files";
  }
  void TearDown() override { fsys::remove_all(root); }

  // A start of the app: the scope closed to its data, the remembered picks granted again.
  FileScope start(std::vector<PickedFile>* loaded = nullptr) {
    FileScope scope(temp, {data});
    auto picks = PickedFiles(list_file).load([&scope](const PickedFile& p) { return scope.regrant(p); });
    if (loaded) *loaded = picks;
    return scope;
  }

  // What the dialogs do with a pick: grant it and remember it.
  void pick(FileScope& scope, const fsys::path& path) {
    PickedFiles picked(list_file);
    picked.load([](const PickedFile&) { return true; });
    auto granted = scope.grant(path.string());
    ASSERT_TRUE(granted) << path;
    picked.remember({*granted});
    picked.flush();
  }

  static Result<bool> write(const FileScope& scope, const fsys::path& path, const std::string& text) {
    return write_file_in_scope(scope, path.string(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  static std::string read_text(const fsys::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

PickedFile same(const fsys::path& p) { return {p, p}; }

}  // namespace

TEST_F(PickedHarness, APickedBookIsWritableAgainAfterARestart) {
  const auto book = docs / "cviceni.qlt";
  {
    FileScope first = start();
    EXPECT_FALSE(write(first, book, "x"));
    pick(first, book);
    ASSERT_TRUE(write(first, book, "saved"));
  }
  FileScope second = start();
  ASSERT_TRUE(write(second, book, "again")) << "the restarted scope";
  EXPECT_EQ(read_text(book), "again");
  EXPECT_FALSE(write(second, docs / "other.qlt", "x"));  // only what was picked

  struct stat st {};
  ASSERT_EQ(::stat(list_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PickedHarness, ListRoundTripsMostRecentFirstAndBounded) {
  PickedFiles picked(list_file, 4);
  picked.remember({same(docs / "a"), {docs / "link" / "b", docs / "real" / "b"}});
  picked.remember({same(docs / "c")});
  picked.remember({same(docs / "a")});  // picked again: first again, once
  picked.flush();
  const std::vector<PickedFile> expected{same(docs / "a"), same(docs / "c"), {docs / "link" / "b", docs / "real" / "b"}};
  EXPECT_EQ(picked.list(), expected);
  auto all = [](const PickedFile&) { return true; };
  EXPECT_EQ(PickedFiles(list_file, 4).load(all), expected);
  EXPECT_EQ(parse_picked_files(format_picked_files(expected)), expected);

  for (int i = 0; i < 10; ++i) picked.remember({same(docs / std::to_string(i))});
  picked.flush();
  const auto kept = PickedFiles(list_file, 4).load(all);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept.front(), same(docs / "9"));
  EXPECT_EQ(kept.back(), same(docs / "6"));
  // Without a file a list remembers nothing and writes nothing.
  PickedFiles none;
  none.remember({same(docs / "x")});
  EXPECT_TRUE(none.list().empty());
}

TEST_F(PickedHarness, MalformedLinesAreSkippedAndTheRestKept) {
  const std::string good = R"({"path":"/home/u/a.qlt","real":"/home/u/a.qlt"})";
  const std::string text = std::string("garbage\n") +
                           "[\"/home/u/x.qlt\"]\n"
                           "{\"path\":\"/home/u/x.qlt\"}\n"
                           "{\"path\":7,\"real\":\"/home/u/x.qlt\"}\n"
                           "{\"path\":\"home/u/rel.qlt\",\"real\":\"home/u/rel.qlt\"}\n"
                           "{\"path\":\"/home/u/../../etc/passwd\",\"real\":\"/etc/passwd\"}\n"
                           "{\"path\":\"/home/u/nul\\u0000.qlt\",\"real\":\"/home/u/nul.qlt\"}\n"
                           "{\"path\":\"/home/u/\",\"real\":\"/home/u/\"}\n"
                           "{\"path\":\"/" + std::string(kMaxLineBytes, 'a') + "\",\"real\":\"/a\"}\n" +
                           "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n" + good +
                           "\n{\"path\":\"/home/u/b.qlt\",\"real\":\"/home/u/b.qlt\",\"more\":[1]}\n" + good +
                           "\n{\"path\":\"/home/u/cut.qlt\",\"re";
  EXPECT_EQ(parse_picked_files(text), (std::vector<PickedFile>{same("/home/u/a.qlt"), same("/home/u/b.qlt")}));
}

TEST_F(PickedHarness, AHugeOrStrangeFileIsReadOnlyAsFarAsItIsBounded) {
  auto all = [](const PickedFile&) { return true; };
  {
    // Far beyond the limit: only its head is read, and a line cut there goes.
    std::ofstream out(list_file);
    const std::string line = R"({"path":"/home/u/a.qlt","real":"/home/u/a.qlt"})";
    out << line << "\n" << std::string(4 * kMaxFileBytes, ' ') << "\n" << line << "\n";
  }
  EXPECT_EQ(PickedFiles(list_file).load(all), std::vector<PickedFile>{same("/home/u/a.qlt")});

  // A pipe, a folder or a link in its place is no list, and nothing waits on it.
  fsys::remove(list_file);
  ASSERT_EQ(::mkfifo(list_file.c_str(), 0600), 0);
  EXPECT_TRUE(PickedFiles(list_file).load(all).empty());
  fsys::remove(list_file);
  fsys::create_directory(list_file);
  EXPECT_TRUE(PickedFiles(list_file).load(all).empty());
  fsys::remove(list_file);
  PickedFiles elsewhere(outside / "list");
  elsewhere.remember({same(docs / "a")});
  elsewhere.flush();
  fsys::create_symlink(outside / "list", list_file);
  EXPECT_TRUE(PickedFiles(list_file).load(all).empty());
  // The next write replaces the link, not what it points at.
  PickedFiles picked(list_file);
  picked.remember({same(docs / "b")});
  picked.flush();
  EXPECT_FALSE(fsys::is_symlink(list_file));
  EXPECT_EQ(PickedFiles(outside / "list").load(all), std::vector<PickedFile>{same(docs / "a")});
}

// A folder on the way swapped for a link after the pick: the path leads
// elsewhere now, and the remembered grant does not follow it there.
TEST_F(PickedHarness, ALinkSwappedInAfterThePickIsRefused) {
  const auto book = docs / "book.qlt";
  {
    FileScope first = start();
    pick(first, book);
    ASSERT_TRUE(write(first, book, "mine"));
  }
  std::ofstream(outside / "book.qlt") << "theirs";
  fsys::rename(docs, root / "docs-moved");
  fsys::create_directory_symlink(outside, docs);

  std::vector<PickedFile> loaded;
  FileScope restarted = start(&loaded);
  EXPECT_EQ(loaded, std::vector<PickedFile>{same(book)});
  EXPECT_EQ(write(restarted, book, "x").error(), "forbidden path: " + book.string());
  EXPECT_FALSE(read_file_in_scope(restarted, book.string()));
  EXPECT_EQ(read_text(outside / "book.qlt"), "theirs");
}

// A remembered pick is granted again only while its path still leads to the
// plain file recorded, judged when it is used. Nothing else in the scope (here
// a link in "$TEMP") reaches a file through a line of the list.
TEST_F(PickedHarness, ARememberedPickIsGrantedOnlyWhileItLeadsToTheFileRecorded) {
  const auto plain = docs / "plain.qlt", link = docs / "link.qlt", target = docs / "target.qlt";
  const auto moved = docs / "moved.qlt", theirs = outside / "theirs.txt", secret = outside / "secret.txt";
  const auto forged = docs / "forged.qlt", folder = docs / "folder.brf", gone = docs / "gone.qlt";
  for (const auto& f : {plain, target, theirs, secret, forged, folder, gone}) std::ofstream(f) << "x";
  fsys::create_symlink(target, link);
  fsys::create_symlink(target, moved);
  fsys::create_symlink(secret, temp / "peek");
  // As the dialogs wrote it, but for one line written by someone else: its
  // path never led to the file it names.
  std::ofstream(list_file) << format_picked_files(
      {same(plain), {link, target}, {moved, target}, {forged, secret}, same(folder), same(gone)});
  // Since then a link points elsewhere, a file became a folder, one is gone.
  fsys::remove(moved);
  fsys::create_symlink(theirs, moved);
  fsys::remove(folder);
  fsys::create_directory(folder);
  fsys::remove(gone);

  FileScope restarted = start();
  struct Case {
    fsys::path path;
    bool readable;
  } cases[] = {{plain, true},   {link, true},    {moved, false}, {theirs, false},
               {forged, false}, {temp / "peek", false}, {folder, false}, {gone, false}};
  for (const auto& c : cases) {
    const auto read = read_file_in_scope(restarted, c.path.string());
    if (c.readable) EXPECT_TRUE(read) << c.path << " " << read.error();
    else EXPECT_EQ(read ? "read" : read.error(), "forbidden path: " + c.path.string());
  }
  EXPECT_FALSE(write(restarted, gone, "x"));
  EXPECT_FALSE(fsys::exists(gone));
  EXPECT_FALSE(restarted.holds(secret));
}

// The app's data folder (web storage, this very list) stays out of the page's
// reach, even when a dialog pick, the list or "$TEMP" would lead into it.
TEST_F(PickedHarness, TheDataFolderIsNeverInTheScope) {
  const auto inner = temp / "app-data";
  fsys::create_directories(inner);
  fsys::create_directory_symlink(data, temp / "data-link");
  fsys::create_directory_symlink(inner, temp / "inner-link");
  FileScope scope(temp, {data, inner});
  EXPECT_FALSE(scope.grant(list_file.string()));
  EXPECT_FALSE(scope.grant((temp / "data-link" / "picked-files").string()));  // picked through a link
  EXPECT_FALSE(scope.regrant(same(list_file)));                                 // a list that names itself
  for (const auto& path : {list_file, inner / "x", temp / "data-link" / "picked-files", temp / "inner-link" / "x"})
    EXPECT_FALSE(write(scope, path, "x")) << path;
  EXPECT_FALSE(fsys::exists(list_file));
  EXPECT_FALSE(fsys::exists(inner / "x"));
  EXPECT_TRUE(write(scope, temp / "scan.png", "x"));  // the rest of "$TEMP" is still there
}

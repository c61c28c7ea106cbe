/*
 * Tests the OCR, temporary file and scanner commands by running real child processes: the
 * installed programs where their genuine output matters, and small shell scripts where an exact
 * ending is needed. The helpers copy an image into the temporary folder, write a script and
 * register it as the user's choice; a test then calls the command and checks both its answer and
 * the files left behind. Marker files named "ran" show whether a program was started at all.
 * Environment variables and choices are set up before the call that depends on them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "commands/commands.h"
#include "commands/tesseract_program.h"
#include "platform/temp_dir.h"
#include "support.h"

namespace quillet::commands {
namespace {

namespace fs = std::filesystem;
using namespace quillet::testing;

const fs::path kFixtures = FIXTURES_DIR;

// An image the front-end would have written into the temporary folder.
fs::path temp_image(const std::string& name = "") {
  // The clock alone could give two images made in the same millisecond one name; the counter keeps
  // them apart, as the side-by-side test needs.
  static int counter = 0;
  const auto path =
      temp_folder() / (name.empty() ? "braille_ocr_" + std::to_string(platform::epoch_millis()) + "_" +
                                          std::to_string(++counter) + ".png"
                                    : name);
  // A copy is used because the OCR command deletes its input, and overwriting lets a test reuse a
  // fixed name.
  fs::copy_file(kFixtures / "czech_lines.png", path, fs::copy_options::overwrite_existing);
  return path;
}

// A stand-in for Tesseract: runs the given shell body.
fs::path fake_ocr(const std::string& body) {
  const auto tool = scratch_folder() / "tesseract";
  write_script(tool, body);
  return tool;
}

// What ocr_tesseract may start when the user chose nothing: Tesseract by its name.
TesseractPrograms nothing_chosen() { return TesseractPrograms(scratch_folder() / "tesseract-program"); }

// What it may start once the user chose `exe` for Tesseract in the dialog.
TesseractPrograms choosing(const fs::path& exe) {
  TesseractPrograms programs = nothing_chosen();
  auto chosen = programs.choose(exe.string());
  // This is EXPECT and not ASSERT because a fatal GoogleTest assertion cannot be used in a
  // function that returns a value.
  EXPECT_TRUE(chosen.ok()) << chosen.error();
  return programs;
}

// Passes the same path as the choice and as the request, so the call gets past the check of the
// program.
CommandResult run_chosen(const fs::path& exe, const fs::path& image, const std::string& lang = "ces") {
  return ocr_tesseract(choosing(exe), exe.string(), image.string(), lang);
}

std::vector<fs::path> scan_files() {
  std::vector<fs::path> found;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const auto& e : fs::directory_iterator(temp_folder()))
    if (e.path().filename().string().rfind("braille_scan_", 0) == 0) found.push_back(e.path());
  return found;
}

TEST(OcrTesseract, ReadsCzechTextAndDeletesTheImage) {
  const auto image = temp_image();
  auto answer = ocr_tesseract(nothing_chosen(), "tesseract", image.string(), "ces");
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The line breaks are part of the expected text, the last one included, because the answer is
  // not trimmed.
  EXPECT_EQ(answer.value(), (Json{{"text",
                                   "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148\n"
                                   "\u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy.\n"
                                   "\u0160kola v p\u0159\u00edrod\u011b\n"}}));
  EXPECT_FALSE(fs::exists(image));
}

TEST(OcrTesseract, CallsSideBySideEachReadTheirOwnImage) {
  const auto first = temp_image(), second = temp_image();
  // Both start as failures, so a call that stored no answer would be caught by the checks below.
  CommandResult a = Failure{""}, b = Failure{""};
  const auto programs = choosing("/usr/bin/tesseract");
  // Both threads share one const set of programs, but each has its own image and result. One asks
  // by the chosen path and the other by the bare name.
  std::thread other([&] { a = ocr_tesseract(programs, "/usr/bin/tesseract", first.string(), "ces"); });
  b = ocr_tesseract(programs, "tesseract", second.string(), "ces");
  // The other thread writes a, so a may be read only after this join.
  other.join();
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(a.value(), b.value());
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST(OcrTesseract, FailuresStillDeleteTheImage) {
  const auto dir = scratch_folder();
  // Chosen, then gone or no longer a program when the OCR runs.
  write_script(dir / "removed", "exit 0");
  write_script(dir / "no-longer-executable", "exit 0");
  // The choices must be made while both scripts can still run, because choose refuses anything
  // that is not a program. Only afterwards is one removed and the other stripped of its execute
  // permission.
  const auto removed = choosing(dir / "removed"), not_executable = choosing(dir / "no-longer-executable");
  fs::remove(dir / "removed");
  fs::permissions(dir / "no-longer-executable", fs::perms::owner_read);
  const ScopedEnv path("PATH", dir.string());  // no Tesseract on it
  // The prefix is what the error must start with; in the start failures and the refusal it spells
  // out the message in full.
  const struct {
    TesseractPrograms programs;
    std::string exe, lang, prefix;
  } cases[] = {
      {choosing("/usr/bin/tesseract"), "/usr/bin/tesseract", "xyz", "tesseract_failed: "},
      {removed, (dir / "removed").string(), "ces",
       "tesseract_start_failed: " + (dir / "removed").string() + " \u2014 No such file or directory (os error 2)"},
      {not_executable, (dir / "no-longer-executable").string(), "ces",
       "tesseract_start_failed: " + (dir / "no-longer-executable").string() + " \u2014 Permission denied (os error 13)"},
      {nothing_chosen(), "tesseract", "ces", "tesseract_start_failed: tesseract \u2014 program not found"},
      {nothing_chosen(), "/bin/sh", "ces", "tesseract_refused: /bin/sh"},
  };
  for (const auto& c : cases) {
    const auto image = temp_image();
    auto answer = ocr_tesseract(c.programs, c.exe, image.string(), c.lang);
    ASSERT_FALSE(answer.ok()) << c.exe;
    EXPECT_EQ(answer.error().rfind(c.prefix, 0), 0u) << answer.error();
    // For the unknown language "xyz" the words are Tesseract's own, so the test asks only that
    // some text follows the code.
    if (c.prefix == "tesseract_failed: ") EXPECT_GT(answer.error().size(), c.prefix.size()) << c.exe;
    EXPECT_FALSE(fs::exists(image)) << c.exe;
  }
  // The detail is the trimmed error output when there is any, even after a signal, as in the third
  // case. With no error output, the signal is named instead. The scripts use only commands built
  // into the shell, since PATH is still narrowed to the scratch folder.
  const std::pair<std::string, std::string> failing[] = {
      {"echo '  broken image  ' >&2; exit 3", "tesseract_failed: broken image"},
      {"kill -9 $$", "tesseract_failed: terminated by signal 9 (Killed)"},
      {"echo partial; echo 'killed' >&2; kill -TERM $$", "tesseract_failed: killed"},
  };
  for (const auto& [body, text] : failing) {
    const auto image = temp_image();
    auto answer = run_chosen(fake_ocr(body), image);
    ASSERT_FALSE(answer.ok()) << body;
    EXPECT_EQ(answer.error(), text);
    EXPECT_FALSE(fs::exists(image)) << body;
  }
}

// A script in the page must not start a program of its own: only Tesseract by
// its name, or the program the user chose for it, is started.
TEST(OcrTesseract, StartsNoProgramTheUserDidNotChoose) {
  const auto dir = scratch_folder();
  // Every script that must not run would create this file, so its absence at the end shows that
  // none of them was started.
  const auto ran = dir / "ran";
  // What a script in the page can do: write a shell script where it may write.
  const auto script = temp_folder() / "braille_ocr_1.png";
  // The input is itself a shell script: had "/bin/sh" been accepted as the program, it would have
  // received this file as its first argument and run it.
  write_file(script, "touch '" + ran.string() + "'\n");
  write_script(dir / "earlier", "touch '" + ran.string() + "'");
  write_script(dir / "later", "exit 0");
  TesseractPrograms programs = choosing(dir / "earlier");
  ASSERT_TRUE(programs.choose((dir / "later").string()).ok());  // replaces the earlier choice
  // The path with "/./" leads to the chosen file but is spelled differently, and is still refused:
  // the request must match the choice as written. The earlier choice is refused because the later
  // one replaced it.
  for (const std::string exe : std::vector<std::string>{"/bin/sh", "sh", "", (dir / "earlier").string(),
                                                       dir.string() + "/./later", "./tesseract", "/usr/bin/tesseract"}) {
    // Each refused call deletes its input, so the file is written again for the next round.
    write_file(script, "touch '" + ran.string() + "'\n");
    auto answer = ocr_tesseract(programs, exe, script.string(), "ces");
    ASSERT_FALSE(answer.ok()) << exe;
    EXPECT_EQ(answer.error(), "tesseract_refused: " + exe);
    EXPECT_FALSE(fs::exists(script)) << exe;  // the input goes as after any failure
  }
  EXPECT_FALSE(fs::exists(ran));
  // The exact chosen path still works, which shows that the refusals above were due to the
  // requested program and not to the setup.
  EXPECT_TRUE(ocr_tesseract(programs, (dir / "later").string(), temp_image().string(), "ces").ok());
}

TEST(TesseractPrograms, TheChoiceIsRememberedForTheNextStart) {
  const auto file = scratch_folder() / "tesseract-program";
  write_script(file.parent_path() / "ocr", "exit 0");
  {
    TesseractPrograms programs(file);
    EXPECT_EQ(programs.chosen(), std::nullopt);
    ASSERT_EQ(programs.choose((file.parent_path() / "ocr").string()).value(), (file.parent_path() / "ocr").string());
    // Brings the choice to the file before a second object reads it.
    programs.flush();
  }
  TesseractPrograms again(file);
  EXPECT_EQ(again.chosen(), (file.parent_path() / "ocr").string());
  EXPECT_EQ(again.program_for((file.parent_path() / "ocr").string()).value(), (file.parent_path() / "ocr").string());
  // Only program files are taken.
  write_file(file.parent_path() / "data", "");
  // The three are a file without execute permission, a folder and a path where nothing exists.
  for (const auto& path : {file.parent_path() / "data", file.parent_path(), file.parent_path() / "missing"})
    EXPECT_EQ(again.choose(path.string()).error(), "tesseract_not_program: " + path.string());
  // A refused choice leaves the earlier one in force.
  EXPECT_EQ(again.chosen(), (file.parent_path() / "ocr").string());
  // A remembered choice that is not a well-formed path is no choice.
  for (const std::string text : {"garbage", "{\"path\":\"relative\",\"real\":\"relative\"}\n", ""}) {
    // The second text is valid JSON with both fields, yet its paths are relative; the third leaves
    // the file empty.
    write_file(file, text);
    EXPECT_EQ(TesseractPrograms(file).chosen(), std::nullopt) << text;
  }
}

TEST(OcrTesseract, PassesItsArgumentsInOrderAndAnswersStdoutUntrimmed) {
  // The script prints each argument in brackets, which shows their order and borders, then a
  // blank, the byte 0xFF and two line breaks. The line on the error stream must not reach the
  // answer.
  const auto exe = fake_ocr(
      "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
      "printf ' \\377 \\n\\n'\n"
      "echo 'Estimating resolution' >&2");
  const auto image = temp_image("braille_ocr_1.jpg");
  auto answer = run_chosen(exe, image, "slk+eng");
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The byte 0xFF cannot occur in UTF-8 and comes back as U+FFFD, while the blanks and both final
  // line breaks stay.
  EXPECT_EQ(answer.value()["text"], "[" + image.string() + "][stdout][-l][slk+eng][--psm][3] \uFFFD \n\n");
  EXPECT_FALSE(fs::exists(image));
}

// Tesseract runs on one thread: its own limit replaces the host's, and the rest
// of the host's environment (its language data, its locale) goes with it.
TEST(OcrTesseract, RunsOnOneThreadInTheHostsEnvironment) {
  // A host value of 8 has to come out as 1, so the test fails if the variable is merely passed on
  // or set only when missing.
  ScopedEnv limit("OMP_THREAD_LIMIT", "8");
  ScopedEnv kept("TESSDATA_PREFIX", "/usr/share/tesseract-ocr/5/tessdata");
  // Sorting makes the expected text independent of the order of the environment.
  const auto exe = fake_ocr("env | grep -E '^(OMP_THREAD_LIMIT|TESSDATA_PREFIX)=' | sort");
  auto answer = run_chosen(exe, temp_image());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value()["text"], "OMP_THREAD_LIMIT=1\nTESSDATA_PREFIX=/usr/share/tesseract-ocr/5/tessdata\n");
}

TEST(OcrTesseract, ReadsLargeOutputOnBothStreamsWithoutStalling) {
  // Each stream carries 3,000,000 bytes, far more than the 64 KiB a Linux pipe holds by default.
  // The error stream is filled before the first byte of output, so a reader that waited for the
  // end of the output first would block forever along with the script.
  const auto exe = fake_ocr("head -c 3000000 /dev/zero | tr '\\0' e >&2\nhead -c 3000000 /dev/zero | tr '\\0' o");
  auto answer = run_chosen(exe, temp_image());
  // The error may carry megabytes of program output, so only its first 100 characters are shown.
  ASSERT_TRUE(answer.ok()) << answer.error().substr(0, 100);
  EXPECT_EQ(answer.value()["text"].get<std::string>(), std::string(3000000, 'o'));
}

TEST(OcrTesseract, RunsOnlyOnRegularFilesInsideTheTempFolder) {
  const auto tmp = temp_folder();
  const auto outside_dir = scratch_folder();
  const auto outside = outside_dir / "page.png";
  write_file(outside, "outside");
  // The name is that of the temporary folder with "2" added, so a plain text prefix test would
  // take it for a path inside; comparing whole components does not.
  const auto sibling = fs::path(tmp.string() + "2");
  fs::create_directory(sibling);
  write_file(sibling / "page.png", "sibling");
  fs::create_directory(tmp / "sub");
  fs::create_symlink(outside, tmp / "link.png");
  // Here the link is a folder on the way and not the last component: the path looks as if it lay
  // inside, but opening it would lead outside.
  fs::create_symlink(outside_dir, tmp / "linked-dir");
  const auto ran = scratch_folder() / "ran";
  const auto exe = fake_ocr("touch '" + ran.string() + "'");

  // The second and third paths climb out with "..", the third by way of a real subfolder. The last
  // one climbs above the root: the kernel treats "/.." as "/" and would reach the outside file,
  // but the lookup refuses it.
  const std::string refused[] = {
      outside.string(),
      (tmp / ".." / fs::relative(outside, tmp.parent_path())).string(),
      (tmp / "sub" / ".." / ".." / fs::relative(outside, tmp.parent_path())).string(),
      (sibling / "page.png").string(),
      (tmp / "link.png").string(),
      (tmp / "linked-dir" / "page.png").string(),
      tmp.string(),
      (tmp / "sub").string(),
      (tmp / "missing.png").string(),
      "relative/page.png",
      "",
      "/../../" + outside.string(),
  };
  const auto programs = choosing(exe);
  for (const auto& path : refused) {
    auto answer = ocr_tesseract(programs, exe.string(), path, "ces");
    ASSERT_FALSE(answer.ok()) << path;
    EXPECT_EQ(answer.error(), "OCR input must be a temp file") << path;
  }
  // No refused path led to a start of the program, and the checks below show that the refused
  // files and the link were not deleted either.
  EXPECT_FALSE(fs::exists(ran));
  EXPECT_EQ(read_file(outside), "outside");
  EXPECT_EQ(read_file(sibling / "page.png"), "sibling");
  EXPECT_TRUE(fs::is_symlink(tmp / "link.png"));
  // This folder lies beside the temporary folder and not in it, so it is removed by hand.
  fs::remove_all(sibling);

  // Lexically normal paths that stay inside are accepted.
  const auto image = temp_image("braille_ocr_2.png");
  // "sub/.." cancels out, and "." and the doubled slash drop away, which leaves braille_ocr_2.png
  // directly in the folder.
  const std::string via = tmp.string() + "/sub/.././/braille_ocr_2.png";
  ASSERT_TRUE(ocr_tesseract(programs, exe.string(), via, "ces").ok());
  // The marker appears now, so its absence above was not caused by a script that cannot run.
  EXPECT_TRUE(fs::exists(ran));
  EXPECT_FALSE(fs::exists(image));
}

// True exactly for what ocr_tesseract would start, when it is there.
TEST(TesseractAvailable, IsTrueForTheSearchPathsTesseractAndTheChosenProgram) {
  const auto dir = scratch_folder();
  write_script(dir / "tess", "exit 0");
  write_script(dir / "gone", "exit 0");
  fs::create_symlink(dir / "tess", dir / "link");
  // The link is chosen under its own path and not under that of its target, so below "link"
  // answers true and "tess" false. The program "gone" must still exist here to be chosen.
  const auto chosen = choosing(dir / "link"), removed = choosing(dir / "gone");
  fs::remove(dir / "gone");
  const struct {
    const TesseractPrograms& programs;
    std::string path;
    bool expected;
  } cases[] = {
      {chosen, "tesseract", true},          {chosen, (dir / "link").string(), true},
      {chosen, (dir / "tess").string(), false},  // not what was chosen
      {chosen, "/usr/bin/tesseract", false}, {chosen, "", false},
      {chosen, dir.string(), false},         {chosen, "/bin/sh", false},
      {removed, (dir / "gone").string(), false},
  };
  for (const auto& c : cases) {
    auto answer = tesseract_available(c.programs, c.path);
    // A false answer is still a success: asking about a program that is missing or was not chosen
    // is not a failure.
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), c.expected) << c.path;
  }
}

TEST(TesseractAvailable, ItsNameIsLookedUpOnTheSearchPathAsStartingItWould) {
  const auto dir = scratch_folder();
  write_script(dir / "tesseract", "echo from-the-search-path");
  write_file(dir / "other" , "");
  const auto programs = nothing_chosen();
  {
    // The search has to go on past a folder that does not exist. The scratch folder comes before
    // /usr/bin, so the script wins over an installed Tesseract.
    const ScopedEnv path("PATH", "/nonexistent:" + dir.string() + ":/usr/bin");
    EXPECT_EQ(tesseract_available(programs, "tesseract").value(), true);
    // What the test finds is what the command runs.
    auto answer = ocr_tesseract(programs, "tesseract", temp_image().string(), "ces");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value()["text"], "from-the-search-path\n");
  }
  fs::permissions(dir / "tesseract", fs::perms::owner_read);
  // /usr/bin is left out this time, or an installed Tesseract there could make the answer true.
  const ScopedEnv path("PATH", "/nonexistent:" + dir.string());
  EXPECT_EQ(tesseract_available(programs, "tesseract").value(), false);  // not a program
}

TEST(RemoveTempFile, DeletesOnlyFilesInsideTheTempFolder) {
  const auto tmp = temp_folder();
  const auto outside_dir = scratch_folder();
  write_file(outside_dir / "keep.png", "keep");
  fs::create_directory(tmp / "sub");
  write_file(tmp / "sub" / "scan.png", "scan");
  write_file(tmp / "braille_scan_1.img.png", "scan");
  fs::create_symlink(outside_dir / "keep.png", tmp / "link.png");
  fs::create_symlink(outside_dir, tmp / "linked-dir");

  // The cases depend on their order: the first deletes braille_scan_1.img.png, so the fourth finds
  // nothing under the same path. The second empties "sub" before it is tried itself, so that
  // refusal comes from its being a folder and not from its contents.
  const struct {
    std::string path, failure;  // empty failure: deleted
  } cases[] = {
      {(tmp / "braille_scan_1.img.png").string(), ""},
      {tmp.string() + "//sub/./scan.png", ""},
      {(tmp / "link.png").string(), ""},  // the link goes, not what it points at
      {(tmp / "braille_scan_1.img.png").string(), "No such file or directory (os error 2)"},
      {tmp.string(), "Is a directory (os error 21)"},
      {(tmp / "sub").string(), "Is a directory (os error 21)"},
      {(outside_dir / "keep.png").string(), "Not a temp file"},
      {(tmp / ".." / fs::relative(outside_dir / "keep.png", tmp.parent_path())).string(), "Not a temp file"},
      {(tmp / "linked-dir" / "keep.png").string(), "Not a temp file"},
      {tmp.string() + "2/keep.png", "Not a temp file"},
      {"keep.png", "Not a temp file"},
  };
  for (const auto& c : cases) {
    auto answer = remove_temp_file(c.path);
    if (c.failure.empty()) {
      ASSERT_TRUE(answer.ok()) << c.path << ": " << answer.error();
      EXPECT_TRUE(answer.value().is_null());
      // symlink_status does not follow links. A plain exists on link.png would look at keep.png,
      // and so could not tell whether the link itself is gone.
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.path))) << c.path;
    } else {
      ASSERT_FALSE(answer.ok()) << c.path;
      EXPECT_EQ(answer.error(), c.failure) << c.path;
    }
  }
  EXPECT_EQ(read_file(outside_dir / "keep.png"), "keep");
  EXPECT_TRUE(fs::is_directory(tmp / "sub"));
  EXPECT_TRUE(fs::is_directory(tmp));
}

TEST(ScanImage, AnswersThePngTheScannerWrote) {
  // The configuration folder decides which devices SANE offers, so the result does not hang on the
  // hardware of the machine.
  ScopedEnv sane("SANE_CONFIG_DIR", (kFixtures / "sane" / "one-scanner").string());
  // A runtime folder with an apostrophe and blanks in its path changes nothing.
  const auto runtime = scratch_folder() / "O'Neil's run dir";
  fs::create_directory(runtime);
  // The XDG specification asks for mode 0700 on the runtime folder, while create_directory leaves
  // the mode to the umask.
  fs::permissions(runtime, fs::perms::owner_all);
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.string());
  auto answer = scan_image();
  ASSERT_TRUE(answer.ok()) << answer.error();
  const Json& result = answer.value();
  ASSERT_TRUE(result.is_object());
  EXPECT_EQ(result.size(), 2u);
  // The page sees the fields in this order.
  EXPECT_EQ(result.begin().key(), "path");
  EXPECT_EQ(result["mime"], "image/png");
  const fs::path path = result["path"].get<std::string>();
  EXPECT_EQ(path.parent_path(), temp_folder());
  EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(braille_scan_\d+\.img\.png)"))) << path;
  // These eight bytes are the PNG signature, which shows that image data was written and not just
  // a file with the right name.
  EXPECT_EQ(read_file(path).substr(0, 8), "\x89PNG\r\n\x1a\n");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: only the owner may read or write
  // the scan.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The front-end reads the page, then has it removed.
  EXPECT_TRUE(remove_temp_file(path.string()).ok());
}

TEST(ScanImage, WithoutAScannerTheFailureCarriesScanimagesMessage) {
  ScopedEnv sane("SANE_CONFIG_DIR", (kFixtures / "sane" / "no-scanner").string());
  auto answer = scan_image();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "scan_failed: scanimage: no SANE devices found");
  // The file prepared for the scan must not stay behind when the scan fails.
  EXPECT_TRUE(scan_files().empty());
}

// Outcomes that SANE's test backend cannot produce reliably come from a
// stand-in scanimage on PATH.
TEST(ScanImage, CancelAnswersNullAndOtherEndingsAreFailures) {
  // Cancelling is told from a failure by the program's message and answers null. A normal exit
  // without output is a failure of its own, with nothing after the code. Output that came before a
  // failed exit does not count as a scan.
  const struct {
    std::string body;
    bool cancelled;
    std::string failure;
  } cases[] = {
      {"printf 'partial' ; echo 'scanimage: sane_read: Operation was cancelled' >&2; exit 2", true, ""},
      {"exit 0", false, "scan_no_file: "},
      {"printf 'junk'; echo ' scanimage: sane_start: Device busy ' >&2; exit 3", false,
       "scan_failed: scanimage: sane_start: Device busy"},
      {"kill -SEGV $$", false, "scan_failed: terminated by signal 11 (Segmentation fault)"},
  };
  for (const auto& c : cases) {
    const auto bin = scratch_folder();
    write_script(bin / "scanimage", c.body);
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    auto answer = scan_image();
    if (c.cancelled) {
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_TRUE(answer.value().is_null());
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error(), c.failure);
    }
    // Holds for the cancelled scan too, although its script had already written part of the
    // output.
    EXPECT_TRUE(scan_files().empty()) << c.body;
  }
}

TEST(ScanImage, AMissingScannerProgramIsNamed) {
  ScopedEnv path("PATH", scratch_folder().string());
  auto answer = scan_image();
  ASSERT_FALSE(answer.ok());
  // The code before the colon stays the same whatever the program is called; the detail names
  // scanimage, and a bare name missing from PATH reads "program not found" instead of a system
  // error.
  EXPECT_EQ(answer.error(), "powershell_start_failed: scanimage \u2014 program not found");
  EXPECT_TRUE(scan_files().empty());
}

}  // namespace
}  // namespace quillet::commands

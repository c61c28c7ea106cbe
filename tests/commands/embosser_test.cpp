/*
 * Runs the print and port commands against real processes and file system objects: shell scripts
 * stand in for the print tool and for lp, and links to character devices stand in for ports. A
 * typical print test writes a script into a scratch folder, calls run_print_tool, which answers
 * only after the tool has ended, and then compares the answer with the files the script left
 * behind. Failures are compared as whole strings, so both the code before the colon and the text
 * after it are fixed here. The checks that the private temporary folder is empty rely on each test
 * starting with a new one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "commands/commands.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/tool_paths.h"
#include "support.h"

namespace quillet::commands {
namespace {

namespace fs = std::filesystem;
using namespace quillet::testing;

// Splits at newlines and drops them. A final newline adds no empty entry, so "a\nb\n" gives {"a",
// "b"}, while an empty line in the middle is kept as "".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto j = text.find('\n', i);
    // A last line without a newline runs to the end of the text; i then becomes size + 1, which
    // ends the loop.
    if (j == std::string::npos) j = text.size();
    out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// A stand-in print tool: records its arguments, one a line, then a copy of the
// file it was given with /F (its second argument).
fs::path recording_tool(const fs::path& dir) {
  // The space in the name would break a launch that split the path into words.
  const auto tool = dir / "print tool";
  // The arguments go to record.tmp, which is renamed to record as the last step, so a record that
  // exists is complete and the copy and the mode were written before it. The copy and the mode
  // have to be taken while the tool runs, because the print file is gone afterwards.
  write_script(tool, "out=\"" + (dir / "record").string() +
                         "\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                         "cat \"$2\" > \"" + (dir / "file").string() + "\"\nstat -c %a \"$2\" > \"" +
                         (dir / "mode").string() + "\"\nmv \"$out.tmp\" \"$out\"");
  return tool;
}

TEST(PrintIbprint, WritesAPrivateTempFileAndStartsTheToolWithItsArguments) {
  // No count, 0 and 1 add no arguments; with 2 or more, /C and the number come last. 4294967295 is
  // the largest 32-bit value and has to be written unsigned, not as -1.
  const struct {
    std::optional<std::uint32_t> copies;
    std::vector<std::string> tail;
  } cases[] = {
      {std::nullopt, {}},
      {0u, {}},
      {1u, {}},
      {2u, {"/C", "2"}},
      {4294967295u, {"/C", "4294967295"}},
  };
  for (const auto& c : cases) {
    const auto dir = scratch_folder();
    const auto tool = recording_tool(dir);
    // The zero byte, the newline and the bytes above 0x7F would be cut off or changed if the job
    // were handled as text on its way to the file.
    const std::vector<std::uint8_t> bytes = {'A', 0x00, 0xFF, '\n', 0x8A};
    auto answer = run_print_tool(tool.string(), bytes, "Index Everest D V5", c.copies, kPrintToolTimeLimit);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value().is_null());
    ASSERT_TRUE(fs::exists(dir / "record"));  // the answer waits for the tool

    const auto args = lines(read_file(dir / "record"));
    // args[1] is read next, so a shorter record has to end the test here.
    ASSERT_GE(args.size(), 5u);
    // The number in the file name is not known beforehand, so the name is taken from the record,
    // put into the expected arguments and checked for its folder and pattern below.
    const fs::path file = args[1];
    std::vector<std::string> expected = {"/F", file.string(), "/E", "Index Everest D V5", "/Q"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(args, expected);

    EXPECT_EQ(file.parent_path(), temp_folder());
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(braille_\d+\.txt)"))) << file;
    // The length of 5 is given because the zero byte would otherwise end the literal after 'A'.
    EXPECT_EQ(read_file(dir / "file"), std::string("A\0\xFF\n\x8A", 5));
    // 600 means that only the owner can read or write the print file; the newline comes from stat.
    EXPECT_EQ(read_file(dir / "mode"), "600\n");
    EXPECT_FALSE(fs::exists(file));  // removed once the tool has finished
  }
}

TEST(PrintIbprint, JobsInTheSameMillisecondGetTheirOwnFiles) {
  // A set drops duplicates, so 50 entries mean that no two calls were given the same path.
  std::set<fs::path> paths;
  for (int i = 0; i < 50; ++i) {
    auto file = platform::create_temp_file("braille", "txt");
    ASSERT_TRUE(file.ok()) << file.error();
    paths.insert(file.value().path);
  }
  EXPECT_EQ(paths.size(), 50u);
}

TEST(PrintIbprint, AnEmptyJobStillMakesAFileAndStartsTheTool) {
  const auto dir = scratch_folder();
  ASSERT_TRUE(run_print_tool(recording_tool(dir).string(), {}, "E", std::nullopt, kPrintToolTimeLimit).ok());
  // The script renames record into place last, so its presence shows that the script got past
  // copying the empty print file.
  EXPECT_TRUE(fs::exists(dir / "record"));
  EXPECT_EQ(read_file(dir / "file"), "");
}

namespace {
// Used after a command has answered, to show that its print file is gone on the failure paths too.
bool temp_folder_is_empty() { return fs::is_empty(temp_folder()); }
}  // namespace

// The tool started, so what failed is the print system's taking the job, in
// the tool's own words.
TEST(PrintIbprint, AToolThatFailsAnswersItsErrorText) {
  const auto dir = scratch_folder();
  // The detail is the tool's error output with the blanks around it trimmed; without such output
  // it is the exit status or the signal that ended the tool. The first script writes to both
  // streams, and only the text from standard error comes back. In the last one $$ is the shell's
  // own process id, so the script ends itself.
  const struct {
    std::string body, detail;
  } cases[] = {
      {"echo 'request id is none' ; echo '  lp: The printer or class does not exist.  ' >&2; exit 1",
       "lp: The printer or class does not exist."},
      {"exit 3", "exit status 3"},
      {"kill -TERM $$", "terminated by signal 15 (Terminated)"},
  };
  for (const auto& c : cases) {
    write_script(dir / "tool", c.body);
    auto answer = run_print_tool((dir / "tool").string(), {'x'}, "E", std::nullopt, kPrintToolTimeLimit);
    ASSERT_FALSE(answer.ok()) << c.body;
    EXPECT_EQ(answer.error(), "print_refused: " + c.detail);
    EXPECT_TRUE(temp_folder_is_empty()) << c.body;
  }
}

// A tool that hangs is stopped at the time limit, with whatever it started.
TEST(PrintIbprint, AToolThatDoesNotFinishIsStoppedAtTheTimeLimit) {
  const auto dir = scratch_folder();
  // The script starts a sleep in the background, records its process id from $! and waits for it.
  // At the limit there are thus two processes to stop, the shell and its child; stopping just the
  // shell would leave the sleep running.
  write_script(dir / "tool", "sleep 60 &\necho $! > \"" + (dir / "pid").string() + "\"\nwait");
  auto answer = run_print_tool((dir / "tool").string(), {'x'}, "E", std::nullopt, std::chrono::seconds(1));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "print_refused: did not finish within 1 s");
  EXPECT_TRUE(temp_folder_is_empty());
  const pid_t sleeper = std::stoi(read_file(dir / "pid"));
  // Signal 0 is not delivered, it only asks whether the process exists, and ESRCH says that it
  // does not. The sleep is a grandchild, which this process cannot simply wait for, and it still
  // counts as existing until its parent at that time has reaped it, hence the polling.
  EXPECT_TRUE(eventually([&] { return ::kill(sleeper, 0) != 0 && errno == ESRCH; }));
}

TEST(PrintIbprint, AToolThatCannotStartIsNamedInTheFailure) {
  const auto dir = scratch_folder();
  // write_file sets no execute permission, so starting this file fails with error 13, while the
  // missing one fails with error 2.
  write_file(dir / "not-executable", "data");
  // Both failures carry ibprint_launch_failed and the tool's path. print_refused is the code for a
  // tool that did start and then failed, so the two can be told apart.
  const struct {
    std::string tool, text;
  } cases[] = {
      {(dir / "missing tool").string(),
       "ibprint_launch_failed: " + (dir / "missing tool").string() + " \u2014 No such file or directory (os error 2)"},
      {(dir / "not-executable").string(),
       "ibprint_launch_failed: " + (dir / "not-executable").string() + " \u2014 Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    auto answer = run_print_tool(c.tool, {'x'}, "E", 2, kPrintToolTimeLimit);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), c.text);
    EXPECT_TRUE(fs::is_empty(temp_folder()));  // no print file is left for a tool that never ran
  }
}

TEST(PrintIbprint, TheToolIsReapedOnceItEnds) {
  const auto dir = scratch_folder();
  ASSERT_TRUE(run_print_tool(recording_tool(dir).string(), {'x'}, "E", std::nullopt, kPrintToolTimeLimit).ok());
  // Once the host has answered there is no child left to wait for.
  int status = 0;
  // waitpid with -1 asks about any child. A tool that had ended without being reaped would give
  // its process id and one still running would give 0; a failure with ECHILD means that there are
  // no children at all.
  EXPECT_TRUE(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

// The page names the shipped tool; any other program it names is not started.
TEST(PrintIbprint, StartsOnlyTheToolShippedBesideTheExecutable) {
  // The print data is itself a shell script that creates this file, so the check after the loop
  // would notice a shell that ran the data.
  const auto ran = scratch_folder() / "ran";
  const std::string script = "touch '" + ran.string() + "'\n";
  // The refused names include absolute paths, names that a PATH search could find, an empty name
  // and a relative path. Even the full path of the tool beside the executable is refused; the bare
  // name used after the loop is the one that gets through.
  for (const std::string path : std::vector<std::string>{"/bin/sh", "sh", "lp", "", "./quillet-print", PRINT_TOOL,
                                                        (platform::executable_folder() / "quillet-print").string()}) {
    auto answer = print_ibprint({script.begin(), script.end()}, path, "E", std::nullopt);
    ASSERT_FALSE(answer.ok()) << path;
    EXPECT_EQ(answer.error(), "print_tool_refused: " + path);
    EXPECT_TRUE(temp_folder_is_empty()) << path;  // not even its file is written
  }
  EXPECT_FALSE(fs::exists(ran));
  // The test has no tool beside it: the shipped one is what was looked for.
  auto answer = print_ibprint({'x'}, "quillet-print", "E", std::nullopt);
  ASSERT_FALSE(answer.ok());
  // The error quotes the path built from the executable's own folder, not the bare name that was
  // passed in.
  EXPECT_EQ(answer.error(), "ibprint_launch_failed: " + (platform::executable_folder() / "quillet-print").string() +
                                " \u2014 No such file or directory (os error 2)");
  EXPECT_TRUE(temp_folder_is_empty());
  // Linux keeps /proc/self/exe as a link to the running program, which gives a second way to find
  // the folder that the expectations above rely on.
  EXPECT_EQ(platform::executable_folder(), fs::canonical("/proc/self/exe").parent_path());
}

// The shipped Linux tool with a stand-in lp that records what CUPS was asked.
TEST(PrintTool, HandsTheFileToCupsAsARawJob) {
  // The queue name contains a space and has to arrive as one argument. A single copy adds no -n,
  // while 3 gives -n 3. The -- ends the options, so the file name that follows cannot be read as
  // one.
  const struct {
    std::optional<std::uint32_t> copies;
    std::vector<std::string> args;
  } cases[] = {
      {std::nullopt, {"-d", "Everest D", "-o", "raw", "--"}},
      {1u, {"-d", "Everest D", "-o", "raw", "--"}},
      {3u, {"-d", "Everest D", "-n", "3", "-o", "raw", "--"}},
  };
  for (const auto& c : cases) {
    const auto bin = scratch_folder();
    // The loop leaves the last argument, the file, in `last`, and its content is copied to job.
    // args.tmp is renamed to args at the end, so an existing args means that both are complete.
    write_script(bin / "lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (bin / "args.tmp").string() +
                                 "\"\nfor a; do last=$a; done\ncat \"$last\" > \"" + (bin / "job").string() +
                                 "\"\nmv \"" + (bin / "args.tmp").string() + "\" \"" + (bin / "args").string() + "\"");
    // The scratch folder comes first, so this lp is found before an installed one; the other
    // folders are needed for the script's cat and mv. The former PATH comes back at the end of
    // each pass.
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    ASSERT_TRUE(run_print_tool(PRINT_TOOL, {'B', 'R', 'F'}, "Everest D", c.copies, kPrintToolTimeLimit).ok());
    ASSERT_TRUE(fs::exists(bin / "args"));
    auto args = lines(read_file(bin / "args"));
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(fs::path(args.back()).parent_path(), temp_folder());
    // The file name changes from job to job, so only its folder is checked, and it is taken off
    // before the fixed arguments are compared.
    args.pop_back();
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(read_file(bin / "job"), "BRF");
  }
}

// The tool started and CUPS refused the job: the print system's refusal, with its reason.
TEST(PrintTool, AQueueCupsDoesNotKnowFailsThePrint) {
  const auto bin = scratch_folder();
  // The reason passes through two processes: lp writes it to standard error, the print tool hands
  // it on and fails too, and run_print_tool puts it after print_refused.
  write_script(bin / "lp", "echo 'lp: The printer or class does not exist.' >&2\nexit 1");
  ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  auto answer = run_print_tool(PRINT_TOOL, {'B'}, "No Such Queue", std::nullopt, kPrintToolTimeLimit);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "print_refused: lp: The printer or class does not exist.");
  EXPECT_TRUE(temp_folder_is_empty());
}

TEST(PrintTool, RefusesAnIncompleteCommandLine) {
  // In turn: no /E, no /F, a /C whose value is not a number, and an unknown switch.
  for (const std::vector<std::string> argv : {std::vector<std::string>{PRINT_TOOL, "/F", "/tmp/x", "/Q"},
                                              std::vector<std::string>{PRINT_TOOL, "/E", "Everest", "/Q"},
                                              std::vector<std::string>{PRINT_TOOL, "/F", "x", "/E", "e", "/C", "two"},
                                              std::vector<std::string>{PRINT_TOOL, "/F", "x", "/E", "e", "/X"}}) {
    platform::Captured run;
    // The call gives 0 although the tool exits with 2: whether the program could be run and how it
    // ended are reported separately.
    ASSERT_EQ(platform::run_captured(argv, run), 0);
    EXPECT_EQ(run.status.code, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }
}

// Ports in a scratch folder standing for /dev: links to real character devices.
TEST(PrintLpt, WritesAllBytesOrReportsTheDevicesError) {
  const auto dev = scratch_folder();
  const std::vector<fs::path> folders = {dev, dev / "usb"};
  fs::create_directory(dev / "usb");
  // /dev/null accepts every write and /dev/full opens but fails each write with error 28, which
  // gives one port that works and one that fails only after it has been opened.
  fs::create_symlink("/dev/null", dev / "lp0");
  fs::create_symlink("/dev/full", dev / "lp1");
  fs::create_symlink("/dev/null", dev / "usb" / "lp0");
  // The regular file and the FIFO have valid port names but are not character devices. A plain
  // blocking open of the FIFO for writing would also hang here, as nothing reads from it.
  write_file(dev / "lp5", "keep");
  ASSERT_EQ(::mkfifo((dev / "lp6").c_str(), 0600), 0);
  const std::string lp = (dev / "lp").string();
  const std::vector<std::uint8_t> big(200000, 'x');
  // LPT numbers start at 1 and lp numbers at 0, so LPT2 is lp1 and LPT9 is lp8. The code tells
  // which step failed: lp1 opens and then fails to write, lp8 does not exist, and lp5 and lp6
  // exist but are answered with error 19. An empty job is a success.
  const struct {
    std::string port;
    std::vector<std::uint8_t> bytes;
    std::string failure;  // empty: success
  } cases[] = {
      {"LPT1", big, ""},
      {lp + "0", {'a'}, ""},
      {lp + "0", {}, ""},
      {(dev / "usb" / "lp0").string(), {'a'}, ""},
      {"LPT2", {'a', 'b'}, "port_write_failed: " + lp + "1 \u2014 No space left on device (os error 28)"},
      {"LPT9", {'a'}, "port_open_failed: " + lp + "8 \u2014 No such file or directory (os error 2)"},
      {lp + "5", {'a'}, "port_open_failed: " + lp + "5 \u2014 No such device (os error 19)"},
      {lp + "6", {'a'}, "port_open_failed: " + lp + "6 \u2014 No such device (os error 19)"},
  };
  for (const auto& c : cases) {
    auto answer = print_lpt(c.bytes, c.port, folders);
    if (c.failure.empty()) {
      ASSERT_TRUE(answer.ok()) << c.port << ": " << answer.error();
      EXPECT_TRUE(answer.value().is_null());
    } else {
      ASSERT_FALSE(answer.ok()) << c.port;
      EXPECT_EQ(answer.error(), c.failure);
    }
  }
  EXPECT_EQ(read_file(dev / "lp5"), "keep");  // a regular file is never written or truncated
}

// Only port names: LPTn and the device paths listed as parallel ports. Anything
// else, however it would resolve, is refused before it is opened.
TEST(PrintLpt, OnlyPortNamesReachADevice) {
  // LPT10 gives lp9, so the number is read as a whole and not as one digit. No devices are set up
  // for these names, so the mapping has to work from the name alone.
  const std::pair<std::string, std::string> mapped[] = {
      {"LPT1", "/dev/lp0"},       {"LPT2", "/dev/lp1"},        {"LPT10", "/dev/lp9"},
      {"/dev/lp0", "/dev/lp0"},   {"/dev/lp12", "/dev/lp12"}, {"/dev/usb/lp0", "/dev/usb/lp0"},
  };
  for (const auto& [port, device] : mapped)
    EXPECT_EQ(platform::port_device_path(port, {"/dev", "/dev/usb"}), device) << port;
  // Refused are names outside the listed folders, LPT0 because numbering starts at 1, lower case,
  // missing or extra characters around the number, and paths with .. or a doubled slash. The text
  // itself has to match: "/dev//lp0" is refused although the file system would take it for
  // /dev/lp0.
  for (const std::string port : {"../dev/null", "null", "/dev/null", "/dev/tty", "tty", "lp0", "LPT0", "LPT", "LPT1x",
                                 "lpt1", "/dev/lp0/../null", "/dev/lp", "/dev/lpx", "/dev//lp0", "/dev/usb/../lp0",
                                 "/dev/usb/lp0/..", "/tmp/lp0", ""}) {
    EXPECT_EQ(platform::port_device_path(port, {"/dev", "/dev/usb"}), std::nullopt) << port;
    // Called without folders, so print_lpt uses its default ones. The error repeats the name as
    // given, since there is no device path to quote.
    auto answer = print_lpt({'x'}, port);
    ASSERT_FALSE(answer.ok()) << port;
    EXPECT_EQ(answer.error(), "port_open_failed: " + port + " \u2014 No such device (os error 19)");
  }
}

TEST(ListLptPorts, ListsCharacterDevicesSortedElseTheTwoDefaults) {
  const auto dev = scratch_folder();
  const auto usb = dev / "usb";
  fs::create_directory(usb);
  // A folder without ports and a folder that does not exist both lead to the defaults, not to an
  // error or an empty list.
  EXPECT_EQ(platform::parallel_ports({dev, usb}), (std::vector<std::string>{"LPT1", "LPT2"}));
  EXPECT_EQ(platform::parallel_ports({dev / "missing"}), (std::vector<std::string>{"LPT1", "LPT2"}));

  write_file(dev / "lp0", "regular file");      // not a device
  fs::create_symlink("/dev/null", dev / "lp2");  // links to devices count
  fs::create_symlink("/dev/zero", dev / "lp1");
  fs::create_symlink("/dev/null", dev / "lpx");  // no digit
  fs::create_symlink("/dev/null", dev / "lp");
  fs::create_symlink("/dev/null", usb / "lp0");
  // lp1 comes before lp2 although it was created later, and the port in the usb folder follows.
  EXPECT_EQ(platform::parallel_ports({dev, usb}),
            (std::vector<std::string>{(dev / "lp1").string(), (dev / "lp2").string(), (usb / "lp0").string()}));

  // This call looks at the real machine, whose ports are not known here. The two defaults keep the
  // list from being empty, and that much can be checked anywhere.
  auto answer = list_lpt_ports();
  ASSERT_TRUE(answer.ok());
  ASSERT_TRUE(answer.value().is_array());
  EXPECT_FALSE(answer.value().empty());
}

}  // namespace
}  // namespace quillet::commands

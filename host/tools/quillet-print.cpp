// quillet-print: the embosser print tool on Linux. It takes the same command
// line as the Windows tool ("/F <file> /E <embosser> /Q [/C <copies>]") and hands
// the file to CUPS unchanged: lp -d <embosser> [-n <copies>] -o raw -- <file>.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "quillet-print: %s\nusage: quillet-print /F <file> /E <embosser> [/Q] [/C <copies>]\n", why);
  return 2;
}

bool all_digits(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, embosser, copies;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "/F" && has_value) {
      file = argv[++i];
    } else if (arg == "/E" && has_value) {
      embosser = argv[++i];
    } else if (arg == "/C" && has_value) {
      copies = argv[++i];
    } else if (arg == "/Q") {
      // Quiet: this tool never asks anything.
    } else {
      return usage(("unexpected argument: " + arg).c_str());
    }
  }
  if (file.empty()) return usage("missing /F <file>");
  if (embosser.empty()) return usage("missing /E <embosser>");
  if (!copies.empty() && !all_digits(copies)) return usage("copies must be a number");

  std::vector<std::string> args = {"lp", "-d", embosser};
  if (!copies.empty() && copies != "0" && copies != "1") {
    args.push_back("-n");
    args.push_back(copies);
  }
  for (const char* a : {"-o", "raw", "--"}) args.push_back(a);
  args.push_back(file);
  std::vector<char*> list;
  for (auto& a : args) list.push_back(a.data());
  list.push_back(nullptr);
  ::execvp("lp", list.data());
  std::fprintf(stderr, "quillet-print: cannot start lp: %s\n", std::strerror(errno));
  return 127;
}

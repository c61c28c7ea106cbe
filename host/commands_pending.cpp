// Bodies not written yet answer a failure that says so; each moves to its own file when built.
#include "commands.h"

namespace quillet::commands {
namespace {
CommandResult pending(const char* name) { return Failure{std::string(name) + ": not built yet"}; }
}  // namespace

CommandResult print_lpt(std::vector<std::uint8_t>, std::string) { return pending("print_lpt"); }
CommandResult scan_image() { return pending("scan_image"); }
CommandResult print_ibprint(std::vector<std::uint8_t>, std::string, std::string, std::optional<std::uint32_t>) {
  return pending("print_ibprint");
}
CommandResult ocr_tesseract(std::string, std::string, std::string) { return pending("ocr_tesseract"); }
CommandResult list_lpt_ports() { return pending("list_lpt_ports"); }
CommandResult remove_temp_file(std::string) { return pending("remove_temp_file"); }
CommandResult assistant_get_key(std::string) { return pending("assistant_get_key"); }
CommandResult assistant_set_key(std::string, std::optional<std::string>) { return pending("assistant_set_key"); }
CommandResult tesseract_available(std::string) { return pending("tesseract_available"); }

}  // namespace quillet::commands

/*
 * Turns a null-terminated list of locale names into language tags, keeping their order:
 * "de_DE.UTF-8" becomes "de-DE", and "C", "POSIX", empty names and repeats are left out.
 */
#include <algorithm>

#include "app.h"

namespace quillet::framework {

std::vector<std::string> preferred_languages(const char* const* names) {
  std::vector<std::string> out;
  for (; names && *names; ++names) {
    std::string n = *names;
    n = n.substr(0, n.find_first_of(".@"));  // drop the codeset and the modifier
    if (n.empty() || n == "C" || n == "POSIX") continue;
    std::replace(n.begin(), n.end(), '_', '-');
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

}  // namespace quillet::framework

/*
 * Checks the text helpers by their exact output: failure texts built from system error numbers,
 * the replacement of invalid UTF-8, and trimming that knows Unicode white space.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace quillet::platform {
namespace {

TEST(FailureText, JoinsCodeSubjectAndSystemError) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(coded("scan_failed", "boom"), "scan_failed: boom");
  EXPECT_EQ(coded("port_open_failed", "/dev/lp0", os_error_text(13)),
            "port_open_failed: /dev/lp0 \u2014 Permission denied (os error 13)");
  // An empty detail still leaves the colon and the blank after the code.
  EXPECT_EQ(coded("scan_no_file", ""), "scan_no_file: ");
}

TEST(FailureText, NamesAMissingProgramByHowItWasGiven) {
  // A bare name has no path to report, so error 2 becomes "program not found"; with a slash the
  // system's own words stay. Error 13 keeps them even for a bare name.
  EXPECT_EQ(start_error_text("tesseract", 2), "program not found");
  EXPECT_EQ(start_error_text("/opt/tesseract", 2), "No such file or directory (os error 2)");
  EXPECT_EQ(start_error_text("tesseract", 13), "Permission denied (os error 13)");
}

TEST(Utf8Lossy, ReplacesEachInvalidSequence) {
  const std::string R = "\uFFFD";
  // The literal is split after \xff because a hex escape would take the b as another digit. A zero
  // byte is valid UTF-8 but is replaced as well; its case gives the length 8 so that the text does
  // not end there.
  const struct {
    std::string in, out;
  } cases[] = {
      {"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd", "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd"},
      {"a\xff" "b", "a" + R + "b"},
      {"\xe2\x82", R + R},                   // truncated three-byte sequence: one for each byte
      {"\xe2\x82" "x", R + R + "x"},
      {"\xed\xa0\x80", R + R + R},           // encoded surrogate
      {"\xc0\xaf", R + R},                   // overlong
      {"\xf4\x90\x80\x80", R + R + R + R},   // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\U0001F600"},
      {std::string("nul\0byte", 8), "nul" + R + "byte"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  // U+00A0, U+3000 and U+2003 take several bytes each, so a test of single bytes for ASCII blanks
  // would miss them. White space inside the text stays.
  const struct {
    std::string in, out;
  } cases[] = {
      {"  sk-abc \n", "sk-abc"},
      {"\t\r\n", ""},
      {"", ""},
      {"\u00a0\u3000key\u2003", "key"},
      {"a b", "a b"},
      {" \u017elu\u0165 ", "\u017elu\u0165"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillet::platform

/*
 * Checks how ArgReader takes typed values out of a command's JSON arguments and how it words what
 * it cannot accept. A reader is made from the arguments and the command's name, which appears in
 * the error text. Reads such as text and bytes return an empty value on failure and the reader
 * keeps the first failure, so a caller can read everything and then test the reader once. The
 * settings reads differ: they fall back to a default and record nothing.
 */
#include "framework/args.h"

#include <gtest/gtest.h>

using quillet::Json;
using quillet::framework::ArgReader;

namespace {

// The failure of reading one argument with `read` out of `args`.
template <typename Read>
std::string failure(Json args, const char* command, Read read) {
  // The value that was read is dropped, as only the failure matters here. If nothing failed the
  // result is "<ok>", which matches none of the expected errors.
  ArgReader a(args, command);
  read(a);
  return a ? "<ok>" : a.failure().text;
}

}  // namespace

TEST(Args, TextReasons) {
  struct Case { Json args; std::string error; };
  // A missing key and a null value are different failures. Keys are compared with their case, so
  // "Path" counts as missing. For a number or a boolean the text quotes the value, for an array
  // just its kind.
  const Case cases[] = {
      {Json::object(), "invalid args `path` for command `remove_temp_file`: command remove_temp_file missing required key path"},
      {{{"Path", "x"}}, "invalid args `path` for command `remove_temp_file`: command remove_temp_file missing required key path"},
      {{{"path", nullptr}}, "invalid args `path` for command `remove_temp_file`: invalid type: null, expected a string"},
      {{{"path", 5}}, "invalid args `path` for command `remove_temp_file`: invalid type: integer `5`, expected a string"},
      {{{"path", true}}, "invalid args `path` for command `remove_temp_file`: invalid type: boolean `true`, expected a string"},
      {{{"path", Json::array()}}, "invalid args `path` for command `remove_temp_file`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure(c.args, "remove_temp_file", [](ArgReader& a) { a.text("path"); }), c.error) << c.args.dump();
  Json args = {{"path", "/t/x"}, {"extra", 1}};
  ArgReader a(args, "c");
  // The additional key is ignored and is not a failure.
  EXPECT_EQ(a.text("path"), "/t/x");
  EXPECT_TRUE(a);
}

TEST(Args, TheFirstBadArgumentIsTheFailure) {
  Json args = {{"port", 7}};
  ArgReader a(args, "print_lpt");
  // bytes is missing and port is a number, so both reads fail. The later failure does not replace
  // the first one.
  EXPECT_TRUE(a.bytes("bytes").empty());
  EXPECT_EQ(a.text("port"), "");
  EXPECT_EQ(a.failure().text, "invalid args `bytes` for command `print_lpt`: command print_lpt missing required key bytes");
}

TEST(Args, OptionalCopies) {
  // A missing key and an explicit null both mean that no count was given.
  for (Json args : {Json::object(), Json{{"copies", nullptr}}}) {
    ArgReader a(args, "print_ibprint");
    EXPECT_FALSE(a.optional_u32("copies").has_value());
    EXPECT_TRUE(a);
  }
  // The two ends of the range. A 0 is a value that was given and must not be taken for none.
  for (auto [value, expected] : {std::pair<Json, std::uint32_t>{4294967295ull, 4294967295u}, {0, 0u}}) {
    Json args = {{"copies", value}};
    ArgReader a(args, "print_ibprint");
    EXPECT_EQ(a.optional_u32("copies"), expected);
  }
  // A number outside the range is an invalid value, anything else an invalid type. 4294967296 is
  // one more than the largest u32; 1.5 is not rounded and "2" is not converted.
  const std::pair<Json, std::string> bad[] = {
      {-1, "invalid value: integer `-1`, expected u32"},
      {1.5, "invalid type: floating point `1.5`, expected u32"},
      {4294967296ull, "invalid value: integer `4294967296`, expected u32"},
      {"2", "invalid type: string \"2\", expected u32"},
  };
  for (const auto& [value, reason] : bad)
    EXPECT_EQ(failure({{"copies", value}}, "print_ibprint", [](ArgReader& a) { a.optional_u32("copies"); }),
              "invalid args `copies` for command `print_ibprint`: " + reason);
}

TEST(Args, OptionalKey) {
  Json absent = {{"key", nullptr}}, given = {{"key", "sk"}};
  EXPECT_FALSE(ArgReader(absent, "assistant_set_key").optional_text("key").has_value());
  EXPECT_EQ(ArgReader(given, "assistant_set_key").optional_text("key"), "sk");
  // Only a null or text will do: a number is a failure and is neither ignored nor turned into
  // text.
  EXPECT_EQ(failure({{"key", 3}}, "assistant_set_key", [](ArgReader& a) { a.optional_text("key"); }),
            "invalid args `key` for command `assistant_set_key`: invalid type: integer `3`, expected a string");
}

TEST(Args, Bytes) {
  // 0 and 255 are the ends of the byte range, and an empty array is a valid job without bytes.
  Json numbers = {{"bytes", {0, 128, 255}}}, empty = {{"bytes", Json::array()}};
  EXPECT_EQ(ArgReader(numbers, "print_lpt").bytes("bytes"), (std::vector<std::uint8_t>{0, 128, 255}));
  EXPECT_TRUE(ArgReader(empty, "print_lpt").bytes("bytes").empty());
  // The error names the element that does not fit, so {1, 256} complains about 256 and not about
  // the array. Text in place of the array is a type error for the whole value.
  const std::pair<Json, std::string> bad[] = {
      {{1, 256}, "invalid value: integer `256`, expected u8"},
      {{-1}, "invalid value: integer `-1`, expected u8"},
      {{"a"}, "invalid type: string \"a\", expected u8"},
      {{1.5}, "invalid type: floating point `1.5`, expected u8"},
      {"AAEC", "invalid type: string \"AAEC\", expected a sequence"},
  };
  for (const auto& [value, reason] : bad)
    EXPECT_EQ(failure({{"bytes", value}}, "print_lpt", [](ArgReader& a) { a.bytes("bytes"); }),
              "invalid args `bytes` for command `print_lpt`: " + reason)
        << value.dump();
}

TEST(Args, SettingsFallBackInsteadOfFailing) {
  // title is a number and multiple is text, so they fall back to "Open" and false, while kind and
  // cancelDefault have the right type and are used.
  Json args = {{"title", 5}, {"kind", "warning"}, {"multiple", "yes"}, {"cancelDefault", true}};
  ArgReader a(args, "message");
  EXPECT_EQ(a.text_setting("title", "Open"), "Open");
  EXPECT_EQ(a.text_setting("kind", "info"), "warning");
  EXPECT_FALSE(a.flag_setting("multiple"));
  EXPECT_TRUE(a.flag_setting("cancelDefault"));
  EXPECT_FALSE(a.flag_setting("missing"));
  // Neither the wrong types nor the missing key left a failure behind.
  EXPECT_TRUE(a);
}

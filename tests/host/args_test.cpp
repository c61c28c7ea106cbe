#include "framework/args.h"

#include <gtest/gtest.h>

namespace a = quillet::framework::args;
using quillet::Json;

TEST(Args, TextReasons) {
  struct Case { Json args; std::string error; };
  const Case cases[] = {
      {Json::object(), "invalid args `path` for command `remove_temp_file`: command remove_temp_file missing required key path"},
      {{{"Path", "x"}}, "invalid args `path` for command `remove_temp_file`: command remove_temp_file missing required key path"},
      {{{"path", nullptr}}, "invalid args `path` for command `remove_temp_file`: invalid type: null, expected a string"},
      {{{"path", 5}}, "invalid args `path` for command `remove_temp_file`: invalid type: integer `5`, expected a string"},
      {{{"path", true}}, "invalid args `path` for command `remove_temp_file`: invalid type: boolean `true`, expected a string"},
      {{{"path", Json::array()}}, "invalid args `path` for command `remove_temp_file`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = a::text(c.args, "remove_temp_file", "path");
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(a::text({{"path", "/t/x"}, {"extra", 1}}, "c", "path").value(), "/t/x");
}

TEST(Args, OptionalCopies) {
  EXPECT_FALSE(a::optional_u32(Json::object(), "print_ibprint", "copies").value().has_value());
  EXPECT_FALSE(a::optional_u32({{"copies", nullptr}}, "print_ibprint", "copies").value().has_value());
  EXPECT_EQ(*a::optional_u32({{"copies", 4294967295ull}}, "print_ibprint", "copies").value(), 4294967295u);
  EXPECT_EQ(*a::optional_u32({{"copies", 0}}, "print_ibprint", "copies").value(), 0u);
  const std::pair<Json, std::string> bad[] = {
      {-1, "invalid value: integer `-1`, expected u32"},
      {1.5, "invalid type: floating point `1.5`, expected u32"},
      {4294967296ull, "invalid value: integer `4294967296`, expected u32"},
      {"2", "invalid type: string \"2\", expected u32"},
  };
  for (const auto& [value, reason] : bad) {
    auto r = a::optional_u32({{"copies", value}}, "print_ibprint", "copies");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "invalid args `copies` for command `print_ibprint`: " + reason);
  }
}

TEST(Args, OptionalKey) {
  EXPECT_FALSE(a::optional_text({{"key", nullptr}}, "assistant_set_key", "key").value().has_value());
  EXPECT_EQ(*a::optional_text({{"key", "sk"}}, "assistant_set_key", "key").value(), "sk");
  EXPECT_EQ(a::optional_text({{"key", 3}}, "assistant_set_key", "key").error(),
            "invalid args `key` for command `assistant_set_key`: invalid type: integer `3`, expected a string");
}

TEST(Args, Bytes) {
  EXPECT_EQ(a::bytes({{"bytes", {0, 128, 255}}}, "print_lpt", "bytes").value(),
            (std::vector<std::uint8_t>{0, 128, 255}));
  EXPECT_TRUE(a::bytes({{"bytes", Json::array()}}, "print_lpt", "bytes").value().empty());
  const std::pair<Json, std::string> bad[] = {
      {{1, 256}, "invalid value: integer `256`, expected u8"},
      {{-1}, "invalid value: integer `-1`, expected u8"},
      {{"a"}, "invalid type: string \"a\", expected u8"},
      {{1.5}, "invalid type: floating point `1.5`, expected u8"},
      {"AAEC", "invalid type: string \"AAEC\", expected a sequence"},
  };
  for (const auto& [value, reason] : bad) {
    auto r = a::bytes({{"bytes", value}}, "print_lpt", "bytes");
    ASSERT_FALSE(r) << value.dump();
    EXPECT_EQ(r.error(), "invalid args `bytes` for command `print_lpt`: " + reason);
  }
}

/*
 * Checks that bytes inside a JSON value survive the trip through text, and that locale names turn
 * into language tags. `to_wire_text` writes bytes as an object with a single marker key, and
 * `bytes_from_wire` turns such objects back once the text is parsed.
 */
#include "framework/wire.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "framework/app.h"

using namespace quillet::framework;
using quillet::Json;

TEST(Wire, BytesRoundTripAnywhereInTheValue) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  Json value = {{"status", 200}, {"chunks", {Json::binary(all), Json::binary({})}}, {"text", "ä"}};
  std::string text = to_wire_text(value);
  // The JSON library's own dump writes binary as an object with a `bytes` array, so that key would
  // mean the marker was skipped.
  EXPECT_EQ(text.find("\"bytes\""), std::string::npos);  // never a number array
  EXPECT_EQ(bytes_from_wire(Json::parse(text)), value);
}

TEST(Wire, OnlyAnExactMarkerObjectIsBytes) {
  // A second key makes it ordinary data, which has to come back unchanged.
  Json lookalike = {{kBytesMarker, "AAE="}, {"other", 1}};
  EXPECT_EQ(bytes_from_wire(lookalike), lookalike);
  EXPECT_EQ(bytes_from_wire(Json{{kBytesMarker, 5}}), (Json{{kBytesMarker, 5}}));
  EXPECT_EQ(bytes_from_wire(Json{{kBytesMarker, "AAE="}}), Json::binary({0, 1}));
}

// An empty file crosses like any other, without GLib complaining about it.
TEST(Wire, EmptyBytesCrossQuietly) {
  // Static because a lambda passed as a C callback cannot capture.
  static int criticals = 0;
  const guint handler = g_log_set_handler(
      "GLib", G_LOG_LEVEL_CRITICAL, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++criticals; }, nullptr);
  EXPECT_EQ(bytes_from_wire(Json{{kBytesMarker, ""}}), Json::binary({}));
  EXPECT_EQ(bytes_from_wire(Json::parse(to_wire_text(Json{{"data", Json::binary({})}}))),
            (Json{{"data", Json::binary({})}}));
  g_log_remove_handler("GLib", handler);
  EXPECT_EQ(criticals, 0);
}

TEST(Wire, InvalidUtf8IsReplacedNotThrown) {
  // 0xff never occurs in UTF-8, and the library's default dump throws on it.
  EXPECT_NO_THROW(to_wire_text(Json(std::string("a\xff"))));
}

TEST(Languages, FromLocaleNames) {
  // The first two entries both give `cs-CZ` and the next two `cs`, each kept once; `C` adds
  // nothing. The null pointer ends the list.
  const char* cs[] = {"cs_CZ.UTF-8", "cs_CZ", "cs.UTF-8", "cs", "C", nullptr};
  EXPECT_EQ(preferred_languages(cs), (std::vector<std::string>{"cs-CZ", "cs"}));
  const char* sk[] = {"sk_SK.UTF-8@euro", "sk_SK", "sk", "C", nullptr};
  EXPECT_EQ(preferred_languages(sk), (std::vector<std::string>{"sk-SK", "sk"}));
  const char* c[] = {"C", "POSIX", nullptr};
  EXPECT_TRUE(preferred_languages(c).empty());
}

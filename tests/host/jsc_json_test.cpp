// Page values to JSON and back, through a standalone JavaScript context.
#include "framework/backend/jsc_json.h"

#include <gtest/gtest.h>

#include "framework/wire.h"

using namespace quillet::framework;
using quillet::Json;

namespace {
// `ctx` borrows from `owner` and has to stay declared after it, since members are initialised in
// declaration order.
struct Context {
  quillet::GOwned<JSCContext> owner{jsc_context_new()};
  JSCContext* ctx = owner.get();
  quillet::GOwned<JSCValue> eval(const char* code) {
    // A length of -1 means the code is NUL-terminated.
    return quillet::GOwned<JSCValue>(jsc_context_evaluate(ctx, code, -1));
  }
};
}  // namespace

TEST(JscJson, PageValuesKeepTheirJsonKinds) {
  Context c;
  // The outer parentheses make the braces an object literal; bare, they would open a block.
  auto v = c.eval(R"(({ a: 1, b: 1.5, c: -2, d: "x\u00e4", e: [true, null], f: { __quillet_bytes: "AAH/" },
                            g: undefined, h: () => 1, big: 4294967296 }))");
  Json j = json_from_jsc(v.get());
  EXPECT_TRUE(j["a"].is_number_unsigned());  // integral numbers are integers: `copies` 1 passes, 1.5 does not
  EXPECT_TRUE(j["b"].is_number_float());
  EXPECT_EQ(j["c"].get<int>(), -2);
  EXPECT_EQ(j["d"], "x\u00e4");
  EXPECT_EQ(j["e"], (Json{true, nullptr}));
  EXPECT_EQ(j["f"], Json::binary({0, 1, 255}));
  EXPECT_FALSE(j.contains("g"));
  EXPECT_FALSE(j.contains("h"));
  // 4294967296 is 2^32, so a trip through a 32-bit integer would lose it.
  EXPECT_EQ(j["big"].get<std::uint64_t>(), 4294967296ull);
}

TEST(JscJson, AnswersReachThePageWithBytesMarked) {
  Context c;
  auto v = jsc_from_json(c.ctx, Json{{"ok", {{"status", 200}, {"body", Json::binary({1, 2})}}}});
  jsc_context_set_value(c.ctx, "answer", v.get());
  // The comparison runs in the page's script, so a fault in `json_from_jsc` cannot hide one in
  // `jsc_from_json`.
  auto check = c.eval(R"(answer.ok.status === 200 && answer.ok.body.__quillet_bytes === "AQI=")");
  EXPECT_TRUE(jsc_value_to_boolean(check.get()));
}

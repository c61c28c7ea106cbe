/*
 * Exercises asset lookup, MIME detection and the embedded asset table. An AssetStore here is a
 * callable from key to optional bytes, so most lookup tests pass a small map wrapped by table()
 * while the last one uses embedded_assets(). serve_asset turns a request path into a key, tries
 * fallbacks in order and reports each through an optional log callback. The result carries the key
 * that finally matched, which lets the tests tell a direct hit from a fallback.
 */
#include "framework/assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace quillet::framework;

namespace {

// The map moves into the closure, so the store owns its entries and outlives the argument. Keys
// match exactly; a miss gives nullopt, which is what sends serve_asset on to its next candidate.
AssetStore table(std::map<std::string, std::string> entries) {
  return [entries = std::move(entries)](const std::string& key) -> std::optional<std::string> {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  };
}

// Binary mode keeps font bytes unaltered. A path that can't be opened yields an empty string
// rather than an error.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Assets, LookupOrderAndFallbacks) {
  auto store = table({{"/index.html", "<!doctype html>"},
                      {"/about.html", "about"},
                      {"/docs/index.html", "docs"},
                      {"/assets/index-abc.js", "js"},
                      {"/a b.txt", "spaced"}});
  // An empty log means that the first key tried was present.
  struct Case { const char* path; const char* key; std::vector<std::string> log; };
  const Case cases[] = {
      {"/", "/index.html", {}},
      {"", "/index.html", {}},
      {"/assets/index-abc.js", "/assets/index-abc.js", {}},
      {"assets/index-abc.js", "/assets/index-abc.js", {}},
      {"/about", "/about.html", {"Asset `/about` not found; fallback to /about.html"}},
      {"/docs/", "/docs/index.html",
       {"Asset `/docs` not found; fallback to /docs.html", "Asset `/docs` not found; fallback to /docs/index.html"}},
      {"/a%20b.txt", "/a b.txt", {}},
      {"/editor/route",
       "/index.html",
       {"Asset `/editor/route` not found; fallback to /editor/route.html",
        "Asset `/editor/route` not found; fallback to /editor/route/index.html",
        "Asset `/editor/route` not found; fallback to /index.html"}},
  };
  // Traced for "/docs/": the trailing slash goes, "/docs" misses, "/docs.html" misses, and
  // "/docs/index.html" answers, leaving two log lines in that order.
  for (const auto& c : cases) {
    std::vector<std::string> log;
    auto r = serve_asset(c.path, store, [&](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r.value().key, c.key) << c.path;
    EXPECT_EQ(log, c.log) << c.path;
  }
}

TEST(Assets, NotFoundOnlyWithoutAPage) {
  // With an empty table even the last fallback, "/index.html", misses. The error names the path as
  // requested, not the last key tried.
  auto r = serve_asset("/x", table({}), nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "asset not found: /x");
}

TEST(Assets, MimeByExtensionThenContent) {
  EXPECT_EQ(mime_type("/index.html", "<html>"), "text/html");
  EXPECT_EQ(mime_type("/assets/index-1.js", ""), "text/javascript");
  EXPECT_EQ(mime_type("/assets/pdf.worker.min-1.mjs", ""), "text/javascript");
  EXPECT_EQ(mime_type("/assets/index-1.css", ""), "text/css");
  // The explicit length is needed because the literal holds NUL bytes; without it the string would
  // end before its first character.
  EXPECT_EQ(mime_type("/assets/pdfjs-wasm/openjpeg.wasm", std::string("\0asm\1\0\0\0", 8)), "application/wasm");
  EXPECT_EQ(mime_type("/x.png", std::string("\x89PNG\r\n\x1a\n", 8)), "image/png");
}

TEST(Assets, EmbeddedTableServesPageAndFonts) {
  AssetStore store = embedded_assets();
  auto page = serve_asset("/", store, nullptr);
  ASSERT_TRUE(page);
  EXPECT_EQ(page.value().mime, "text/html");
  EXPECT_NE(page.value().bytes.find("<html"), std::string::npos);
  for (const char* font : {"NotoSans-Regular", "NotoSans-Bold", "NotoSans-Italic", "NotoSans-BoldItalic",
                           "NotoSansMono-Regular", "NotoSansMono-Bold"}) {
    auto r = serve_asset(std::string("/font/") + font + ".ttf", store, nullptr);
    ASSERT_TRUE(r) << font;
    EXPECT_EQ(r.value().key, std::string("/font/") + font + ".ttf");
    EXPECT_EQ(r.value().bytes, file_bytes(std::string(NOTO_FONT_DIR) + "/" + font + ".ttf")) << font;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that leaves the font subtype open.
    EXPECT_EQ(r.value().mime.rfind("font/", 0), 0u) << r.value().mime;
  }
  // The PDF reader's image decoders, under the names pdf.js asks for.
  for (const char* decoder : {"openjpeg.wasm", "jbig2.wasm", "qcms_bg.wasm"}) {
    auto r = serve_asset(std::string("/assets/pdfjs-wasm/") + decoder, store, nullptr);
    ASSERT_TRUE(r) << decoder;
    EXPECT_EQ(r.value().key, std::string("/assets/pdfjs-wasm/") + decoder);
    EXPECT_EQ(r.value().bytes.substr(0, 4), std::string("\0asm", 4)) << decoder;
    EXPECT_EQ(r.value().mime, "application/wasm") << decoder;
  }
}

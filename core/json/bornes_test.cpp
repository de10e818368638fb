/*
 * Tests the JSON bounds. They cover the depth scan against nesting limits, with brackets inside
 * strings or after an escaped quote ignored, and the parse wrapper on over-deep and plain input.
 * They also cover record flatness and its one exception, a staff record's pay lines.
 */
#include "core/json/bornes.h"

#include <gtest/gtest.h>

using domelia::json_bounds::depth_within;
namespace json_bounds = domelia::json_bounds;

TEST(JsonBounds, DepthIsCountedOutsideStrings) {
  struct Case {
    std::string text;
    int limit;
    bool ok;
  } cases[] = {
      {"{}", 1, true},
      {"{\"a\":[1,{\"b\":2}]}", 3, true},
      {"{\"a\":[1,{\"b\":2}]}", 2, false},
      {"{\"a\":\"[[[[[[\"}", 1, true},          // brackets inside a string do not count
      {"{\"a\":\"\\\"[[[[\"}", 1, true},        // nor after an escaped quote
      {std::string(65, '[') + std::string(65, ']'), 64, false},
      {std::string(64, '[') + std::string(64, ']'), 64, true},
  };
  // The failure message shows only the first 30 characters, which keeps the bracket-only cases
  // readable.
  for (auto& c : cases) EXPECT_EQ(depth_within(c.text, c.limit), c.ok) << c.text.substr(0, 30);
  // A hundred thousand open brackets pass the depth limit, so parse returns discarded before the
  // recursive parser sees the text.
  EXPECT_TRUE(json_bounds::parse(std::string(100000, '[')).is_discarded());
  EXPECT_EQ(json_bounds::parse("{\"a\":1}")["a"], 1);
}

TEST(JsonBounds, RecordsAreFlatButForAStaffRecordsPayLines) {
  using nlohmann::json;
  json lines = json::array();
  for (int i = 0; i < 3; ++i) lines.push_back({{"date", "28/11/2026"}, {"montant", 95000}, {"avance", false}});
  json too_many = json::array();
  // The loop runs while i <= kMaxPayLines, which makes one line more than the limit.
  for (std::size_t i = 0; i <= json_bounds::kMaxPayLines; ++i) too_many.push_back({{"montant", 1}});
  struct Case {
    const char* what;
    json record;
    bool ok;
  } cases[] = {
      {"scalars", {{"id", "a"}, {"nom", "Mil"}, {"prix", 1.5}, {"ok", true}, {"vide", nullptr}}, true},
      {"pay lines", {{"id", "a"}, {"paiements", lines}}, true},
      {"no pay lines", {{"id", "a"}, {"paiements", json::array()}}, true},
      {"a list elsewhere", {{"id", "a"}, {"notes", lines}}, false},
      {"an object", {{"id", "a"}, {"x", {{"y", 1}}}}, false},
      {"a nested pay line", {{"id", "a"}, {"paiements", json::array({{{"montant", json::array({1})}}})}}, false},
      {"a pay line that is no object", {{"id", "a"}, {"paiements", json::array({1, 2})}}, false},
      {"too many pay lines", {{"id", "a"}, {"paiements", too_many}}, false},
  };
  for (auto& c : cases) EXPECT_EQ(!json_bounds::record_refusal(c.record).has_value(), c.ok) << c.what;
}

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
  for (auto& c : cases) EXPECT_EQ(depth_within(c.text, c.limit), c.ok) << c.text.substr(0, 30);
  EXPECT_TRUE(json_bounds::parse(std::string(100000, '[')).is_discarded());
  EXPECT_EQ(json_bounds::parse("{\"a\":1}")["a"], 1);
}

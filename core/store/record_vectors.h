#pragma once
// The shared cases of catalogue/vecteurs_enregistrements.json, read the same way by the store's tests
// and the Wi-Fi host's: each program runs the cases its part names, against the same expectations.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace domelia::testkit {

inline nlohmann::json record_vectors() {
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/vecteurs_enregistrements.json");
  return nlohmann::json::parse(in);
}

// The cases `part` names, in file order; a name that matches no case fails the test instead of
// leaving a case out unseen.
inline std::vector<nlohmann::json> record_cases(const nlohmann::json& vectors, const std::string& part) {
  std::vector<nlohmann::json> found;
  for (const auto& name : vectors.at("parts").at(part).at("cas")) {
    bool known = false;
    for (const auto& c : vectors.at("cas")) {
      if (c.at("nom") == name) {
        found.push_back(c);
        known = true;
      }
    }
    EXPECT_TRUE(known) << part << " names an unknown case: " << name;
  }
  EXPECT_FALSE(found.empty()) << part;
  return found;
}

// Every member of `expected` is in `actual` with the same value.
inline void expect_members(const nlohmann::json& actual, const nlohmann::json& expected, const std::string& where) {
  ASSERT_TRUE(actual.is_object()) << where << ": " << actual.dump();
  for (const auto& [key, value] : expected.items()) {
    auto it = actual.find(key);
    if (it == actual.end()) {
      ADD_FAILURE() << where << ": no member " << key << " in " << actual.dump();
    } else {
      EXPECT_EQ(*it, value) << where << ": member " << key;
    }
  }
}

// The records of a table hold exactly the expected ones (matched by id, in any order).
inline void expect_records(const std::vector<nlohmann::json>& actual, const nlohmann::json& expected,
                           const std::string& where) {
  EXPECT_EQ(actual.size(), expected.size()) << where;
  for (const auto& e : expected) {
    const nlohmann::json* match = nullptr;
    for (const auto& a : actual) {
      if (a.is_object() && a.value("id", nlohmann::json()) == e.at("id")) match = &a;
    }
    if (!match) {
      ADD_FAILURE() << where << ": no record " << e.at("id");
      continue;
    }
    expect_members(*match, e, where + " " + e.at("id").get<std::string>());
  }
}

}  // namespace domelia::testkit

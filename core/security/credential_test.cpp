/*
 * Tests the credential hash, salts, the PIN rule, the hexadecimal codec and HMAC against fixed
 * expectations. Several of these are read from a JSON file of vectors under the source tree that
 * the phone's tests read too, so both sides must keep producing the same digits.
 */
#include "core/security/credential.h"
#include "core/security/hmac.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/security/hex.h"
#include "core/security/sha256.h"

using namespace domelia::security;
using nlohmann::json;

namespace {

// The vectors the phone's hashing is tested with too (values from Python's hashlib.pbkdf2_hmac).
json read_vectors() {
  // DOMELIA_SOURCE_DIR comes from the build. A missing file leaves the stream empty, and
  // json::parse then throws, so the test fails instead of checking nothing.
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/vecteurs_identifiants.json");
  return json::parse(in);
}

}  // namespace

TEST(Credential, MatchesTheSharedVectors) {
  const json vectors = read_vectors();
  // Guards against an empty list, which would let the loop below pass without a single check.
  ASSERT_FALSE(vectors.at("hachages").empty());
  for (const auto& c : vectors.at("hachages")) {
    // Each vector carries its own iteration count, so the hash is recomputed with the count it was
    // made with rather than the default.
    auto hash = credential_hash(c.at("secret").get<std::string>(), c.at("sel_hex").get<std::string>(),
                                c.at("iterations").get<unsigned>());
    ASSERT_TRUE(hash.ok) << hash.error;
    EXPECT_EQ(hash.value, c.at("hash").get<std::string>()) << c.at("note").get<std::string>();
  }
}

TEST(Credential, SamePinOnTwoAccountsGivesTwoHashes) {
  // Two salts of kSaltBytes = 16 random bytes, each expected as 32 lower-case hexadecimal digits.
  const std::string a = new_salt(), b = new_salt();
  for (const auto& salt : {a, b}) {
    EXPECT_EQ(salt.size(), 32u);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos) << salt;
  }
  EXPECT_NE(a, b);
  // The same PIN under two different salts must give two different hashes; the default iteration
  // count is used here.
  EXPECT_NE(credential_hash("123456", a).value, credential_hash("123456", b).value);
}

TEST(Credential, UnreadableSaltIsRefusedNotHashed) {
  const json vectors = read_vectors();
  for (const auto& salt : vectors.at("sels_refuses")) {
    // One iteration keeps the loop cheap; an unreadable salt is refused before any derivation.
    auto hash = credential_hash("123456", salt.get<std::string>(), 1);
    EXPECT_FALSE(hash.ok) << salt;
    // The exact French sentence is pinned in the vectors file, so the file must change with the
    // message in credential.cpp.
    EXPECT_EQ(hash.error, vectors.at("message_sel_refuse").get<std::string>());
  }
}

TEST(Credential, ComparisonAndPinRule) {
  const std::string h(64, 'a');
  EXPECT_TRUE(same_credential_hash(h, h));
  EXPECT_FALSE(same_credential_hash(h, std::string(63, 'a') + "b"));
  // A stored hash that the given one is a prefix of is still unequal: the lengths differ.
  EXPECT_FALSE(same_credential_hash(h, h + "a"));
  EXPECT_FALSE(same_credential_hash("", "")) << "an account without a hash matches nothing";
  EXPECT_FALSE(same_credential_hash("", h));

  for (const char* pin : {"000000", "123456", "999999"}) EXPECT_TRUE(is_pin(pin)) << pin;
  // The last case is full-width digits, three UTF-8 bytes each, so its 18 bytes fail the length
  // test.
  for (const char* pin : {"", "12345", "1234567", "12345a", " 12345", "１２３４５６"}) EXPECT_FALSE(is_pin(pin)) << pin;
}

TEST(Hex, RoundTripAndRefusals) {
  const Bytes bytes = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(to_hex(bytes), "000fa0ff");
  // Upper-case digits are accepted when reading, while writing always gives lower-case.
  EXPECT_EQ(from_hex("000FA0ff"), bytes);
  // Empty text decodes to no bytes rather than failing, which is why credential_hash checks for an
  // empty salt itself.
  EXPECT_EQ(from_hex(""), Bytes{});
  EXPECT_FALSE(from_hex("abc"));
  EXPECT_FALSE(from_hex("0g"));
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// RFC 4231 test cases 1, 2 and 6 (a key longer than the block is hashed first).
TEST(Hmac, MatchesTheRfcVectors) {
  // The 131-byte key of the third case exceeds the 64-byte block and exercises hashing the key
  // first.
  struct Case {
    Bytes key;
    std::string message;
    const char* mac;
  } cases[] = {
      {Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Bytes{'J', 'e', 'f', 'e'}, "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) EXPECT_EQ(hmac_sha256_hex(c.key, c.message), c.mac) << c.message;
}

// The challenge login's proofs the phone is tested with too: HMAC keyed with the hash's bytes.
TEST(Hmac, ChallengeProofsMatchThePhoneVectors) {
  const json vectors = read_vectors();
  ASSERT_FALSE(vectors.at("preuves_defi").empty());
  for (const auto& v : vectors.at("preuves_defi")) {
    // The key is the hash's decoded bytes, not its hexadecimal text.
    auto key = from_hex(v.at("hash").get<std::string>());
    ASSERT_TRUE(key);
    EXPECT_EQ(hmac_sha256_hex(*key, v.at("defi").get<std::string>()), v.at("preuve")) << v.at("note");
  }
}

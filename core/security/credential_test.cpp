#include "core/security/credential.h"

#include <gtest/gtest.h>

#include "core/security/hex.h"
#include "core/security/sha256.h"

using namespace domelia::security;

// Expected values computed with Python's hashlib.pbkdf2_hmac("sha256", secret, bytes.fromhex(salt), 600000).
TEST(Credential, MatchesAnIndependentPbkdf2) {
  struct Case {
    const char *secret, *salt, *hash;
  } cases[] = {
      {"123456", "00112233445566778899aabbccddeeff", "b6579bd51794353d1c7e3ddad2e44147ca2e049455c4813a62acc57c100565ec"},
      // Leading zeros in the PIN and in the digest: both kept.
      {"000143", "a1b2c3d4e5f60718293a4b5c6d7e8f90", "00a1fa7b7b8cafa792544e2206c50e55f591058011dbf8495049958164f2f715"},
      // A password hashed as its UTF-8 bytes, spaces and accents untouched; an upper-case salt reads the same.
      {"Mot de passe élève", "0F1E2D3C4B5A69788796A5B4C3D2E1F0", "8fd5aa4527f08bc396b94b13c00085fa6f44d4a04c3d23a1fc5a0f4ea95aad99"},
  };
  for (const auto& c : cases) {
    auto hash = credential_hash(c.secret, c.salt);
    ASSERT_TRUE(hash.ok) << hash.error;
    EXPECT_EQ(hash.value, c.hash) << c.secret;
  }
}

TEST(Credential, SamePinOnTwoAccountsGivesTwoHashes) {
  const std::string a = new_salt(), b = new_salt();
  for (const auto& salt : {a, b}) {
    EXPECT_EQ(salt.size(), 32u);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos) << salt;
  }
  EXPECT_NE(a, b);
  EXPECT_NE(credential_hash("123456", a).value, credential_hash("123456", b).value);
}

TEST(Credential, UnreadableSaltIsRefusedNotHashed) {
  for (const char* salt : {"", "abc", "zz112233445566778899aabbccddeeff"}) {
    auto hash = credential_hash("123456", salt, 1);
    EXPECT_FALSE(hash.ok) << salt;
    EXPECT_EQ(hash.error, "Sel du compte illisible.");
  }
}

TEST(Credential, ComparisonAndPinRule) {
  const std::string h(64, 'a');
  EXPECT_TRUE(same_credential_hash(h, h));
  EXPECT_FALSE(same_credential_hash(h, std::string(63, 'a') + "b"));
  EXPECT_FALSE(same_credential_hash(h, h + "a"));
  EXPECT_FALSE(same_credential_hash("", "")) << "an account without a hash matches nothing";
  EXPECT_FALSE(same_credential_hash("", h));

  for (const char* pin : {"000000", "123456", "999999"}) EXPECT_TRUE(is_pin(pin)) << pin;
  for (const char* pin : {"", "12345", "1234567", "12345a", " 12345", "１２３４５６"}) EXPECT_FALSE(is_pin(pin)) << pin;
}

TEST(Hex, RoundTripAndRefusals) {
  const Bytes bytes = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(to_hex(bytes), "000fa0ff");
  EXPECT_EQ(from_hex("000FA0ff"), bytes);
  EXPECT_EQ(from_hex(""), Bytes{});
  EXPECT_FALSE(from_hex("abc"));
  EXPECT_FALSE(from_hex("0g"));
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

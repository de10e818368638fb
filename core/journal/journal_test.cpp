/*
 * Tests the journal on a temporary store whose clock the test moves. The first entry links to the
 * 64-zero digest and each later one to its predecessor. Instants stay strictly increasing when
 * appends share a millisecond or the clock goes back. verify names the first tampered entry and
 * counts the rows, and an empty journal verifies as intact.
 */
#include "core/journal/journal.h"

#include <gtest/gtest.h>

#include "core/security/sha256.h"
#include "core/store/raw_sql.h"
#include "core/store/test_store.h"

using namespace domelia;

namespace {

class Journal : public ::testing::Test {
 protected:
  // Each append runs in its own transaction with a fixed user, action and target; only the details
  // vary.
  journal::Entry append(const std::string& details) {
    return journal::append(*t.store, "awa", "MAJ_PARAMETRES", "structure", details);
  }
  testkit::TempStore t;
};

}  // namespace

TEST_F(Journal, FirstEntryChainsFromZeros) {
  auto e = append("Famille Okemba");
  EXPECT_EQ(e.hash_precedent, std::string(64, '0'));
  EXPECT_EQ(e.horodatage, "2026-11-24T08:15:30.123Z");
  EXPECT_EQ(e.hash_courant, security::sha256_hex(std::string(64, '0') +
                                                "|2026-11-24T08:15:30.123Z|awa|MAJ_PARAMETRES|structure|Famille Okemba"));
  // Checks the digest function itself on a fixed input, so a hashing fault can be told apart from
  // a chaining fault.
  EXPECT_EQ(security::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  auto second = append("x");
  EXPECT_EQ(second.hash_precedent, e.hash_courant);
}

TEST_F(Journal, InstantsStrictlyIncreaseEvenWhenTheClockStepsBack) {
  auto a = append("1");
  auto b = append("2");  // same millisecond
  // Three hours back, the clock is earlier than the head, so c still gets the head's instant plus
  // one millisecond.
  t.advance(-std::chrono::hours(3));
  auto c = append("3");  // clock stepped back
  EXPECT_LT(a.horodatage, b.horodatage);
  EXPECT_LT(b.horodatage, c.horodatage);
  // Two milliseconds after a: b is a plus one, and c is b plus one.
  EXPECT_EQ(c.horodatage, "2026-11-24T08:15:30.125Z");
  auto v = journal::verify(*t.store);
  EXPECT_TRUE(v.intacte);
  EXPECT_EQ(v.total, 3u);
  auto latest = journal::latest(*t.store, 2);
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].details, "3");
  EXPECT_EQ(latest[1].details, "2");
}

TEST_F(Journal, VerifyFindsTheFirstBrokenEntry) {
  struct Case {
    const char* name;
    std::string tamper;
    std::size_t index;
    std::size_t total;
  };
  // Indexes count rows in chain order after tampering. Deleting the first row makes the old second
  // row index 0, whose previous digest no longer matches. The inserted row's instant falls between
  // the first two appends, so it sits at index 1 with a zero previous digest.
  const std::vector<Case> cases = {
      {"changed details of the second", "UPDATE journal SET details = 'nb=999' WHERE details = '2'", 1, 3},
      {"deleted first", "DELETE FROM journal WHERE details = '1'", 0, 2},
      {"changed hash of the third", "UPDATE journal SET hash_courant = upper(hash_courant) WHERE details = '3'", 2, 3},
      {"inserted entry", "INSERT INTO journal VALUES ('z', '2026-11-24T08:15:30.124Z', 'x', 'A', 'c', 'd', "
                         "'" + std::string(64, '0') + "', 'f')", 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempStore fresh;
    for (const char* d : {"1", "2", "3"}) {
      journal::append(*fresh.store, "awa", "A", "c", d);
      // The two-millisecond gaps leave room for the inserted row's instant between two appends.
      fresh.advance(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(journal::verify(*fresh.store).intacte);
    // Edits the store's file with raw SQL, bypassing append, and a fresh store per case keeps the
    // cases independent.
    testkit::raw_sql(fresh.file(), c.tamper);
    auto v = journal::verify(*fresh.store);
    EXPECT_FALSE(v.intacte);
    EXPECT_EQ(v.index, c.index);
    EXPECT_EQ(v.total, c.total);
  }
  // The fixture's store has had no append in this test, so this checks the empty journal.
  auto empty = journal::verify(*t.store);
  EXPECT_TRUE(empty.intacte);
  EXPECT_EQ(empty.total, 0u);
}

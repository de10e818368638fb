/*
 * Checks that POSIX system codes, EDQUOT and ETXTBSY included, read exactly as the errno table's
 * phrases.
 */
#include "host/platform/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace domelia::platform;

TEST(FileErrors, TheSystemsCodesAreTheCLibrarys) {
  EXPECT_EQ(system_error_text(ENOENT), "fichier ou dossier introuvable");
  EXPECT_EQ(system_error_text(EDQUOT), "disque plein");
  EXPECT_EQ(system_error_text(ETXTBSY), "fichier utilisé par un autre programme");
}

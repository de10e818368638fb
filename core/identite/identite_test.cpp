#include "core/identite/identite.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace domelia::identite {
namespace {

// The embedded copy is the file itself, and the names derived from it are the ones stored files use.
TEST(Identite, ReadsTheSharedFileAndDerivesStoredNames) {
  EXPECT_EQ(application().nom, "TAVRIM Domelia Pro");
  EXPECT_EQ(application().version, "1.0.1");
  EXPECT_EQ(application().identifiant_paquet, "com.tavrim.domelia");
  EXPECT_EQ(editeur().marque, "TAVRIM");
  EXPECT_EQ(editeur().titre_signataire, "Le Manager");
  EXPECT_FALSE(editeur().numero_support.empty());
  EXPECT_FALSE(editeur().nom_manager.empty());
  EXPECT_EQ(editeur().portail.rfind("https://", 0), 0u);
  EXPECT_EQ(fichier_base(), "tavrim_com_tavrim_domelia.sqlite3");

  std::ifstream in(DOMELIA_SOURCE_DIR "/catalogue/identite.json");
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_NE(file.str().find(application().finalite), std::string::npos);
  EXPECT_NE(file.str().find(editeur().slogan), std::string::npos);
}

}  // namespace
}  // namespace domelia::identite

// The core's test program: GoogleTest, under the locale the environment names. The sanitizer run sets
// LC_ALL=fr_FR.UTF-8, as a French desktop does before the window opens.
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

/*
 * Checks the Windows table code by code, together with the numbered fallback text. End to end, it
 * also checks that write_regular_file reports a file held open without sharing as in use. The same
 * write is expected to succeed once the file is released.
 */
#include "host/platform/file_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>

#include "host/platform/files.h"

using namespace domelia::platform;
namespace fs = std::filesystem;

TEST(FileErrors, WindowsCodesInFrench) {
  struct Case {
    DWORD code;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, "fichier ou dossier introuvable"},
      {ERROR_PATH_NOT_FOUND, "fichier ou dossier introuvable"},
      {ERROR_ACCESS_DENIED, "accès refusé"},
      {ERROR_INVALID_HANDLE, "le fichier n'a pas pu être ouvert"},
      {ERROR_SHARING_VIOLATION, "fichier utilisé par un autre programme"},
      {ERROR_LOCK_VIOLATION, "fichier utilisé par un autre programme"},
      {ERROR_DISK_FULL, "disque plein"},
      {ERROR_HANDLE_DISK_FULL, "disque plein"},
      {ERROR_INVALID_NAME, "nom refusé par le système"},
      {ERROR_FILENAME_EXCED_RANGE, "nom ou chemin trop long"},
      {ERROR_WRITE_PROTECT, "le disque est protégé en écriture"},
  };
  for (const auto& c : cases) EXPECT_EQ(system_error_text(static_cast<int>(c.code)), c.text) << c.code;
  EXPECT_EQ(system_error_text(4321), "erreur Windows n° 4321");
}

// A document still open in another program (a PDF reader holding it without sharing): the
// system's own refusal, said in French.
TEST(FileErrors, AFileHeldByAnotherProgramIsSaidToBeInUse) {
  // The clock count keeps runs apart. Wide literals keep the accented names in UTF-16, away from
  // the ANSI code page.
  fs::path dir = fs::temp_directory_path() /
                 (L"domelia-occupé-" + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  const fs::path file = dir / L"relevé.pdf";
  ASSERT_TRUE(write_regular_file(file, "%PDF").ok);
  // A share mode of 0 makes any other open of the file fail with a sharing violation while this
  // handle is open.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The phrase is the table's text for ERROR_SHARING_VIOLATION.
  EXPECT_EQ(write_regular_file(file, "autre").error, "fichier utilisé par un autre programme");
  CloseHandle(held);
  // After the handle is closed the same write succeeds, so the refusal came from the hold alone.
  EXPECT_TRUE(write_regular_file(file, "autre").ok);
  fs::remove_all(dir);
}

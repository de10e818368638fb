#pragma once
// Windows CNG (bcrypt) handles shared by the crypto helpers' Windows files. Included by *_cng.cpp only.
#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace domelia::security::cng {

// An algorithm provider opened once for the process; CNG providers are safe to share across threads.
inline BCRYPT_ALG_HANDLE provider(LPCWSTR algorithm, ULONG flags, const char* failure) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, flags))) throw std::runtime_error(failure);
  return handle;
}

}  // namespace domelia::security::cng

/*
 * Implements AES-256-GCM on Windows CNG. It uses one process-wide AES provider switched to GCM, a
 * key object built per call, and an authenticated-mode info block that points at the caller's IV
 * and a tag buffer. Encryption has CNG write the tag straight after the ciphertext in one output
 * buffer. Decryption hands CNG the trailing tag, and the call fails when the tag does not match.
 */
#include "core/security/aes_gcm.h"

#include <stdexcept>

#include "core/security/cng.h"

namespace domelia::security {

namespace {

const char* const kUnavailable = "Chiffrement AES-GCM indisponible.";

// The AES provider in GCM chaining mode, opened once for the process.
BCRYPT_ALG_HANDLE gcm_provider() {
  // Initialised once; the chaining mode is set on the provider itself, so every key generated from
  // it works in GCM.
  static BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE h = cng::provider(BCRYPT_AES_ALGORITHM, 0, kUnavailable);
    auto* mode = reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM));
    // The size passed is that of the wide string literal, terminator included.
    if (!BCRYPT_SUCCESS(BCryptSetProperty(h, BCRYPT_CHAINING_MODE, mode, sizeof(BCRYPT_CHAIN_MODE_GCM), 0)))
      throw std::runtime_error(kUnavailable);
    return h;
  }();
  return handle;
}

// Owns one CNG key handle and destroys it when the call ends, whether by return or by throw;
// copying is deleted so the handle is destroyed only once.
struct Key {
  BCRYPT_KEY_HANDLE handle = nullptr;
  explicit Key(const Bytes& secret) {
    if (!BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(gcm_provider(), &handle, nullptr, 0,
                                                   const_cast<PUCHAR>(secret.data()),
                                                   static_cast<ULONG>(secret.size()), 0)))
      throw std::runtime_error(kUnavailable);
  }
  ~Key() {
    if (handle) BCryptDestroyKey(handle);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
};

// The info block holds only pointers, so the IV and tag buffers must outlive the BCryptEncrypt or
// BCryptDecrypt call that uses it.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO mode_info(const Bytes& iv, UCHAR* tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = const_cast<PUCHAR>(iv.data());
  info.cbNonce = static_cast<ULONG>(iv.size());
  info.pbTag = tag;
  info.cbTag = static_cast<ULONG>(kGcmTagBytes);
  return info;
}

}  // namespace

Bytes aes256gcm_encrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext) {
  if (key.size() != kAesKeyBytes || iv.size() != kGcmIvBytes) throw std::runtime_error("Clé ou IV AES-GCM invalide.");
  Key k(key);
  Bytes out(plaintext.size() + kGcmTagBytes);
  // The tag pointer aims at the tail of out: a 100-byte plaintext gives 116 bytes, with the tag at
  // bytes 100 to 115.
  auto info = mode_info(iv, out.data() + plaintext.size());
  ULONG written = 0;
  if (!BCRYPT_SUCCESS(BCryptEncrypt(k.handle, const_cast<PUCHAR>(plaintext.data()),
                                    static_cast<ULONG>(plaintext.size()), &info, nullptr, 0, out.data(),
                                    static_cast<ULONG>(plaintext.size()), &written, 0)) ||
      written != plaintext.size())
    throw std::runtime_error("Échec du chiffrement AES-GCM.");
  return out;
}

std::optional<Bytes> aes256gcm_decrypt(const Bytes& key, const Bytes& iv, const Bytes& sealed) {
  // Wrong sizes give nothing here, where encryption throws instead.
  if (key.size() != kAesKeyBytes || iv.size() != kGcmIvBytes || sealed.size() < kGcmTagBytes) return std::nullopt;
  Key k(key);
  const std::size_t length = sealed.size() - kGcmTagBytes;
  // The tag is copied out of the sealed buffer for CNG to compare against.
  Bytes tag(sealed.end() - kGcmTagBytes, sealed.end());
  Bytes out(length);
  auto info = mode_info(iv, tag.data());
  ULONG written = 0;
  // A tag that does not match comes back as a failure status: wrong key, altered or truncated data.
  if (!BCRYPT_SUCCESS(BCryptDecrypt(k.handle, const_cast<PUCHAR>(sealed.data()), static_cast<ULONG>(length), &info,
                                    nullptr, 0, out.data(), static_cast<ULONG>(length), &written, 0)) ||
      written != length)
    return std::nullopt;
  return out;
}

}  // namespace domelia::security

/*
 * Implements AES-256-GCM with OpenSSL's EVP interface. new_context prepares an encrypt or decrypt
 * context, and the two public functions stream the data through it and then write or check the
 * 16-byte tag kept after the ciphertext. The unique_ptr frees the context on every path, throws
 * included.
 */
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "core/security/aes_gcm.h"

namespace domelia::security {

namespace {

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Context new_context(const Bytes& key, const Bytes& iv, bool encrypt) {
  if (key.size() != kAesKeyBytes || iv.size() != kGcmIvBytes) throw std::runtime_error("Clé ou IV AES-GCM invalide.");
  Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("Chiffrement AES-GCM indisponible.");
  // The cipher is chosen first without a key, so the IV length can be set to 12 before the key and
  // IV are given.
  const int init = encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr)
                           : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
  if (init != 1 || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1)
    throw std::runtime_error("Chiffrement AES-GCM indisponible.");
  const int keyed = encrypt ? EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data())
                            : EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data());
  if (keyed != 1) throw std::runtime_error("Chiffrement AES-GCM indisponible.");
  return ctx;
}

}  // namespace

Bytes aes256gcm_encrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext) {
  auto ctx = new_context(key, iv, true);
  Bytes out(plaintext.size() + kGcmTagBytes);
  int written = 0, last = 0;
  // The tag can only be read after Final, and it is stored straight after the ciphertext bytes.
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagBytes),
                          out.data() + written + last) != 1)
    throw std::runtime_error("Échec du chiffrement AES-GCM.");
  // GCM's Final adds no bytes here, so the size stays plaintext plus 16; resizing to the counts
  // written keeps the buffer exact.
  out.resize(static_cast<std::size_t>(written + last) + kGcmTagBytes);
  return out;
}

std::optional<Bytes> aes256gcm_decrypt(const Bytes& key, const Bytes& iv, const Bytes& sealed) {
  // Sizes are checked before new_context so that bad input yields nothing rather than
  // new_context's throw.
  if (key.size() != kAesKeyBytes || iv.size() != kGcmIvBytes || sealed.size() < kGcmTagBytes) return std::nullopt;
  auto ctx = new_context(key, iv, false);
  const std::size_t length = sealed.size() - kGcmTagBytes;
  Bytes out(length);
  Bytes tag(sealed.end() - kGcmTagBytes, sealed.end());
  int written = 0, last = 0;
  // The expected tag must be set before Final, because Final is where a mismatch fails and nothing
  // is returned.
  if (EVP_DecryptUpdate(ctx.get(), out.data(), &written, sealed.data(), static_cast<int>(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
    return std::nullopt;
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace domelia::security

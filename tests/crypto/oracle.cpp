/*
 * Runs ciphers, digests and HMACs through OpenSSL's EVP interface so that tests have results to
 * compare with. Each entry point first makes sure that the providers are loaded, then has OpenSSL
 * write into an oversized string and cuts that string to the length reported.
 */
#include "oracle.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <stdexcept>

namespace {

const unsigned char* Octets(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// DES lives in OpenSSL 3's legacy provider; loading it explicitly also needs the default one.
// Unloaded at exit, so that leak checkers see a clean end.
struct TProviders {
  OSSL_PROVIDER* Legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER* Default = OSSL_PROVIDER_load(nullptr, "default");
  ~TProviders() {
    for (OSSL_PROVIDER* p : {Legacy, Default})
      if (p != nullptr) OSSL_PROVIDER_unload(p);
  }
};

void LoadProviders() {
  // The function-local static makes the load happen once, on the first call. A failed load is not
  // tried again: the null pointer stays, and later calls throw too.
  static const TProviders providers;
  if (providers.Legacy == nullptr || providers.Default == nullptr)
    throw std::runtime_error("OpenSSL providers not available");
}

}  // namespace

std::string OracleCipher(std::string_view name, bool encrypt, std::string_view key, std::string_view iv,
                         std::string_view data) {
  LoadProviders();
  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
      EVP_CIPHER_fetch(nullptr, std::string(name).c_str(), nullptr), EVP_CIPHER_free);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!cipher || !ctx) throw std::runtime_error("no OpenSSL cipher " + std::string(name));
  // OpenSSL is handed a bare key pointer below, so the size has to be checked here; des-ede3-cbc,
  // for example, needs 24 bytes.
  if (key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher.get())))
    throw std::invalid_argument("wrong key length for " + std::string(name));
  // A mode without an IV, such as ECB, gets a null pointer, and iv is ignored.
  const unsigned char* ivBytes = EVP_CIPHER_get_iv_length(cipher.get()) > 0 ? Octets(iv) : nullptr;
  // An update may write up to one block more than its input; 32 spare bytes cover the 8-byte
  // blocks of DES and the 16-byte ones of AES.
  std::string out(data.size() + 32, '\0');
  int written = 0, last = 0;
  // Padding is turned off before data goes in. Left on, it would make 16 bytes of AES-CBC
  // plaintext into 32; with it off, the final call fails on an incomplete block, such as 20 bytes.
  if (EVP_CipherInit_ex(ctx.get(), cipher.get(), nullptr, Octets(key), ivBytes, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written, Octets(data),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
    throw std::runtime_error("OpenSSL refused " + std::string(name));
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

std::string OracleDigest(std::string_view name, std::string_view data) {
  LoadProviders();
  // Room for the longest digest OpenSSL has; the resize below cuts it, to 20 bytes for sha1.
  std::string out(EVP_MAX_MD_SIZE, '\0');
  std::size_t length = 0;
  if (EVP_Q_digest(nullptr, std::string(name).c_str(), nullptr, data.data(), data.size(),
                   reinterpret_cast<unsigned char*>(out.data()), &length) != 1)
    throw std::runtime_error("OpenSSL refused " + std::string(name));
  out.resize(length);
  return out;
}

std::string OracleHmac(std::string_view digest, std::string_view key, std::string_view data) {
  LoadProviders();
  std::string out(EVP_MAX_MD_SIZE, '\0');
  std::size_t length = 0;
  // Success is a non-null pointer here, not the 1 that the other calls return.
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, std::string(digest).c_str(), nullptr, key.data(), key.size(), Octets(data),
                data.size(), reinterpret_cast<unsigned char*>(out.data()), out.size(), &length) == nullptr)
    throw std::runtime_error("OpenSSL refused HMAC " + std::string(digest));
  out.resize(length);
  return out;
}

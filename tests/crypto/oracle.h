#pragma once

#include <string>
#include <string_view>

// OpenSSL's libcrypto as an independent reference. Cipher and digest names are OpenSSL's
// ("des-ede3-cbc", "aes-128-cfb8", "sha1"...); ciphers run without padding, so a block mode needs
// whole blocks. Throws when OpenSSL refuses.
std::string OracleCipher(std::string_view name, bool encrypt, std::string_view key, std::string_view iv,
                         std::string_view data);
std::string OracleDigest(std::string_view name, std::string_view data);
// HMAC over the digest of that name.
std::string OracleHmac(std::string_view digest, std::string_view key, std::string_view data);

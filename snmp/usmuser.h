// The SNMPv3 users a receiver knows (RFC 3414's user-based security model): the name a message
// carries picks the digest, the cipher and the passwords its checks use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/secretbytes.h"
#include "snmp/v3modes.h"

struct TUsmUser {
  std::string Name;
  TV3Auth Auth = TV3Auth::AuthMD5;
  TSecretBytes AuthPassword;    // empty: the user's messages carry no authentication
  std::optional<TV3Priv> Priv;  // none: the user's messages are not encrypted
  TSecretBytes PrivPassword;
};

class TUsmUsers {
 public:
  // A user of the same name is replaced.
  void Add(TUsmUser User) {
    for (TUsmUser& known : FUsers)
      if (known.Name == User.Name) {
        known = std::move(User);
        return;
      }
    FUsers.push_back(std::move(User));
  }
  const TUsmUser* Find(std::string_view Name) const {
    for (const TUsmUser& known : FUsers)
      if (known.Name == Name) return &known;
    return nullptr;
  }
  bool empty() const { return FUsers.empty(); }
  size_t size() const { return FUsers.size(); }

 private:
  std::vector<TUsmUser> FUsers;
};

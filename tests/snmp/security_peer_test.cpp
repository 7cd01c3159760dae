// SNMPv3 traps from real senders over loopback into a TTrapListener: net-snmp's snmptrap with MD5 and
// SHA-1, without privacy and with DES and AES, and pysnmp with triple DES. Each datagram decodes
// with the sender's settings and with no other; through a table of users, each user's trap
// decodes and every other trap says why it does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "snmp/keycache.h"
#include "snmp/traplistener.h"
#include "support/tempfolder.h"
#include "tests/common/childprocess.h"
#include "tests/common/snmptrappeer.h"
#include "tests/snmp/bound_receiver.h"

namespace {

const char kEngineHex[] = "8000219C0102030405";
const std::string kEngine("\x80\x00\x21\x9C\x01\x02\x03\x04\x05", 9);
const std::string kContextEngine("\x80\x00\x21\x9C\x0A\x0B\x0C", 7);
const char kUser[] = "trapuser";
const char kAuthPassword[] = "authpass1";
const char kPrivPassword[] = "privpass1";

// What a sender puts in its trap: the level, digest and cipher, the user and the passwords.
struct TSecurity {
  const char* Name;
  TV3Flags Flags;
  TV3Auth Auth;
  TV3Priv Priv;
  const char* User = kUser;
  const char* AuthPassword = kAuthPassword;
  const char* PrivPassword = kPrivPassword;
};

void PrintTo(const TSecurity& c, std::ostream* os) { *os << c.Name; }

const char* AuthName(TV3Auth auth) { return auth == TV3Auth::AuthSHA1 ? "SHA" : "MD5"; }
const char* PrivName(TV3Priv priv) {
  return priv == TV3Priv::PrivAES ? "AES" : priv == TV3Priv::Priv3DES ? "3DES" : "DES";
}

struct TBinding {
  std::string Oid;
  std::string Text;
  int32_t Tag;
};

// What every sender below puts in its trap.
const std::vector<TBinding> kTrapBindings = {
    {"1.3.6.1.2.1.1.3.0", "777", 0x43},
    {"1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.4.1.8743.1.3.0.1", 0x06},
    {"1.3.6.1.4.1.8743.1.3.1.0", "5", 0x02},
};

bool HasTrapBindings(const TSNMPRec& r) {
  if (r.BindingList.size() != kTrapBindings.size()) return false;
  for (size_t i = 0; i < kTrapBindings.size(); ++i) {
    const TSNMPMib& mib = r.BindingList[i];
    if (mib.ObjectId != kTrapBindings[i].Oid || mib.ValueText != kTrapBindings[i].Text ||
        mib.ValueTag != kTrapBindings[i].Tag)
      return false;
  }
  return true;
}

// A bound receiver whose Reply is given the senders' user settings, and the senders: pysnmp for
// triple DES, which snmptrap lacks, and snmptrap for everything else. snmptrap is given engine
// boots and time, so that the AES IV is known to carry them; pysnmp extends the triple-DES key
// the same way as the record (the localised key localised once more) and runs under the
// system's Python, where the Debian package installs it.
class SecureTrapTest : public TBoundReceiverTest {
 protected:
  static bool SentByPysnmp(const TSecurity& security) {
    return security.Flags == TV3Flags::AuthPriv && security.Priv == TV3Priv::Priv3DES;
  }

  static bool HasPysnmp() {
    if (access("/usr/bin/python3", X_OK) != 0) return false;
    TTempFolder scratch;
    TChildProcess child({"/usr/bin/python3", "-c", "import pysnmp.hlapi"}, {}, scratch / "out", scratch / "out");
    const auto status = child.Wait(std::chrono::seconds(60));
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  // Why `security`'s sender cannot send here, or nothing.
  static std::optional<std::string> Missing(const TSecurity& security) {
    if (SentByPysnmp(security)) {
      if (!HasPysnmp()) return "pysnmp is not installed for /usr/bin/python3";
    } else if (!TSnmptrapPeer::Available()) {
      return "snmptrap is not installed";
    }
    return std::nullopt;
  }

  void Send(const TSecurity& security) {
    if (SentByPysnmp(security)) {
      const std::string output = FScratch / "output.txt";
      TChildProcess child(
          {"/usr/bin/python3", DOVRANE_PYSNMP_TRAP, std::to_string(FPort), kEngineHex, security.User,
           AuthName(security.Auth), security.AuthPassword, PrivName(security.Priv), security.PrivPassword},
          {"HOME=" + FScratch.Path().string()}, output, output);
      const auto status = child.Wait(std::chrono::seconds(60));
      ASSERT_TRUE(status) << "pysnmp_trap.py did not end within 60 s";
      ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadFile(output);
      return;
    }
    const std::string engine = std::string("0x") + kEngineHex;
    std::vector<std::string> options = {"-v", "3",     "-u", security.User, "-e", engine, "-E", "0x8000219C0A0B0C",
                                        "-n", "traps", "-Z", "5,1234"};
    switch (security.Flags) {
      case TV3Flags::NoAuthNoPriv:
        options.insert(options.end(), {"-l", "noAuthNoPriv"});
        break;
      case TV3Flags::AuthNoPriv:
        options.insert(options.end(), {"-l", "authNoPriv", "-a", AuthName(security.Auth), "-A", security.AuthPassword});
        break;
      case TV3Flags::AuthPriv:
        options.insert(options.end(), {"-l", "authPriv", "-a", AuthName(security.Auth), "-A", security.AuthPassword,
                                       "-x", PrivName(security.Priv), "-X", security.PrivPassword});
        break;
    }
    ASSERT_EQ(FPeer.SendWith(FPort, options, {"777", "1.3.6.1.4.1.8743.1.3.0.1", "1.3.6.1.4.1.8743.1.3.1.0", "i", "5"}),
              "");
  }

  // A record with the user settings of `security` and the senders' passwords.
  static TSNMPRec Settings(const TSecurity& security) {
    TSNMPRec rec;
    rec.AuthMode = security.Auth;
    rec.PrivMode = security.Priv;
    rec.Password = kAuthPassword;
    rec.PrivPassword = kPrivPassword;
    return rec;
  }

  // Receives the datagram a sender has just sent into Reply, set up with `security`.
  void Receive(const TSecurity& security) {
    FSnmp.Reply() = Settings(security);
    ASSERT_TRUE(ReceiveTrap()) << "the trap did not arrive or did not decode; " << FSnmp.Datagram().size()
                               << " octets received";
  }

  // The received datagram decoded by a record whose settings differ from the sender's in one
  // way: never accepted with the true bindings.
  void ExpectOnlyTheSendersSettingsDecode(const TSecurity& security) {
    const std::string datagram(FSnmp.Datagram());
    TSNMPRec rec = Settings(security);
    rec.Password = "authpass2";
    EXPECT_FALSE(rec.ParseMessage(datagram)) << "wrong password";
    EXPECT_TRUE(rec.BindingList.empty());

    rec = Settings(security);
    rec.AuthMode = security.Auth == TV3Auth::AuthMD5 ? TV3Auth::AuthSHA1 : TV3Auth::AuthMD5;
    EXPECT_FALSE(rec.ParseMessage(datagram)) << "other digest";

    if (security.Flags != TV3Flags::AuthPriv) return;
    rec = Settings(security);
    rec.PrivPassword = "privpass2";
    rec.ParseMessage(datagram);  // true or false: a wrong key cannot be told from a right one
    EXPECT_FALSE(HasTrapBindings(rec)) << "wrong privacy password";

    rec = Settings(security);
    rec.PrivPassword = "";
    EXPECT_FALSE(rec.ParseMessage(datagram)) << "no privacy password";
    EXPECT_EQ(rec.PrivKey, "");
    EXPECT_EQ(rec.Flags, TV3Flags::AuthPriv);
    EXPECT_EQ(rec.UserName, kUser);
    EXPECT_EQ(rec.PDUType, 0);
    EXPECT_TRUE(rec.BindingList.empty());
  }

  TSnmptrapPeer FPeer;
  TTempFolder FScratch;
};

class SnmptrapTest : public SecureTrapTest {
 protected:
  void SetUp() override {
    if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap is not installed";
    SecureTrapTest::SetUp();
  }
};

class SnmptrapSecurity : public SnmptrapTest, public testing::WithParamInterface<TSecurity> {};

TEST_P(SnmptrapSecurity, DecodesEveryFieldWithTheSendersSettingsOnly) {
  const TSecurity& security = GetParam();
  ASSERT_NO_FATAL_FAILURE(Send(security));
  ASSERT_NO_FATAL_FAILURE(Receive(security));
  const TSNMPRec& r = FSnmp.Reply();
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  EXPECT_EQ(r.Version, 3);
  EXPECT_EQ(r.Flags, security.Flags);
  EXPECT_FALSE(r.FlagReportable);
  EXPECT_EQ(r.Community, "public");
  EXPECT_EQ(r.AuthEngineID, kEngine);
  EXPECT_EQ(r.AuthEngineBoots, 5);
  EXPECT_EQ(r.AuthEngineTime, 1234);
  EXPECT_EQ(r.UserName, kUser);
  EXPECT_EQ(r.AuthKey.size(), 12u);
  EXPECT_EQ(r.FPrivacyParameters.size(), security.Flags == TV3Flags::AuthPriv ? 8u : 0u);
  const size_t keySize = security.Flags != TV3Flags::AuthPriv ? 0 : security.Auth == TV3Auth::AuthSHA1 ? 20 : 16;
  EXPECT_EQ(r.PrivKey.size(), keySize);
  EXPECT_EQ(r.ContextEngineID, kContextEngine);
  EXPECT_EQ(r.ContextName, "traps");
  EXPECT_EQ(r.PDUType, 0xA7);
  EXPECT_EQ(r.ErrorStatus, 0);
  EXPECT_EQ(r.ErrorIndex, 0);
  EXPECT_TRUE(HasTrapBindings(r));
  ExpectOnlyTheSendersSettingsDecode(security);
}

INSTANTIATE_TEST_SUITE_P(
    , SnmptrapSecurity,
    testing::Values(TSecurity{"AuthNoPrivMd5", TV3Flags::AuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES},
                    TSecurity{"AuthNoPrivSha1", TV3Flags::AuthNoPriv, TV3Auth::AuthSHA1, TV3Priv::PrivDES},
                    TSecurity{"AuthPrivMd5Des", TV3Flags::AuthPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES},
                    TSecurity{"AuthPrivSha1Des", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::PrivDES},
                    TSecurity{"AuthPrivMd5Aes", TV3Flags::AuthPriv, TV3Auth::AuthMD5, TV3Priv::PrivAES},
                    TSecurity{"AuthPrivSha1Aes", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::PrivAES}),
    [](const testing::TestParamInfo<TSecurity>& info) { return std::string(info.param.Name); });

// Every single octet of an authenticated, encrypted trap changed, two ways each. No change may
// be accepted, except one that clears the authentication bit of msgFlags: such a message no
// longer asks to be checked and decodes as the plain message it claims to be, which, its PDU
// being encrypted, never shows the trap.
TEST_F(SnmptrapTest, AnyChangedOctetIsRejected) {
  const TSecurity security{"AuthPrivSha1Aes", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::PrivAES};
  ASSERT_NO_FATAL_FAILURE(Send(security));
  ASSERT_NO_FATAL_FAILURE(Receive(security));
  const std::string datagram(FSnmp.Datagram());
  TSNMPRec rec = Settings(security);
  for (size_t i = 0; i < datagram.size(); ++i) {
    for (const uint8_t mask : {0x01, 0x80}) {
      std::string changed = datagram;
      changed[i] = static_cast<char>(changed[i] ^ mask);
      SCOPED_TRACE("octet " + std::to_string(i + 1) + " xor " + std::to_string(mask));
      const bool decoded = rec.ParseMessage(changed);
      EXPECT_FALSE(HasTrapBindings(rec));
      if (decoded) {
        EXPECT_EQ(rec.Flags, TV3Flags::NoAuthNoPriv);
      }
    }
  }
}

class PysnmpTripleDes : public SecureTrapTest, public testing::WithParamInterface<TSecurity> {
 protected:
  void SetUp() override {
    if (!HasPysnmp()) GTEST_SKIP() << "pysnmp is not installed for /usr/bin/python3";
    SecureTrapTest::SetUp();
  }
};

TEST_P(PysnmpTripleDes, DecodesWithTheExtendedKey) {
  const TSecurity& security = GetParam();
  ASSERT_NO_FATAL_FAILURE(Send(security));
  ASSERT_NO_FATAL_FAILURE(Receive(security));
  const TSNMPRec& r = FSnmp.Reply();
  EXPECT_EQ(r.Flags, TV3Flags::AuthPriv);
  EXPECT_EQ(r.AuthEngineID, kEngine);
  EXPECT_EQ(r.UserName, kUser);
  EXPECT_EQ(r.PrivKey.size(), security.Auth == TV3Auth::AuthSHA1 ? 40u : 32u);
  EXPECT_EQ(r.PDUType, 0xA7);
  EXPECT_TRUE(HasTrapBindings(r));
  ExpectOnlyTheSendersSettingsDecode(security);

  // Single DES with the same password reads the first 8 octets of the same key: not the trap.
  TSNMPRec des = Settings(security);
  des.PrivMode = TV3Priv::PrivDES;
  des.ParseMessage(std::string(FSnmp.Datagram()));
  EXPECT_FALSE(HasTrapBindings(des));
}

INSTANTIATE_TEST_SUITE_P(, PysnmpTripleDes,
                         testing::Values(TSecurity{"Md5", TV3Flags::AuthPriv, TV3Auth::AuthMD5, TV3Priv::Priv3DES},
                                         TSecurity{"Sha1", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::Priv3DES}),
                         [](const testing::TestParamInfo<TSecurity>& info) { return std::string(info.param.Name); });

// A trap sent, and the failure it must decode with through the receiver's table of users.
struct TUserCase {
  TSecurity Sent;
  TDecodeFailure Failure;
};

void PrintTo(const TUserCase& c, std::ostream* os) { *os << c.Sent.Name; }

// The receiver's users are those of the traps that decode: one of each digest and cipher, and
// one without security, each with passwords of its own. The other traps name an unknown user,
// have a wrong password, or have a level other than their user's.
const TUserCase kUserCases[] = {
    {{"Md5AuthNoPriv", TV3Flags::AuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "md5user", "md5user-auth", ""},
     TDecodeFailure::None},
    {{"Sha1Aes", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::PrivAES, "aesuser", "aesuser-auth", "aesuser-priv"},
     TDecodeFailure::None},
    {{"Md5Des", TV3Flags::AuthPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "desuser", "desuser-auth", "desuser-priv"},
     TDecodeFailure::None},
    {{"Sha1TripleDes", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::Priv3DES, "tdesuser", "tdesuser-auth",
      "tdesuser-priv"},
     TDecodeFailure::None},
    {{"NoAuthNoPriv", TV3Flags::NoAuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "plainuser", "", ""},
     TDecodeFailure::None},
    {{"UnknownUser", TV3Flags::AuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "nobody", "md5user-auth", ""},
     TDecodeFailure::UnknownUser},
    {{"WrongAuthPassword", TV3Flags::AuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "md5user", "md5user-auth2", ""},
     TDecodeFailure::WrongDigest},
    {{"WrongPrivPassword", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::PrivAES, "aesuser", "aesuser-auth",
      "aesuser-priv2"},
     TDecodeFailure::CannotDecrypt},
    {{"AuthPrivUserSendingNoAuthNoPriv", TV3Flags::NoAuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "aesuser", "", ""},
     TDecodeFailure::SecurityLevel},
    {{"AuthPrivUserSendingAuthNoPrivWithItsPassword", TV3Flags::AuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES,
      "desuser", "desuser-auth", ""},
     TDecodeFailure::SecurityLevel},
    {{"NoAuthNoPrivUserSendingAuthNoPriv", TV3Flags::AuthNoPriv, TV3Auth::AuthMD5, TV3Priv::PrivDES, "plainuser",
      "plainuser-auth", ""},
     TDecodeFailure::SecurityLevel},
};

const TUsmUsers& KnownUsers() {
  static const TUsmUsers users = [] {
    TUsmUsers known;
    for (const TUserCase& c : kUserCases) {
      if (c.Failure != TDecodeFailure::None) continue;
      const TSecurity& s = c.Sent;
      const bool priv = s.Flags == TV3Flags::AuthPriv;
      known.Add({s.User, s.Auth, TSecretBytes(s.AuthPassword), priv ? std::optional(s.Priv) : std::nullopt,
                 TSecretBytes(s.PrivPassword)});
    }
    return known;
  }();
  return users;
}

class UserTable : public SecureTrapTest, public testing::WithParamInterface<TUserCase> {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> missing = Missing(GetParam().Sent)) GTEST_SKIP() << *missing;
    SecureTrapTest::SetUp();
    FSnmp.Reply().Users = &KnownUsers();
  }
};

TEST_P(UserTable, DecodesEachUsersTrapAndSaysWhyEveryOtherFails) {
  const TUserCase& c = GetParam();
  const TSNMPRec& r = FSnmp.Reply();
  ASSERT_NO_FATAL_FAILURE(Send(c.Sent));
  const bool decoded = ReceiveTrap();
  ASSERT_EQ(FSnmp.HostIP(), "127.0.0.1") << "the trap did not arrive";
  EXPECT_EQ(decoded, c.Failure == TDecodeFailure::None);
  EXPECT_EQ(r.Failure, c.Failure) << DecodeFailureText(r.Failure);
  EXPECT_EQ(r.Flags, c.Sent.Flags);
  EXPECT_EQ(r.UserName, c.Sent.User);
  if (c.Failure != TDecodeFailure::None) {
    EXPECT_TRUE(r.BindingList.empty());
    return;
  }
  EXPECT_EQ(r.AuthEngineID, kEngine);
  EXPECT_EQ(r.PDUType, 0xA7);
  EXPECT_TRUE(HasTrapBindings(r));
  // The keys stay in the process's cache, so that the engine's next trap costs no stretch.
  if (c.Sent.Flags != TV3Flags::NoAuthNoPriv) {
    EXPECT_TRUE(SharedKeyCache().Holds(c.Sent.Auth, c.Sent.AuthPassword, kEngine));
  }
  if (c.Sent.Flags == TV3Flags::AuthPriv) {
    EXPECT_TRUE(SharedKeyCache().Holds(c.Sent.Auth, c.Sent.PrivPassword, kEngine));
  }

  // The same datagram cut in half is shorter than its outer length.
  TSNMPRec cut;
  cut.Users = &KnownUsers();
  EXPECT_FALSE(cut.ParseMessage(std::string(FSnmp.Datagram().substr(0, FSnmp.Datagram().size() / 2))));
  EXPECT_EQ(cut.Failure, TDecodeFailure::Malformed);
}

INSTANTIATE_TEST_SUITE_P(, UserTable, testing::ValuesIn(kUserCases), [](const testing::TestParamInfo<TUserCase>& info) {
  return std::string(info.param.Sent.Name);
});

}  // namespace

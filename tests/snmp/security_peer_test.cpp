// SNMPv3 traps from real senders over loopback into a TSNMPSend: net-snmp's snmptrap with MD5 and
// SHA-1, without privacy and with DES and AES, and pysnmp with triple DES. Each datagram decodes
// with the sender's settings and with no other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "snmp/snmpsend.h"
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

struct TSecurity {
  const char* Name;
  TV3Flags Flags;
  TV3Auth Auth;
  TV3Priv Priv;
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

// A bound receiver whose Reply is given the senders' user settings.
class SecureTrapTest : public TBoundReceiverTest {
 protected:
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
    ASSERT_TRUE(FSnmp.ReceiveTrap()) << "the trap did not arrive or did not decode; " << FSnmp.Buffer.size()
                                     << " octets received";
  }

  // The received datagram decoded by a record whose settings differ from the sender's in one
  // way: never accepted with the true bindings.
  void ExpectOnlyTheSendersSettingsDecode(const TSecurity& security) {
    const std::string datagram = FSnmp.Buffer;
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
};

// net-snmp's snmptrap; engine boots and time are given so that the AES IV is known to carry them.
class SnmptrapTest : public SecureTrapTest {
 protected:
  void SetUp() override {
    if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap is not installed";
    SecureTrapTest::SetUp();
  }

  void Send(const TSecurity& security) {
    std::vector<std::string> options = {
        "-v", "3",   "-e", std::string("0x") + kEngineHex, "-E", "0x8000219C0A0B0C", "-n", "traps", "-Z", "5,1234",
        "-u", kUser, "-a", AuthName(security.Auth),        "-A", kAuthPassword};
    if (security.Flags == TV3Flags::AuthPriv) {
      options.insert(options.end(), {"-l", "authPriv", "-x", PrivName(security.Priv), "-X", kPrivPassword});
    } else {
      options.insert(options.end(), {"-l", "authNoPriv"});
    }
    ASSERT_EQ(FPeer.SendWith(FPort, options, {"777", "1.3.6.1.4.1.8743.1.3.0.1", "1.3.6.1.4.1.8743.1.3.1.0", "i", "5"}),
              "");
  }

  TSnmptrapPeer FPeer;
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
  const std::string datagram = FSnmp.Buffer;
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

// pysnmp is the sender for triple DES, which snmptrap lacks; it extends the privacy key the same
// way (the localised key localised once more). It runs under the system's Python, where the
// Debian package installs it.
class PysnmpTripleDes : public SecureTrapTest, public testing::WithParamInterface<TSecurity> {
 protected:
  void SetUp() override {
    if (!HasPysnmp()) GTEST_SKIP() << "pysnmp is not installed for /usr/bin/python3";
    SecureTrapTest::SetUp();
  }

  static bool HasPysnmp() {
    if (access("/usr/bin/python3", X_OK) != 0) return false;
    TTempFolder scratch;
    TChildProcess child({"/usr/bin/python3", "-c", "import pysnmp.hlapi"}, {}, scratch / "out", scratch / "out");
    const auto status = child.Wait(std::chrono::seconds(60));
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  void Send(const TSecurity& security) {
    const std::string output = FScratch / "output.txt";
    TChildProcess child({"/usr/bin/python3", DOVRANE_PYSNMP_TRAP, std::to_string(FPort), kEngineHex, kUser,
                         AuthName(security.Auth), kAuthPassword, PrivName(security.Priv), kPrivPassword},
                        {"HOME=" + FScratch.Path().string()}, output, output);
    const auto status = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "pysnmp_trap.py did not end within 60 s";
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadFile(output);
  }

  TTempFolder FScratch;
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
  des.ParseMessage(FSnmp.Buffer);
  EXPECT_FALSE(HasTrapBindings(des));
}

INSTANTIATE_TEST_SUITE_P(, PysnmpTripleDes,
                         testing::Values(TSecurity{"Md5", TV3Flags::AuthPriv, TV3Auth::AuthMD5, TV3Priv::Priv3DES},
                                         TSecurity{"Sha1", TV3Flags::AuthPriv, TV3Auth::AuthSHA1, TV3Priv::Priv3DES}),
                         [](const testing::TestParamInfo<TSecurity>& info) { return std::string(info.param.Name); });

}  // namespace

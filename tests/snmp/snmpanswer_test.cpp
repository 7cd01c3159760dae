// The answers of snmpanswer.h from messages built here by an independent writer (support's trap
// builder, OpenSSL's HMAC), read back by the decoder; the frame they are made from, the BER writer,
// and the SNMPv3 engine's checks (usmengine.h) with its notion of other engines' times.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crypto/secretbytes.h"
#include "snmp/asn1util.h"
#include "snmp/berwriter.h"
#include "snmp/keycache.h"
#include "snmp/messageframe.h"
#include "snmp/snmpanswer.h"
#include "snmp/snmprec.h"
#include "snmp/usmdigest.h"
#include "snmp/usmengine.h"
#include "support/trap_builder.h"
#include "tests/crypto/oracle.h"
#include "tests/snmp/hexfixture.h"

namespace {

using trap_builder::Integer;
using trap_builder::OctetString;
using trap_builder::Oid;
using trap_builder::Tlv;
using TClock = std::chrono::steady_clock;

TEST(BerWriter, IntegersInTheFewestOctetsOfTwosComplement) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "02 01 00"},
      {127, "02 01 7F"},
      {128, "02 02 00 80"},
      {-1, "02 01 FF"},
      {-128, "02 01 80"},
      {-129, "02 02 FF 7F"},
      {65507, "02 03 00 FF E3"},
      {INT32_MAX, "02 04 7F FF FF FF"},
      {INT32_MIN, "02 04 80 00 00 00"},
  };
  for (const auto& [value, hex] : cases) {
    const std::string item = BerIntegerItem(value);
    EXPECT_EQ(item, HexBytes(hex)) << value;
    EXPECT_EQ(BerSignedValue(item.substr(2)), value) << value;
  }
}

TEST(BerWriter, UnsignedValuesLengthsAndIdentifiers) {
  EXPECT_EQ(BerUnsignedItem(BerCounter32, 0), HexBytes("41 01 00"));
  EXPECT_EQ(BerUnsignedItem(BerCounter32, 0x80), HexBytes("41 02 00 80"));
  EXPECT_EQ(BerUnsignedItem(0x43, 0x0102), HexBytes("43 02 01 02"));
  EXPECT_EQ(BerUnsignedItem(BerCounter32, 0xFFFFFFFF), HexBytes("41 05 00 FF FF FF FF"));
  for (const size_t length : {size_t{0}, size_t{127}, size_t{128}, size_t{255}, size_t{256}, size_t{70000}}) {
    const std::string item = BerItem(BerOctetString, std::string(length, 'x'));
    EXPECT_EQ(item.substr(0, BerHeaderLength(length)),
              Tlv(0x04, std::string(length, 'x')).substr(0, BerHeaderLength(length)));
    EXPECT_EQ(item.size(), BerHeaderLength(length) + length);
  }
  EXPECT_EQ(BerObjectIdItem("1.3.6.1.6.3.15.1.1.4.0"), HexBytes("06 0A 2B 06 01 06 03 0F 01 01 04 00"));
  for (const char* dotted : {"1.3.6.1.4.1.8743.1.3.0.1", "2.999.4294967295.0", "0.39"}) {
    const std::optional<std::string> item = BerObjectIdItem(dotted);
    ASSERT_TRUE(item) << dotted;
    EXPECT_EQ(*item, Oid(dotted)) << dotted;
  }
  for (const char* refused : {"", "1", "3.1", "1.40", "1..2", "1.2.", ".1.2", "1.2.4294967296", "1.x", "1.+2"})
    EXPECT_EQ(BerObjectIdItem(refused), std::nullopt) << refused;
}

const std::string kOurEngine = HexBytes("80 00 22 27 05 01 02 03 04 05 06 07 08");
constexpr int32_t kBoots = 9;

// The bindings every notification below carries: sysUpTime.0 and snmpTrapOID.0.
std::string Bindings() {
  return Tlv(0x30, Tlv(0x30, Oid("1.3.6.1.2.1.1.3.0") + Tlv(0x43, "\x03\x09")) +
                       Tlv(0x30, Oid("1.3.6.1.6.3.1.1.4.1.0") + Oid("1.3.6.1.4.1.8743.1.3.0.1")));
}

std::string Pdu(uint8_t Tag, int32_t RequestId, const std::string& Bindings) {
  return Tlv(Tag, Integer(RequestId) + Integer(0) + Integer(0) + Bindings);
}

std::string V2c(const std::string& Community, const std::string& Pdu) {
  return Tlv(0x30, Integer(1) + OctetString(Community) + Pdu);
}

// An SNMPv3 message of the user-based model; AuthCode's octets are zero for a signature to come.
struct TV3Fields {
  int32_t MsgId = 4711;
  int32_t MaxSize = 65507;
  uint8_t Flags = 0x04;  // reportable, noAuthNoPriv
  std::string EngineId = kOurEngine;
  int32_t Boots = kBoots;
  int32_t Time = 0;
  std::string User = "guest";
  size_t AuthCode = 0;
  std::string ContextEngine = kOurEngine;
  std::string ContextName = "";
};

std::string V3(const TV3Fields& f, const std::string& Pdu) {
  const std::string usm = Tlv(0x30, OctetString(f.EngineId) + Integer(f.Boots) + Integer(f.Time) + OctetString(f.User) +
                                        OctetString(std::string(f.AuthCode, '\0')) + OctetString(""));
  return Tlv(0x30,
             Integer(3) +
                 Tlv(0x30, Integer(f.MsgId) + Integer(f.MaxSize) + OctetString(std::string(1, f.Flags)) + Integer(3)) +
                 OctetString(usm) + Tlv(0x30, OctetString(f.ContextEngine) + OctetString(f.ContextName) + Pdu));
}

// Message signed by OpenSSL's HMAC-SHA-256 under the key localised to our engine (RFC 7860 9.3,
// with OpenSSL's digest), its code cut to 24 octets where the zeros are.
std::string SignedSha256(std::string Message, const std::string& Password) {
  std::string stretch;
  while (stretch.size() < 1048576) stretch += Password;
  stretch.resize(1048576);
  const std::string ku = OracleDigest("sha256", stretch);
  const std::string key = OracleDigest("sha256", ku + kOurEngine + ku);
  const size_t at = Message.find(std::string("\x04\x18", 2) + std::string(24, '\0'));
  EXPECT_NE(at, std::string::npos);
  Message.replace(at + 2, 24, OracleHmac("sha256", key, Message).substr(0, 24));
  return Message;
}

// A record with a table of users that decodes Message.
class Answers : public testing::Test {
 protected:
  void SetUp() override {
    FUsers.Add({"guest", TV3Auth::AuthMD5, TSecretBytes(), std::nullopt, TSecretBytes()});
    FUsers.Add({"ops", TV3Auth::AuthSHA256, TSecretBytes("ops-password"), std::nullopt, TSecretBytes()});
    FRecord.Users = &FUsers;
  }
  void TearDown() override { SharedKeyCache().Clear(); }

  bool Decode(const std::string& Message) { return FRecord.ParseMessage(Message); }

  TUsmUsers FUsers;
  TSNMPRec FRecord;
  TLocalEngine FEngine{kOurEngine, kBoots};
};

// A Response of SNMPv2c is the inform with its tag changed: the same community, request-id and
// bindings octet for octet, error-status and error-index 0.
TEST_F(Answers, SnmpV2cInformIsAnsweredWithItsOwnFieldsUnderTheResponseTag) {
  for (const int32_t requestId : {0, 1, 130, -5, INT32_MAX}) {
    const std::string inform = V2c("private", Pdu(0xA6, requestId, Bindings()));
    ASSERT_TRUE(Decode(inform));
    const std::optional<std::string> response = InformResponse(inform, FRecord, FEngine);
    ASSERT_TRUE(response) << requestId;
    std::string expected = inform;
    expected[expected.find('\xA6')] = '\xA2';
    EXPECT_EQ(*response, expected) << requestId;
    TSNMPRec read;
    ASSERT_TRUE(read.ParseMessage(*response));
    EXPECT_EQ(read.PDUType, 0xA2);
    EXPECT_EQ(read.ID, requestId);
    EXPECT_EQ(read.Community, "private");
  }
}

// Error fields the inform fills in any way are 0 in the answer, which is then never longer.
TEST_F(Answers, ErrorFieldsAreZeroAndTheAnswerIsNeverLongerThanTheInform) {
  const std::string inform =
      V2c("public", Tlv(0xA6, Integer(7) + Tlv(0x02, std::string("\x00\x00\x00\x05", 4)) + Integer(3) + Bindings()));
  ASSERT_TRUE(Decode(inform));
  const std::optional<std::string> response = InformResponse(inform, FRecord, FEngine);
  ASSERT_TRUE(response);
  EXPECT_LT(response->size(), inform.size());
  TSNMPRec read;
  ASSERT_TRUE(read.ParseMessage(*response));
  EXPECT_EQ(read.ErrorStatus, 0);
  EXPECT_EQ(read.ErrorIndex, 0);
  EXPECT_EQ(read.BindingList.size(), 2u);
}

// Only an InformRequest the frame reads whole gets a Response.
TEST_F(Answers, NothingButAWholeInformRequestIsAnswered) {
  const std::string inform = V2c("public", Pdu(0xA6, 1, Bindings()));
  const struct {
    const char* What;
    std::string Message;
  } cases[] = {
      {"an SNMPv1 trap", trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2, {})},
      {"an SNMPv2-Trap", V2c("public", Pdu(0xA7, 1, Bindings()))},
      {"a GetRequest", V2c("public", Pdu(0xA0, 1, Bindings()))},
      {"a Response", V2c("public", Pdu(0xA2, 1, Bindings()))},
      {"a Report", V2c("public", Pdu(0xA8, 1, Bindings()))},
      {"an inform in an SNMPv1 message", Tlv(0x30, Integer(0) + OctetString("public") + Pdu(0xA6, 1, Bindings()))},
      {"octets after the message", inform + "x"},
      {"an inform cut short", inform.substr(0, inform.size() - 1)},
      {"octets after the bindings",
       V2c("public", Tlv(0xA6, Integer(1) + Integer(0) + Integer(0) + Bindings() + "\x05"))},
      {"an empty error-status", V2c("public", Tlv(0xA6, Integer(1) + Tlv(0x02, "") + Integer(0) + Bindings()))},
      {"a request-id of five octets beyond 32 bits",
       V2c("public",
           Tlv(0xA6, Tlv(0x02, std::string("\x01\x00\x00\x00\x00", 5)) + Integer(0) + Integer(0) + Bindings()))},
      {"bindings that are no SEQUENCE",
       V2c("public", Tlv(0xA6, Integer(1) + Integer(0) + Integer(0) + OctetString("")))},
      {"an indefinite length", HexBytes("30 80") + inform.substr(2) + HexBytes("00 00")},
      {"a length of five octets",
       HexBytes("30 85 00 00 00 00") + std::string(1, static_cast<char>(inform.size() - 2)) + inform.substr(2)},
      {"an inform to another engine",
       V3({.Flags = 0x04, .EngineId = HexBytes("80 00 1F 88 04 01 02")}, Pdu(0xA6, 1, Bindings()))},
  };
  for (const auto& c : cases) {
    FRecord.ParseMessage(c.Message);
    EXPECT_EQ(InformResponse(c.Message, FRecord, FEngine), std::nullopt) << c.What;
  }
}

// An SNMPv3 inform of a noAuthNoPriv user to our engine: the msgID, user and context come back,
// and our engine's boots and time stand in the header; not reportable.
TEST_F(Answers, SnmpV3InformIsAnsweredAsItsUserWithItsMsgIdAndContext) {
  const std::string inform =
      V3({.ContextEngine = HexBytes("80 00 1F 88 04 0A"), .ContextName = "room"}, Pdu(0xA6, 66, Bindings()));
  ASSERT_TRUE(Decode(inform));
  const std::optional<std::string> response = InformResponse(inform, FRecord, FEngine);
  ASSERT_TRUE(response);
  EXPECT_LE(response->size(), inform.size());
  const std::optional<TMessageFrame> frame = ReadMessageFrame(*response);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->MsgId, 4711);
  EXPECT_EQ(frame->MsgFlags, 0);
  EXPECT_EQ(frame->EngineId, kOurEngine);
  EXPECT_EQ(frame->EngineBoots, kBoots);
  EXPECT_EQ(frame->UserName, "guest");
  ASSERT_TRUE(frame->ScopedPdu && frame->ScopedPdu->Pdu);
  EXPECT_EQ(frame->ScopedPdu->ContextEngineId, HexBytes("80 00 1F 88 04 0A"));
  EXPECT_EQ(frame->ScopedPdu->ContextName, "room");
  EXPECT_EQ(frame->ScopedPdu->Pdu->Tag, 0xA2);
  EXPECT_EQ(frame->ScopedPdu->Pdu->RequestId, 66);
  EXPECT_EQ(frame->ScopedPdu->Pdu->BindingsItem, Bindings());

  // A sender whose msgMaxSize takes fewer octets than ours would get a longer answer: none.
  const std::string small = V3({.MaxSize = 484}, Pdu(0xA6, 66, Bindings()));
  ASSERT_TRUE(Decode(small));
  EXPECT_EQ(InformResponse(small, FRecord, FEngine), std::nullopt);
}

// Discovery (RFC 3414 4): a reportable request with no engine id gets a Report, unauthenticated,
// with our engine's id, boots and time, the request's msgID and request-id, and
// usmStatsUnknownEngineIDs.0 as counted; shorter than 200 octets however long the user's name.
TEST_F(Answers, DiscoveryGetsAnUnknownEngineIdReport) {
  for (const std::string& user : {std::string(), std::string(32, 'u')}) {
    const std::string probe =
        V3({.MsgId = 99, .EngineId = "", .Boots = 0, .User = user, .ContextEngine = ""}, Pdu(0xA0, -3, Tlv(0x30, "")));
    EXPECT_FALSE(Decode(probe));
    const std::optional<std::string> report = UsmReport(probe, FRecord, TUsmOutcome::UnknownEngineId, 12, FEngine);
    ASSERT_TRUE(report);
    EXPECT_LT(report->size(), 200u);
    TSNMPRec read;
    ASSERT_TRUE(read.ParseMessage(*report));
    EXPECT_EQ(read.PDUType, 0xA8);
    EXPECT_EQ(read.ID, -3);
    EXPECT_EQ(read.Flags, TV3Flags::NoAuthNoPriv);
    EXPECT_FALSE(read.FlagReportable);
    EXPECT_EQ(read.AuthEngineID, kOurEngine);
    EXPECT_EQ(read.AuthEngineBoots, kBoots);
    EXPECT_EQ(read.UserName, user);
    EXPECT_EQ(read.ContextEngineID, kOurEngine);
    ASSERT_EQ(read.BindingList.size(), 1u);
    EXPECT_EQ(read.BindingList[0].ObjectId, "1.3.6.1.6.3.15.1.1.4.0");
    EXPECT_EQ(read.BindingList[0].ValueTag, 0x41);
    EXPECT_EQ(read.BindingList[0].ValueText, "12");
    EXPECT_EQ(ReadMessageFrame(*report)->MsgId, 99);
  }
}

// Reports go only to requests: not to what is not reportable, not to a trap or a Response that
// claims to be, and only for the two outcomes the engine reports.
TEST_F(Answers, NoReportButForARequestAndTheTwoReportedOutcomes) {
  const std::string probe = V3({.EngineId = ""}, Pdu(0xA0, 1, Tlv(0x30, "")));
  FRecord.ParseMessage(probe);
  for (const TUsmOutcome outcome : {TUsmOutcome::Passed, TUsmOutcome::UnknownUserName, TUsmOutcome::WrongDigest,
                                    TUsmOutcome::UnsupportedSecurityLevel, TUsmOutcome::DecryptionError})
    EXPECT_EQ(UsmReport(probe, FRecord, outcome, 1, FEngine), std::nullopt) << UsmOutcomeText(outcome);
  for (const uint8_t pdu : {0xA2, 0xA7, 0xA8}) {
    const std::string message = V3({.EngineId = ""}, Pdu(pdu, 1, Bindings()));
    FRecord.ParseMessage(message);
    EXPECT_EQ(UsmReport(message, FRecord, TUsmOutcome::UnknownEngineId, 1, FEngine), std::nullopt) << int{pdu};
  }
  const std::string unreportable = V3({.Flags = 0x00, .EngineId = ""}, Pdu(0xA6, 1, Bindings()));
  FRecord.ParseMessage(unreportable);
  EXPECT_EQ(UsmReport(unreportable, FRecord, TUsmOutcome::UnknownEngineId, 1, FEngine), std::nullopt);
  const std::string longName = V3({.EngineId = "", .User = std::string(33, 'u')}, Pdu(0xA0, 1, Tlv(0x30, "")));
  FRecord.ParseMessage(longName);
  EXPECT_EQ(UsmReport(longName, FRecord, TUsmOutcome::UnknownEngineId, 1, FEngine), std::nullopt);
}

// An authenticated request outside our time window gets a Report authenticated as its user with
// the key localised to our engine (RFC 3414 3.2 step 7a), which the decoder checks.
TEST_F(Answers, RequestOutsideTheTimeWindowGetsAnAuthenticatedReport) {
  const std::string request = SignedSha256(
      V3({.Flags = 0x05, .Boots = kBoots - 1, .Time = 5000, .User = "ops", .AuthCode = 24}, Pdu(0xA6, 8, Bindings())),
      "ops-password");
  ASSERT_TRUE(Decode(request));
  TUsmEngine engine(FEngine);
  EXPECT_EQ(engine.Check(FRecord, true), TUsmOutcome::NotInTimeWindow);
  const std::optional<std::string> report = UsmReport(request, FRecord, TUsmOutcome::NotInTimeWindow, 1, FEngine);
  ASSERT_TRUE(report);
  EXPECT_LT(report->size(), 200u);
  TSNMPRec read;
  read.Users = &FUsers;
  ASSERT_TRUE(read.ParseMessage(*report)) << DecodeFailureText(read.Failure);
  EXPECT_EQ(read.Flags, TV3Flags::AuthNoPriv);
  EXPECT_EQ(read.AuthKey.size(), 24u);
  EXPECT_EQ(read.AuthEngineBoots, kBoots);
  EXPECT_EQ(read.PDUType, 0xA8);
  EXPECT_EQ(read.ID, 8);
  ASSERT_EQ(read.BindingList.size(), 1u);
  EXPECT_EQ(read.BindingList[0].ObjectId, "1.3.6.1.6.3.15.1.1.2.0");
  // Its code is the user's: under another password the decoder refuses it.
  TUsmUsers others;
  others.Add({"ops", TV3Auth::AuthSHA256, TSecretBytes("not-the-password"), std::nullopt, TSecretBytes()});
  read.Users = &others;
  EXPECT_FALSE(read.ParseMessage(*report));
  EXPECT_EQ(read.Failure, TDecodeFailure::WrongDigest);
}

// The engine's checks on records set as the decoder leaves them.
TEST(UsmEngine, RequestsAreForOurEngineAndAuthenticatedMessagesOnTime) {
  const auto start = TClock::now();
  TUsmEngine engine(TLocalEngine(kOurEngine, kBoots, start));
  const auto at = [&](int seconds) { return start + std::chrono::seconds(seconds); };
  struct TCase {
    const char* What;
    bool Reportable;
    std::string EngineId;
    TV3Flags Flags;
    int32_t Boots, Time;
    TDecodeFailure Failure;
    int Now;  // seconds after the start
    TUsmOutcome Expected;
  };
  const std::string other = HexBytes("80 00 1F 88 04 0A 0B");
  const TCase cases[] = {
      {"discovery", true, "", TV3Flags::NoAuthNoPriv, 0, 0, TDecodeFailure::UnknownUser, 0,
       TUsmOutcome::UnknownEngineId},
      {"a request to another engine, whose user checks", true, other, TV3Flags::AuthPriv, 1, 1, TDecodeFailure::None, 0,
       TUsmOutcome::UnknownEngineId},
      {"our time, now", true, kOurEngine, TV3Flags::AuthNoPriv, kBoots, 100, TDecodeFailure::None, 100,
       TUsmOutcome::Passed},
      {"150 s ahead", true, kOurEngine, TV3Flags::AuthNoPriv, kBoots, 250, TDecodeFailure::None, 100,
       TUsmOutcome::Passed},
      {"151 s behind", true, kOurEngine, TV3Flags::AuthPriv, kBoots, 0, TDecodeFailure::None, 151,
       TUsmOutcome::NotInTimeWindow},
      {"boots of the run before", true, kOurEngine, TV3Flags::AuthNoPriv, kBoots - 1, 0, TDecodeFailure::None, 0,
       TUsmOutcome::NotInTimeWindow},
      {"no time for noAuthNoPriv", true, kOurEngine, TV3Flags::NoAuthNoPriv, 0, 0, TDecodeFailure::None, 0,
       TUsmOutcome::Passed},
      {"a trap's engine, first heard", false, other, TV3Flags::AuthNoPriv, 1, 5000, TDecodeFailure::None, 0,
       TUsmOutcome::Passed},
      {"the same engine 4000 s back", false, other, TV3Flags::AuthNoPriv, 1, 1000, TDecodeFailure::None, 0,
       TUsmOutcome::NotInTimeWindow},
      {"the same engine 150 s back", false, other, TV3Flags::AuthPriv, 1, 4850, TDecodeFailure::None, 0,
       TUsmOutcome::Passed},
      {"its clock has run on 200 s: the time first heard is too old now", false, other, TV3Flags::AuthPriv, 1, 5000,
       TDecodeFailure::None, 200, TUsmOutcome::NotInTimeWindow},
      {"a newer time than any heard is taken", false, other, TV3Flags::AuthPriv, 1, 5001, TDecodeFailure::None, 200,
       TUsmOutcome::Passed},
      {"it rebooted", false, other, TV3Flags::AuthNoPriv, 2, 3, TDecodeFailure::None, 200, TUsmOutcome::Passed},
      {"a message of the boot before", false, other, TV3Flags::AuthNoPriv, 1, 9999, TDecodeFailure::None, 200,
       TUsmOutcome::NotInTimeWindow},
      {"boots at their largest", false, HexBytes("80 00 00 00 01 02"), TV3Flags::AuthNoPriv, INT32_MAX, 0,
       TDecodeFailure::None, 0, TUsmOutcome::NotInTimeWindow},
      {"a trap is not timed without authentication", false, other, TV3Flags::NoAuthNoPriv, 0, 0, TDecodeFailure::None,
       200, TUsmOutcome::Passed},
      {"unknown user", false, other, TV3Flags::AuthNoPriv, 0, 0, TDecodeFailure::UnknownUser, 0,
       TUsmOutcome::UnknownUserName},
      {"level", false, other, TV3Flags::NoAuthNoPriv, 0, 0, TDecodeFailure::SecurityLevel, 0,
       TUsmOutcome::UnsupportedSecurityLevel},
      {"digest", true, kOurEngine, TV3Flags::AuthNoPriv, 0, 0, TDecodeFailure::WrongDigest, 0,
       TUsmOutcome::WrongDigest},
      {"cipher", false, other, TV3Flags::AuthPriv, 0, 0, TDecodeFailure::CannotDecrypt, 0,
       TUsmOutcome::DecryptionError},
      {"not a message: no concern of the engine", true, "", TV3Flags::NoAuthNoPriv, 0, 0, TDecodeFailure::Malformed, 0,
       TUsmOutcome::Passed},
  };
  for (const TCase& c : cases) {
    TSNMPRec record;
    record.Version = 3;
    record.FlagReportable = c.Reportable;
    record.AuthEngineID = c.EngineId;
    record.Flags = c.Flags;
    record.AuthEngineBoots = c.Boots;
    record.AuthEngineTime = c.Time;
    record.Failure = c.Failure;
    EXPECT_EQ(engine.Check(record, c.Failure == TDecodeFailure::None, at(c.Now)), c.Expected) << c.What;
  }
  EXPECT_EQ(engine.Stats().Text(),
            "1 unsupported security level, 6 not in time windows, 1 unknown user name, 2 unknown engine IDs, 1 wrong "
            "digest, 1 decryption error");
}

// The table of engines keeps at most its capacity, the engine heard from longest ago going first;
// one that went is taken anew as it says.
TEST(EngineTimes, HoldsItsCapacityAndForgetsTheEngineHeardFromLongestAgo) {
  const auto now = TClock::now();
  TEngineTimes times(2);
  EXPECT_TRUE(times.Check("a", 1, 5000, now));
  EXPECT_TRUE(times.Check("b", 1, 5000, now));
  EXPECT_TRUE(times.Check("a", 1, 5001, now));  // a heard from again: b is the oldest now
  EXPECT_TRUE(times.Check("c", 1, 5000, now));
  EXPECT_EQ(times.size(), 2u);
  EXPECT_FALSE(times.Check("a", 1, 1000, now));  // a was kept
  EXPECT_TRUE(times.Check("b", 1, 1000, now));   // b was forgotten
  EXPECT_EQ(times.size(), 2u);
}

}  // namespace

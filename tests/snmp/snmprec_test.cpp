// The SNMP decoder: TSNMPRec::ParseMessage on annotated messages of each version, its failures,
// why, and what the record holds after each, what carries over between messages, and the
// security level a table of users asks of each user.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

#include "hexfixture.h"
#include "support/trap_builder.h"
#include "tools/recorddump.h"

namespace {

// An SNMPv1 Trap-PDU with three bindings.
const char kV1Trap[] = R"(
30 63                                           # SEQUENCE
  02 01 00                                      # version 0 (SNMPv1)
  04 06 70 75 62 6C 69 63                       # community "public"
  A4 56                                         # Trap-PDU
    06 09 2B 06 01 04 01 C4 27 01 03            # enterprise 1.3.6.1.4.1.8743.1.3
    40 04 0A 00 00 05                           # agent-addr 10.0.0.5
    02 01 06                                    # generic-trap 6
    02 01 02                                    # specific-trap 2
    43 05 00 FF FF FF FF                        # time-stamp 4294967295
    30 36                                       # variable-bindings
      30 12                                     # binding
        06 08 2B 06 01 02 01 01 01 00           # 1.3.6.1.2.1.1.1.0
        04 06 56 58 2D 32 30 30                 # "VX-200"
      30 10                                     # binding
        06 0B 2B 06 01 04 01 C4 27 01 03 01 00  # 1.3.6.1.4.1.8743.1.3.1.0
        02 01 FE                                # -2
      30 0E                                     # binding
        06 08 2B 06 01 02 01 01 03 00           # 1.3.6.1.2.1.1.3.0
        43 02 01 00                             # TimeTicks 256
)";

// An SNMPv2c trap whose last binding has an empty name.
const char kV2cTrap[] = R"(
30 47                                           # SEQUENCE
  02 01 01                                      # version 1 (SNMPv2c)
  04 02 63 32                                   # community "c2"
  A7 3E                                         # SNMPv2-Trap-PDU
    02 04 12 34 56 78                           # request-id 305419896
    02 01 00                                    # error-status 0
    02 01 00                                    # error-index 0
    30 30                                       # variable-bindings
      30 0D                                     # binding
        06 08 2B 06 01 02 01 01 03 00           # sysUpTime.0
        43 01 64                                # TimeTicks 100
      30 19                                     # binding
        06 0A 2B 06 01 06 03 01 01 04 01 00     # snmpTrapOID.0
        06 0B 2B 06 01 04 01 C4 27 01 03 00 02  # 1.3.6.1.4.1.8743.1.3.0.2
      30 04                                     # binding with an empty name: skipped
        06 00
        05 00
)";

// The body of an SNMPv3 message after its msgGlobalData items; the outer SEQUENCE and
// msgGlobalData are added by V3Message.
const char kV3Rest[] = R"(
  04 18                                # msgSecurityParameters
    30 16                              # UsmSecurityParameters
      04 05 80 00 21 9C 01             # msgAuthoritativeEngineID
      02 01 07                         # msgAuthoritativeEngineBoots 7
      02 02 03 E8                      # msgAuthoritativeEngineTime 1000
      04 02 6F 70                      # msgUserName "op"
      04 00                            # msgAuthenticationParameters
      04 00                            # msgPrivacyParameters
  30 28                                # ScopedPDU
    04 05 80 00 21 9C 01               # contextEngineID
    04 03 63 74 78                     # contextName "ctx"
    A7 1A                              # SNMPv2-Trap-PDU
      02 01 05                         # request-id 5
      02 01 00                         # error-status 0
      02 01 00                         # error-index 0
      30 0F                            # variable-bindings
        30 0D                          # binding
          06 08 2B 06 01 02 01 01 03 00  # sysUpTime.0
          43 01 64                     # TimeTicks 100
)";

// A SEQUENCE around `body` (short length form).
std::string Sequence(const std::string& body) { return "\x30" + std::string(1, static_cast<char>(body.size())) + body; }

// An SNMPv3 message with the given msgFlags item and security model item.
std::string V3Message(const std::string& flagsItem = "04 01 04", const std::string& modelItem = "02 01 03") {
  const std::string global = Sequence(HexBytes("02 01 63  02 03 00 FF E3") + HexBytes(flagsItem) + HexBytes(modelItem));
  return Sequence(HexBytes("02 01 03") + global + HexBytes(kV3Rest));
}

void ExpectBinding(const TSNMPMib& mib, const std::string& oid, int32_t tag, const std::string& text) {
  EXPECT_EQ(mib.ObjectId, oid);
  EXPECT_EQ(mib.ValueTag, tag);
  EXPECT_EQ(mib.ValueText, text);
}

TEST(TSNMPRec, ConstructionAndResetValues) {
  TSNMPRec rec;
  EXPECT_EQ(rec.ID, 1);
  EXPECT_EQ(rec.MaxSize, 1472);
  EXPECT_EQ(rec.Community, "public");
  EXPECT_EQ(rec.Flags, TV3Flags::NoAuthNoPriv);
  EXPECT_EQ(rec.AuthMode, TV3Auth::AuthMD5);
  EXPECT_EQ(rec.PrivMode, TV3Priv::PrivDES);
  EXPECT_TRUE(rec.BindingList.empty());
  EXPECT_EQ(rec.Failure, TDecodeFailure::None);
  EXPECT_EQ(rec.Users, nullptr);

  ASSERT_TRUE(rec.ParseMessage(V3Message()));
  ASSERT_FALSE(rec.ParseMessage(V3Message("04 01 01")));  // no password: WrongDigest
  const TUsmUsers users;
  rec.Users = &users;
  rec.AuthMode = TV3Auth::AuthSHA1;
  rec.PrivMode = TV3Priv::PrivAES;
  rec.Password = "pw";
  rec.PrivPassword = "pp";
  rec.PrivKey = "key";
  rec.Reset();
  // Reset keeps ID, MaxSize, the user settings and Users; everything else returns to its start.
  EXPECT_EQ(rec.Users, &users);
  EXPECT_EQ(rec.Failure, TDecodeFailure::None);
  TSNMPRec expected;
  expected.ID = 5;
  expected.MaxSize = 65507;
  expected.AuthMode = TV3Auth::AuthSHA1;
  expected.PrivMode = TV3Priv::PrivAES;
  expected.Password = "pw";
  expected.PrivPassword = "pp";
  EXPECT_EQ(DumpRecord(rec, true), DumpRecord(expected, true));
}

TEST(ParseMessage, SnmpV1Trap) {
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV1Trap)));
  EXPECT_EQ(rec.Version, 0);
  EXPECT_EQ(rec.Community, "public");
  EXPECT_EQ(rec.PDUType, 0xA4);
  EXPECT_EQ(rec.OldTrapEnterprise, "1.3.6.1.4.1.8743.1.3");
  EXPECT_EQ(rec.OldTrapHost, "10.0.0.5");
  EXPECT_EQ(rec.OldTrapGen, 6);
  EXPECT_EQ(rec.OldTrapSpec, 2);
  EXPECT_EQ(rec.OldTrapTimeTicks, -1);
  EXPECT_EQ(rec.ID, 1);
  EXPECT_EQ(rec.ErrorStatus, 0);
  EXPECT_EQ(rec.ErrorIndex, 0);
  EXPECT_EQ(rec.Flags, TV3Flags::NoAuthNoPriv);
  ASSERT_EQ(rec.BindingList.size(), 3u);
  ExpectBinding(rec.BindingList[0], "1.3.6.1.2.1.1.1.0", 0x04, "VX-200");
  ExpectBinding(rec.BindingList[1], "1.3.6.1.4.1.8743.1.3.1.0", 0x02, "-2");
  ExpectBinding(rec.BindingList[2], "1.3.6.1.2.1.1.3.0", 0x43, "256");
}

TEST(ParseMessage, SnmpV2cTrapSkipsBindingsWithoutAName) {
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV2cTrap)));
  EXPECT_EQ(rec.Version, 1);
  EXPECT_EQ(rec.Community, "c2");
  EXPECT_EQ(rec.PDUType, 0xA7);
  EXPECT_EQ(rec.ID, 305419896);
  EXPECT_EQ(rec.ErrorStatus, 0);
  EXPECT_EQ(rec.ErrorIndex, 0);
  EXPECT_EQ(rec.OldTrapEnterprise, "");
  EXPECT_EQ(rec.OldTrapHost, "");
  EXPECT_EQ(rec.OldTrapTimeTicks, 0);
  ASSERT_EQ(rec.BindingList.size(), 2u);
  ExpectBinding(rec.BindingList[0], "1.3.6.1.2.1.1.3.0", 0x43, "100");
  ExpectBinding(rec.BindingList[1], "1.3.6.1.6.3.1.1.4.1.0", 0x06, "1.3.6.1.4.1.8743.1.3.0.2");
}

TEST(ParseMessage, SnmpV3WithoutSecurity) {
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(V3Message()));
  EXPECT_EQ(rec.Version, 3);
  EXPECT_EQ(rec.Community, "public");
  EXPECT_EQ(rec.MaxSize, 65507);
  EXPECT_EQ(rec.Flags, TV3Flags::NoAuthNoPriv);
  EXPECT_TRUE(rec.FlagReportable);
  EXPECT_EQ(rec.AuthEngineID, HexBytes("80 00 21 9C 01"));
  EXPECT_EQ(rec.AuthEngineBoots, 7);
  EXPECT_EQ(rec.AuthEngineTime, 1000);
  EXPECT_EQ(rec.UserName, "op");
  EXPECT_EQ(rec.AuthKey, "");
  EXPECT_EQ(rec.FPrivacyParameters, "");
  EXPECT_EQ(rec.ContextEngineID, HexBytes("80 00 21 9C 01"));
  EXPECT_EQ(rec.ContextName, "ctx");
  EXPECT_EQ(rec.PDUType, 0xA7);
  EXPECT_EQ(rec.ID, 5);
  ASSERT_EQ(rec.BindingList.size(), 1u);
  ExpectBinding(rec.BindingList[0], "1.3.6.1.2.1.1.3.0", 0x43, "100");
}

TEST(ParseMessage, MsgFlagsAndSecurityModel) {
  constexpr TDecodeFailure None = TDecodeFailure::None;
  constexpr TDecodeFailure WrongDigest = TDecodeFailure::WrongDigest;  // a record without a password
  constexpr TDecodeFailure InvalidFlags = TDecodeFailure::InvalidFlags;
  struct Case {
    const char* flagsItem;
    const char* modelItem;
    TDecodeFailure failure;
    TV3Flags flags;
    bool reportable;
    bool usmRead;
  };
  const Case cases[] = {
      {"04 01 00", "02 01 03", None, TV3Flags::NoAuthNoPriv, false, true},
      {"04 01 02", "02 01 03", InvalidFlags, TV3Flags::NoAuthNoPriv, false, true},  // priv without auth
      {"04 01 06", "02 01 03", InvalidFlags, TV3Flags::NoAuthNoPriv, true, true},
      {"04 00", "02 01 03", None, TV3Flags::NoAuthNoPriv, false, true},        // empty msgFlags
      {"04 02 00 01", "02 01 03", None, TV3Flags::NoAuthNoPriv, false, true},  // first octet counts
      {"04 01 FC", "02 01 03", None, TV3Flags::NoAuthNoPriv, true, true},
      {"04 01 01", "02 01 03", WrongDigest, TV3Flags::AuthNoPriv, false, true},
      {"04 01 05", "02 01 03", WrongDigest, TV3Flags::AuthNoPriv, true, true},
      {"04 01 07", "02 01 03", WrongDigest, TV3Flags::AuthPriv, true, true},
      {"04 01 03", "02 01 03", WrongDigest, TV3Flags::AuthPriv, false, true},
      {"04 01 00", "02 02 01 03", None, TV3Flags::NoAuthNoPriv, false, true},  // 259: low eight bits 3
      {"04 01 00", "02 01 02", None, TV3Flags::NoAuthNoPriv, false, false},    // not the USM
      {"04 01 01", "02 01 02", WrongDigest, TV3Flags::AuthNoPriv, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flagsItem) + " / " + c.modelItem);
    TSNMPRec rec;
    EXPECT_EQ(rec.ParseMessage(V3Message(c.flagsItem, c.modelItem)), c.failure == None);
    EXPECT_EQ(rec.Failure, c.failure);
    EXPECT_EQ(rec.Version, 3);
    EXPECT_EQ(rec.MaxSize, 65507);
    EXPECT_EQ(rec.Flags, c.flags);
    EXPECT_EQ(rec.FlagReportable, c.reportable);
    EXPECT_EQ(rec.UserName, c.usmRead ? "op" : "");
    EXPECT_EQ(rec.AuthEngineBoots, c.usmRead ? 7 : 0);
    if (c.failure != None) {  // a rejected message decodes nothing after the security parameters
      EXPECT_EQ(rec.ContextName, "");
      EXPECT_EQ(rec.PDUType, 0);
      EXPECT_TRUE(rec.BindingList.empty());
    }
  }
}

TEST(ParseMessage, AuthenticationAskedButNotAccepted) {
  // An empty Password, the state of the trap viewer, refuses every authenticated message;
  // a set Password still needs a 12-octet authentication code.
  for (const char* password : {"", "maplesyrup"}) {
    TSNMPRec rec;
    rec.Password = password;
    EXPECT_FALSE(rec.ParseMessage(V3Message("04 01 01")));
    EXPECT_EQ(rec.Flags, TV3Flags::AuthNoPriv);
    EXPECT_EQ(rec.AuthEngineID, HexBytes("80 00 21 9C 01"));
    EXPECT_EQ(rec.AuthEngineTime, 1000);
    EXPECT_EQ(rec.ContextEngineID, "");
  }
}

TEST(ParseMessage, FailuresBeforeDecodingLeaveTheResetRecord) {
  const char* const cases[] = {
      "",
      "30",
      "02 01 00",                    // first octet not constructed
      "30 05 02 01 00",              // outer length 5, three octets follow
      "30 84 7F FF FF FF 02 01 00",  // a huge outer length never fits
      "30 81 05 02 01 00",           // long form, one octet short
  };
  for (const char* hex : cases) {
    SCOPED_TRACE(hex);
    TSNMPRec rec;
    ASSERT_TRUE(rec.ParseMessage(V3Message()));  // ID 5 and MaxSize 65507 carry over
    TSNMPRec expected = rec;
    expected.Reset();
    EXPECT_FALSE(rec.ParseMessage(HexBytes(hex)));
    EXPECT_EQ(rec.Failure, TDecodeFailure::Malformed);
    EXPECT_EQ(DumpRecord(rec, false), DumpRecord(expected, false));
  }
}

TEST(ParseMessage, WhateverDoesNotFailDecodesTrue) {
  struct Case {
    const char* name;
    const char* hex;
    int32_t version;
    int32_t pduType;
    size_t bindings;
  };
  const Case cases[] = {
      {"EmptySequence", "30 00", 0, 5, 0},
      {"AnyConstructedFirstOctet", "A0 00", 0, 5, 0},
      {"NegativeOuterLength", "30 84 FF FF FF FF 02 01 01", 1, 5, 0},
      {"MostNegativeOuterLength", "30 84 80 00 00 00 02 01 01", 1, 5, 0},
      {"LengthOctetsRunOut", "30 81", 0, 5, 0},  // the missing octet reads as zero
      {"NotAnInteger", "30 05 04 03 61 62 63", 0, 5, 0},
      // A binding whose value is missing gets tag 5 and an empty text.
      {"ValueMissing", "30 18 02 01 01 04 00 A7 0F 02 01 01 02 01 00 02 01 00 30 06 30 04 06 02 2B 06", 1, 0xA7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSNMPRec rec;
    ASSERT_FALSE(rec.ParseMessage(""));
    EXPECT_TRUE(rec.ParseMessage(HexBytes(c.hex)));
    EXPECT_EQ(rec.Failure, TDecodeFailure::None);
    EXPECT_EQ(rec.Version, c.version);
    EXPECT_EQ(rec.PDUType, c.pduType);
    EXPECT_EQ(rec.BindingList.size(), c.bindings);
  }
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(HexBytes(cases[6].hex)));
  ExpectBinding(rec.BindingList[0], "1.3.6", 5, "");
  ASSERT_TRUE(rec.ParseMessage(HexBytes("30 00")));
  EXPECT_EQ(rec.Community, "");
  EXPECT_EQ(rec.ID, 0);
}

TEST(ParseMessage, OctetsAfterTheOuterSequenceAreNotBindings) {
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV1Trap) + HexBytes("30 0B 06 06 2B 06 01 02 01 01 02 01 07")));
  EXPECT_EQ(rec.BindingList.size(), 3u);
}

TEST(ParseMessage, TrapLeavesTheRequestIdOfTheMessageBefore) {
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV2cTrap)));
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV1Trap)));
  EXPECT_EQ(rec.ID, 305419896);
  EXPECT_EQ(rec.Version, 0);
  EXPECT_EQ(rec.BindingList.size(), 3u);  // the bindings of the last message only
}

// Bindings view octets the record keeps: they outlive the message given, a copied, assigned or
// moved record keeps its own, and the next message replaces them only in the record that decodes it.
TEST(ParseMessage, BindingTextsBelongToTheRecord) {
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV1Trap)));  // a temporary, gone after the call
  TSNMPRec copy = rec;
  TSNMPRec assigned;
  assigned = rec;
  TSNMPRec moved = std::move(copy);
  ASSERT_TRUE(rec.ParseMessage(HexBytes(kV2cTrap)));
  for (const TSNMPRec* kept : {&assigned, &moved}) {
    ASSERT_EQ(kept->BindingList.size(), 3u);
    ExpectBinding(kept->BindingList[0], "1.3.6.1.2.1.1.1.0", 0x04, "VX-200");
    ExpectBinding(kept->BindingList[2], "1.3.6.1.2.1.1.3.0", 0x43, "256");
  }
  ExpectBinding(rec.BindingList[0], "1.3.6.1.2.1.1.3.0", 0x43, "100");
}

// A constructed name or value is entered: its text is its whole content, and the next item is read
// from inside it, so nested items give texts that overlap.
TEST(ParseMessage, NestedBindingItemsGiveTheirContentAndAreEntered) {
  using trap_builder::NestedSequences;
  TSNMPRec rec;
  ASSERT_TRUE(rec.ParseMessage(trap_builder::V1TrapWithBindingContent("1.3.6.1.4.1.8743.1.3", 1, NestedSequences(6))));
  ASSERT_EQ(rec.BindingList.size(), 2u);
  ExpectBinding(rec.BindingList[0], NestedSequences(4), 0x30, NestedSequences(3));
  ExpectBinding(rec.BindingList[1], NestedSequences(1), 0x30, "");
}

// The user "op" of the annotated SNMPv3 message in a table, at each security level, and
// messages at each level naming it: only the user's own level goes on to the checks, which a
// message without an authentication code then fails.
TEST(ParseMessage, AUserTableAsksOfEachUserItsOwnSecurityLevel) {
  constexpr TDecodeFailure None = TDecodeFailure::None;
  constexpr TDecodeFailure Level = TDecodeFailure::SecurityLevel;
  constexpr TDecodeFailure WrongDigest = TDecodeFailure::WrongDigest;
  const char* const flagsItems[] = {"04 01 04", "04 01 05", "04 01 07"};  // by TV3Flags, reportable
  struct {
    const char* what;
    const char* authPassword;
    std::optional<TV3Priv> priv;
    const char* privPassword;
    TDecodeFailure failures[3];  // of a message at each level, by TV3Flags
  } const cases[] = {
      {"noAuthNoPriv", "", std::nullopt, "", {None, Level, Level}},
      {"authNoPriv", "maplesyrup", std::nullopt, "", {Level, WrongDigest, Level}},
      {"authPriv", "maplesyrup", TV3Priv::PrivAES, "maplesyrup", {Level, Level, WrongDigest}},
      {"authPriv without a privacy password", "maplesyrup", TV3Priv::PrivAES, "", {Level, Level, WrongDigest}},
      {"a cipher without authentication", "", TV3Priv::PrivAES, "maplesyrup", {None, Level, Level}},
  };
  for (const auto& c : cases) {
    TUsmUsers users;
    users.Add({"other", TV3Auth::AuthMD5, TSecretBytes(), std::nullopt, TSecretBytes()});
    users.Add({"op", TV3Auth::AuthSHA1, TSecretBytes(c.authPassword), c.priv, TSecretBytes(c.privPassword)});
    TSNMPRec rec;
    rec.Users = &users;
    for (size_t level = 0; level < 3; ++level) {
      SCOPED_TRACE(std::string(c.what) + " / " + flagsItems[level]);
      EXPECT_EQ(rec.ParseMessage(V3Message(flagsItems[level])), c.failures[level] == None);
      EXPECT_EQ(rec.Failure, c.failures[level]);
      EXPECT_EQ(rec.UserName, "op");
      EXPECT_EQ(rec.BindingList.size(), c.failures[level] == None ? 1u : 0u);
    }
  }
}

TEST(ParseMessage, AUserTableTurnsAwayNamesItDoesNotHold) {
  TUsmUsers users;
  users.Add({"opp", TV3Auth::AuthMD5, TSecretBytes(), std::nullopt, TSecretBytes()});
  TSNMPRec rec;
  rec.Users = &users;
  // "op", then no name at all: the parameters of another security model are not read.
  for (const char* modelItem : {"02 01 03", "02 01 02"}) {
    EXPECT_FALSE(rec.ParseMessage(V3Message("04 01 00", modelItem)));
    EXPECT_EQ(rec.Failure, TDecodeFailure::UnknownUser);
    EXPECT_TRUE(rec.BindingList.empty());
  }
  // Only SNMPv3 messages name a user.
  EXPECT_TRUE(rec.ParseMessage(HexBytes(kV2cTrap)));
}

// What users read of a datagram ignored for its security checks, and snmpdecode tells.
TEST(DecodeFailureText, GivesEachFailureItsText) {
  const struct {
    TDecodeFailure Failure;
    const char* Text;
  } cases[] = {
      {TDecodeFailure::None, "decoded"},
      {TDecodeFailure::Malformed, "not decodable"},
      {TDecodeFailure::UnknownUser, "unknown SNMPv3 user"},
      {TDecodeFailure::SecurityLevel, "security level not allowed for the user"},
      {TDecodeFailure::WrongDigest, "wrong digest"},
      {TDecodeFailure::CannotDecrypt, "cannot decrypt"},
  };
  for (const auto& c : cases) EXPECT_STREQ(DecodeFailureText(c.Failure), c.Text);
}

TEST(DecryptScopedPdu, WithoutPrivacyGivesTheInputAndNoKey) {
  TSNMPRec rec;
  rec.PrivKey = "stale";
  EXPECT_EQ(rec.DecryptScopedPdu("abc"), std::optional<std::string>("abc"));
  EXPECT_EQ(rec.PrivKey, "");
}

}  // namespace

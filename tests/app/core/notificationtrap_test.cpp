// The version-1 trap a notification stands for (RFC 3584 3.2), from notification bindings as the
// decoder gives them.
#include "app/core/notificationtrap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "snmp/snmprec.h"
#include "support/trap_builder.h"

namespace {

// The BER tags a binding carries beside its content. They share names with the builders in
// trap_builder, so a call to a builder has to be qualified.
constexpr int32_t Integer = 2, OctetString = 4, ObjectId = 6, IpAddress = 0x40, TimeTicks = 0x43;
// Each ends in .0, the instance of a scalar object; a mapping looks for the whole identifier, not
// for its prefix.
const std::string UpTime = "1.3.6.1.2.1.1.3.0", TrapOid = "1.3.6.1.6.3.1.1.4.1.0",
                  TrapEnterprise = "1.3.6.1.6.3.1.1.4.3.0", TrapAddress = "1.3.6.1.6.3.18.1.3.0";

// Oid and Value are both strings, so a row that swaps them still compiles. The tag comes last here
// but second in AddBinding.
struct TBinding {
  std::string Oid, Value;
  int32_t Tag;
};

// The BER content octets of a value written as the decoder's text: a number, a dotted identifier
// or address, or octets as they are.
std::string Content(const TBinding& b) {
  // Drops one tag octet and one length octet: 02 01 05 leaves 05. From 128 octets of content on,
  // the length itself takes more octets and part of it would stay.
  const auto contentOf = [](const std::string& item) { return item.substr(2); };  // short items only
  switch (b.Tag) {
    case Integer:
    // The tag is cut off, so ticks can be built as an INTEGER. The text must fit a signed 32-bit
    // int, or std::stoi throws: 3000000000 ticks are written as 3000000000 - 2^32 = -1294967296.
    case TimeTicks:
      return contentOf(trap_builder::Integer(std::stoi(b.Value)));
    case ObjectId:
      return contentOf(trap_builder::Oid(b.Value));
    case IpAddress: {
      std::string octets;
      std::istringstream dotted(b.Value);
      for (std::string part; std::getline(dotted, part, '.');) octets += static_cast<char>(std::stoi(part));
      return octets;
    }
    default:
      return b.Value;
  }
}

// Keeps the order of the rows, since the expected positions count in it, and returns by value
// because the record ends with the call.
TSNMPMibList Bindings(const std::vector<TBinding>& List) {
  TSNMPRec record;
  for (const TBinding& b : List) record.AddBinding(b.Oid, b.Tag, Content(b));
  return record.BindingList;
}

// In 1.3.6.1.4.1.8743.1.3.0.1 the last arc is the specific code 1 and the 0 before it goes too. In
// 1.3.6.1.4.1.8743.1.2.7 only the 7 goes. A standard trap's last arc less one is its generic code:
// snmpTraps.3 gives 2, with specific 0.
TEST(NotificationTrap, MapsTheTrapIdentifierAsRfc3584Does) {
  const TBinding value{"1.3.6.1.4.1.8743.1.3.1.0", "5", Integer};
  const struct {
    const char* Case;
    std::vector<TBinding> Bindings;
    // Agent is empty where no snmpTrapAddress.0 is among the bindings.
    std::string Enterprise, Agent;
    int32_t Generic, Specific, Ticks;
    // Zero-based positions in the list given to Map, without those of sysUpTime.0 and
    // snmpTrapOID.0: {2} with both in front, {1} when only the identifier leads.
    std::vector<uint32_t> Kept;
  } cases[] = {
      {"enterprise.0.specific, the form a version-1 trap maps to",
       {{UpTime, "777", TimeTicks}, {TrapOid, "1.3.6.1.4.1.8743.1.3.0.1", ObjectId}, value},
       "1.3.6.1.4.1.8743.1.3",
       "",
       6,
       1,
       777,
       {2}},
      {"any other identifier loses its last arc only",
       {{UpTime, "5", TimeTicks}, {TrapOid, "1.3.6.1.4.1.8743.1.2.7", ObjectId}},
       "1.3.6.1.4.1.8743.1.2",
       "",
       6,
       7,
       5,
       {}},
      {"a standard trap takes snmpTrapEnterprise.0, kept as a binding",
       {{UpTime, "0", TimeTicks},
        {TrapOid, "1.3.6.1.6.3.1.1.5.3", ObjectId},
        value,
        {TrapEnterprise, "1.3.6.1.4.1.8743.1.2", ObjectId}},
       "1.3.6.1.4.1.8743.1.2",
       "",
       2,
       0,
       0,
       {2, 3}},
      {"a standard trap without it is of snmpTraps",
       {{UpTime, "1", TimeTicks}, {TrapOid, "1.3.6.1.6.3.1.1.5.1", ObjectId}},
       "1.3.6.1.6.3.1.1.5",
       "",
       0,
       0,
       1,
       {}},
      {"egpNeighborLoss is generic 5; snmpTraps.7 is no standard trap",
       {{UpTime, "1", TimeTicks}, {TrapOid, "1.3.6.1.6.3.1.1.5.7", ObjectId}},
       "1.3.6.1.6.3.1.1.5",
       "",
       6,
       7,
       1,
       {}},
      {"snmpTrapAddress.0 names the agent",
       {{UpTime, "1", TimeTicks},
        {TrapOid, "1.3.6.1.4.1.8743.1.3.0.2", ObjectId},
        {TrapAddress, "10.0.0.6", IpAddress}},
       "1.3.6.1.4.1.8743.1.3",
       "10.0.0.6",
       6,
       2,
       1,
       {2}},
      {"TimeTicks past 2^31 keep their 32 bits",
       {{UpTime, "-1294967296", TimeTicks}, {TrapOid, "1.3.6.1.4.1.8743.1.3.0.1", ObjectId}},
       "1.3.6.1.4.1.8743.1.3",
       "",
       6,
       1,
       -1294967296,
       {}},
      {"the two leading bindings in either order",
       {{TrapOid, "1.3.6.1.4.1.8743.1.3.0.4", ObjectId}, {UpTime, "9", TimeTicks}},
       "1.3.6.1.4.1.8743.1.3",
       "",
       6,
       4,
       9,
       {}},
      {"without sysUpTime.0 the trap has no uptime",
       {{TrapOid, "1.3.6.1.4.1.8743.1.3.0.4", ObjectId}, value},
       "1.3.6.1.4.1.8743.1.3",
       "",
       6,
       4,
       0,
       {1}},
  };
  TNotificationTrap trap;  // one object for all: nothing of a mapping may stay for the next
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // The list is a temporary, gone after this statement, so what the getters return below must
    // not depend on it. A failed mapping ends the test, as there would be nothing to compare.
    ASSERT_TRUE(trap.Map(Bindings(c.Bindings)));
    EXPECT_EQ(trap.Enterprise(), c.Enterprise);
    EXPECT_EQ(trap.AgentAddress(), c.Agent);
    EXPECT_EQ(trap.Generic(), c.Generic);
    EXPECT_EQ(trap.Specific(), c.Specific);
    EXPECT_EQ(trap.TimeTicks(), c.Ticks);
    EXPECT_EQ(trap.Bindings(), c.Kept);
  }
}

TEST(NotificationTrap, WithoutSnmpTrapOidAmongTheFirstTwoThereIsNoTrap) {
  TNotificationTrap trap;
  EXPECT_FALSE(trap.Map(Bindings({})));
  EXPECT_FALSE(trap.Map(Bindings({{UpTime, "1", TimeTicks}, {"1.3.6.1.4.1.8743.1.3.1.0", "x", OctetString}})));
  // The identifier is present but third, at position 2, and is not searched for that far.
  EXPECT_FALSE(trap.Map(Bindings({{UpTime, "1", TimeTicks},
                                  {"1.3.6.1.4.1.8743.1.3.1.0", "x", OctetString},
                                  {TrapOid, "1.3.6.1.4.1.8743.1.3.0.1", ObjectId}})));
}

}  // namespace

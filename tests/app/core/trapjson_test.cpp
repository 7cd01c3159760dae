// A shown trap's JSON from a record made by hand: the message's version and PDU, the generic-trap code
// and name, and the hex of OCTET STRING bindings beside their values and entry lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/trap.h"
#include "app/core/trapcatalogue.h"
#include "app/core/trapjson.h"

namespace {

struct TBinding {
  const char* Oid;
  int32_t Tag;
  std::string Octets;
};

// A version-1 trap from 127.0.0.1, named by the catalogue (the maker's, with the MIB modules built
// in) as the cycle names it.
TTrap V1Trap(const char* Enterprise, int32_t Generic, int32_t Specific, const std::vector<TBinding>& Bindings = {}) {
  TTrap trap;
  trap.Sender = "127.0.0.1";
  trap.Agent = "10.0.0.6";
  trap.Enterprise = Enterprise;
  trap.Generic = Generic;
  trap.Specific = Specific;
  for (const TBinding& binding : Bindings) trap.AddBinding(binding.Oid, binding.Tag, binding.Octets);
  TTrapCatalogue().NameTrap(trap);
  return trap;
}

// The JSON after its time, whose UTC offset is the system's.
std::string JsonAfterTime(const TTrap& Trap) {
  const std::string json = TrapJson(Trap);
  return json.substr(json.find(",\"agent\":"));
}

TEST(TrapJson, VersionPduGenericCodeAndTheTrapsName) {
  const struct {
    int32_t Version;
    const char* Enterprise;
    int32_t Generic;
    int32_t Specific;
    const char* Fields;  // from "version" to "specific"
    TPduKind Pdu = TPduKind::Trap;
  } cases[] = {
      {0, "1.3.6.1.4.1.8743.1.2", 2, 0,
       R"("version":"1","pdu":"trap","family":"Castrel","trap":"linkDown","module":"IF-MIB","notification":"linkDown",)"
       R"("enterprise":"1.3.6.1.4.1.8743.1.2","generic":2,"specific":0)"},
      {1, "1.3.6.1.4.1.8743.1.3", 6, 2,
       R"("version":"2c","pdu":"v2trap","family":"Velmora","trap":"Powerfail","module":null,"notification":null,)"
       R"("enterprise":"1.3.6.1.4.1.8743.1.3","generic":6,"specific":2)",
       TPduKind::SnmpV2Trap},
      {3, "1.3.6.1.4.1.8743.2", 0, 7,
       R"("version":"3","pdu":"inform","family":null,"trap":"coldStart","module":"SNMPv2-MIB","notification":"coldStart",)"
       R"("enterprise":"1.3.6.1.4.1.8743.2",)"
       R"("generic":0,"specific":7)",
       TPduKind::Inform},
      {3, "1.3.6.1.4.1.8743.1.1.9.9", 5, 0,
       R"("version":"3","pdu":"v2trap","family":"Castrel-","trap":"egpNeighborLoss","module":"RFC1213-MIB","notification":"egpNeighborLoss",)"
       R"("enterprise":"1.3.6.1.4.1.8743.1.1.9.9",)"
       R"("generic":5,"specific":0)",
       TPduKind::SnmpV2Trap},
      {0, "1.3.6.1.4.1.8743.1.3", 6, 0,
       R"("version":"1","pdu":"trap","family":"Velmora","trap":null,"module":null,"notification":null,)"
       R"("enterprise":"1.3.6.1.4.1.8743.1.3","generic":6,"specific":0)"},
      // an unknown generic code is left to the specific code; an unknown version field is its number
      {2, "1.3.6.1.4.1.8743.1.3", 7, 2,
       R"("version":"2","pdu":"trap","family":"Velmora","trap":"Powerfail","module":null,"notification":null,)"
       R"("enterprise":"1.3.6.1.4.1.8743.1.3","generic":7,"specific":2)"},
      {-1, "1.3.6.1.4.1.8743.1.2", -1, 6,
       R"("version":"-1","pdu":"trap","family":"Castrel","trap":"Running","module":null,"notification":null,)"
       R"("enterprise":"1.3.6.1.4.1.8743.1.2","generic":-1,"specific":6)"},
  };
  for (const auto& c : cases) {
    TTrap trap = V1Trap(c.Enterprise, c.Generic, c.Specific);
    trap.Version = c.Version;
    trap.Pdu = c.Pdu;
    EXPECT_EQ(JsonAfterTime(trap), std::string(R"(,"agent":"10.0.0.6","sender":"127.0.0.1",)") + c.Fields +
                                       R"(,"uptime_ticks":0,"uptime":"00:00:00","bindings":[]})")
        << c.Version << " " << c.Generic;
  }
}

// Every binding names its type; numbers are JSON numbers (Counter64 the unsigned 64-bit one); an
// OCTET STRING that is not text gives its octets as hex pairs for its value, and every OCTET STRING
// gives them as hex besides; text is UTF-8 where its octets are UTF-8 text, code page 1252
// otherwise; the line is the entry's.
TEST(TrapJson, BindingsGiveTypeNumbersHexAndText) {
  const TTrap trap = V1Trap("1.3.6.1.4.1.8743.1.2", 2, 0,
                            {{"1.3.6.1.2.1.2.2.1.6.1", 0x04, std::string("\x00\xA0\xC9\x14\x4E\x2F", 6)},
                             {"1.3.6.1.2.1.1.5.0", 0x04, "caf\xE9"},
                             {"1.3.6.1.2.1.1.5.0", 0x04, "\xC3\xBCn\xC3\xAF"},
                             {"1.3.6.1.2.1.1.6.0", 0x04, ""},
                             {"1.3.6.1.4.1.8743.1.2.1.2", 0x04, std::string("a\x00", 2)},
                             {"1.3.6.1.2.1.2.2.1.1.1", 0x02, "\xFB"},
                             {"1.3.6.1.2.1.2.2.1.10.1", 0x41, "\xFF\xFF\xFF\xFF"},
                             {"1.3.6.1.2.1.31.1.1.1.6.1", 0x46, std::string("\x01\x2A\x05\xF2\x00", 5)},
                             {"1.3.6.1.2.1.2.2.1.8.1", 0x06, "\x2B\x06\x01"}});
  const std::string json = JsonAfterTime(trap);
  const std::string bindings = json.substr(json.find(",\"bindings\":"));
  EXPECT_EQ(
      bindings,
      R"(,"bindings":[)"
      R"({"oid":"1.3.6.1.2.1.2.2.1.6.1","name":"ifPhysAddress.1","tag":4,"type":"OCTET STRING","value":"00:A0:C9:14:4E:2F",)"
      R"("hex":"00:A0:C9:14:4E:2F","line":"1.3.6.1.2.1.2.2.1.6.1: 00:A0:C9:14:4E:2F"},)"
      R"({"oid":"1.3.6.1.2.1.1.5.0","name":"sysName.0","tag":4,"type":"OCTET STRING","value":"caf)"
      "\xC3\xA9"  // code page 1252's e acute, in UTF-8
      R"(","hex":"63:61:66:E9","line":"1.3.6.1.2.1.1.5.0: caf)"
      "\xC3\xA9"
      R"("},)"
      R"({"oid":"1.3.6.1.2.1.1.5.0","name":"sysName.0","tag":4,"type":"OCTET STRING","value":")"
      "\xC3\xBCn\xC3\xAF"  // UTF-8 as it came
      R"(","hex":"C3:BC:6E:C3:AF","line":"1.3.6.1.2.1.1.5.0: )"
      "\xC3\xBCn\xC3\xAF"
      R"("},)"
      R"({"oid":"1.3.6.1.2.1.1.6.0","name":"sysLocation.0","tag":4,"type":"OCTET STRING","value":"","hex":"",)"
      R"("line":"1.3.6.1.2.1.1.6.0: "},)"
      R"({"oid":"1.3.6.1.4.1.8743.1.2.1.2","name":null,"tag":4,"type":"OCTET STRING","value":"61:00","hex":"61:00",)"
      R"("line":"Name: a\u0000"},)"
      R"({"oid":"1.3.6.1.2.1.2.2.1.1.1","name":"ifIndex.1","tag":2,"type":"INTEGER","value":-5,)"
      R"("line":"1.3.6.1.2.1.2.2.1.1.1: -5"},)"
      R"({"oid":"1.3.6.1.2.1.2.2.1.10.1","name":"ifInOctets.1","tag":65,"type":"Counter32","value":4294967295,)"
      R"("line":"1.3.6.1.2.1.2.2.1.10.1: 4294967295"},)"
      R"({"oid":"1.3.6.1.2.1.31.1.1.1.6.1","name":"ifHCInOctets.1","tag":70,"type":"Counter64","value":5000000000,)"
      R"("line":"1.3.6.1.2.1.31.1.1.1.6.1: 5000000000"},)"
      R"({"oid":"1.3.6.1.2.1.2.2.1.8.1","name":"ifOperStatus.1","tag":6,"type":"OBJECT IDENTIFIER","value":"1.3.6.1",)"
      R"("line":"1.3.6.1.2.1.2.2.1.8.1: 1.3.6.1"}]})");
}

}  // namespace

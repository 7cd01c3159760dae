// ParseMessage against net-snmp's snmp_parse on exactly the same octets: the SNMPv1 trap of
// bench/snmp/v1_trap.h (three bindings, 112 octets), in one run of one binary, so that the ratio
// of the two is on record. The goal is ParseMessage at most half of snmp_parse's time.
//
// libnetsnmp (Debian's libsnmp-dev) is used by this benchmark only, never by the program or the
// tests. It is set up so that it reads nothing from the host: no configuration files, no MIB
// modules, no persistent state, and it saves none (its folders point at an empty temporary
// folder, removed at exit).
//
// Before timing, both decoders must decode the trap to the same fields (version, PDU type,
// community, the trap header and the three bindings); a benchmark whose decoder does not is
// skipped with an error. Each timed iteration checks the result and the binding count on both
// sides alike.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/snmp/v1_trap.h"
#include "snmp/snmprec.h"
#include "support/hexdatagram.h"

// net-snmp last: its configuration header defines many macros.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace {

// What the trap holds, as both decoders must see it.
constexpr const char* kCommunity = "public";
constexpr oid kEnterprise[] = {1, 3, 6, 1, 4, 1, 8743, 1, 3};
constexpr uint8_t kAgentAddr[4] = {10, 0, 0, 5};
constexpr long kGenericTrap = 6;
constexpr long kSpecificTrap = 2;
constexpr long kTimeTicks = 12345;
constexpr oid kSysDescr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
constexpr oid kVendorInteger[] = {1, 3, 6, 1, 4, 1, 8743, 1, 3, 1, 0};
constexpr oid kIfPhysAddress[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6, 1};
const std::string kSysDescrValue = "Velmora VX-200";
constexpr long kIntegerValue = 42;
const std::string kPhysAddressValue("\x00\xA0\xC9\x14\x4E\x2F", 6);

const std::string& Message() {
  static const std::string message = ParseHexDatagram(kV1Trap).value();
  return message;
}

// ---- Dovrane ----

bool OursDecodedRight(const TSNMPRec& rec) {
  if (rec.Version != 0 || rec.PDUType != 0xA4 || rec.Community != kCommunity) return false;
  if (rec.OldTrapEnterprise != "1.3.6.1.4.1.8743.1.3" || rec.OldTrapHost != "10.0.0.5") return false;
  if (rec.OldTrapGen != kGenericTrap || rec.OldTrapSpec != kSpecificTrap || rec.OldTrapTimeTicks != kTimeTicks)
    return false;
  if (rec.BindingList.size() != kV1TrapBindings) return false;
  const TSNMPMib& b0 = rec.BindingList[0];
  const TSNMPMib& b1 = rec.BindingList[1];
  const TSNMPMib& b2 = rec.BindingList[2];
  return b0.ObjectId == "1.3.6.1.2.1.1.1.0" && b0.ValueTag == 0x04 && b0.ValueText == kSysDescrValue &&
         b1.ObjectId == "1.3.6.1.4.1.8743.1.3.1.0" && b1.ValueTag == 0x02 && b1.ValueText == "42" &&
         b2.ObjectId == "1.3.6.1.2.1.2.2.1.6.1" && b2.ValueTag == 0x04 && b2.ValueText == kPhysAddressValue;
}

// The record is reused from message to message, as the trap receiver reuses Reply.
void BM_DovraneParseMessageV1Trap(benchmark::State& state) {
  const std::string& message = Message();
  TSNMPRec rec;
  if (!rec.ParseMessage(message) || !OursDecodedRight(rec)) {
    state.SkipWithError("ParseMessage does not decode the trap as expected");
    return;
  }
  for (auto _ : state) {
    bool ok = rec.ParseMessage(message);
    benchmark::DoNotOptimize(ok);
    if (!ok || rec.BindingList.size() != kV1TrapBindings) {
      state.SkipWithError("ParseMessage failed in the timed loop");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
}

// ---- net-snmp ----

// libnetsnmp initialised once, with every host file out of reach; shut down at exit.
class NetSnmp {
 public:
  NetSnmp() {
    char dir[] = "/tmp/dovrane-netsnmp-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      FError = "cannot create a temporary folder for net-snmp";
      return;
    }
    FDir = dir;
    // init_snmp creates cert_indexes in the persistent folder, logging that it did; made
    // beforehand, it stays quiet.
    mkdir((FDir + "/cert_indexes").c_str(), 0700);
    // Configuration, persistent state and MIB folders: the empty temporary folder; no MIB modules.
    setenv("SNMPCONFPATH", FDir.c_str(), 1);
    setenv("SNMP_PERSISTENT_DIR", FDir.c_str(), 1);
    setenv("MIBDIRS", FDir.c_str(), 1);
    setenv("MIBS", "", 1);
    netsnmp_set_mib_directory(FDir.c_str());
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    init_snmp("dovrane_netsnmp_parse_bench");
    FInitialised = true;

    snmp_sess_init(&FSession);
    FSession.version = SNMP_VERSION_1;
    FSession.community = reinterpret_cast<u_char*>(const_cast<char*>(kCommunity));
    FSession.community_len = std::strlen(kCommunity);
  }

  ~NetSnmp() {
    if (FInitialised) snmp_shutdown("dovrane_netsnmp_parse_bench");
    if (FDir.empty()) return;
    // Apart from the empty cert_indexes, the folder should still be empty: say so if net-snmp
    // left anything in it.
    int rc = nftw(
        FDir.c_str(),
        [](const char* path, const struct stat*, int, struct FTW* ftw) {
          bool certIndexes = ftw->level == 1 && std::strcmp(path + ftw->base, "cert_indexes") == 0;
          if (ftw->level > 0 && !certIndexes) std::fprintf(stderr, "net-snmp left %s behind\n", path);
          return std::remove(path);
        },
        8, FTW_DEPTH | FTW_PHYS);
    if (rc != 0) std::fprintf(stderr, "could not remove %s\n", FDir.c_str());
  }

  NetSnmp(const NetSnmp&) = delete;
  NetSnmp& operator=(const NetSnmp&) = delete;

  const std::string& Error() const { return FError; }
  netsnmp_session* Session() { return &FSession; }

 private:
  std::string FDir;
  std::string FError;
  bool FInitialised = false;
  netsnmp_session FSession{};
};

NetSnmp& Library() {
  static NetSnmp library;
  return library;
}

bool SameOid(const oid* name, size_t length, const oid* expected, size_t expectedLength) {
  return length == expectedLength && std::memcmp(name, expected, length * sizeof(oid)) == 0;
}

template <size_t N>
bool SameOid(const oid* name, size_t length, const oid (&expected)[N]) {
  return SameOid(name, length, expected, N);
}

size_t CountVariables(const netsnmp_pdu* pdu) {
  size_t count = 0;
  for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) ++count;
  return count;
}

bool TheirsDecodedRight(const netsnmp_pdu* pdu) {
  if (pdu->version != SNMP_VERSION_1 || pdu->command != SNMP_MSG_TRAP) return false;
  if (pdu->community_len != std::strlen(kCommunity) || std::memcmp(pdu->community, kCommunity, pdu->community_len) != 0)
    return false;
  if (!SameOid(pdu->enterprise, pdu->enterprise_length, kEnterprise)) return false;
  if (std::memcmp(pdu->agent_addr, kAgentAddr, sizeof kAgentAddr) != 0) return false;
  if (pdu->trap_type != kGenericTrap || pdu->specific_type != kSpecificTrap ||
      pdu->time != static_cast<u_long>(kTimeTicks))
    return false;
  if (CountVariables(pdu) != kV1TrapBindings) return false;
  const netsnmp_variable_list* v0 = pdu->variables;
  const netsnmp_variable_list* v1 = v0->next_variable;
  const netsnmp_variable_list* v2 = v1->next_variable;
  return SameOid(v0->name, v0->name_length, kSysDescr) && v0->type == ASN_OCTET_STR &&
         std::string(reinterpret_cast<const char*>(v0->val.string), v0->val_len) == kSysDescrValue &&
         SameOid(v1->name, v1->name_length, kVendorInteger) && v1->type == ASN_INTEGER &&
         *v1->val.integer == kIntegerValue && SameOid(v2->name, v2->name_length, kIfPhysAddress) &&
         v2->type == ASN_OCTET_STR &&
         std::string(reinterpret_cast<const char*>(v2->val.string), v2->val_len) == kPhysAddressValue;
}

// Each iteration allocates a PDU, decodes into it and frees it, as net-snmp's own receive path
// does for every datagram (_sess_process_packet takes a freshly zeroed PDU, parses into it with
// _snmp_parse and frees it with snmp_free_pdu): that is what decoding a datagram costs net-snmp.
// The timed loop therefore includes that allocation and free, while Dovrane's record is reused,
// as its trap receiver reuses Reply.
void BM_NetSnmpParseV1Trap(benchmark::State& state) {
  NetSnmp& library = Library();
  if (!library.Error().empty()) {
    state.SkipWithError(library.Error().c_str());
    return;
  }
  netsnmp_session* session = library.Session();
  const std::string& message = Message();
  // snmp_parse takes a non-const pointer; it only reads. Checked below.
  std::vector<u_char> data(message.begin(), message.end());

  netsnmp_pdu* check = SNMP_MALLOC_TYPEDEF(netsnmp_pdu);
  bool decoded = check != nullptr && snmp_parse(nullptr, session, check, data.data(), data.size()) == 0 &&
                 TheirsDecodedRight(check);
  snmp_free_pdu(check);
  if (!decoded) {
    state.SkipWithError("snmp_parse does not decode the trap as expected");
    return;
  }
  if (std::memcmp(data.data(), message.data(), data.size()) != 0) {
    state.SkipWithError("snmp_parse changed the message it read");
    return;
  }

  for (auto _ : state) {
    netsnmp_pdu* pdu = SNMP_MALLOC_TYPEDEF(netsnmp_pdu);
    int rc = snmp_parse(nullptr, session, pdu, data.data(), data.size());
    benchmark::DoNotOptimize(rc);
    bool ok = rc == 0 && CountVariables(pdu) == kV1TrapBindings;
    snmp_free_pdu(pdu);
    if (!ok) {
      state.SkipWithError("snmp_parse failed in the timed loop");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

BENCHMARK(BM_DovraneParseMessageV1Trap);
BENCHMARK(BM_NetSnmpParseV1Trap);

}  // namespace

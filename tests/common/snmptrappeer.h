// net-snmp's snmptrap as a real trap sender. It only ever sends to 127.0.0.1, gets numeric OIDs,
// reads no MIB and no configuration of the host, and resolves no name. The test target defines
// DOVRANE_SNMPTRAP as what CMake's find_program found: the program's path, or a "-NOTFOUND" name
// or nothing when it is not installed.
#pragma once

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/tempfolder.h"
#include "tests/common/childprocess.h"

class TSnmptrapPeer {
 public:
  static bool Available() { return access(DOVRANE_SNMPTRAP, X_OK) == 0; }

  // Sends one notification to 127.0.0.1:Port and waits for snmptrap to end. Version is "1" or
  // "2c"; Pdu holds the arguments after the address (for v1: enterprise, agent, generic, specific,
  // uptime, then OID TYPE VALUE triples). Returns empty on success, otherwise what went wrong.
  std::string Send(int Port, const std::string& Version, const std::vector<std::string>& Pdu) const {
    return SendWith(Port, {"-v", Version, "-c", "public"}, Pdu);
  }

  // As Send, with Options (version and community, or SNMPv3 security) in place of "-v VERSION -c public".
  std::string SendWith(int Port, const std::vector<std::string>& Options, const std::vector<std::string>& Pdu) const {
    return SendTo("127.0.0.1:" + std::to_string(Port), Options, Pdu);
  }

  // As SendWith, to Target, a numeric loopback transport address as snmptrap takes it
  // ("udp6:[::1]:16200").
  std::string SendTo(const std::string& Target, const std::vector<std::string>& Options,
                     const std::vector<std::string>& Pdu) const {
    std::vector<std::string> argv = {DOVRANE_SNMPTRAP, "-M", "/dev/null", "-m", "", "-r", "0"};
    argv.insert(argv.end(), Options.begin(), Options.end());
    argv.push_back(Target);
    argv.insert(argv.end(), Pdu.begin(), Pdu.end());
    const std::string home = FHome.Path().string();
    const std::vector<std::string> env = {"MIBS=", "MIBDIRS=/dev/null", "HOME=" + home, "SNMPCONFPATH=" + home,
                                          "SNMP_PERSISTENT_DIR=" + home};
    const std::string output = FHome / "output.txt";
    TChildProcess child(argv, env, output, output);
    const auto status = child.Wait(kEventWait);
    if (!status) return "snmptrap did not end in time";
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return "snmptrap failed: " + ReadFile(output);
    return "";
  }

 private:
  TTempFolder FHome;
};

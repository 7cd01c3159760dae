// net-snmp's snmptrap as a real trap sender, and its snmpinform as a real inform sender. It only ever sends to
// 127.0.0.1, gets numeric OIDs, reads no MIB and no configuration of the host, and resolves no name. The test target
// defines DOVRANE_SNMPTRAP as what CMake's find_program found: the program's path, or a "-NOTFOUND" name or nothing
// when it is not installed.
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
    std::vector<std::string> options = {"-r", "0"};
    options.insert(options.end(), Options.begin(), Options.end());
    return Run(DOVRANE_SNMPTRAP, Target, options, Pdu);
  }

#ifdef DOVRANE_SNMPINFORM
  // As SendWith, an InformRequest sent with net-snmp's snmpinform, whose path the test target
  // defines as DOVRANE_SNMPINFORM: empty once snmpinform has got its Response. It waits 3 s for
  // one and sends the inform again up to 3 times; an SNMPv3 one first discovers the receiver's
  // engine (no -e among Options).
  std::string Inform(int Port, const std::vector<std::string>& Options, const std::vector<std::string>& Pdu) const {
    std::vector<std::string> options = {"-t", "3", "-r", "3"};
    options.insert(options.end(), Options.begin(), Options.end());
    return Run(DOVRANE_SNMPINFORM, "127.0.0.1:" + std::to_string(Port), options, Pdu);
  }
#endif

 private:
  std::string Run(const char* Program, const std::string& Target, const std::vector<std::string>& Options,
                  const std::vector<std::string>& Pdu) const {
    std::vector<std::string> argv = {Program, "-M", "/dev/null", "-m", ""};
    argv.insert(argv.end(), Options.begin(), Options.end());
    argv.push_back(Target);
    argv.insert(argv.end(), Pdu.begin(), Pdu.end());
    const std::string home = FHome.Path().string();
    const std::vector<std::string> env = {"MIBS=", "MIBDIRS=/dev/null", "HOME=" + home, "SNMPCONFPATH=" + home,
                                          "SNMP_PERSISTENT_DIR=" + home};
    const std::string output = FHome / "output.txt";
    TChildProcess child(argv, env, output, output);
    const auto status = child.Wait(kEventWait);
    if (!status) return std::string(Program) + " did not end in time";
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::string(Program) + " failed: " + ReadFile(output);
    return "";
  }

  TTempFolder FHome;
};

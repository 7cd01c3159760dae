// The hint about Windows' SNMP Trap service, with the service's state given: only a refused bind
// of port 162 asks for it, and only a running service adds the hint.
#include <gtest/gtest.h>

#include <string>

#include "app/core/trapservicehint.h"
#include "snmp/socketerrors.h"

namespace {

constexpr const char* kHint =
    " (Windows' SNMP Trap service is running and holds the port: stop it with \"sc stop SNMPTRAP\" as "
    "administrator, or set its start type to Manual in Services)";

struct THintCase {
  const char* Port;
  int BindError;
  bool Running;
  bool Asked;  // whether the service's state is asked for
  bool Hinted;
};

TEST(TrapServiceHint, OnlyARefusedBindOfPort162WhileTheServiceRuns) {
  const THintCase cases[] = {
      {"162", WSAEADDRINUSE, true, true, true},
      {"162", WSAEACCES, true, true, true},
      {"162", WSAEADDRINUSE, false, true, false},
      {"162", WSAEACCES, false, true, false},
      // Other failures, and other ports, are not the service's doing: it is not asked.
      {"162", WSAEADDRNOTAVAIL, true, false, false},
      {"162", WSAEINVAL, true, false, false},
      {"10162", WSAEADDRINUSE, true, false, false},
      {"1162", WSAEACCES, true, false, false},
  };
  for (const THintCase& c : cases) {
    int asked = 0;
    const std::string hint = TrapServiceHint(c.Port, c.BindError, [&] {
      ++asked;
      return c.Running;
    });
    SCOPED_TRACE(std::string("port ") + c.Port + ", error " + std::to_string(c.BindError));
    EXPECT_EQ(asked, c.Asked ? 1 : 0);
    EXPECT_EQ(hint, c.Hinted ? kHint : "");
  }
}

}  // namespace

// The hint about Windows' SNMP Trap service, with the service's state given: only a refused bind
// of port 162 asks for it, and only a running service adds the hint.
#include <gtest/gtest.h>

#include <string>

#include "app/core/trapservicehint.h"

namespace {

constexpr const char* kHint =
    " (Windows' SNMP Trap service is running and holds the port: stop it with \"sc stop SNMPTRAP\" as "
    "administrator, or set its start type to Manual in Services)";

struct THintCase {
  uint16_t Port;
  TSocketError BindError;
  bool Running;
  bool Asked;  // whether the service's state is asked for
  bool Hinted;
};

TEST(TrapServiceHint, OnlyARefusedBindOfPort162WhileTheServiceRuns) {
  const THintCase cases[] = {
      {162, TSocketError::AddressInUse, true, true, true},
      {162, TSocketError::PermissionDenied, true, true, true},
      {162, TSocketError::AddressInUse, false, true, false},
      {162, TSocketError::PermissionDenied, false, true, false},
      // Other failures, and other ports, are not the service's doing: it is not asked.
      {162, TSocketError::AddressNotAvailable, true, false, false},
      {162, TSocketError::Other, true, false, false},
      {10162, TSocketError::AddressInUse, true, false, false},
      {1162, TSocketError::PermissionDenied, true, false, false},
  };
  for (const THintCase& c : cases) {
    int asked = 0;
    const std::string hint = TrapServiceHint(c.Port, c.BindError, [&] {
      ++asked;
      return c.Running;
    });
    SCOPED_TRACE("port " + std::to_string(c.Port) + ", error " + std::to_string(static_cast<int>(c.BindError)));
    EXPECT_EQ(asked, c.Asked ? 1 : 0);
    EXPECT_EQ(hint, c.Hinted ? kHint : "");
  }
}

}  // namespace

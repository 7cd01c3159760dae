// Why a listener is not bound: the socket layer's reason, and for a refusal the ways out.
#include "app/core/bindfailure.h"

#include <gtest/gtest.h>

#include "snmp/socketerror.h"

namespace {

TEST(BindFailureText, ARefusalNamesAnotherPortAndTheRemedy) {
  const std::string remedy = "allow the program the port: sudo setcap cap_net_bind_service=+ep /usr/bin/dovrane";
  const struct {
    std::string Endpoint;
    uint16_t Port;
    TSocketError Error;
    std::string Text;
  } cases[] = {
      {"0.0.0.0:162", 162, TSocketError::PermissionDenied,
       "UDP 0.0.0.0:162: permission denied, retrying (use --port 10162, or " + remedy + ")"},
      {"[::]:1", 1, TSocketError::PermissionDenied,
       "UDP [::]:1: permission denied, retrying (use --port 10001, or " + remedy + ")"},
      {"0.0.0.0:1023", 1023, TSocketError::PermissionDenied,
       "UDP 0.0.0.0:1023: permission denied, retrying (use --port 11023, or " + remedy + ")"},
      {"0.0.0.0:5000", 5000, TSocketError::PermissionDenied,
       "UDP 0.0.0.0:5000: permission denied, retrying (use another --port, or " + remedy + ")"},
      {"0.0.0.0:162", 162, TSocketError::AddressInUse, "UDP 0.0.0.0:162: address in use, retrying"},
      {"192.0.2.1:162", 162, TSocketError::AddressNotAvailable, "UDP 192.0.2.1:162: address not available, retrying"},
  };
  for (const auto& c : cases) EXPECT_EQ(BindFailureText(c.Endpoint, c.Port, {c.Error, 0}, remedy), c.Text);
}

// The program known to hold the port is named instead of the general ways out, whatever the refusal.
TEST(BindFailureText, AKnownHolderIsNamedInPlaceOfTheWaysOut) {
  const std::string holder = " (Windows' SNMP Trap service is running and holds the port)";
  for (const TSocketFailure failure :
       {TSocketFailure{TSocketError::PermissionDenied, 13}, TSocketFailure{TSocketError::AddressInUse, 98}})
    EXPECT_EQ(BindFailureText("0.0.0.0:162", 162, failure, "stop the program", holder),
              "UDP 0.0.0.0:162: " + SocketFailureText(failure) + ", retrying" + holder);
}

}  // namespace

// What the console tells of the versions it accepts, and the hint a message of another version
// brings once.
#include "app/core/accepthint.h"

#include <gtest/gtest.h>

namespace {

// The three flags stand for v1, v2c and v3 in that order. Empty braces keep the defaults, which
// accept v1 alone. The word differs by version: v1 has traps, v2c and v3 have notifications.
TEST(AcceptedVersionsText, NamesWhatIsShown) {
  EXPECT_EQ(AcceptedVersionsText({}), "accepting SNMPv1 traps");
  EXPECT_EQ(AcceptedVersionsText({true, true, true}), "accepting SNMPv1 traps and SNMPv2c and SNMPv3 notifications");
  EXPECT_EQ(AcceptedVersionsText({false, false, true}), "accepting SNMPv3 notifications");
  EXPECT_EQ(AcceptedVersionsText({false, false, false}), "accepting nothing");
}

TEST(AcceptHints, TheFirstNotificationOfAVersionNotAcceptedTellsTheLineThatShowsIt) {
  // An empty path makes the hint speak of "a configuration file". The calls below share this
  // object, so their order matters: the first one uses up the hint for v2c.
  TAcceptHints hints({}, "");
  EXPECT_EQ(hints.Hint(TIgnoreReason::NotAccepted, "SNMPv2c SNMPv2-Trap"),
            "SNMPv2c notifications are not accepted: \"accept = v1 v2c\" under [notifications] in a configuration "
            "file (dovrane --help tells where) shows them");
  EXPECT_EQ(hints.Hint(TIgnoreReason::NotAccepted, "SNMPv2c InformRequest"), std::nullopt) << "once a version";
  EXPECT_EQ(hints.Hint(TIgnoreReason::NotAccepted, "SNMPv2c GetRequest"), std::nullopt) << "no notification";
  // No v3 hint has been given yet, so the reason alone keeps this one silent.
  EXPECT_EQ(hints.Hint(TIgnoreReason::Undecodable, "SNMPv3 SNMPv2-Trap"), std::nullopt);
  EXPECT_EQ(hints.Hint(TIgnoreReason::NotAccepted, "SNMPv1 trap"), std::nullopt) << "v1 is accepted";

  TAcceptHints configured({false, true, false}, "/etc/dovrane/dovrane.conf");
  EXPECT_EQ(configured.Hint(TIgnoreReason::NotAccepted, "SNMPv1 trap"),
            "SNMPv1 traps are not accepted: \"accept = v1 v2c\" under [notifications] in /etc/dovrane/dovrane.conf "
            "shows them");
  // The suggested line adds the refused version to those accepted, here v2c, and not to what the
  // earlier hint proposed.
  EXPECT_EQ(configured.Hint(TIgnoreReason::NotAccepted, "SNMPv3 InformRequest"),
            "SNMPv3 notifications are not accepted: \"accept = v2c v3\" under [notifications] in "
            "/etc/dovrane/dovrane.conf shows them");
}

}  // namespace

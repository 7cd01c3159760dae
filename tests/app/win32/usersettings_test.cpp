#include "app/win32/usersettings.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// A key of its own in the user's real registry (Wine's, under the build's prefix), gone before and
// after.
class UserSettings : public testing::Test {
 protected:
  static constexpr wchar_t kKey[] = L"Software\\Dovrane usersettings_test";
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  const TUserSettings Settings{kKey};
};

WINDOWPLACEMENT PlacementAt(RECT Normal, UINT ShowCmd) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  placement.showCmd = ShowCmd;
  placement.rcNormalPosition = Normal;
  return placement;
}

// A placement comes back as it was saved while some monitor holds its normal place.
TEST_F(UserSettings, APlacementComesBackWhileAMonitorShowsIt) {
  EXPECT_FALSE(Settings.Placement()) << "none saved";
  const struct {
    const char* What;
    RECT Normal;
    bool Back;
  } cases[] = {
      {"on the screen", {60, 50, 540, 350}, true},
      {"partly off it", {-100, -20, 300, 200}, true},
      {"off every monitor", {-30000, -30000, -29500, -29600}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Settings.SetPlacement(PlacementAt(c.Normal, SW_SHOWMAXIMIZED));
    const std::optional<WINDOWPLACEMENT> back = Settings.Placement();
    ASSERT_EQ(back.has_value(), c.Back);
    if (!back) continue;
    EXPECT_TRUE(EqualRect(&back->rcNormalPosition, &c.Normal));
    EXPECT_EQ(back->showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  }
}

// A value of another size or type than the program writes is taken as never saved.
TEST_F(UserSettings, AValueNotOfTheProgramsMakingIsIgnored) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExW(key, L"WindowPlacement", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
  RegSetValueExW(key, L"Short", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&one), 1);
  RegCloseKey(key);
  EXPECT_FALSE(Settings.Placement());
  EXPECT_FALSE(Settings.Switch(L"Short"));
}

TEST_F(UserSettings, ASwitchIsOffUntilSavedOnAndKeepsWhatWasSaved) {
  EXPECT_FALSE(Settings.Switch(L"NotifyOnNewTraps"));
  for (const bool on : {true, false, true}) {
    Settings.SetSwitch(L"NotifyOnNewTraps", on);
    EXPECT_EQ(Settings.Switch(L"NotifyOnNewTraps"), on);
    EXPECT_EQ(TUserSettings(kKey).Switch(L"NotifyOnNewTraps"), on) << "read by another";
  }
  EXPECT_FALSE(Settings.Switch(L"Other")) << "one switch sets no other";
}

}  // namespace

/*
 * Stores the window's placement and its on/off options as values of one registry key of the
 * current user. The getters go through Read and the setters through Write, which opens and closes
 * the key within the call, so no handle outlives a call.
 */
#include "app/win32/usersettings.h"

#include "app/core/scopeexit.h"

namespace {

constexpr wchar_t kPlacement[] = L"WindowPlacement";

}  // namespace

bool TUserSettings::Read(const wchar_t* Name, DWORD Type, void* Data, DWORD Size) const {
  DWORD read = Size;
  // RegGetValueW puts the size it found into read. Comparing that with Size refuses a shorter
  // value, which would fill Data only in part.
  return RegGetValueW(HKEY_CURRENT_USER, FKey.c_str(), Name, Type, nullptr, Data, &read) == ERROR_SUCCESS &&
         read == Size;
}

void TUserSettings::Write(const wchar_t* Name, DWORD Type, const void* Data, DWORD Size) const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, FKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  const TScopeExit close([key] { RegCloseKey(key); });
  RegSetValueExW(key, Name, 0, Type, static_cast<const BYTE*>(Data), Size);
}

std::optional<WINDOWPLACEMENT> TUserSettings::Placement() const {
  WINDOWPLACEMENT placement{};
  // The stored structure carries its own length, so data of the right size but with another length
  // field counts as never saved.
  if (!Read(kPlacement, RRF_RT_REG_BINARY, &placement, sizeof(placement)) || placement.length != sizeof(placement))
    return std::nullopt;
  if (!MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONULL)) return std::nullopt;
  return placement;
}

void TUserSettings::SetPlacement(const WINDOWPLACEMENT& Placement) const {
  Write(kPlacement, REG_BINARY, &Placement, sizeof(Placement));
}

bool TUserSettings::Switch(const wchar_t* Name) const {
  DWORD on = 0;
  // Any nonzero DWORD counts as on, although SetSwitch writes only 0 or 1.
  return Read(Name, RRF_RT_REG_DWORD, &on, sizeof(on)) && on != 0;
}

void TUserSettings::SetSwitch(const wchar_t* Name, bool On) const {
  const DWORD value = On ? 1 : 0;
  Write(Name, REG_DWORD, &value, sizeof(value));
}

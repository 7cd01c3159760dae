#include "app/win32/usersettings.h"

#include "app/core/scopeexit.h"

namespace {

constexpr wchar_t kKey[] = L"Software\\Dovrane";
constexpr wchar_t kPlacement[] = L"WindowPlacement";

// Reads the value Name of the Type (RRF_RT_...) and exactly Size bytes into Data; false when there
// is none such.
bool ReadValue(const wchar_t* Name, DWORD Type, void* Data, DWORD Size) {
  DWORD read = Size;
  return RegGetValueW(HKEY_CURRENT_USER, kKey, Name, Type, nullptr, Data, &read) == ERROR_SUCCESS && read == Size;
}

void WriteValue(const wchar_t* Name, DWORD Type, const void* Data, DWORD Size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const TScopeExit close([key] { RegCloseKey(key); });
  RegSetValueExW(key, Name, 0, Type, static_cast<const BYTE*>(Data), Size);
}

}  // namespace

std::optional<WINDOWPLACEMENT> RememberedPlacement() {
  WINDOWPLACEMENT placement{};
  if (!ReadValue(kPlacement, RRF_RT_REG_BINARY, &placement, sizeof(placement)) || placement.length != sizeof(placement))
    return std::nullopt;
  if (!MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONULL)) return std::nullopt;
  return placement;
}

void RememberPlacement(const WINDOWPLACEMENT& Placement) {
  WriteValue(kPlacement, REG_BINARY, &Placement, sizeof(Placement));
}

bool RememberedSwitch(const wchar_t* Name) {
  DWORD on = 0;
  return ReadValue(Name, RRF_RT_REG_DWORD, &on, sizeof(on)) && on != 0;
}

void RememberSwitch(const wchar_t* Name, bool On) {
  const DWORD value = On ? 1 : 0;
  WriteValue(Name, REG_DWORD, &value, sizeof(value));
}

// What the window remembers for its user between runs, under HKEY_CURRENT_USER\Software\Dovrane.
// Settings that cannot be read are taken as never saved, and a setting that cannot be saved is
// not worth an error box: the program works the same without it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

class TUserSettings {
 public:
  // The settings under HKEY_CURRENT_USER\Key (tests keep theirs apart).
  explicit TUserSettings(std::wstring Key = L"Software\\Dovrane") : FKey(std::move(Key)) {}

  // The main window's placement when it last closed; nothing when none was saved, or when its
  // normal place is off every monitor now (a monitor was taken away since).
  std::optional<WINDOWPLACEMENT> Placement() const;
  void SetPlacement(const WINDOWPLACEMENT& Placement) const;

  // A setting that is on or off; off when never saved.
  bool Switch(const wchar_t* Name) const;
  void SetSwitch(const wchar_t* Name, bool On) const;

 private:
  // Reads the value Name of the Type (RRF_RT_...) and exactly Size bytes into Data; false when
  // there is none such.
  bool Read(const wchar_t* Name, DWORD Type, void* Data, DWORD Size) const;
  void Write(const wchar_t* Name, DWORD Type, const void* Data, DWORD Size) const;

  std::wstring FKey;
};

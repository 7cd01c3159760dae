// What the window remembers for its user between runs, under HKEY_CURRENT_USER\Software\Dovrane.
// Settings that cannot be read are taken as never saved, and a setting that cannot be saved is
// not worth an error box: the program works the same without it.
#pragma once

#include <windows.h>

#include <optional>

// The main window's placement when it last closed; nothing when none was saved, or when its
// normal place is off every monitor now (a monitor was taken away since).
std::optional<WINDOWPLACEMENT> RememberedPlacement();
void RememberPlacement(const WINDOWPLACEMENT& Placement);

// A setting that is on or off; off when never saved.
bool RememberedSwitch(const wchar_t* Name);
void RememberSwitch(const wchar_t* Name, bool On);

// File > Save Pane As: where the user wants the pane's text, and writing it there.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The file the user names in Windows' Save dialog ("traps.txt" offered), nothing when cancelled.
std::optional<std::wstring> AskPaneFileName(HWND Owner);

// Writes Text's octets to Path, replacing what the file held; EInOutError names the file and the
// reason when it cannot.
void SavePaneFile(const std::wstring& Path, const std::string& Text);

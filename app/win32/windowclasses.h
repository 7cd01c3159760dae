// The names and ids by which the program's windows and their controls are found, by the program and
// by tools that read its windows from outside.
#pragma once

#include <windows.h>

// Window classes of the main window and the About box.
inline constexpr wchar_t kMainWindowClass[] = L"DovraneMainWindow";
inline constexpr wchar_t kAboutBoxClass[] = L"DovraneAboutBox";

// Windows lets any program read a window's menu; Wine keeps a menu inside its own program. The
// ticks of "Log to File" and "Notify on New Traps" are therefore also properties of the main
// window, present while ticked.
inline constexpr wchar_t kLogToFileProperty[] = L"Dovrane.LogToFile";
inline constexpr wchar_t kNotifyProperty[] = L"Dovrane.NotifyOnNewTraps";

// Child windows of the main window.
inline constexpr int kPaneId = 100;     // Memo1, the trap pane
inline constexpr int kToolBarId = 101;  // ToolBar1
inline constexpr int kStatusId = 102;   // the status bar: the port state, the view's (while it has
                                        // one: a filter, new traps above), the count
inline constexpr int kFilterId = 103;   // the filter's text box, in the tool bar's band
inline constexpr int kFilterLabelId = 104;

// Child windows of the About box; OKButton is IDOK, as a dialog's default button is.
inline constexpr int kPanelId = 200;
inline constexpr int kImageId = 201;
inline constexpr int kVersionId = 202;   // memVersion
inline constexpr int kContactsId = 203;  // Memo1 of the box

// Commands of the actions, sent by their menu items and tool buttons.
inline constexpr UINT kLogToFileCommand = 1001;
inline constexpr UINT kExitCommand = 1002;
inline constexpr UINT kCopyCommand = 1003;
inline constexpr UINT kClearCommand = 1004;
inline constexpr UINT kAboutCommand = 1005;
inline constexpr UINT kFindCommand = 1006;
inline constexpr UINT kFindNextCommand = 1007;
inline constexpr UINT kFindPreviousCommand = 1008;
inline constexpr UINT kSavePaneCommand = 1009;
inline constexpr UINT kNotifyCommand = 1010;

// The main window of either system without its toolkit: the pane's lines and the view the filter
// makes of them, the polling behind them, the tick marks of "Log to File" and "Notify on New
// Traps", what the user has not seen yet, the desktop notices, and the status bar's and title's
// texts. Each system's TfmMain shows what the model says and tells it what the user did.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/panelines.h"
#include "app/core/pollcycle.h"
#include "app/core/polling.h"
#include "app/window/panefilter.h"
#include "app/window/trapnotices.h"
#include "app/window/unseentraps.h"
#include "app/window/windowsettings.h"

// What the window tells the user after a cycle.
struct TCycleNews {
  uint64_t Added = 0;                 // entries the view gained
  bool DrawAttention = false;         // it gained some while the window was not in front
  std::optional<TTrapNotice> Notice;  // a desktop notice is due (only while notices are on)
  bool LogWorks = false;  // the cycle ran and its log did not fail: a failure whose box was closed may be told again
};

class TWindowModel {
 public:
  // View is the lines the pane shows, Timer the window's timer.
  TWindowModel(const TMainWindowSettings& Settings, TPaneLines& View, TCycleTimer& Timer);
  TWindowModel(const TWindowModel&) = delete;
  TWindowModel& operator=(const TWindowModel&) = delete;

  // The window's tick handler: one cycle. Its exceptions pass through; ask NewsAfterCycle in any
  // case, as the status follows every cycle.
  void RunCycle();
  // What the last cycle brought, as the window is now: whether its pane shows the top, whether it
  // is in front (it has the focus, or a window of its own has).
  TCycleNews NewsAfterCycle(bool ViewAtTop, bool InFront, TTrapNotices::TClock::time_point Now);

  // What the user did.
  void SetFilter(std::u16string_view Text) { FFilter.SetText(Text); }
  void ClearPane() { FAll.Clear(); }
  void ViewReachedTop() { FUnseen.ViewReachedTop(); }
  void WindowActivated() { FUnseen.WindowActivated(); }
  // Returns whether the log is to be tried afresh: switched on, a failure whose box was closed
  // may be told again.
  bool SetLogToFile(bool On);
  // Switched off, the notices waiting are forgotten: switched on again, it tells only what comes then.
  void SetNotify(bool On);
  bool LogToFile() const { return FLogToFile; }
  bool Notify() const { return FNotify; }

  // The status bar's fields: the port's state and where the log goes, the view's ("showing 3 of
  // 120; 2 new traps above"), the count, and the ignored datagrams by reason for its tooltip.
  std::string PortStatus() const;
  std::string ViewStatus() const;
  std::string CountStatus() const { return FPolling.Count(); }
  std::string IgnoredStatus() const { return FPolling.IgnoredByReason(); }
  // "Dovrane - UDP 162", with the traps not seen while the window was inactive in front.
  std::string Title() const { return WindowTitle(FPolling.ListeningText(), FUnseen.WhileInactive()); }

  TPolling& Polling() { return FPolling; }
  const TPolling& Polling() const { return FPolling; }
  TPaneFilter& Filter() { return FFilter; }
  const TUnseenTraps& Unseen() const { return FUnseen; }

 private:
  TPaneLines FAll;  // every entry the cycle put into the pane; the view shows those the filter lets through
  TPaneFilter FFilter;
  bool FLogToFile;
  bool FNotify = false;
  bool FCycleFailed = false;
  TPolling FPolling;
  TUnseenTraps FUnseen;
  TTrapNotices FNotices;
  TPaneLines& FView;
};

#include "app/window/windowmodel.h"

#include <cctype>

#include "app/core/counttext.h"
#include "app/core/historyoutput.h"
#include "app/core/paneoutput.h"

namespace {

// In a storm the redraw of the pane follows every cycle: a shorter receive than the console's
// keeps the message loop's longest pause, receive and redraw together, well under a sixth of a
// second.
constexpr std::chrono::milliseconds WindowReceiveBudget{50};

// The pane at the start: the newest traps the history keeps, as many as the pane holds, newest at
// the top as the cycle puts them, under a line that says where they come from. Put in before the
// filter follows the pane, so that they are no news.
TPaneLines& WithEarlierTraps(TPaneLines& Pane, const std::string& HistoryFile) {
  const std::vector<THistoryRecord> records =
      EarlierTraps(HistoryFile, TPaneOutput::PaneLimit, TPaneOutput::PaneLimit, nullptr);
  if (records.empty()) return Pane;
  for (const THistoryRecord& record : records) Pane.Insert(0, record.Row.EntryText + "\r\n");
  Pane.Insert(0, std::string(EarlierTrapsLine) + "\r\n");
  Pane.TakeChange();
  return Pane;
}

}  // namespace

TWindowModel::TWindowModel(const TMainWindowSettings& Settings, TPaneLines& View, TCycleTimer& Timer)
    : FFilter(WithEarlierTraps(FAll, Settings.HistoryFile), View),
      FLogToFile(Settings.LogToFile),
      FPolling(Settings, FAll, Timer, [this] { return FLogToFile; }),
      FView(View) {
  FPolling.Cycle().SetReceiveBudget(WindowReceiveBudget);
  FPolling.AddHistory();
}

void TWindowModel::RunCycle() {
  FCycleFailed = true;  // stays so when the cycle throws
  FPolling.Cycle().Run();
  FCycleFailed = false;
}

TCycleNews TWindowModel::NewsAfterCycle(bool ViewAtTop, bool InFront, TTrapNotices::TClock::time_point Now) {
  TCycleNews news;
  news.LogWorks = !FCycleFailed && !FPolling.Log().Failing();
  news.Added = FUnseen.Update(FFilter.EntriesAdded(), ViewAtTop, InFront);
  news.DrawAttention = news.Added > 0 && !InFront;
  if (!FNotify) return news;
  if (news.Added > 0 && FView.Count() > 0) FNotices.Arrived(news.Added, FView.Strings(0));
  // Asked every cycle: what came during a storm's last gap is told once the gap has passed.
  news.Notice = FNotices.Due(Now);
  return news;
}

bool TWindowModel::SetLogToFile(bool On) {
  FLogToFile = On;
  return On;
}

void TWindowModel::SetNotify(bool On) {
  FNotify = On;
  if (!On) FNotices = TTrapNotices();
}

// "Listening on UDP 0.0.0.0:162" and the like, then "; logging to LOGPATH" while logging, or
// "; traps.log cannot be written: 12 records waiting" while its records wait for a write-out that
// failed.
std::string TWindowModel::PortStatus() const {
  std::string state = FPolling.PortState();
  state[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(state[0])));  // a status bar's sentence
  if (!FLogToFile) return state;
  if (FPolling.Log().Failing() && !FPolling.LogQueue().Empty()) {
    const std::string& path = FPolling.LogFile().Path();
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    return state + "; " + name + " cannot be written: " + CountText(FPolling.LogQueue().Count(), "record") + " waiting";
  }
  return state + "; logging to " + FPolling.LogFile().Path();
}

std::string TWindowModel::ViewStatus() const {
  const std::string filter = FFilter.StatusText();
  const std::string above = FUnseen.AboveText();
  if (filter.empty() || above.empty()) return filter + above;
  return filter + "; " + above;
}

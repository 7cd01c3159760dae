// The traps the user has not had in view yet, as the window tells of them: in the status bar while
// the pane is scrolled away from its top, in the title while the window is inactive.
#pragma once

#include <cstdint>
#include <string>

class TUnseenTraps {
 public:
  // After a cycle: AddedTotal is the pane's count of entries added so far (TPaneFilter::
  // EntriesAdded); ViewAtTop whether the pane shows its first line; WindowActive whether the
  // window has the focus. Returns the number of entries added since the last call.
  uint64_t Update(uint64_t AddedTotal, bool ViewAtTop, bool WindowActive);
  // The user came back to the top, or to the window.
  void ViewReachedTop() { FAbove = 0; }
  void WindowActivated() { FWhileInactive = 0; }

  uint64_t Above() const { return FAbove; }
  uint64_t WhileInactive() const { return FWhileInactive; }
  // "3 new traps above" while any are; empty otherwise.
  std::string AboveText() const;

 private:
  uint64_t FLastTotal = 0;
  uint64_t FAbove = 0;
  uint64_t FWhileInactive = 0;
};

// The main window's title: "Dovrane - UDP 162", the listening addresses in place of the port when
// the user named them, and while the window is inactive the traps it has not seen in front, as
// mail and chat programs count them: "(3) Dovrane - UDP 162".
std::string WindowTitle(const std::string& Listening, uint64_t Unseen);

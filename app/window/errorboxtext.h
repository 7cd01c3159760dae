// The error box of both windows: what it says for an exception message, and when it opens.
#pragma once

#include <deque>
#include <functional>
#include <string>

// The text an error box shows for an exception message: the message, with "." appended when it is
// not empty and its last octet sorts after ".".
std::string ErrorBoxText(const std::string& Message);

// The message of the exception being handled: what() of a std::exception, "Unknown error" for
// anything else. Call it inside a catch block.
std::string HandledExceptionMessage();

// The texts waiting for an error box. At most one box is on screen: a text that is already shown
// or waiting is dropped, any other waits for the open box to close. A failure that recurs at every
// poll (the log file that cannot be written) is not shown again once the user has closed its box,
// until it has recovered or another failure came between. The window opens the boxes from its
// message loop, never inside the handler that failed, so that timers keep firing behind them.
class TErrorBoxQueue {
 public:
  // Queues the box text of Message. True when the window must now post a call of ShowWaiting to
  // its message loop (false while one is posted or a box is open: that one shows the text too).
  bool Add(const std::string& Message);

  // The posted call: shows each waiting text through ShowBox, oldest first, each box modal and
  // closed before the next. A call from inside an open box's own message loop does nothing.
  void ShowWaiting(const std::function<void(const std::string& Text)>& ShowBox);

  // What failed works again: its failure, should it come back, is shown again.
  void Recovered() { FDismissed.clear(); }

 private:
  std::deque<std::string> FWaiting;  // distinct texts, oldest first
  std::string FShown;                // text of the box on screen
  std::string FDismissed;            // text of the box last closed
  bool FBoxOpen = false;
  bool FShowPosted = false;
};

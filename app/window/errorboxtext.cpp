#include "app/window/errorboxtext.h"

#include <algorithm>
#include <exception>

#include "app/core/scopeexit.h"

std::string ErrorBoxText(const std::string& Message) {
  if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') return Message + '.';
  return Message;
}

std::string HandledExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

bool TErrorBoxQueue::Add(const std::string& Message) {
  std::string text = ErrorBoxText(Message);
  if (text == FDismissed) return false;
  FDismissed.clear();  // another failure: the one dismissed may be shown again when it comes back
  if (FBoxOpen && text == FShown) return false;
  if (std::find(FWaiting.begin(), FWaiting.end(), text) != FWaiting.end()) return false;
  FWaiting.push_back(std::move(text));
  if (FBoxOpen || FShowPosted) return false;
  FShowPosted = true;
  return true;
}

void TErrorBoxQueue::ShowWaiting(const std::function<void(const std::string& Text)>& ShowBox) {
  FShowPosted = false;
  if (FBoxOpen) return;
  // Closed again however the box ends, so that a failing box cannot keep every later one away.
  const TScopeExit closed([this] {
    FShown.clear();
    FBoxOpen = false;
  });
  FBoxOpen = true;
  while (!FWaiting.empty()) {
    FShown = std::move(FWaiting.front());
    FWaiting.pop_front();
    ShowBox(FShown);
    FDismissed = FShown;
  }
}

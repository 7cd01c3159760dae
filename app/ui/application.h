// The application object: the message loop, and the default handling of any exception that
// escapes a handler, which shows the message in a modal error box and lets the program go on.
#pragma once

#include <QApplication>
#include <QString>

#include <string>

#include "app/window/errorboxtext.h"

class TApplication : public QApplication {
 public:
  // Sets the application's title, "Dovrane", which error boxes take as their caption.
  TApplication(int& argc, char** argv);

  // Delivers an event; an exception that escapes its handler stops here and is reported.
  bool notify(QObject* receiver, QEvent* event) override;

  // Reports an exception message in an error box. The box is opened from the message loop, never
  // inside the handler that failed, so timers keep firing behind it. At most one box is on screen:
  // a message that is already shown or waiting is dropped, any other waits for the open box to close.
  void ShowException(const std::string& message);
  // What failed works again: a failure whose box the user closed is shown again when it recurs.
  void ErrorsRecovered() { FErrors.Recovered(); }

 private:
  void ShowWaitingErrors();

  TErrorBoxQueue FErrors;
};

// Reports the exception being handled to the application object; call it inside a catch block.
void ReportHandlerException() noexcept;

// Tells the application object that what failed works again (TApplication::ErrorsRecovered).
void ReportRecovery();

// Runs an event handler so that no exception ever unwinds through Qt: whatever escapes the handler
// goes to the application's error box.
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportHandlerException();
  }
}

#include "app/ui/application.h"

#include <QMessageBox>
#include <QMetaObject>

#include <cstdio>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Dovrane"));
  // The name of the installed desktop entry (packaging/), by which desktops give the window its
  // icon and entry; on Wayland it is the window's application id.
  setDesktopFileName(QStringLiteral(DOVRANE_APP_ID));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportHandlerException();
    return false;
  }
}

void TApplication::ShowException(const std::string& message) {
  if (FErrors.Add(message))
    QMetaObject::invokeMethod(
        this, [this] { ShowWaitingErrors(); }, Qt::QueuedConnection);
}

void TApplication::ShowWaitingErrors() {
  FErrors.ShowWaiting([this](const std::string& text) {
    QMessageBox box(QMessageBox::Critical, applicationName(), QString::fromUtf8(text), QMessageBox::Ok, activeWindow());
    box.setTextFormat(Qt::PlainText);  // a message may quote a path holding '<' or '&'
    box.exec();
  });
}

void ReportHandlerException() noexcept {
  const std::string message = HandledExceptionMessage();
  try {
    if (auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance())) {
      app->ShowException(message);
      return;
    }
  } catch (...) {
  }
  std::fprintf(stderr, "%s\n", ErrorBoxText(message).c_str());
}

void ReportRecovery() {
  if (auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance())) app->ErrorsRecovered();
}

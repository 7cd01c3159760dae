#include "application.h"

#include <QMessageBox>
#include <QMetaObject>

#include <cstdio>
#include <exception>

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Dovrane"));
  // The name of the installed desktop entry (packaging/), by which desktops give the window its
  // icon and entry; on Wayland it is the window's application id.
  setDesktopFileName(QStringLiteral("example.velmora_castrel.Dovrane"));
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
  const QString text = QString::fromUtf8(ErrorBoxText(message));
  if (FErrorBoxOpen && text == FShownError) return;
  for (const QString& waiting : FWaitingErrors)
    if (waiting == text) return;
  FWaitingErrors.push_back(text);
  if (FErrorBoxOpen || FShowPosted) return;
  FShowPosted = true;
  QMetaObject::invokeMethod(this, [this] { ShowWaitingErrors(); }, Qt::QueuedConnection);
}

void TApplication::ShowWaitingErrors() {
  FShowPosted = false;
  if (FErrorBoxOpen) return;
  FErrorBoxOpen = true;
  while (!FWaitingErrors.empty()) {
    FShownError = FWaitingErrors.front();
    FWaitingErrors.pop_front();
    QMessageBox box(QMessageBox::Critical, applicationName(), FShownError, QMessageBox::Ok,
                    activeWindow());
    box.setTextFormat(Qt::PlainText);  // a message may quote a path holding '<' or '&'
    box.exec();
  }
  FShownError.clear();
  FErrorBoxOpen = false;
}

void ReportHandlerException() noexcept {
  std::string message;
  try {
    throw;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  try {
    if (auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance())) {
      app->ShowException(message);
      return;
    }
  } catch (...) {
  }
  std::fprintf(stderr, "%s\n", ErrorBoxText(message).c_str());
}

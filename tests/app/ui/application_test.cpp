#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/ui/application.h"
#include "support/eventwait.h"

namespace {

// An object whose event handler fails with the message it was given.
class TFailingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    throw std::runtime_error(FMessages.at(FNext++));
  }
  std::vector<std::string> FMessages;
  size_t FNext = 0;
};

QMessageBox* VisibleMessageBox(size_t* count) {
  QMessageBox* found = nullptr;
  *count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      found = box;
      ++*count;
    }
  return found;
}

// Failures that escape event handlers: each distinct message gets its box, one box at a time,
// and a message already on screen or waiting is not shown again.
TEST(ApplicationObject, EscapedExceptionsShowOneErrorBoxAtATime) {
  TFailingObject failing;
  failing.FMessages = {"Disk full", "Disk full", "Cannot open /<b>x</b>/traps.log", "Disk full"};
  std::vector<QString> shown;
  size_t mostBoxes = 0;
  bool posted = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    size_t count = 0;
    QMessageBox* box = VisibleMessageBox(&count);
    mostBoxes = std::max(mostBoxes, count);
    if (!box) return;
    if (!posted) {  // more failures while the first box is open
      posted = true;
      for (int i = 0; i < 3; ++i) QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
      return;  // let them arrive before the box closes
    }
    if (failing.FNext < failing.FMessages.size()) return;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Dovrane"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->textFormat(), Qt::PlainText) << "a message is never read as markup";
    shown.push_back(box->text());
    box->done(QMessageBox::Ok);
  });
  watcher.start(20);

  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 2; }, kEventWaitMs));
  // A further box would be opened by what is still posted: deliver it all now.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown,
            (std::vector<QString>{QStringLiteral("Disk full."), QStringLiteral("Cannot open /<b>x</b>/traps.log.")}));
  EXPECT_EQ(mostBoxes, 1u);
}

}  // namespace

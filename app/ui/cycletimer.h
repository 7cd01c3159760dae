// The polling cycle's timer as a Qt timer.
#pragma once

#include <QTimer>

#include "app/pollcycle.h"

class TQtCycleTimer : public TCycleTimer {
 public:
  // The timer's interval while it runs normally.
  static constexpr int Interval = 1000;

  explicit TQtCycleTimer(QTimer& Timer) : FTimer(Timer) {}

  void SetEnabled(bool Enabled) override {
    if (Enabled)
      FTimer.start(Interval);
    else
      FTimer.stop();
  }
  // A zero interval fires as soon as the message loop has handled what is waiting; the next cycle
  // sets the full interval again.
  void RunNextCycleAtOnce() override { FTimer.start(0); }

 private:
  QTimer& FTimer;
};

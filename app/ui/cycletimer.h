// The polling cycle's timer as a Qt timer.
#pragma once

#include <QTimer>

#include "app/core/pollcycle.h"

class TQtCycleTimer : public TCycleTimer {
 public:
  // Interval is the pause while the timer runs normally; tests shorten it.
  explicit TQtCycleTimer(QTimer& Timer, std::chrono::milliseconds Interval = TCycleTimer::Interval)
      : FTimer(Timer), FInterval(Interval) {}

  void SetEnabled(bool Enabled) override {
    if (Enabled)
      FTimer.start(FInterval);
    else
      FTimer.stop();
  }
  // A zero interval fires as soon as the message loop has handled what is waiting; the next cycle
  // sets the full interval again.
  void RunNextCycleAtOnce() override { FTimer.start(0); }

 private:
  QTimer& FTimer;
  std::chrono::milliseconds FInterval;
};

/*
 * Receives blocked signals as readable data on a descriptor, which the event loop watches and
 * answers by leaving with exit code 0.
 */
#include "app/ui/stopsignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "app/system/stopsignalset.h"

TStopSignals::TStopSignals() {
  const sigset_t stopSet = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
  FSignals = signalfd(-1, &stopSet, SFD_CLOEXEC | SFD_NONBLOCK);
}

TStopSignals::~TStopSignals() {
  delete FNotifier;
  if (FSignals >= 0) close(FSignals);
}

void TStopSignals::QuitOnSignal() {
  if (FSignals < 0 || FNotifier) return;
  FNotifier = new QSocketNotifier(FSignals, QSocketNotifier::Read);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] {
    signalfd_siginfo info;
    // Drains the non-blocking descriptor until a read comes up empty; unread records would keep
    // the notifier firing.
    while (read(FSignals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    QCoreApplication::exit(0);
  });
}

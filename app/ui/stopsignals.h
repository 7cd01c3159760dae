// The stop signals (stopsignalset.h: SIGINT, SIGTERM, SIGHUP) end the window program through its
// normal path, as the console's do: the event loops return and every object is destroyed, so the
// socket's draining thread is stopped and joined and the port released, instead of the process
// dying where it stands.
#pragma once

#include <QObject>

class QSocketNotifier;

class TStopSignals : public QObject {
 public:
  // Blocks the signals in the calling thread and in every thread it starts from then on: make it
  // before the application object, which starts threads of its own.
  TStopSignals();
  ~TStopSignals() override;

  // From now on any of them quits the application (every event loop, modal ones included).
  void QuitOnSignal();

 private:
  int FSignals = -1;  // a signalfd for the signals
  QSocketNotifier* FNotifier = nullptr;
};

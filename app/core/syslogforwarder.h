// A rule's syslog destination as a sender of its own: messages go into a bounded queue, which a
// thread sends, so that a slow or absent receiver never holds the cycle up. Messages that find the
// queue full, or that could not be sent, are counted as lost and told.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/rule.h"
#include "app/system/forwardsocket.h"

class TSyslogForwarder {
 public:
  static constexpr size_t DefaultMaxQueued = 10000;
  static constexpr std::chrono::milliseconds SendTimeout{2000};
  // After a failed send, the sender waits this long before it tries again (a TCP receiver that
  // is down is not asked again for every message).
  static constexpr std::chrono::milliseconds RetryPause{1000};

  // Looks Target's host up now, once; throws std::runtime_error when it cannot be.
  explicit TSyslogForwarder(const TForwardTarget& Target, size_t MaxQueued = DefaultMaxQueued);
  // Sends what is queued, for at most SendTimeout, then drops the rest.
  ~TSyslogForwarder();
  TSyslogForwarder(const TSyslogForwarder&) = delete;
  TSyslogForwarder& operator=(const TSyslogForwarder&) = delete;

  // Queues Message, framed as the destination needs it (octet counting over TCP); never waits.
  void Send(std::string Message);

  const std::string& Destination() const { return FSocket.Destination(); }
  uint64_t Sent() const;
  uint64_t Lost() const;
  // Lines for the user since the last call: a send that failed (once until one succeeds again),
  // messages lost, and the destination working again.
  std::vector<std::string> TakeNotices();

 private:
  void SendQueued();

  TForwardSocket FSocket;
  const bool FTcp;
  const size_t FMaxQueued;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::string> FQueue;     // under FLock
  std::vector<std::string> FNotices;  // under FLock
  uint64_t FSent = 0;                 // under FLock
  uint64_t FLost = 0;                 // under FLock
  uint64_t FLostTold = 0;             // under FLock
  bool FFailing = false;              // under FLock
  bool FStopping = false;             // under FLock
  std::thread FSender;
};

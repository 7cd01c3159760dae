/*
 * Callers put messages in a queue, and one thread, running SendQueued, takes them to the socket.
 * FLock guards the queue, counters, notices and flags, and is released during the socket call so
 * that callers need not wait for the network.
 */
#include "app/core/syslogforwarder.h"

#include <utility>

#include "app/core/syslogmessage.h"

TSyslogForwarder::TSyslogForwarder(const TForwardTarget& Target, size_t MaxQueued)
    : FSocket(Target.Host, Target.Port, Target.Tcp),
      FTcp(Target.Tcp),
      FMaxQueued(MaxQueued),
      FSender([this] { SendQueued(); }) {}

// The flag is set under the lock so that the sender cannot miss it between its check and its
// sleep. The join comes before the members the thread uses are destroyed.
TSyslogForwarder::~TSyslogForwarder() {
  {
    const std::lock_guard lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  FSender.join();
}

void TSyslogForwarder::Send(std::string Message) {
  {
    const std::lock_guard lock(FLock);
    // A full queue refuses the new message and keeps the older ones.
    if (FQueue.size() >= FMaxQueued) {
      ++FLost;
      return;
    }
    FQueue.push_back(FTcp ? OctetCounted(Message) : std::move(Message));
  }
  FWake.notify_one();
}

uint64_t TSyslogForwarder::Sent() const {
  const std::lock_guard lock(FLock);
  return FSent;
}

uint64_t TSyslogForwarder::Lost() const {
  const std::lock_guard lock(FLock);
  return FLost;
}

std::vector<std::string> TSyslogForwarder::TakeNotices() {
  const std::lock_guard lock(FLock);
  // With 5 lost and 3 told, the line says 2 messages lost (5 in all).
  if (FLost > FLostTold) {
    FNotices.push_back("syslog " + Destination() + ": " + std::to_string(FLost - FLostTold) +
                       (FLost - FLostTold == 1 ? " message" : " messages") + " lost (" + std::to_string(FLost) +
                       " in all)");
    FLostTold = FLost;
  }
  return std::exchange(FNotices, {});
}

void TSyslogForwarder::SendQueued() {
  const auto endBy = [this] { return std::chrono::steady_clock::now() + SendTimeout; };
  std::chrono::steady_clock::time_point giveUp{};
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [&] { return FStopping || !FQueue.empty(); });
    // Set once, when stopping is first seen, so later rounds do not extend it.
    if (FStopping && giveUp == std::chrono::steady_clock::time_point{}) giveUp = endBy();
    if (FQueue.empty() || (FStopping && std::chrono::steady_clock::now() >= giveUp)) {
      FLost += FQueue.size();
      FQueue.clear();
      return;
    }
    // The message stays at the front while unlocked. Only this thread removes messages, so the
    // front is still this one afterwards.
    const std::string message = FQueue.front();
    lock.unlock();
    const std::string failure = FSocket.Send(message, SendTimeout);
    lock.lock();
    if (failure.empty()) {
      FQueue.pop_front();
      ++FSent;
      if (FFailing) FNotices.push_back("syslog " + Destination() + ": sending again");
      FFailing = false;
      continue;
    }
    // Over UDP the message is gone; over TCP it waits for the connection made anew.
    if (!FTcp) {
      FQueue.pop_front();
      ++FLost;
    }
    if (!FFailing) FNotices.push_back("syslog " + Destination() + ": " + failure);
    FFailing = true;
    if (FStopping) continue;
    FWake.wait_for(lock, RetryPause, [&] { return FStopping; });
  }
}

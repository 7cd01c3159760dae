// The queue between the socket's draining thread and the receiver: order, both limits, and waits
// that end when a datagram comes or the queue is closed.
#include "snmp/datagramqueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "support/eventwait.h"

namespace {

using namespace std::chrono_literals;

std::vector<TDatagram> Batch(const std::vector<std::string>& texts) {
  std::vector<TDatagram> batch;
  for (const std::string& text : texts) batch.push_back({text, "127.0.0.1", 162, false});
  return batch;
}

std::vector<std::string> TakeAll(TDatagramQueue& queue) {
  std::vector<std::string> taken;
  for (TDatagram d; queue.Take(d, 0ms);) taken.push_back(d.Bytes);
  return taken;
}

TEST(DatagramQueue, KeepsArrivalOrderAcrossBatchesWithSenders) {
  TDatagramQueue queue;
  auto first = Batch({"a", "", "b"});
  auto second = Batch({"c"});
  second[0].SenderIP = "::1";
  second[0].SenderPort = 7;
  queue.Push(first);
  queue.Push(second);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(queue.Count(), 4u);
  TDatagram d;
  ASSERT_TRUE(queue.Take(d, 0ms));
  EXPECT_EQ(d.Bytes, "a");
  EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"", "b", "c"}));
  EXPECT_EQ(queue.DroppedCount(), 0u);
}

TEST(DatagramQueue, WhatFindsEitherLimitReachedIsDroppedAndCountedAndRoomComesBack) {
  const size_t small = TDatagramQueue::Footprint({std::string(10, 'x'), {}, 0, false});
  const struct {
    const char* Name;
    size_t MaxDatagrams;
    size_t MaxBytes;
    std::vector<std::string> Pushed;
    std::vector<std::string> Kept;
  } cases[] = {
      {"count", 2, TDatagramQueue::DefaultMaxBytes, {"1", "2", "3", "4"}, {"1", "2"}},
      // A large datagram that does not fit does not keep smaller ones behind it out.
      {"bytes",
       100,
       2 * small,
       {std::string(10, 'a'), std::string(1000, 'b'), std::string(10, 'c'), "d"},
       {std::string(10, 'a'), std::string(10, 'c')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDatagramQueue queue;
    queue.SetLimits(c.MaxDatagrams, c.MaxBytes);
    auto batch = Batch(c.Pushed);
    queue.Push(batch);
    EXPECT_EQ(queue.DroppedCount(), c.Pushed.size() - c.Kept.size());
    EXPECT_EQ(TakeAll(queue), c.Kept);
    // Taking makes room again.
    auto again = Batch({c.Kept.front()});
    queue.Push(again);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.DroppedCount(), c.Pushed.size() - c.Kept.size());
  }
}

// Starts a take without a time limit on another thread and returns once it sleeps in the queue's
// wait, so that only what the test does next can end it. It answers the octets taken, or "none".
std::future<std::string> StartWaitingTake(TDatagramQueue& queue) {
  auto take = std::async(std::launch::async, [&queue] {
    TDatagram got;
    return queue.Take(got, -1ms) ? got.Bytes : std::string("none");
  });
  EXPECT_TRUE(WaitUntil([&queue] { return queue.WaitingTakes() == 1; }));
  return take;
}

// Ends a take left waiting by a failed check, so that the test fails rather than hangs: declared
// after the take's future, it runs before the future waits for its thread.
struct TEndWaitOnExit {
  TDatagramQueue& Queue;
  ~TEndWaitOnExit() {
    auto batch = Batch({"end"});
    Queue.Push(batch);
    Queue.Close();
  }
};

TEST(DatagramQueue, AWaitingTakeIsWokenByAPushOrAClose) {
  const struct {
    const char* Name;
    void (*Wake)(TDatagramQueue&);
    std::string Taken;
  } cases[] = {
      {"push",
       [](TDatagramQueue& queue) {
         auto batch = Batch({"late"});
         queue.Push(batch);
       },
       "late"},
      {"close", [](TDatagramQueue& queue) { queue.Close(); }, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDatagramQueue queue;
    std::future<std::string> take = StartWaitingTake(queue);
    const TEndWaitOnExit end{queue};
    c.Wake(queue);
    ASSERT_EQ(take.wait_for(kEventWait), std::future_status::ready);
    EXPECT_EQ(take.get(), c.Taken);
    EXPECT_EQ(queue.WaitingTakes(), 0u);
  }
}

TEST(DatagramQueue, ClosedItGivesWhatItHoldsThenAnswersAtOnce) {
  TDatagramQueue queue;
  TDatagram d;
  EXPECT_FALSE(queue.Take(d, 0ms));
  auto held = Batch({"held"});
  queue.Push(held);
  queue.Close();
  EXPECT_TRUE(queue.Take(d, -1ms));
  EXPECT_EQ(d.Bytes, "held");
  // However long it may wait; on another thread, so that a take that waited fails the check.
  auto endless = std::async(std::launch::async, [&queue] {
    TDatagram got;
    return queue.Take(got, -1ms);
  });
  const TEndWaitOnExit end{queue};
  ASSERT_EQ(endless.wait_for(kEventWait), std::future_status::ready);
  EXPECT_FALSE(endless.get());
}

}  // namespace

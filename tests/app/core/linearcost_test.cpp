// What one datagram may cost: the bytes the polling cycle allocates for it (decoding, entry, pane,
// log record, console text and JSON) grow in proportion to its size, also for the shape whose
// texts repeat the rest of the message in every binding. Counted by replacing the global
// allocation functions, on the test's own thread only: the socket's reader thread is not counted.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <new>

#include "app/console/terminaltext.h"
#include "app/core/logoutput.h"
#include "app/core/paneoutput.h"
#include "app/core/pollcycle.h"
#include "app/core/trapjson.h"
#include "app/system/logplace.h"
#include "snmp/traplistener.h"
#include "support/awaitingreceiver.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"

namespace {

// What this thread allocated since counting began, what it holds of that (less what it freed), and
// the most it held at once.
struct TAllocations {
  bool Counting = false;
  size_t Allocated = 0;
  int64_t Held = 0;
  int64_t Peak = 0;
};
thread_local TAllocations tAllocations;

void* Allocate(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (tAllocations.Counting) {
    const size_t usable = malloc_usable_size(p);
    tAllocations.Allocated += usable;
    tAllocations.Held += static_cast<int64_t>(usable);
    tAllocations.Peak = std::max(tAllocations.Peak, tAllocations.Held);
  }
  return p;
}

void Free(void* p) {
  if (p && tAllocations.Counting) tAllocations.Held -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

namespace {

class TIdleTimer : public TCycleTimer {
 public:
  void SetEnabled(bool) override {}
  void RunNextCycleAtOnce() override {}
};

struct TCost {
  size_t Allocated = 0;  // bytes, in all
  int64_t Peak = 0;      // the most bytes held at once, beyond what was held before
  int64_t Held = 0;      // bytes held afterwards, beyond what was held before
  uint64_t Shown = 0;
};

// The console's text and JSON of each trap, made and counted.
class TPrinted : public TTrapOutput {
 public:
  explicit TPrinted(size_t& Printed) : FPrinted(Printed) {}
  void Write(const TShownTrap& Shown) override {
    FPrinted += FormatEntryForConsole(Shown.Entry.Text()).size() + TrapJson(Shown.Trap).size();
  }

 private:
  size_t& FPrinted;
};

// The program's own parts over a real loopback socket, logging, with the console's text and JSON
// made for each trap shown.
class TCycleUnderTest {
 public:
  TCycleUnderTest() {
    Snmp.Receive(0);  // binds
    Outputs.Add<TPaneOutput>(Lines);
    Outputs.Add<TLogOutput>(Queue, LogFile, [] { return true; });
    Outputs.Add<TPrinted>(Printed);
  }

  // What the cycles that take these datagrams, one a cycle, cost together.
  TCost CostOf(const std::vector<std::string>& datagrams) {
    const uint64_t shownBefore = Cycle.ShownCount();
    tAllocations = {true, 0, 0, 0};
    for (const std::string& datagram : datagrams) {
      EXPECT_TRUE(Sender.Send(Snmp.Socket().LocalPort(), datagram));
      Receiver.Expect(1);
      Cycle.Run();
    }
    const TAllocations counted = tAllocations;
    tAllocations.Counting = false;
    return {counted.Allocated, counted.Peak, counted.Held, Cycle.ShownCount() - shownBefore};
  }

 private:
  TTempFolder Folder;
  TTrapListener Snmp{"127.0.0.1", 0};
  TAwaitingReceiver Receiver{Snmp};
  TPaneLines Lines;
  TIdleTimer Timer;
  TLogQueue Queue;
  TTrapLogFile LogFile{TrapLogPathIn(Folder.Path().string())};
  TSystemClock Clock;
  TTrapCatalogue Catalogue;
  TTrapOutputs Outputs;
  TPollCycle Cycle{Receiver, Catalogue, Outputs, Timer, Clock};
  TLoopbackSender Sender;
  size_t Printed = 0;
};

std::string V2cTrapWithBindingContent(const std::string& content) {
  using namespace trap_builder;
  return Tlv(0x30,
             Integer(1) + OctetString("public") + Tlv(0xA7, Integer(1) + Integer(0) + Integer(0) + Tlv(0x30, content)));
}

constexpr const char* Velmora = "1.3.6.1.4.1.8743.1.3";

// 16,400 levels make a datagram of 65,478 octets, near the largest.
const std::string kNestedV1Trap =
    trap_builder::V1TrapWithBindingContent(Velmora, 1, trap_builder::NestedSequences(16400));

// What one octet may cost. A cycle that shows an ordinary trap allocates a few KiB; an octet of a
// hostile datagram may become several octets of text in each of the entry, the record, the
// console's text and the JSON, but the rest of the message is never copied for it.
constexpr size_t FixedBytes = 64 * 1024;
constexpr size_t AllocatedPerOctet = 512;
constexpr size_t PeakPerOctet = 256;

TEST(LinearCost, HostileShapesCostInProportionToTheirSize) {
  std::setlocale(LC_TIME, "C");
  const struct {
    const char* Shape;
    std::string Datagram;
    uint64_t Shown;
  } cases[] = {
      {"maker v1 trap", kNestedV1Trap, 1},
      {"v2c trap", V2cTrapWithBindingContent(trap_builder::NestedSequences(16400)), 0},
      // shown as hex pairs in the entry, and as the value, the hex and the line in the JSON
      {"binary value", trap_builder::V1Trap(Velmora, 2, {{"1.3.6.1.2.1.2.2.1.6.1", std::string(65400, '\0')}}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shape);
    ASSERT_LE(c.Datagram.size(), 65507u);
    const TCost cost = TCycleUnderTest().CostOf({c.Datagram});
    EXPECT_EQ(cost.Shown, c.Shown);
    EXPECT_LE(cost.Allocated, FixedBytes + AllocatedPerOctet * c.Datagram.size());
    EXPECT_LE(cost.Peak, static_cast<int64_t>(FixedBytes + PeakPerOctet * c.Datagram.size()));
  }
}

// Once an ordinary trap follows, what the hostile one made the program hold is given back, but for
// what the pane keeps of its entry (at most its 131,072 characters).
TEST(LinearCost, StorageAHugeDatagramGrewIsGivenBack) {
  std::setlocale(LC_TIME, "C");
  const TCost cost =
      TCycleUnderTest().CostOf({kNestedV1Trap, trap_builder::V1Trap(Velmora, 2, {{"1.3.6.1.2.1.1.1.0", "x"}})});
  EXPECT_EQ(cost.Shown, 2u);
  EXPECT_LE(cost.Held, 512 * 1024);
}

}  // namespace

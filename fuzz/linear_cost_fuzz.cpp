// One datagram through everything the program makes of it: decoded, made an entry, put in the pane
// and trimmed, made a log record, console text and JSON. Fails when that allocates more than a
// fixed part and a budget per input octet, so that a shape whose texts repeat the rest of the
// message (the quadratic path) is a finding however the fuzzer reaches it. The allocator's own
// hooks count every allocation of the thread that runs the input.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/console/terminaltext.h"
#include "app/core/panelines.h"
#include "app/core/paneoutput.h"
#include "app/core/pollcycle.h"
#include "app/core/trap.h"
#include "app/core/trapcatalogue.h"
#include "app/core/trapjson.h"
#include "app/core/traplog.h"
#include "snmp/snmprec.h"

namespace {

// A text made for every octet of the input in each of the entry, record, console text and JSON,
// with room for the allocations that grow them by doubling.
constexpr size_t FixedBytes = 1 << 20;
constexpr size_t BytesPerOctet = 512;

thread_local bool tCounting = false;
thread_local size_t tAllocated = 0;

void CountMalloc(const volatile void*, size_t size) {
  if (tCounting) tAllocated += size;
}
void IgnoreFree(const volatile void*) {}

// Every record decoded, whatever its PDU, shown as the cycle shows a maker's trap.
class TDecodedTrap : public TRecordTrapReceiver {
 public:
  TDecodedTrap(const TSNMPRec& Record, size_t Size) : TRecordTrapReceiver(Record), FSize(Size) {}
  TReceiveOutcome ReceiveTrap() override { return TReceiveOutcome::Received; }
  const std::string& HostIP() const override { return FHost; }
  size_t DatagramSize() const override { return FSize; }

 private:
  std::string FHost = "192.0.2.1";
  size_t FSize;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSNMPRec record;
  const std::string message(reinterpret_cast<const char*>(data), size);
  tAllocated = 0;
  tCounting = true;
  if (record.ParseMessage(message)) {
    TTrap trap;
    TDecodedTrap(record, size).CopyTrap(trap);
    TTrapCatalogue().NameTrap(trap);
    const TDisplayEntry entry = BuildEntry(trap, "01/24/14 10:15:30");
    TPaneLines lines;
    lines.Insert(0, entry.Text() + "\r\n");
    while (lines.TextLength() > TPaneOutput::PaneLimit) lines.Delete(lines.Count() - 1);
    const std::string logRecord = QuoteForLog(entry);
    const std::string console = FormatEntryForConsole(entry.Text());
    const std::string json = TrapJson(trap);
  }
  tCounting = false;
  if (tAllocated > FixedBytes + BytesPerOctet * size) std::abort();
  return 0;
}

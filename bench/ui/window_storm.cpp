// Whether the real main window keeps up with a trap storm: a sender thread sends SNMPv1 traps to
// the window's receiver over loopback, paced to a rate, while a 10 ms probe timer on the GUI thread
// records the longest gap between two of its ticks (the worst stall of the event loop) and resident
// memory is sampled. Ends once every sent trap is shown or counted lost by the socket, or no new one
// has been shown for 3 s after the last send, or a bounded drain time has passed, and prints one
// line:
//   shown N lost M max_gap_ms G peak_rss_mib R
//
// Run it unprivileged and with net.core.rmem_max at the system's default: the receive buffer the
// socket gets is then what users get, and so is the loss. The measuring script under bench/app
// runs it that way.
//
// Usage: ui_window_storm [--rate R] [--seconds S] [--port P] [--filter TEXT]
//   R traps per second (default 20000), for S seconds (default 10), to 127.0.0.1:P (default 0:
//   the port the window's socket chooses). Each trap's message is "seq=NNNNNN", its sequence
//   number; one in ten comes from the "Back office", the rest from the "Front office". With
//   --filter, TEXT is typed into the window's filter box halfway through the storm, and the line
//   also gives how long that took and what the pane shows at the end: filter_ms F showing N of M.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/system/logplace.h"
#include "app/ui/application.h"
#include "app/ui/ufmMain.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBindWait = std::chrono::seconds(10);   // the first cycle binds after about 1 s
constexpr auto kDrainWait = std::chrono::seconds(20);  // after the last send, for the rest to be shown
// An idle window polls once a second: after this long with no new entry nothing is left waiting,
// and what is missing was lost.
constexpr auto kQuietWait = std::chrono::seconds(3);
constexpr int kProbeIntervalMs = 10;
constexpr int kMemorySampleTicks = 10;  // one memory sample per 100 ms of probing
constexpr int64_t kMaxRate = 1000000;
constexpr int64_t kMaxSeconds = 3600;

struct TOptions {
  int64_t Rate = 20000;
  int64_t Seconds = 10;
  int Port = 0;
  std::optional<std::string> Filter;
};

bool ParseNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    int64_t value = 0;
    if (name == "--rate" && ParseNumber(argv[i + 1], 1, kMaxRate, value))
      options.Rate = value;
    else if (name == "--seconds" && ParseNumber(argv[i + 1], 1, kMaxSeconds, value))
      options.Seconds = value;
    else if (name == "--port" && ParseNumber(argv[i + 1], 0, 65535, value))
      options.Port = static_cast<int>(value);
    else if (name == "--filter")
      options.Filter = argv[i + 1];
    else
      return false;
    ++i;
  }
  return true;
}

// A "VmRSS:" or "VmHWM:" figure of this process in KiB; 0 when it cannot be read.
uint64_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  const size_t length = std::strlen(field);
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, length, field) == 0) return std::strtoull(line.c_str() + length, nullptr, 10);
  return 0;
}

double MiB(uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

// The count the status bar shows ("N traps shown", "1 trap shown", and whatever follows).
uint64_t ShownCount(const TfmMain& window) {
  const auto* label = window.findChild<QLabel*>(QStringLiteral("CountStatus"));
  return label ? label->text().section(QLatin1Char(' '), 0, 0).toULongLong() : 0;
}

// Runs the event loop, calling onTick every intervalMs, until onTick answers true or timeout passes.
// True when onTick ended it.
bool RunLoop(int intervalMs, Clock::duration timeout, const std::function<bool()>& onTick) {
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  bool done = false;
  const auto deadline = Clock::now() + timeout;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    done = onTick();
    if (done || Clock::now() >= deadline) loop.quit();
  });
  tick.start(intervalMs);
  loop.exec();
  return done;
}

// Sends count traps to 127.0.0.1:port, trap i due at start + i / rate; gives up at the deadline.
// Each trap carries its sequence number in a binding value.
class TStormSender {
 public:
  TStormSender(int port, int64_t rate, int64_t count, Clock::duration timeLimit)
      : FPort(port), FRate(rate), FCount(count), FTimeLimit(timeLimit) {}

  void Run() {
    TLoopbackSender sender;
    const auto start = Clock::now();
    const auto deadline = start + FTimeLimit;
    char sequence[32];
    for (int64_t i = 0; i < FCount; ++i) {
      const auto due = start + std::chrono::nanoseconds(i * 1000000000 / FRate);
      if (Clock::now() < due) std::this_thread::sleep_until(due);
      if (Clock::now() >= deadline) break;
      std::snprintf(sequence, sizeof sequence, "seq=%06lld", static_cast<long long>(i));
      // One in ten from another place, for a filter to pick out.
      const std::string trap =
          trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2,
                               {{"1.3.6.1.2.1.1.1.0", i % 10 == 0 ? "Back office" : "Front office"},
                                {"1.3.6.1.4.1.8743.1.3.2.3", sequence}});
      if (sender.Send(FPort, trap))
        FSent.fetch_add(1, std::memory_order_relaxed);
      else
        FFailed.fetch_add(1, std::memory_order_relaxed);
    }
    FElapsed = Clock::now() - start;
    FDone.store(true, std::memory_order_release);
  }

  bool Done() const { return FDone.load(std::memory_order_acquire); }
  uint64_t Sent() const { return FSent.load(std::memory_order_relaxed); }
  uint64_t Failed() const { return FFailed.load(std::memory_order_relaxed); }
  // Valid once Done().
  double ElapsedSeconds() const { return std::chrono::duration<double>(FElapsed).count(); }

 private:
  const int FPort;
  const int64_t FRate;
  const int64_t FCount;
  const Clock::duration FTimeLimit;
  std::atomic<uint64_t> FSent{0};
  std::atomic<uint64_t> FFailed{0};
  std::atomic<bool> FDone{false};
  Clock::duration FElapsed{};
};

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--rate R] [--seconds S] [--port P] [--filter TEXT]\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C", 1);
  std::setlocale(LC_ALL, "C");
  TApplication application(argc, argv);
  QLocale::setDefault(QLocale::c());

  TTempFolder logFolder;
  TMainWindowSettings settings;
  settings.LogFile = TrapLogPathIn(logFolder.Path().string());
  settings.TrapPort = static_cast<uint16_t>(options.Port);
  settings.Listen = {"127.0.0.1"};
  TfmMain window(settings);
  window.show();
  const TUdpSocket& sock = window.Polling().Listener(0).Socket();
  if (!RunLoop(kProbeIntervalMs, kBindWait, [&] { return sock.IsBound(); })) {
    std::fprintf(stderr, "the window's socket is not bound: %s\n", SocketFailureText(sock.BindFailure()).c_str());
    return 1;
  }
  const int port = sock.LocalPort();
  const uint64_t rssBefore = StatusKiB("VmRSS:");

  const int64_t count = options.Rate * options.Seconds;
  // Pacing slack for a loaded machine; the count bounds the run as well.
  const auto sendLimit = std::chrono::seconds(2 * options.Seconds + 10);
  TStormSender storm(port, options.Rate, count, sendLimit);
  std::printf("port %d sending %lld traps at %lld/s\n", port, static_cast<long long>(count),
              static_cast<long long>(options.Rate));
  std::fflush(stdout);

  Clock::duration maxGap{};
  uint64_t peakRss = rssBefore;
  uint64_t peakHwm = 0;
  int ticks = 0;
  Clock::time_point drainDeadline = Clock::time_point::max();
  uint64_t lastShown = 0;
  Clock::time_point lastShownChange;
  auto last = Clock::now();
  const auto filterDue = last + std::chrono::seconds(options.Seconds) / 2;
  std::optional<Clock::duration> filterTook;
  std::thread sender([&storm] { storm.Run(); });
  RunLoop(kProbeIntervalMs, sendLimit + kDrainWait, [&] {
    const auto now = Clock::now();
    maxGap = std::max(maxGap, now - last);
    last = now;
    if (options.Filter && !filterTook && now >= filterDue) {
      window.Filter1->setText(QString::fromStdString(*options.Filter));
      filterTook = Clock::now() - now;
    }
    if (++ticks % kMemorySampleTicks == 0) {
      peakRss = std::max(peakRss, StatusKiB("VmRSS:"));
      peakHwm = std::max(peakHwm, StatusKiB("VmHWM:"));
    }
    if (!storm.Done()) return false;
    if (drainDeadline == Clock::time_point::max()) {
      drainDeadline = now + kDrainWait;
      lastShownChange = now;
    }
    const uint64_t shown = ShownCount(window);
    if (shown != lastShown) {
      lastShown = shown;
      lastShownChange = now;
    }
    return shown + sock.Loss().Total() >= storm.Sent() || now >= drainDeadline || now - lastShownChange >= kQuietWait;
  });
  sender.join();
  peakRss = std::max(peakRss, StatusKiB("VmRSS:"));
  peakHwm = std::max(peakHwm, StatusKiB("VmHWM:"));

  const uint64_t sent = storm.Sent();
  const uint64_t shown = ShownCount(window);
  const TDatagramLoss loss = sock.Loss();
  const uint64_t lost = loss.Total();  // without the socket's count: sent > shown ? sent - shown : 0

  std::printf("sent %llu in %.2f s (%llu send failures)\n", static_cast<unsigned long long>(sent),
              storm.ElapsedSeconds(), static_cast<unsigned long long>(storm.Failed()));
  // The cross-check: once every trap is accounted for, sent minus shown equals the loss.
  std::printf("lost_system %llu lost_queue_full %llu sent_minus_shown %llu\n",
              static_cast<unsigned long long>(loss.System), static_cast<unsigned long long>(loss.QueueFull),
              static_cast<unsigned long long>(sent > shown ? sent - shown : 0));
  std::printf("rss_mib before %.1f peak_sampled %.1f after %.1f\n", MiB(rssBefore), MiB(peakRss),
              MiB(StatusKiB("VmRSS:")));
  std::printf("shown %llu lost %llu max_gap_ms %.1f peak_rss_mib %.1f", static_cast<unsigned long long>(shown),
              static_cast<unsigned long long>(lost), std::chrono::duration<double, std::milli>(maxGap).count(),
              MiB(std::max(peakRss, peakHwm)));
  if (filterTook)
    std::printf(" filter_ms %.1f showing %lld of %lld", std::chrono::duration<double, std::milli>(*filterTook).count(),
                static_cast<long long>(window.Model().Filter().ShownEntryCount()),
                static_cast<long long>(window.Model().Filter().EntryCount()));
  std::printf("\n");
  return 0;
}

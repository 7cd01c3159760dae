// Sends copies of one trap datagram to a receiver on 127.0.0.1, paced to a rate, so that a
// measuring script can count how many the receiver shows. Python cannot keep 100,000 datagrams a
// second on two cores; sendmmsg in small batches against a steady clock can.
//
// Each copy carries its own sequence number, written in decimal over the digits that follow a
// marker in the template ("seq=000000" in the captured trap), so that the receiver's output can be
// matched to what was sent. The destination is always 127.0.0.1: there is no option for any other
// address and nothing is resolved. Every run is bounded by its count and by --max-seconds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t MaxDatagram = 65507;
constexpr std::size_t MinDigits = 6;
constexpr std::size_t MaxDigits = 18;  // 10^18 still fits in 64 bits
constexpr unsigned MaxBatch = 1024;
constexpr double MaxSecondsLimit = 3600;
// The kernel refuses a datagram only for a moment (ENOBUFS, or EAGAIN on a full send buffer);
// past this many short waits in a row something else is wrong.
constexpr int MaxRetries = 2000;
constexpr auto RetryWait = std::chrono::microseconds(200);

struct TOptions {
  std::string TemplatePath;
  std::uint16_t Port = 0;
  std::uint64_t Count = 0;
  std::uint64_t Rate = 0;  // per second; 0 = as fast as the kernel takes them
  double MaxSeconds = 60;
  std::string Marker = "seq=";
  unsigned Batch = 16;
};

const char* const Usage =
    "usage: trap_flood --template FILE --port N --count C [--rate PER_SECOND] [--max-seconds S]\n"
    "                  [--marker TEXT] [--batch B]\n"
    "Sends C copies of the datagram in FILE to 127.0.0.1:N, each with its sequence number written\n"
    "over the 6 or more digits after TEXT (default \"seq=\"), paced to PER_SECOND (0 = unpaced),\n"
    "stopping after S seconds (default 60) at the latest.\n";

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseArgs(int argc, char** argv, TOptions& options) {
  bool haveTemplate = false, havePort = false, haveCount = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 == argc) {
      std::fprintf(stderr, "trap_flood: %s needs a value\n", argv[i]);
      return false;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--template") {
      options.TemplatePath = value;
      haveTemplate = true;
    } else if (arg == "--port") {
      ok = ParseNumber(value, options.Port) && options.Port != 0;
      havePort = true;
    } else if (arg == "--count") {
      ok = ParseNumber(value, options.Count) && options.Count > 0;
      haveCount = true;
    } else if (arg == "--rate") {
      ok = ParseNumber(value, options.Rate);
    } else if (arg == "--max-seconds") {
      ok = ParseNumber(value, options.MaxSeconds) && options.MaxSeconds > 0 && options.MaxSeconds <= MaxSecondsLimit;
    } else if (arg == "--marker") {
      options.Marker = value;
      ok = !value.empty();
    } else if (arg == "--batch") {
      ok = ParseNumber(value, options.Batch) && options.Batch > 0 && options.Batch <= MaxBatch;
    } else {
      std::fprintf(stderr, "trap_flood: unknown option '%s'\n", argv[i - 1]);
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "trap_flood: bad value '%s' for %s\n", argv[i], argv[i - 1]);
      return false;
    }
  }
  if (!haveTemplate || !havePort || !haveCount) {
    std::fputs("trap_flood: --template, --port and --count are required\n", stderr);
    return false;
  }
  return true;
}

bool ReadTemplate(const std::string& path, std::vector<char>& datagram) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  datagram.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad() && !datagram.empty() && datagram.size() <= MaxDatagram;
}

// Right-aligned, zero-filled; the caller has checked that the number fits.
void WriteSequence(char* digits, std::size_t width, std::uint64_t number) {
  for (std::size_t i = width; i-- > 0; number /= 10) digits[i] = static_cast<char>('0' + number % 10);
}

int OpenSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A large send buffer rides out the moments the receiver's side is slow to take a batch. The
  // forced size needs CAP_NET_ADMIN; without it the plain request is capped by wmem_max.
  int size = 8 << 20;
  if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArgs(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::vector<char> datagram;
  if (!ReadTemplate(options.TemplatePath, datagram)) {
    std::fprintf(stderr, "trap_flood: cannot read a datagram of 1 to %zu octets from %s\n", MaxDatagram,
                 options.TemplatePath.c_str());
    return 2;
  }
  const auto found = std::search(datagram.begin(), datagram.end(), options.Marker.begin(), options.Marker.end());
  if (found == datagram.end()) {
    std::fprintf(stderr, "trap_flood: marker '%s' not in the template\n", options.Marker.c_str());
    return 2;
  }
  const std::size_t at = static_cast<std::size_t>(found - datagram.begin()) + options.Marker.size();
  std::size_t width = 0;
  while (at + width < datagram.size() && datagram[at + width] >= '0' && datagram[at + width] <= '9') ++width;
  std::uint64_t limit = 1;
  for (std::size_t i = 0; i < std::min(width, MaxDigits); ++i) limit *= 10;
  if (width < MinDigits || width > MaxDigits || options.Count > limit) {
    std::fprintf(stderr,
                 "trap_flood: the %zu digits after the marker cannot number %llu datagrams (%zu to %zu digits)\n",
                 width, static_cast<unsigned long long>(options.Count), MinDigits, MaxDigits);
    return 2;
  }

  const int fd = OpenSocket();
  if (fd < 0) {
    std::fprintf(stderr, "trap_flood: socket: %s\n", std::strerror(errno));
    return 1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(options.Port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  const unsigned batch = options.Batch;
  const std::size_t size = datagram.size();
  std::vector<char> buffers(batch * size);
  std::vector<iovec> iov(batch);
  std::vector<mmsghdr> messages(batch);
  for (unsigned i = 0; i < batch; ++i) {
    std::copy(datagram.begin(), datagram.end(), buffers.begin() + static_cast<std::ptrdiff_t>(i * size));
    iov[i] = {buffers.data() + i * size, size};
    messages[i].msg_hdr = {};
    messages[i].msg_hdr.msg_name = &to;
    messages[i].msg_hdr.msg_namelen = sizeof to;
    messages[i].msg_hdr.msg_iov = &iov[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }

  const auto start = Clock::now();
  const auto cap =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.MaxSeconds));
  std::uint64_t sent = 0;
  std::string stoppedBy;
  while (sent < options.Count && stoppedBy.empty()) {
    if (options.Rate != 0) {
      // Due times come from the count sent so far, so a late wake-up is made up by the next batches.
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   static_cast<double>(sent) / static_cast<double>(options.Rate)));
      std::this_thread::sleep_until(std::min(due, cap));
    }
    if (Clock::now() >= cap) {
      stoppedBy = "the time cap";
      break;
    }
    const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(batch, options.Count - sent));
    for (unsigned i = 0; i < n; ++i) WriteSequence(buffers.data() + i * size + at, width, sent + i);
    unsigned done = 0;
    int retries = 0;
    while (done < n) {
      const int r = sendmmsg(fd, messages.data() + done, n - done, 0);
      if (r > 0) {
        done += static_cast<unsigned>(r);
        sent += static_cast<unsigned>(r);
        retries = 0;
        continue;
      }
      const int error = errno;
      if (r < 0 && error == EINTR) continue;
      if (r < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) && retries < MaxRetries &&
          Clock::now() < cap) {
        ++retries;
        std::this_thread::sleep_for(RetryWait);
        continue;
      }
      stoppedBy = r < 0 ? std::string("sendmmsg: ") + std::strerror(error) : std::string("sendmmsg sent nothing");
      if (Clock::now() >= cap) stoppedBy = "the time cap";
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);

  std::printf("trap_flood: sent %llu of %llu in %.3f s (%.0f/s)\n", static_cast<unsigned long long>(sent),
              static_cast<unsigned long long>(options.Count), seconds,
              seconds > 0 ? static_cast<double>(sent) / seconds : 0.0);
  if (!stoppedBy.empty()) {
    std::fprintf(stderr, "trap_flood: stopped early by %s\n", stoppedBy.c_str());
    return 1;
  }
  return 0;
}

#include "snmp/datagramreader.h"

#include <linux/sock_diag.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Datagrams taken per system call: enough to make the call's cost small against the copying.
constexpr unsigned BatchSize = 32;
// Once asked to stop with what waits, at most this many more are taken, so that a storm that is
// still going on cannot hold the stop back.
constexpr size_t StopTakeLimit = 65536;
constexpr size_t ControlSize = CMSG_SPACE(sizeof(uint32_t));

// The buffers of one recvmmsg call.
class TBatchBuffers {
 public:
  explicit TBatchBuffers(size_t MaxDatagramSize) : FMaxSize(MaxDatagramSize), FData(BatchSize * MaxDatagramSize) {}

  // Readies every message for the next call: the lengths the system overwrote are set back.
  mmsghdr* Prepared() {
    for (unsigned i = 0; i < BatchSize; ++i) {
      FIov[i] = {FData.data() + i * FMaxSize, FMaxSize};
      msghdr& h = FHeaders[i].msg_hdr;
      h = {};
      h.msg_name = &FSenders[i];
      h.msg_namelen = sizeof FSenders[i];
      h.msg_iov = &FIov[i];
      h.msg_iovlen = 1;
      h.msg_control = FControl[i].data();
      h.msg_controllen = ControlSize;
      FHeaders[i].msg_len = 0;
    }
    return FHeaders.data();
  }

  const mmsghdr& Header(unsigned i) const { return FHeaders[i]; }
  const char* Data(unsigned i) const { return FData.data() + i * FMaxSize; }

 private:
  size_t FMaxSize;
  std::vector<char> FData;
  std::array<mmsghdr, BatchSize> FHeaders{};
  std::array<iovec, BatchSize> FIov{};
  std::array<sockaddr_storage, BatchSize> FSenders{};
  std::array<std::array<unsigned char, ControlSize>, BatchSize> FControl{};
};

// The sender's numeric text: IPv4 by hand, as it is nearly always, other families by the system.
void SenderText(const sockaddr* sender, socklen_t length, std::string& text) {
  text.clear();
  if (length == 0) return;
  if (sender->sa_family == AF_INET) {
    const auto* octets = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(sender)->sin_addr);
    char dotted[16];
    char* at = dotted;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) *at++ = '.';
      const unsigned v = octets[i];
      if (v >= 100) *at++ = static_cast<char>('0' + v / 100);
      if (v >= 10) *at++ = static_cast<char>('0' + v / 10 % 10);
      *at++ = static_cast<char>('0' + v % 10);
    }
    text.assign(dotted, at);
    return;
  }
  char host[NI_MAXHOST];
  if (getnameinfo(sender, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST | NI_NUMERICSERV) == 0) text = host;
}

// Fills Datagram with one received message, reusing its storage.
void FillDatagram(TDatagram& datagram, const mmsghdr& message, const char* data) {
  datagram.Bytes.assign(data, message.msg_len);
  datagram.Truncated = (message.msg_hdr.msg_flags & MSG_TRUNC) != 0;
  const auto* sender = static_cast<const sockaddr*>(message.msg_hdr.msg_name);
  SenderText(sender, message.msg_hdr.msg_namelen, datagram.SenderIP);
  datagram.SenderPort = 0;
  if (sender->sa_family == AF_INET)
    datagram.SenderPort = ntohs(reinterpret_cast<const sockaddr_in*>(sender)->sin_port);
  else if (sender->sa_family == AF_INET6)
    datagram.SenderPort = ntohs(reinterpret_cast<const sockaddr_in6*>(sender)->sin6_port);
}

// The system's drop counter at the time the datagram was queued, when it came with one.
bool DropCounterOf(const msghdr& header, uint32_t& counter) {
  for (const cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(const_cast<msghdr*>(&header), const_cast<cmsghdr*>(c))) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
      std::memcpy(&counter, CMSG_DATA(c), sizeof counter);
      return true;
    }
  }
  return false;
}

}  // namespace

TDatagramReader::TDatagramReader(int Socket, size_t MaxDatagramSize, TDatagramQueue& Queue)
    : FSocket(Socket), FMaxDatagramSize(MaxDatagramSize), FQueue(Queue) {
  // Each datagram then carries the system's drop count, so loss shows while a storm goes on.
  const int on = 1;
  setsockopt(FSocket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  FThread = std::thread([this] { Run(); });
}

TDatagramReader::~TDatagramReader() {
  Stop(false);
  if (FWake >= 0) close(FWake);
}

void TDatagramReader::Stop(bool TakeWaiting) {
  if (!FThread.joinable()) return;
  FTakeWaiting.store(TakeWaiting);
  FStopping.store(true);
  const uint64_t one = 1;
  while (FWake >= 0 && write(FWake, &one, sizeof one) < 0 && errno == EINTR) {
  }
  FThread.join();
}

void TDatagramReader::Run() {
  TBatchBuffers buffers(FMaxDatagramSize);
  std::vector<TDatagram> batch;
  batch.reserve(BatchSize);
  FQueue.Refill(batch, BatchSize);
  size_t takenAfterStop = 0;
  for (;;) {
    const int n = recvmmsg(FSocket, buffers.Prepared(), BatchSize, MSG_DONTWAIT, nullptr);
    const int error = n < 0 ? errno : 0;
    if (n > 0) {
      for (int i = 0; i < n; ++i) {
        const mmsghdr& message = buffers.Header(static_cast<unsigned>(i));
        uint32_t counter = 0;
        if (DropCounterOf(message.msg_hdr, counter)) NoteSystemDrops(counter);
        FillDatagram(batch[static_cast<size_t>(i)], message, buffers.Data(static_cast<unsigned>(i)));
      }
      batch.resize(static_cast<size_t>(n));
      FQueue.Push(batch);
      FQueue.Refill(batch, BatchSize);
      if (FStopping.load()) {
        if (!FTakeWaiting.load()) return;
        takenAfterStop += static_cast<size_t>(n);
        if (takenAfterStop >= StopTakeLimit) return;
      }
      continue;
    }
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Nothing waits: the system's own count is exact now, also for drops that no later
      // datagram would carry.
      ReadSystemDrops();
      if (FStopping.load()) return;
      std::array<pollfd, 2> ready{{{FSocket, POLLIN, 0}, {FWake, POLLIN, 0}}};
      // Without the eventfd the wait is cut into short pieces, so a stop is still seen.
      poll(ready.data(), ready.size(), FWake >= 0 ? -1 : 100);
    } else {
      // A failed read is tried again shortly rather than at once, so that a lasting error
      // cannot spin.
      if (FStopping.load()) return;
      pollfd wake{FWake, POLLIN, 0};
      poll(&wake, 1, 10);
    }
  }
}

void TDatagramReader::NoteSystemDrops(uint32_t Counter) {
  const uint32_t added = Counter - FLastDropCounter;
  // An older reading than the last one (a datagram queued before it) adds nothing.
  if (added == 0 || added >= 0x80000000u) return;
  FLastDropCounter = Counter;
  FSystemDrops.fetch_add(added, std::memory_order_relaxed);
}

void TDatagramReader::ReadSystemDrops() {
  std::array<uint32_t, SK_MEMINFO_VARS> meminfo{};
  socklen_t len = sizeof meminfo;
  if (getsockopt(FSocket, SOL_SOCKET, SO_MEMINFO, meminfo.data(), &len) == 0 && len > SK_MEMINFO_DROPS * sizeof(uint32_t))
    NoteSystemDrops(meminfo[SK_MEMINFO_DROPS]);
}

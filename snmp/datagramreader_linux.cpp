#include "snmp/datagramreader.h"

#include "snmp/sendertext.h"

#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Datagrams taken per system call: enough to make the call's cost small against the copying.
constexpr unsigned BatchSize = 32;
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

// Fills Datagram with one received message, reusing its storage.
void FillDatagram(TDatagram& datagram, const mmsghdr& message, const char* data) {
  datagram.Bytes.assign(data, message.msg_len);
  datagram.Truncated = (message.msg_hdr.msg_flags & MSG_TRUNC) != 0;
  SetSender(datagram, static_cast<const sockaddr*>(message.msg_hdr.msg_name), message.msg_hdr.msg_namelen);
}

// The system's drop counter at the time the datagram was queued, when it came with one.
bool DropCounterOf(const msghdr& header, uint32_t& counter) {
  for (const cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr;
       c = CMSG_NXTHDR(const_cast<msghdr*>(&header), const_cast<cmsghdr*>(c))) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
      std::memcpy(&counter, CMSG_DATA(c), sizeof counter);
      return true;
    }
  }
  return false;
}

// The system's drop counter of the socket as it is now.
bool SocketDropCounter(int socket, uint32_t& counter) {
  std::array<uint32_t, SK_MEMINFO_VARS> meminfo{};
  socklen_t len = sizeof meminfo;
  if (getsockopt(socket, SOL_SOCKET, SO_MEMINFO, meminfo.data(), &len) != 0 ||
      len <= SK_MEMINFO_DROPS * sizeof(uint32_t))
    return false;
  counter = meminfo[SK_MEMINFO_DROPS];
  return true;
}

}  // namespace

void TDatagramReader::Prepare() {
  // Each datagram then carries the system's drop count, so loss shows while a storm goes on.
  const int on = 1;
  setsockopt(static_cast<int>(FSocket), SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void TDatagramReader::Release() {
  if (FWake >= 0) close(static_cast<int>(FWake));
}

void TDatagramReader::Wake() {
  const uint64_t one = 1;
  while (FWake >= 0 && write(static_cast<int>(FWake), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void TDatagramReader::Run() {
  TBatchBuffers buffers(FMaxDatagramSize);
  std::vector<TDatagram> batch;
  batch.reserve(BatchSize);
  FQueue.Refill(batch, BatchSize);
  const int socket = static_cast<int>(FSocket);
  const int wake = static_cast<int>(FWake);
  size_t takenAfterStop = 0;
  for (;;) {
    const int n = recvmmsg(socket, buffers.Prepared(), BatchSize, MSG_DONTWAIT, nullptr);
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
      if (StopAfter(takenAfterStop, static_cast<size_t>(n))) return;
      continue;
    }
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Nothing waits: the system's own count is exact now, also for drops that no later
      // datagram would carry.
      if (uint32_t counter = 0; SocketDropCounter(socket, counter)) NoteSystemDrops(counter);
      if (FStopping.load()) return;
      std::array<pollfd, 2> ready{{{socket, POLLIN, 0}, {wake, POLLIN, 0}}};
      // Without the eventfd the wait is cut into short pieces, so a stop is still seen.
      poll(ready.data(), ready.size(), wake >= 0 ? -1 : 100);
    } else {
      // A failed read is tried again shortly rather than at once, so that a lasting error
      // cannot spin.
      if (FStopping.load()) return;
      pollfd woken{wake, POLLIN, 0};
      poll(&woken, 1, 10);
    }
  }
}

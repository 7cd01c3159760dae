// What the socket layer does that only POSIX systems show: errno values, privileged ports for an
// unprivileged user, the draining thread among the process's tasks, descriptors of started programs.
#include "snmp/udpsocket.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/eventwait.h"
#include "support/tempfolder.h"
#include "tests/common/childprocess.h"
#include "tests/snmp/bound_socket.h"

namespace {

// 0.0.0.0/8 names this host (RFC 1122) and is never an interface's address, so the bind is refused;
// a bind sends nothing anywhere. All of 127.0.0.0/8 would bind on Linux, and Wine binds any address.
TEST(UdpSocket, AddressNotOfAnInterfaceIsRefused) {
  TUdpSocket sock;
  EXPECT_FALSE(sock.Bind("0.0.0.1", 0));
  EXPECT_EQ(sock.BindFailure().Error, TSocketError::AddressNotAvailable);
  EXPECT_EQ(sock.BindFailure().SystemCode, EADDRNOTAVAIL);
  EXPECT_FALSE(sock.IsBound());
}

// Binding a privileged port without the right to: run in a child that gives up root first.
TEST(UdpSocket, PrivilegedPortIsPermissionDenied) {
  std::ifstream startFile("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int unprivilegedStart = 1024;
  startFile >> unprivilegedStart;
  if (unprivilegedStart <= 1) GTEST_SKIP() << "every port is unprivileged here";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    TUdpSocket sock;
    const bool denied = !sock.Bind("127.0.0.1", 1) && !sock.IsBound() &&
                        sock.BindFailure().Error == TSocketError::PermissionDenied &&
                        SocketFailureText(sock.BindFailure()) == "permission denied";
    _exit(denied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not give up root";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bind of port 1 was not refused as permission denied";
}

// The threads of this process.
size_t ThreadCount() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

TEST(UdpSocket, DestroyingASocketEndsTheThreadThatWaitsOnIt) {
  const size_t before = ThreadCount();
  {
    auto sock = BoundSocket();
    EXPECT_EQ(ThreadCount(), before);  // nothing drains before the first receive
    EXPECT_EQ(sock->Receive(std::chrono::milliseconds(1)), TReceiveResult::NothingArrived);
    EXPECT_EQ(ThreadCount(), before + 1);
  }
  // The thread is joined; the system may take a moment to forget it.
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == before; }));
}

TEST(UdpSocket, SystemSocketIsNotInheritedByStartedPrograms) {
  auto sock = BoundSocket();
  ASSERT_TRUE(sock->IsBound());
  TTempFolder folder;
  const std::string listing = folder / "fds.txt";
  TChildProcess child({"/bin/ls", "-l", "/proc/self/fd/"}, {}, listing, listing);
  ASSERT_TRUE(child.Wait(kEventWait));
  EXPECT_EQ(ReadFile(listing).find("socket:"), std::string::npos) << ReadFile(listing);
}

}  // namespace

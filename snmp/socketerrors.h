// The socket layer's last-error codes: Winsock's, on every platform, so that callers see the same
// numbers everywhere. On Windows they are the system's own, under the system's names.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#else
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;  // permission denied (a privileged port without the right)
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;  // refused re-bind
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;  // datagram longer than the buffer
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;     // another socket holds the port
constexpr int WSAEADDRNOTAVAIL = 10049;  // the address is not one of this machine's
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNRESET = 10054;  // readable but nothing waiting (an empty datagram)
constexpr int WSAENOBUFS = 10055;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;  // nothing arrived in time
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSATYPE_NOT_FOUND = 10109;  // the port text names no known service
constexpr int WSAHOST_NOT_FOUND = 11001;  // the address text is not a numeric address
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;

// The Winsock code for a POSIX errno value; values without an equivalent are kept as they are.
int WinsockError(int errnoValue);
#endif

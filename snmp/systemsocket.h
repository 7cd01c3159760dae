// The system's datagram sockets: the few calls in which the platforms' socket libraries differ.
// Everything else of the socket layer is written once, against the calls both share (bind,
// getsockname, inet_pton). One implementation per platform is built. Only the socket layer's own
// files include this header, and with it the system's socket headers.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "snmp/socketerror.h"
#include "snmp/sockethandle.h"

// Readies the socket library once per process (Winsock's WSAStartup); false when it cannot be.
bool StartSocketLibrary();

// A new UDP socket of Family (AF_INET or AF_INET6, one family only), asking the system for a
// receive buffer of ReceiveBufferSize bytes (0: the system's default); NoSystemSocket on failure
// (see LastSocketFailure).
TSystemSocket OpenDatagramSocket(int Family, int ReceiveBufferSize);
void CloseSystemSocket(TSystemSocket Socket);

// Why the last socket call that failed on this thread failed.
TSocketFailure LastSocketFailure();

// The answers the program sends (RFC 3416 4.2.7, RFC 3412 7.1, RFC 3414 3.1): the Response to an
// InformRequest, and the Reports of its authoritative SNMPv3 engine. Octets in, octets out: the
// caller decides whether to send them and where to.
//
// Each one is made only from a datagram the frame reads (messageframe.h) and the record that
// decoded it, and never for a Trap-PDU, an SNMPv2-Trap, a Response or a Report. A Response is
// never longer than the datagram it answers and a Report is shorter than 200 octets: none is made
// otherwise, so that no sender, however forged its address, gets more octets back than it sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "snmp/usmengine.h"

class TSNMPRec;

// The most octets a Report takes.
inline constexpr std::size_t MaxReportSize = 199;

// The msgMaxSize of every SNMPv3 message sent: the largest UDP datagram over IPv4.
inline constexpr int32_t LocalMaxMessageSize = 65507;

// The Response to the InformRequest in Datagram, which Record has decoded with its table of users
// (Record.Users) and the engine checked: the same request-id and variable bindings, error-status
// and error-index 0. SNMPv2c with the same community; SNMPv3 with the same msgID, user and context,
// at the same security level: authenticated with the user's key localised to Engine's id, and
// encrypted (with a new salt) when the inform was, Engine's boots and time in its header. None for
// any other message, or one that cannot be answered within the datagram's size.
std::optional<std::string> InformResponse(std::string_view Datagram, TSNMPRec& Record, TLocalEngine& Engine);

// The Report that answers a request turned away as Why, with Count the usmStats counter's value,
// for the SNMPv3 request in Datagram that Record decoded: UnknownEngineId (discovery, RFC 3414 4)
// unauthenticated, with Engine's id, boots and time; NotInTimeWindow authenticated with the user's
// key localised to Engine's id and not encrypted (RFC 3414 3.2 step 7a). Both carry the request's
// msgID, user name and request-id. None for every other outcome, for a message that is not a
// request (msgFlags reportable and a PDU of the confirmed class, read in plaintext or decrypted),
// and for a Report that would take more than MaxReportSize octets.
std::optional<std::string> UsmReport(std::string_view Datagram, TSNMPRec& Record, TUsmOutcome Why, uint64_t Count,
                                     TLocalEngine& Engine);

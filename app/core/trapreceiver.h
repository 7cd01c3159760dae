// What the polling cycle needs of the trap receiver, and its adapter over TSNMPSend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TSNMPRec;
class TSNMPSend;

// Outcome of one receive. Only NothingWaiting ends a receive loop: a datagram that did not
// decode is gone from the socket, and the datagrams behind it are still worth taking at once.
enum class TReceiveOutcome { Received, Undecodable, NothingWaiting };

// The receiver as the cycle sees it: one message per ReceiveTrap, and after Received the
// decoded reply's trap fields and bindings and the sender's address, valid until the next call.
class TTrapReceiver {
 public:
  virtual ~TTrapReceiver() = default;
  virtual TReceiveOutcome ReceiveTrap() = 0;
  // The message's version field: 0 SNMPv1, 1 SNMPv2c, 3 SNMPv3.
  virtual int32_t Version() const = 0;
  virtual const std::string& OldTrapEnterprise() const = 0;
  virtual const std::string& OldTrapHost() const = 0;
  // The generic-trap code (0 coldStart .. 5 egpNeighborLoss, 6 enterpriseSpecific).
  virtual int32_t OldTrapGen() const = 0;
  virtual int32_t OldTrapSpec() const = 0;
  virtual int32_t OldTrapTimeTicks() const = 0;
  virtual size_t BindingCount() const = 0;
  virtual std::string_view BindingObjectId(size_t Index) const = 0;
  virtual std::string_view BindingValueText(size_t Index) const = 0;
  virtual int32_t BindingValueTag(size_t Index) const = 0;
  // The address the datagram came from, and its size in octets.
  virtual const std::string& HostIP() const = 0;
  virtual size_t DatagramSize() const = 0;
};

// The trap fields and bindings of a decoded record; receiving, and the sender, are the subclass's.
class TRecordTrapReceiver : public TTrapReceiver {
 public:
  explicit TRecordTrapReceiver(const TSNMPRec& Record) : FRecord(Record) {}
  int32_t Version() const override;
  const std::string& OldTrapEnterprise() const override;
  const std::string& OldTrapHost() const override;
  int32_t OldTrapGen() const override;
  int32_t OldTrapSpec() const override;
  int32_t OldTrapTimeTicks() const override;
  size_t BindingCount() const override;
  std::string_view BindingObjectId(size_t Index) const override;
  std::string_view BindingValueText(size_t Index) const override;
  int32_t BindingValueTag(size_t Index) const override;

 private:
  const TSNMPRec& FRecord;
};

// The receiver over the program's TSNMPSend (owned by the window or the console, not here): its
// reply record and the sender of the last datagram.
class TSnmpTrapReceiver : public TRecordTrapReceiver {
 public:
  explicit TSnmpTrapReceiver(TSNMPSend& Snmp);
  TReceiveOutcome ReceiveTrap() override;
  const std::string& HostIP() const override;
  size_t DatagramSize() const override;

 private:
  TSNMPSend& FSnmp;
};

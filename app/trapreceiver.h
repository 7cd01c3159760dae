// What the polling cycle needs of the trap receiver, and its adapter over TSNMPSend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  virtual const std::string& OldTrapEnterprise() const = 0;
  virtual const std::string& OldTrapHost() const = 0;
  virtual int32_t OldTrapSpec() const = 0;
  virtual int32_t OldTrapTimeTicks() const = 0;
  virtual size_t BindingCount() const = 0;
  virtual const std::string& BindingObjectId(size_t Index) const = 0;
  virtual const std::string& BindingValueText(size_t Index) const = 0;
  virtual int32_t BindingValueTag(size_t Index) const = 0;
  // The address the datagram came from.
  virtual const std::string& HostIP() const = 0;
};

// TTrapReceiver over the program's TSNMPSend (owned by the window or the console, not here).
class TSnmpTrapReceiver : public TTrapReceiver {
 public:
  explicit TSnmpTrapReceiver(TSNMPSend& Snmp) : FSnmp(Snmp) {}
  TReceiveOutcome ReceiveTrap() override;
  const std::string& OldTrapEnterprise() const override;
  const std::string& OldTrapHost() const override;
  int32_t OldTrapSpec() const override;
  int32_t OldTrapTimeTicks() const override;
  size_t BindingCount() const override;
  const std::string& BindingObjectId(size_t Index) const override;
  const std::string& BindingValueText(size_t Index) const override;
  int32_t BindingValueTag(size_t Index) const override;
  const std::string& HostIP() const override;

 private:
  TSNMPSend& FSnmp;
};

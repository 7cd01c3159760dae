// The answers of snmpanswer.h to arbitrary datagrams, and the strict frame they are read from: a
// record with a table of users at every level decodes each input as the receiver's Reply does,
// then every answer is asked for. An answer that is made must keep its promises: a Response no
// longer than the datagram, a Report shorter than 200 octets, and each one a message the decoder
// reads back, with its user's key where it is authenticated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "snmp/messageframe.h"
#include "snmp/snmpanswer.h"
#include "snmp/snmprec.h"
#include "snmp/usmuser.h"

namespace {

// The engine of the seed fuzz/corpus/v3-noauth-inform.bin.
const std::string kEngineId("\x80\x00\x22\x27\x05\x01\x02\x03\x04\x05\x06\x07\x08", 13);

TUsmUsers Users() {
  TUsmUsers users;
  users.Add({"guest", TV3Auth::AuthMD5, TSecretBytes(), std::nullopt, TSecretBytes()});
  users.Add({"authuser", TV3Auth::AuthSHA256, TSecretBytes("maplesyrup"), std::nullopt, TSecretBytes()});
  users.Add(
      {"privuser", TV3Auth::AuthSHA1, TSecretBytes("maplesyrup"), TV3Priv::PrivAES256, TSecretBytes("maplesyrup")});
  return users;
}

// Whether the decoder reads Answer as a message of PduType.
bool ReadsBack(const std::string& Answer, int32_t PduType, const TUsmUsers* Users) {
  TSNMPRec read;
  read.Users = Users;
  return read.ParseMessage(Answer) && read.PDUType == PduType;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TUsmUsers users = Users();
  static TLocalEngine engine(kEngineId, 3);
  static TSNMPRec record;
  record.Users = &users;
  const std::string message(reinterpret_cast<const char*>(data), size);
  record.ParseMessage(message);
  if (const std::optional<TMessageFrame> frame = ReadMessageFrame(message)) {
    if (frame->Version != 0 && frame->Version != 1 && frame->Version != 3) std::abort();
  }
  if (const std::optional<std::string> response = InformResponse(message, record, engine)) {
    if (response->size() > size || !ReadsBack(*response, 0xA2, record.Version == 3 ? &users : nullptr)) std::abort();
  }
  for (const TUsmOutcome why : {TUsmOutcome::UnknownEngineId, TUsmOutcome::NotInTimeWindow}) {
    if (const std::optional<std::string> report = UsmReport(message, record, why, 7, engine)) {
      const TUsmUsers* reader = why == TUsmOutcome::NotInTimeWindow ? &users : nullptr;
      if (report->size() > MaxReportSize || !ReadsBack(*report, 0xA8, reader)) std::abort();
    }
  }
  return 0;
}

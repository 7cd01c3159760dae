// The polling behind every front end (the console, the Qt window, the Win32 window): the listeners
// on the trap port, the receiver over them, the catalogue, the rules and the repeats folded, the
// outputs (the front end's pane and the log, the rules' programs and syslog destinations, then
// what the front end adds), the clock, and the cycle. A new front end, or a new
// setting, is made here once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/actionrunner.h"
#include "app/core/clock.h"
#include "app/core/forwardoutput.h"
#include "app/core/historyoutput.h"
#include "app/core/logoutput.h"
#include "app/core/panelines.h"
#include "app/core/pollcycle.h"
#include "app/core/repeatfolder.h"
#include "app/core/rulematch.h"
#include "app/core/trapcatalogue.h"
#include "app/core/traplog.h"
#include "app/core/trapoutput.h"
#include "app/core/trapreceiver.h"
#include "snmp/traplistener.h"
#include "snmp/usmuser.h"

// What the command line and the configuration file set (the program: PollingSettings in
// app/cli/commandline.h), and tests change.
struct TPollingSettings {
  std::string LogFile;              // the log file (see logplace.h)
  uint16_t TrapPort = 162;          // the port every listener binds
  std::vector<std::string> Listen;  // the addresses bound, a listener each; none: every IPv4 address
  bool LogToFile = false;           // start with logging on (--log)
  TAcceptedVersions Accepted;       // the notification versions shown
  TUsmUsers Users;                  // the SNMPv3 users whose messages are checked and decrypted
  std::string ConfigurationFile;    // the configuration file read; empty: none
  // The SNMPv3 engine (app/core/enginestate.h keeps it between runs) and whether informs are
  // answered ([notifications] answer-informs).
  TAnswering Answering;
  TEnterpriseSelection Enterprises;           // whose traps are shown ([notifications] enterprises)
  std::shared_ptr<const TMibTree> Mibs;       // the MIB modules loaded; none: those built into the program
  std::vector<TRule> Rules;                   // [rule NAME] sections, in order
  std::chrono::milliseconds RepeatWindow{0};  // [repeats] window; 0: nothing folded
  std::string HistoryFile;                    // the history store (--history-file, or the state folder's); empty: none
  THistoryRetention HistoryRetention;         // [history] keep and max-size
};

class TPolling {
 public:
  // A listener for each of the settings' addresses on their port; the first cycle binds them. Lines is the front end's
  // pane, Timer its timer, LogToFile tells whether logging is on.
  TPolling(const TPollingSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer, std::function<bool()> LogToFile);
  TPolling(const TPolling&) = delete;
  TPolling& operator=(const TPolling&) = delete;

  size_t ListenerCount() const { return FListeners.size(); }
  TTrapListener& Listener(size_t Index) { return *FListeners[Index]; }
  TPollCycle& Cycle() { return FCycle; }
  const TPollCycle& Cycle() const { return FCycle; }
  // The outputs every trap shown goes to; a front end adds its own after the pane and the log.
  TTrapOutputs& Outputs() { return FOutputs; }
  // Adds the history store, where the settings name one, as the last output: a front end calls it
  // once it has added its own, so that a trap is kept in the history only once it was shown.
  void AddHistory();
  // The history output once added; none without a history file.
  THistoryOutput* History() { return FHistory; }
  const THistoryOutput* History() const { return FHistory; }
  TLogOutput& Log() { return FLog; }
  const TLogOutput& Log() const { return FLog; }
  TLogQueue& LogQueue() { return FLogQueue; }
  const TLogQueue& LogQueue() const { return FLogQueue; }
  const TTrapLogFile& LogFile() const { return FLogFile; }

  // Whether the listeners are bound: "listening on UDP 0.0.0.0:162 and [::]:162" once all are,
  // with "; UDP [::]:162: <reason>, retrying" for each that failed its last bind (bindfailure.h),
  // and "opening UDP ..." for those not tried yet. A failure on port 162 that Windows' SNMP Trap
  // service causes says so, and how to stop it (TrapServiceHint).
  std::string PortState() const;
  // Where traps are listened for, in short: "UDP 162" (the port bound, or to be bound), or, when
  // the settings named addresses, "UDP 127.0.0.1:162 and [::1]:162".
  std::string ListeningText() const;
  // The traps shown, lost and ignored: "1520 traps shown", "1520 traps shown, 12 lost, 3 ignored".
  std::string Count() const;
  // The ignored datagrams by reason, for the count's tooltip: "3 ignored: 2 not decodable, 1 of
  // another enterprise", then the SNMPv3 engine's counters once any is not zero ("; SNMPv3: 1
  // unknown engine ID, 1 wrong digest", usmengine.h); empty while none was.
  std::string IgnoredByReason() const;
  // What was answered: "3 informs answered, 1 report sent", with ", 2 answers held back" once
  // any was (trapreceiver.h); empty while nothing was.
  std::string AnswersText() const;
  const TUsmEngine& Engine() const { return FReceiver.Engine(); }
  const TTrapCatalogue& Catalogue() const { return FCatalogue; }

  // Lines about the rules' programs and syslog destinations since the last call: a program that
  // failed or was killed, actions skipped, a destination that cannot be reached or lost messages.
  std::vector<std::string> TakeRuleNotices();
  // "3 actions run, 90 skipped; 2 syslog messages lost": empty while none of these happened.
  std::string RulesText() const;
  // Ends the rules' programs as TActionRunner::Stop does, so that RulesText counts every action.
  void EndActions();

  // Datagrams lost by all listeners together.
  TDatagramLoss Loss() const;
  // Stops every listener draining its socket (what was taken is still delivered).
  void StopReceiving();
  // Datagrams taken from the system by all listeners and not yet received.
  size_t QueuedCount() const;

 private:
  // Made in this order, and gone in the reverse: the cycle first, the queue last.
  TLogQueue FLogQueue;
  TUsmUsers FUsers;
  TRuleSet FRules;
  TRepeatFolder FRepeats;
  std::unique_ptr<TActionRunner> FRunner;  // only when a rule runs a program
  bool FAddressesNamed;
  std::vector<std::unique_ptr<TTrapListener>> FListeners;
  TSnmpTrapReceiver FReceiver;
  TTrapLogFile FLogFile;
  TTrapCatalogue FCatalogue;
  TTrapOutputs FOutputs;
  TLogOutput& FLog;
  TForwardOutput* FForward = nullptr;  // only when a rule forwards
  std::string FHistoryFile;
  THistoryRetention FHistoryRetention;
  THistoryOutput* FHistory = nullptr;
  TSystemClock FClock;
  TPollCycle FCycle;
};

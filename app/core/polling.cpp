/*
 * Wires the listeners, receiver, catalogue, outputs and cycle of a front end together and words
 * their state for display. The constructor builds the chain along which a datagram travels: a
 * listener's socket, the receiver over the listeners, the cycle, then the outputs in the order
 * they were added. Outputs for programs and syslog exist only when a rule needs them, so the
 * methods that use them test a pointer first. The text methods keep no state of their own; they
 * read the counters of the sockets, receiver, cycle and rule outputs at each call.
 */
#include "app/core/polling.h"

#include <algorithm>
#include <utility>

#include "app/core/actionoutput.h"
#include "app/core/bindfailure.h"
#include "app/core/counttext.h"
#include "app/core/lossreport.h"
#include "app/core/paneoutput.h"
#include "app/core/trapservicehint.h"
#include "app/system/executable.h"
#include "app/system/portaccess.h"
#include "app/system/trapservice.h"

namespace {

// Each listener keeps the address of Users, not a copy, so the caller's table has to outlive the
// listeners. The constructor passes its own FUsers, which is declared before FListeners, rather
// than the table in Settings.
std::vector<std::unique_ptr<TTrapListener>> MakeListeners(const TPollingSettings& Settings, const TUsmUsers& Users) {
  std::vector<std::unique_ptr<TTrapListener>> listeners;
  // No configured address still gives one listener, on the IPv4 wildcard; ListeningText relies on
  // this.
  const std::vector<std::string> addresses =
      Settings.Listen.empty() ? std::vector<std::string>{"0.0.0.0"} : Settings.Listen;
  for (const std::string& address : addresses) {
    auto& listener = *listeners.emplace_back(std::make_unique<TTrapListener>(address, Settings.TrapPort));
    // Always a table, empty or not: an SNMPv3 message of a user nobody configured is then told
    // apart as an unknown user.
    listener.Reply().Users = &Users;
  }
  return listeners;
}

// The pointers are borrowed: the unique_ptr vector stays the owner and must outlive whoever holds
// the result.
std::vector<TTrapListener*> Pointers(const std::vector<std::unique_ptr<TTrapListener>>& Listeners) {
  std::vector<TTrapListener*> pointers;
  for (const auto& listener : Listeners) pointers.push_back(listener.get());
  return pointers;
}

// The outputs of every front end: its pane first, then the log.
TLogOutput& AddPaneAndLog(TTrapOutputs& Outputs, TPaneLines& Lines, TLogQueue& Queue, const TTrapLogFile& File,
                          std::function<bool()> LogToFile) {
  // The order of the two Add calls is the order of the outputs. The log output is returned because
  // the constructor binds FLog to it.
  Outputs.Add<TPaneOutput>(Lines);
  return Outputs.Add<TLogOutput>(Queue, File, std::move(LogToFile));
}

// "A", "A and B", "A, B and C".
std::string Enumeration(const std::vector<std::string>& Items) {
  std::string text;
  for (size_t i = 0; i < Items.size(); ++i) {
    // The last item takes " and " and the earlier ones a comma: with three items, i = 1 adds ", "
    // and i = 2 adds " and ".
    if (i > 0) text += i + 1 == Items.size() ? " and " : ", ";
    text += Items[i];
  }
  return text;
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order written here.
// FReceiver needs FListeners filled, and FLog needs FOutputs, FLogQueue and FLogFile made, so
// moving a declaration can break this list.
TPolling::TPolling(const TPollingSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer,
                   std::function<bool()> LogToFile)
    : FUsers(Settings.Users),
      FRules(Settings.Rules),
      FRepeats(Settings.RepeatWindow),
      FAddressesNamed(!Settings.Listen.empty()),
      FListeners(MakeListeners(Settings, FUsers)),
      FReceiver(Pointers(FListeners), Settings.Accepted, Settings.Answering),
      FLogFile(Settings.LogFile),
      FCatalogue(Settings.Enterprises, Settings.Mibs),
      FLog(AddPaneAndLog(FOutputs, Lines, FLogQueue, FLogFile, std::move(LogToFile))),
      FHistoryFile(Settings.HistoryFile),
      FHistoryRetention(Settings.HistoryRetention),
      FCycle(FReceiver, FCatalogue, FOutputs, Timer, FClock) {
  FCycle.SetRules(&FRules);
  FCycle.SetRepeats(&FRepeats);
  const auto& rules = FRules.Rules();
  // The runner is made before the output that refers to it, and is declared before FOutputs so
  // that it is destroyed after that output.
  if (std::any_of(rules.begin(), rules.end(), [](const TRule& rule) { return !rule.Run.empty(); })) {
    FRunner = std::make_unique<TActionRunner>();
    FOutputs.Add<TActionOutput>(FRules, *FRunner);
  }
  if (std::any_of(rules.begin(), rules.end(), [](const TRule& rule) { return rule.Forward.has_value(); }))
    FForward = &FOutputs.Add<TForwardOutput>(FRules);
}

std::vector<std::string> TPolling::TakeRuleNotices() {
  std::vector<std::string> notices;
  if (FRunner) notices = FRunner->TakeNotices();
  if (FForward)
    for (std::string& notice : FForward->TakeNotices()) notices.push_back(std::move(notice));
  return notices;
}

// The runner is stopped but not released, so RulesText can still read its counts afterwards.
void TPolling::EndActions() {
  if (FRunner) FRunner->Stop();
}

std::string TPolling::RulesText() const {
  std::string text;
  // Skipped actions count here too, so the text appears even when no action was started.
  if (FRunner && FRunner->Started() + FRunner->Skipped() > 0)
    text = CountText(FRunner->Started(), "action") + " run, " + std::to_string(FRunner->Skipped()) + " skipped";
  if (FForward && FForward->Lost() > 0)
    text += (text.empty() ? "" : "; ") + CountText(FForward->Lost(), "syslog message") + " lost";
  return text;
}

// A second call does nothing, since FHistory is already set; without a history file it stays null.
void TPolling::AddHistory() {
  if (!FHistory && !FHistoryFile.empty()) FHistory = &FOutputs.Add<THistoryOutput>(FHistoryFile, FHistoryRetention);
}

// Sorts each listener into bound, failed or not yet tried. Bound and untried endpoints are each
// joined into one phrase, while every failure stays a part of its own because it carries its own
// reason.
std::string TPolling::PortState() const {
  std::vector<std::string> bound, opening, failed;
  for (const auto& listener : FListeners) {
    const TUdpSocket& sock = listener->Socket();
    if (sock.IsBound()) {
      // The socket's own port is shown once bound, as it can differ from the one asked for when
      // that was 0.
      bound.push_back(EndpointText(listener->Address(), sock.LocalPort()));
    } else {
      const std::string endpoint = EndpointText(listener->Address(), listener->Port());
      if (const TSocketFailure& failure = sock.BindFailure(); failure.Error != TSocketError::None)
        failed.push_back(BindFailureText(endpoint, listener->Port(), failure, PortAccessRemedy(ExecutablePath()),
                                         TrapServiceHint(listener->Port(), failure.Error, SnmpTrapServiceRunning)));
      else
        opening.push_back(endpoint);
    }
  }
  std::vector<std::string> parts;
  if (!bound.empty()) parts.push_back("listening on UDP " + Enumeration(bound));
  if (!opening.empty()) parts.push_back("opening UDP " + Enumeration(opening));
  parts.insert(parts.end(), failed.begin(), failed.end());
  std::string state;
  for (const std::string& part : parts) state += (state.empty() ? "" : "; ") + part;
  return state;
}

std::string TPolling::ListeningText() const {
  std::vector<std::string> endpoints;
  for (const auto& listener : FListeners) {
    const TUdpSocket& sock = listener->Socket();
    const uint16_t port = sock.IsBound() ? sock.LocalPort() : listener->Port();
    // Without named addresses there is just the one wildcard listener, so the first port is the
    // whole answer.
    if (!FAddressesNamed) return "UDP " + std::to_string(port);
    endpoints.push_back(EndpointText(listener->Address(), port));
  }
  return "UDP " + Enumeration(endpoints);
}

std::string TPolling::Count() const {
  std::string text = ShownText(FCycle.ShownCount(), Loss().Total());
  if (const uint64_t ignored = FCycle.Ignored().Total(); ignored > 0)
    text += ", " + std::to_string(ignored) + " ignored";
  return text;
}

std::string TPolling::IgnoredByReason() const {
  const TIgnoredCounts& ignored = FCycle.Ignored();
  // This test comes first, so the SNMPv3 counters are shown only when the cycle has counted an
  // ignored datagram.
  if (ignored.Total() == 0) return {};
  std::string text = std::to_string(ignored.Total()) + " ignored: " + ignored.ByReason();
  if (const std::string usm = FReceiver.Engine().Stats().Text(); !usm.empty()) text += "; SNMPv3: " + usm;
  return text;
}

std::string TPolling::AnswersText() const {
  const TAnswerCounts& answers = FReceiver.Answers();
  // Once any of the three counts is above zero, informs and reports are both stated, even if one
  // of them is zero.
  if (answers.Responses + answers.Reports + answers.HeldBack == 0) return {};
  std::string text =
      CountText(answers.Responses, "inform") + " answered, " + CountText(answers.Reports, "report") + " sent";
  if (answers.HeldBack > 0) text += ", " + CountText(answers.HeldBack, "answer") + " held back";
  return text;
}

TDatagramLoss TPolling::Loss() const {
  TDatagramLoss total;
  for (const auto& listener : FListeners) {
    const TDatagramLoss loss = listener->Socket().Loss();
    total.System += loss.System;
    total.QueueFull += loss.QueueFull;
  }
  return total;
}

void TPolling::StopReceiving() {
  for (const auto& listener : FListeners) listener->Socket().StopReceiving();
}

size_t TPolling::QueuedCount() const {
  size_t count = 0;
  for (const auto& listener : FListeners) count += listener->Socket().QueuedCount();
  return count;
}

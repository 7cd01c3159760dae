// Load time of a folder of MIB modules and look-up time by OID. The modules are copies of one
// template (30 objects in a table with a textual convention, enumerations and units, 5
// notifications, groups and a compliance statement, descriptions of a realistic length), each
// under its own enterprise, every tenth one importing from the one before; Debian's own MIB
// files (package libsnmp-base) join them where installed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "mib/mibloader.h"
#include "support/tempfolder.h"

namespace {

constexpr const char* DebianMibs = "/usr/share/snmp/mibs";
constexpr int ObjectsPerModule = 30;
constexpr int NotificationsPerModule = 5;

std::string Description(const std::string& what) {
  return "    DESCRIPTION\n        \"" + what +
         ". This text runs over a few lines, as the descriptions of real\n"
         "        modules do, so that the reader skips as much text as it would there;\n"
         "        nothing of it is kept.\"\n";
}

std::string Module(int i) {
  const std::string n = std::to_string(i);
  const std::string p = "m" + n;
  const std::string entryType = "M" + n + "EntryType";  // types' names: upper case
  // Every tenth module shows its temperature with the type of the module before it.
  const std::string temp = i % 10 == 9 ? "M" + std::to_string(i - 1) + "Temp" : "M" + n + "Temp";
  std::string text = "SYNTH-" + n + "-MIB DEFINITIONS ::= BEGIN\n\nIMPORTS\n" +
                     "    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, Integer32, Counter32, Gauge32,\n"
                     "    enterprises FROM SNMPv2-SMI\n"
                     "    TEXTUAL-CONVENTION, DisplayString, RowStatus, TruthValue FROM SNMPv2-TC\n"
                     "    MODULE-COMPLIANCE, OBJECT-GROUP, NOTIFICATION-GROUP FROM SNMPv2-CONF";
  if (i % 10 == 9) text += "\n    " + temp + " FROM SYNTH-" + std::to_string(i - 1) + "-MIB";
  text += ";\n\n" + p + "MIB MODULE-IDENTITY\n    LAST-UPDATED \"202601010000Z\"\n    ORGANIZATION \"Synth\"\n" +
          "    CONTACT-INFO \"Synth support\"\n" + Description("Module " + n) + "    ::= { enterprises " +
          std::to_string(10000 + i) + " }\n\n";
  text += "M" + n + "Temp ::= TEXTUAL-CONVENTION\n    DISPLAY-HINT \"d-1\"\n    STATUS current\n" +
          Description("Tenths") + "    SYNTAX Integer32 (-1000..1000)\n\n";
  text += p + "Objects OBJECT IDENTIFIER ::= { " + p + "MIB 1 }\n" + p + "Traps OBJECT IDENTIFIER ::= { " + p +
          "MIB 0 }\n" + p + "Conformance OBJECT IDENTIFIER ::= { " + p + "MIB 2 }\n\n";
  text += p + "Table OBJECT-TYPE\n    SYNTAX SEQUENCE OF " + p + "EntryType\n    MAX-ACCESS not-accessible\n" +
          "    STATUS current\n" + Description("A table") + "    ::= { " + p + "Objects 1 }\n\n";
  text += p + "Entry OBJECT-TYPE\n    SYNTAX " + entryType + "\n    MAX-ACCESS not-accessible\n    STATUS current\n" +
          Description("A row") + "    INDEX { " + p + "Column1 }\n    ::= { " + p + "Table 1 }\n\n";
  text += entryType + " ::= SEQUENCE {\n";
  static constexpr const char* Syntaxes[] = {"Integer32 (1..2147483647)",
                                             "DisplayString (SIZE (0..255))",
                                             "INTEGER { up(1), down(2), testing(3) }",
                                             "Counter32",
                                             "Gauge32",
                                             "TruthValue",
                                             "RowStatus"};
  for (int c = 1; c <= ObjectsPerModule; ++c)
    text += "    " + p + "Column" + std::to_string(c) + " Integer32" + (c < ObjectsPerModule ? ",\n" : "\n}\n\n");
  for (int c = 1; c <= ObjectsPerModule; ++c) {
    const std::string syntax = c == 2 ? temp : Syntaxes[c % 7];
    text += p + "Column" + std::to_string(c) + " OBJECT-TYPE\n    SYNTAX " + syntax + "\n" +
            (c == 2 ? "    UNITS \"degrees Celsius\"\n" : "") + "    MAX-ACCESS read-only\n    STATUS current\n" +
            Description("Column " + std::to_string(c)) + "    ::= { " + p + "Entry " + std::to_string(c) + " }\n\n";
  }
  for (int t = 1; t <= NotificationsPerModule; ++t) {
    text += p + "Event" + std::to_string(t) + " NOTIFICATION-TYPE\n    OBJECTS { " + p + "Column2, " + p +
            "Column3 }\n    STATUS current\n" + Description("Event " + std::to_string(t)) + "    ::= { " + p +
            "Traps " + std::to_string(t) + " }\n\n";
  }
  text += p + "Group OBJECT-GROUP\n    OBJECTS { ";
  for (int c = 2; c <= ObjectsPerModule; ++c)
    text += p + "Column" + std::to_string(c) + (c < ObjectsPerModule ? ", " : " }\n");
  text += "    STATUS current\n" + Description("Objects") + "    ::= { " + p + "Conformance 1 }\n\n";
  text += p + "Events NOTIFICATION-GROUP\n    NOTIFICATIONS { ";
  for (int t = 1; t <= NotificationsPerModule; ++t)
    text += p + "Event" + std::to_string(t) + (t < NotificationsPerModule ? ", " : " }\n");
  text += "    STATUS current\n" + Description("Events") + "    ::= { " + p + "Conformance 2 }\n\n";
  text += p + "Compliance MODULE-COMPLIANCE\n    STATUS current\n" + Description("Compliance") +
          "    MODULE\n        MANDATORY-GROUPS { " + p + "Group, " + p + "Events }\n    ::= { " + p +
          "Conformance 3 }\n\nEND\n";
  return text;
}

// A folder of `count` synthetic modules, with Debian's MIB files when asked for; made once per count.
const std::filesystem::path& Folder(int count, bool withDebian) {
  static std::map<std::pair<int, bool>, std::unique_ptr<TTempFolder>> folders;
  std::unique_ptr<TTempFolder>& folder = folders[{count, withDebian}];
  if (!folder) {
    folder = std::make_unique<TTempFolder>();
    for (int i = 0; i < count; ++i)
      std::ofstream(folder->Path() / ("SYNTH-" + std::to_string(i) + "-MIB.txt")) << Module(i);
    std::error_code error;
    if (withDebian && std::filesystem::is_directory(DebianMibs, error))
      for (const auto& entry : std::filesystem::directory_iterator(DebianMibs, error))
        std::filesystem::copy_file(entry.path(), folder->Path() / entry.path().filename(), error);
  }
  return folder->Path();
}

void BM_LoadBuiltInOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadMibFolders({}));
}
BENCHMARK(BM_LoadBuiltInOnly)->Unit(benchmark::kMillisecond);

// Folder read, parse, link: what `dovrane` pays at start.
void BM_LoadFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool withDebian = state.range(1) != 0;
  const std::filesystem::path& folder = Folder(count, withDebian);
  size_t modules = 0;
  size_t messages = 0;
  for (auto _ : state) {
    const TMibTree tree = LoadMibFolders({folder});
    modules = tree.Modules().size();
    messages = tree.Messages().size();
  }
  state.counters["modules"] = static_cast<double>(modules);
  state.counters["messages"] = static_cast<double>(messages);
}
BENCHMARK(BM_LoadFolder)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMillisecond);

// One binding named and its value shown, with 1 and with 200 modules loaded (plus the built-in ones).
void BM_ShowBinding(benchmark::State& state) {
  const TMibTree tree = LoadMibFolders({Folder(static_cast<int>(state.range(0)), false)});
  // m0Column2.7 (a textual convention with a hint and units) and m0Column9.7 (an enumeration).
  const TMibOid temp = ParseMibOid("1.3.6.1.4.1.10000.1.1.1.2.7").value();
  const TMibOid status = ParseMibOid("1.3.6.1.4.1.10000.1.1.1.9.7").value();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.ShowBinding(temp, TMibValue::OfInteger(215)));
    benchmark::DoNotOptimize(tree.ShowBinding(status, TMibValue::OfInteger(2)));
  }
  if (tree.ShowBinding(temp, TMibValue::OfInteger(215)) != "m0Column2.7: 21.5 degrees Celsius")
    state.SkipWithError("the binding is not named as expected");
}
BENCHMARK(BM_ShowBinding)->Arg(1)->Arg(200);

// The longest named prefix alone, for a notification OID and a deep instance OID.
void BM_Find(benchmark::State& state) {
  const TMibTree tree = LoadMibFolders({Folder(static_cast<int>(state.range(0)), false)});
  const TMibOid event = ParseMibOid("1.3.6.1.4.1.10000.0.3").value();
  const TMibOid instance = ParseMibOid("1.3.6.1.4.1.10000.1.1.1.2.7.1.2.3.4.5.6.7.8").value();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.Find(event));
    benchmark::DoNotOptimize(tree.Find(instance));
  }
}
BENCHMARK(BM_Find)->Arg(1)->Arg(200);

}  // namespace

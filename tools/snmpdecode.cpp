// snmpdecode: prints what the SNMP decoder makes of datagrams.
//
//   snmpdecode [--raw] [--auth md5|sha1] [--priv des|3des|aes] [FILE...]
//
// Each FILE (standard input when none) holds one datagram as hex text, or as raw bytes with
// --raw. The datagrams are decoded in order by one record, as the trap receiver does, so
// what carries over between messages (ID, MaxSize) shows. The passwords come only from
// the environment (DOVRANE_AUTH_PASSWORD, DOVRANE_PRIV_PASSWORD) and are never printed.
// Exit status: 0 when every datagram was read, 2 for unreadable input or bad options.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/system/binarystdio.h"
#include "snmp/snmprec.h"
#include "support/hexdatagram.h"
#include "tools/recorddump.h"

namespace {

constexpr int ExitUnreadable = 2;

struct TOptions {
  bool Raw = false;
  TV3Auth Auth = TV3Auth::AuthMD5;
  TV3Priv Priv = TV3Priv::PrivDES;
  std::vector<std::string> Files;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "snmpdecode: " << message << '\n';
  std::exit(ExitUnreadable);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  bool filesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (filesOnly || arg == "-" || !arg.starts_with("-")) {
      options.Files.push_back(arg);
    } else if (arg == "--") {
      filesOnly = true;
    } else if (arg == "--raw") {
      options.Raw = true;
    } else if (arg == "--auth" || arg == "--priv") {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--auth" && value == "md5")
        options.Auth = TV3Auth::AuthMD5;
      else if (arg == "--auth" && value == "sha1")
        options.Auth = TV3Auth::AuthSHA1;
      else if (arg == "--priv" && value == "des")
        options.Priv = TV3Priv::PrivDES;
      else if (arg == "--priv" && value == "3des")
        options.Priv = TV3Priv::Priv3DES;
      else if (arg == "--priv" && value == "aes")
        options.Priv = TV3Priv::PrivAES;
      else
        Fail("unknown " + arg + " value: " + value);
    } else {
      Fail("unknown option: " + arg +
           " (usage: snmpdecode [--raw] [--auth md5|sha1] "
           "[--priv des|3des|aes] [FILE...])");
    }
  }
  if (options.Files.empty()) options.Files.push_back("-");
  return options;
}

// A read error (a folder opens, then fails to read) must not pass for an empty datagram.
std::string ReadWhole(const std::string& file) {
  const bool standardInput = file == "-";
  std::FILE* in = standardInput ? stdin : std::fopen(file.c_str(), "rb");
  if (!in) Fail("cannot open " + file);
  std::string content;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) content.append(chunk, n);
  const bool failed = std::ferror(in) != 0;
  if (!standardInput) std::fclose(in);
  if (failed) Fail("cannot read " + (standardInput ? std::string("standard input") : file));
  return content;
}

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  const TOptions options = ParseOptions(argc, argv);

  // Every input is read before anything is printed, so unreadable input prints no records.
  std::vector<std::string> datagrams;
  for (const std::string& file : options.Files) {
    std::string content = ReadWhole(file);
    if (options.Raw) {
      datagrams.push_back(std::move(content));
    } else if (std::optional<std::string> bytes = ParseHexDatagram(content)) {
      datagrams.push_back(std::move(*bytes));
    } else {
      Fail((file == "-" ? std::string("standard input") : file) + " is not hex text");
    }
  }

  TSNMPRec record;
  record.AuthMode = options.Auth;
  record.PrivMode = options.Priv;
  record.Password = EnvOrEmpty("DOVRANE_AUTH_PASSWORD");
  record.PrivPassword = EnvOrEmpty("DOVRANE_PRIV_PASSWORD");
  for (const std::string& datagram : datagrams) {
    const bool result = record.ParseMessage(datagram);
    std::cout << DumpRecord(record, result);
  }
  std::cout.flush();
  return std::cout ? 0 : ExitUnreadable;
}

// snmpdecode: prints what the SNMP decoder makes of datagrams.
//
//   snmpdecode [--raw] [--auth DIGEST] [--priv CIPHER] [FILE...]
//
// Each FILE (standard input when none) holds one datagram as hex text, or as raw bytes with
// --raw. The datagrams are decoded in order by one record, as the trap receiver does, so
// what carries over between messages (ID, MaxSize) shows. The passwords come only from
// the environment (DOVRANE_AUTH_PASSWORD, DOVRANE_PRIV_PASSWORD) and are never printed.
// A datagram that is no SNMP message, by the decoder's failure or a PDU of no SNMP tag, is named
// on standard error with the reason; the record is printed all the same.
// Exit status: 0 when every datagram decoded, 1 when one did not, 2 for unreadable input or bad
// options.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/system/binarystdio.h"
#include "snmp/snmprec.h"
#include "support/hexdatagram.h"
#include "tools/recorddump.h"

namespace {

constexpr int ExitNotDecoded = 1;
constexpr int ExitUnreadable = 2;

const char* const Usage =
    "Usage: snmpdecode [--raw] [--auth DIGEST] [--priv CIPHER] [FILE...]\n"
    "Prints what Dovrane's SNMP decoder makes of one datagram from each FILE (standard input when\n"
    "none, or for -), given as hex text (white space ignored, # starts a comment).\n"
    "  --raw            each FILE holds raw octets instead of hex text\n"
    "  --auth DIGEST    the SNMPv3 authentication protocol: md5 (the default), sha1, sha224,\n"
    "                   sha256, sha384 or sha512\n"
    "  --priv CIPHER    the SNMPv3 privacy protocol: des (the default), 3des, aes, aes192, aes256,\n"
    "                   or aes192c and aes256c for the keys Cisco extends\n"
    "  --               every argument after it is a FILE\n"
    "  --help           show this text\n"
    "The SNMPv3 passwords are read from DOVRANE_AUTH_PASSWORD and DOVRANE_PRIV_PASSWORD.\n"
    "Exit status: 0 when every datagram decoded, 1 when one did not, 2 for unreadable input or bad\n"
    "options.\n";

struct TOptions {
  bool Help = false;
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
    } else if (arg == "--help") {
      options.Help = true;
    } else if (arg == "--raw") {
      options.Raw = true;
    } else if (arg == "--auth" || arg == "--priv") {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      const std::string value = argv[++i];
      static constexpr std::pair<const char*, TV3Auth> Digests[] = {
          {"md5", TV3Auth::AuthMD5},       {"sha1", TV3Auth::AuthSHA1},     {"sha224", TV3Auth::AuthSHA224},
          {"sha256", TV3Auth::AuthSHA256}, {"sha384", TV3Auth::AuthSHA384}, {"sha512", TV3Auth::AuthSHA512}};
      static constexpr std::pair<const char*, TV3Priv> Ciphers[] = {
          {"des", TV3Priv::PrivDES},        {"3des", TV3Priv::Priv3DES},     {"aes", TV3Priv::PrivAES},
          {"aes192", TV3Priv::PrivAES192},  {"aes256", TV3Priv::PrivAES256}, {"aes192c", TV3Priv::PrivAES192C},
          {"aes256c", TV3Priv::PrivAES256C}};
      bool known = false;
      if (arg == "--auth") {
        for (const auto& [word, digest] : Digests)
          if (value == word) options.Auth = digest, known = true;
      } else {
        for (const auto& [word, cipher] : Ciphers)
          if (value == word) options.Priv = cipher, known = true;
      }
      if (!known) Fail("unknown " + arg + " value: " + value);
    } else {
      Fail("unknown option: " + arg + "; try snmpdecode --help");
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

std::string InputName(const std::string& file) { return file == "-" ? "standard input" : file; }

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  const TOptions options = ParseOptions(argc, argv);
  if (options.Help) {
    std::cout << Usage << std::flush;
    return std::cout ? 0 : ExitUnreadable;
  }

  // Every input is read before anything is printed, so unreadable input prints no records.
  std::vector<std::string> datagrams;
  for (const std::string& file : options.Files) {
    std::string content = ReadWhole(file);
    if (options.Raw) {
      datagrams.push_back(std::move(content));
    } else if (std::optional<std::string> bytes = ParseHexDatagram(content)) {
      datagrams.push_back(std::move(*bytes));
    } else {
      Fail(InputName(file) + " is not hex text");
    }
  }

  TSNMPRec record;
  record.AuthMode = options.Auth;
  record.PrivMode = options.Priv;
  record.Password = EnvOrEmpty("DOVRANE_AUTH_PASSWORD");
  record.PrivPassword = EnvOrEmpty("DOVRANE_PRIV_PASSWORD");
  int status = 0;
  for (size_t i = 0; i < datagrams.size(); ++i) {
    const bool result = record.ParseMessage(datagrams[i]);
    std::cout << DumpRecord(record, result);
    if (const std::string reason = NotDecodedReason(record, result); !reason.empty()) {
      // After the record, so that a terminal shows the reason below what it explains.
      std::cout.flush();
      std::cerr << "snmpdecode: " << InputName(options.Files[i]) << ": " << reason << '\n';
      status = ExitNotDecoded;
    }
  }
  std::cout.flush();
  return std::cout ? status : ExitUnreadable;
}

// The program's configuration file: the notification versions it accepts and the SNMPv3 users it
// knows, the text of the file made into them, and the file loaded.
//
// The text, line by line:
//
//   # a comment                    full-line comments start with # or ;
//   [notifications]
//   accept = v1 v2c v3             # the versions accepted; without the key or the file: v1 only
//   answer-informs = yes           # yes | no: answer accepted InformRequests; yes by default
//   enterprises = maker            # whose traps are shown: maker (the default), any, or enterprise
//                                  # identifiers (1.3.6.1.4.1.9: it and every one under it), maker among them
//
//   [mibs]
//   folders = /opt/mibs "C:\My MIBs" # folders of MIB modules read before the usual places
//
//   [history]                      the store of every trap shown (app/history)
//   keep = 30d                     how long a trap is kept: a number and s, m, h, d or w; 30d by default
//   max-size = 1GiB                the most the kept traps take: bytes, or kB MB GB TB KiB MiB GiB TiB;
//                                  1GiB by default; the oldest go first
//
//   [user dovuser]                 one section a user, as many as wanted
//   auth = sha1                    md5 | sha1 | sha224 | sha256 | sha384 | sha512
//   auth-password = ...            at least 8 octets
//   priv = aes                     des | 3des | aes | aes192 | aes256 | aes192c | aes256c | none
//   priv-password = ...            at least 8 octets
//
//   [rule powerfail]               one section a rule, as many as wanted, tried in the file's order:
//   match = Powerfail              the first that takes a trap gives it its severity, program and
//   severity = critical            syslog destination; its keys are those of app/core/rule.h
//   run = /usr/local/bin/page-oncall
//   timeout = 30s
//   forward = syslog://192.0.2.10:514
//
//   [repeats]
//   window = 10s                   the same trap again within it is folded (repeatfolder.h): a
//                                  number and s (or no unit), ms or m, up to an hour; 0 (and
//                                  without the key): none, every trap its own entry
//
// aes192 and aes256 make the localised key long enough for the cipher as net-snmp's AES-192 and
// AES-256 do, aes192c and aes256c as Cisco's devices (net-snmp's AES192C and AES256C) do
// (snmp/v3modes.h).
//
// - A line ends with LF or CR LF; a UTF-8 byte order mark may open the text. Blank lines are
//   passed over. Spaces and TABs around a section name, a key, "=" and a value do not count.
// - Section kinds, keys and the words of values (v1, sha1, aes, ...) are read without regard to
//   case; a user name is taken as written. The words of accept and enterprises are separated by
//   blanks or commas; an enterprise identifier may start with a dot, as net-snmp writes them.
// - folders are separated by blanks; one that holds a blank or "#" is written between double
//   quotes. A folder not given from the root is taken from the configuration file's folder.
// - On the lines of [notifications], [mibs] and [history], auth and priv, and after a section header, a "#"
//   outside double quotes starts a comment that runs to the end of the line. A password is the whole rest of its line,
//   blanks around it left out, so it may hold "#" but may neither start nor end with a blank.
// - A user name is 1 to 32 octets (RFC 3414's usmUserName) and holds no "]". A user without auth
//   sends noAuthNoPriv messages; priv needs auth; a password goes with its protocol (auth with
//   auth-password, a priv other than none with priv-password), and a password shorter than 8
//   octets is refused (the least RFC 3414 asks for). At most MaxConfigurationUsers users.
// - Refused, each at its line: a NUL or another control octet but TAB (not a text file); a
//   section header without "]" or with text after it; an unknown or repeated section; a user
//   or rule named twice (a rule name is 1 to 64 octets, at most MaxConfigurationRules rules); a
//   line without "=" or without a key; a key outside a section, unknown in its section or given
//   twice; an empty value or an unknown word.
//
// Every error is one line, "FILE:LINE: reason", or "FILE: reason" where no line applies. It shows
// none of the line's text but a user or rule name, so it never holds a password or any part of
// one, even one put by mistake where a key, a section or a word belongs.
#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/rule.h"
#include "app/core/trapcatalogue.h"
#include "app/history/historywriter.h"
#include "snmp/usmuser.h"

struct TConfiguration {
  bool AcceptV1 = true;
  bool AcceptV2c = false;
  bool AcceptV3 = false;
  bool AnswerInforms = true;
  TEnterpriseSelection Enterprises;
  std::vector<std::string> MibFolders;  // as [mibs] folders lists them, each made a full path
  THistoryRetention HistoryRetention;   // [history] keep and max-size
  TUsmUsers Users;
  std::vector<TRule> Rules;                   // in the file's order
  std::chrono::milliseconds RepeatWindow{0};  // none folded without [repeats]
};

class TConfigurationError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

inline constexpr std::size_t MaxConfigurationUsers = 1024;
inline constexpr std::size_t MaxConfigurationRules = 1024;

// The configuration Text describes; FileName names it in errors. Passwords go from Text straight
// into the users' TSecretBytes; no other copy of them is made. Time and memory grow in proportion
// to Text's size. Throws TConfigurationError.
TConfiguration ParseConfiguration(std::string_view Text, const std::string& FileName);

// The configuration file at Path (see ConfigurationPath in app/system/configurationfile.h), read
// once through ReadConfigurationFile and parsed. A file owned by another user than this program's
// or root is refused, and so is one with a password key where its mode lets the group or others
// read it (POSIX; Windows has no such bits), both before any line is parsed, so that the way a file
// is kept is told before what is wrong in it. Every failure, the file's own included, throws
// TConfigurationError with a message that names Path.
TConfiguration LoadConfiguration(const std::string& Path);

// snmpdecode and its record dump: golden output for datagrams captured from net-snmp's
// snmptrap, the escaping of bytes, the hex input format and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "support/hexdatagram.h"
#include "support/tempfolder.h"
#include "tools/recorddump.h"

namespace {

namespace fs = std::filesystem;

// What one run of the tool leaves behind. Status stays -1 when the shell cannot be started or does
// not exit normally, a value that none of the expected statuses 0, 1 and 2 can match.
struct TRun {
  std::string Out;
  std::string Err;
  int Status = -1;
};

// Single quotes make the shell take spaces and special characters in the path literally, so the
// path itself must hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs snmpdecode through the shell with `args` (already quoted), without the password
// variables of the caller's environment unless `env` sets them.
TRun RunDecode(const std::string& args, const std::string& env = "") {
  const TTempFolder folder;
  const fs::path err = folder / "stderr.txt";
  // The order matters: env removes both variables first and then applies the assignments in `env`,
  // so a test's own password wins over the removal. `args` is pasted in unescaped, which lets a
  // case add a redirection such as "< file". Standard error goes to a file because popen hands
  // back only one stream.
  const std::string command = "env -u DOVRANE_AUTH_PASSWORD -u DOVRANE_PRIV_PASSWORD " + env + " '" + SNMPDECODE_PATH +
                              "' " + args + " 2>" + Quoted(err);
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.Out.append(chunk, n);
  // The output is read to its end before this call, so the child cannot block on a full pipe while
  // pclose waits for it.
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after pclose has waited for the command, when its messages are complete.
  run.Err = ReadFile(err);
  return run;
}

TEST(Snmpdecode, CapturedDatagramsGiveTheGoldenOutput) {
  int checked = 0;
  // The iteration order is unspecified, so each capture gets its own run and nothing carries over
  // from one datagram to the next.
  for (const auto& entry : fs::directory_iterator(TEST_DATA_DIR)) {
    if (entry.path().extension() != ".hex") continue;
    SCOPED_TRACE(entry.path().filename().string());
    fs::path golden = entry.path();
    // Pairs the files by stem: v1-trap.hex is checked against v1-trap.out. A new capture needs
    // both files but no change here.
    golden.replace_extension(".out");
    const TRun run = RunDecode(Quoted(entry.path()));
    const std::string out = ReadFile(golden);
    // Without the senders' passwords the authenticated ones do not decode.
    EXPECT_EQ(run.Status, out.starts_with("result: true\n") ? 0 : 1);
    EXPECT_EQ(run.Out, out);
    ++checked;
  }
  // Without this, a folder holding no .hex file would pass with nothing compared.
  EXPECT_GE(checked, 1);
}

TEST(Snmpdecode, DecodesFilesInOrderWithOneRecord) {
  const fs::path data = TEST_DATA_DIR;
  const TRun run = RunDecode(Quoted(data / "v2c-trap.hex") + " " + Quoted(data / "v1-trap.hex"));
  ASSERT_EQ(run.Status, 0);
  // The SNMPv1 trap keeps the request-id of the SNMPv2c trap before it.
  std::string v1 = ReadFile(data / "v1-trap.out");
  // The line breaks on both sides pin the whole line, so an ID that merely starts with 1 does not
  // match.
  const size_t id = v1.find("\nID: 1\n");
  ASSERT_NE(id, std::string::npos);
  // The 7 characters replaced are the two line breaks and the five of "ID: 1". The assertion
  // before it matters, since replace throws when the position is npos.
  v1.replace(id, 7, "\nID: 1643320180\n");
  EXPECT_EQ(run.Out, ReadFile(data / "v2c-trap.out") + v1);
}

// Writes `content` to the file `name` in `folder`; returns its path.
fs::path WriteFile(const TTempFolder& folder, const std::string& name, const std::string& content) {
  const fs::path path = folder / name;
  // Binary mode keeps the octets as given. The temporary stream is closed at the end of this
  // statement, so the file is complete before a run opens it.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(Snmpdecode, PasswordsComeFromTheEnvironmentAndAreNeverPrinted) {
  const fs::path data = TEST_DATA_DIR;
  // The SNMPv1 trap needs neither password, so it decodes with status 0 and the dump shows just
  // the settings taken from the options and the environment.
  const TRun run = RunDecode("--auth sha1 --priv aes " + Quoted(data / "v1-trap.hex"),
                             "DOVRANE_AUTH_PASSWORD=maplesyrup DOVRANE_PRIV_PASSWORD=secret2");
  ASSERT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("AuthMode: AuthSHA1\n"), std::string::npos);
  EXPECT_NE(run.Out.find("Password: <set>\n"), std::string::npos);
  EXPECT_NE(run.Out.find("PrivMode: PrivAES\n"), std::string::npos);
  EXPECT_NE(run.Out.find("PrivPassword: <set>\n"), std::string::npos);
  EXPECT_EQ(run.Out.find("maplesyrup"), std::string::npos);
  EXPECT_EQ(run.Out.find("secret2"), std::string::npos);
}

TEST(Snmpdecode, SendersPasswordsAndModesDecryptTheCapturedAuthPrivTrap) {
  const std::string trap = Quoted(fs::path(TEST_DATA_DIR) / "v3-authpriv-des-trap.hex");
  const std::string passwords = "DOVRANE_AUTH_PASSWORD=maplesyrup DOVRANE_PRIV_PASSWORD=maplesyrup";
  const TRun run = RunDecode("--auth sha1 --priv des " + trap, passwords);
  ASSERT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.starts_with("result: true\n")) << run.Out;
  // The key is as long as the SHA-1 output it is derived from, 20 octets, although DES uses fewer
  // of them.
  EXPECT_NE(run.Out.find("PrivKey: <20 bytes>\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Binding: 1.3.6.1.4.1.8743.1.3.1.0 2 5\n"), std::string::npos) << run.Out;
  // Each pair changes one setting, first the digest and then the cipher. The binding is checked
  // rather than the status, because USM computes the digest over the encrypted message: a wrong
  // cipher still passes that check and simply yields other octets.
  for (const char* other : {"--auth md5 --priv des ", "--auth sha1 --priv aes "}) {
    const TRun wrong = RunDecode(other + trap, passwords);
    EXPECT_EQ(wrong.Out.find("Binding: 1.3.6.1.4.1.8743.1.3.1.0 2 5\n"), std::string::npos) << other;
  }
}

// RFC 7860's SHA-256 (a 24-octet code) and AES-256 as net-snmp extends its key.
TEST(Snmpdecode, TheSha256Aes256TrapDecodesWithItsDigestAndCipherOnly) {
  const std::string trap = Quoted(fs::path(TEST_DATA_DIR) / "v3-authpriv-sha256-aes256-trap.hex");
  const std::string passwords = "DOVRANE_AUTH_PASSWORD=maplesyrup DOVRANE_PRIV_PASSWORD=maplesyrup";
  const TRun run = RunDecode("--auth sha256 --priv aes256 " + trap, passwords);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("AuthMode: AuthSHA256\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("PrivMode: PrivAES256\n"), std::string::npos) << run.Out;
  // SHA-256 gives 32 octets, exactly what AES-256 needs.
  EXPECT_NE(run.Out.find("PrivKey: <32 bytes>\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Binding: 1.3.6.1.4.1.8743.1.3.1.0 2 5\n"), std::string::npos) << run.Out;
  // The first pair has the wrong digest; the other two keep the right one and change only the AES
  // key size.
  for (const char* other :
       {"--auth sha512 --priv aes256 ", "--auth sha256 --priv aes192 ", "--auth sha256 --priv aes "}) {
    const TRun wrong = RunDecode(other + trap, passwords);
    EXPECT_EQ(wrong.Out.find("Binding: 1.3.6.1.4.1.8743.1.3.1.0 2 5\n"), std::string::npos) << other;
  }
}

TEST(Snmpdecode, UnreadableInputOrBadOptionsExitWithTwoAndPrintNoRecord) {
  const TTempFolder folder;
  const fs::path data = TEST_DATA_DIR;
  const std::string good = Quoted(data / "v1-trap.hex");
  // Where a good file comes before the bad one, the output must still be empty, so the inputs have
  // to be read in full before the first record is printed. The /dev/null redirection keeps that
  // run from waiting on the caller's standard input.
  const std::string cases[] = {
      "--auth sha-256 " + good,
      "--priv aes128 " + good,
      "--priv ",
      "--password x " + good,
      good + " '" + (data / "no-such-file.hex").string() + "'",
      "--raw --auth < /dev/null",
      good + " " + Quoted(data),  // a folder opens but cannot be read
      "--raw " + Quoted(data),
      "< " + Quoted(data),
      // A hex file with an odd number of digits after a good one: nothing is printed.
      good + " " + Quoted(WriteFile(folder, "odd.hex", "30 0")),
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const TRun run = RunDecode(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
  }
}

// Every datagram's record is printed as ever; one that is no SNMP message is also named on standard
// error with the reason, and makes the status 1. Input that cannot be read, or a bad option, prints
// no record and gives 2.
TEST(Snmpdecode, StatusAndReasonForEachKindOfInput) {
  const TTempFolder folder;
  const fs::path data = TEST_DATA_DIR;
  const std::string v1 = Quoted(data / "v1-trap.hex"), authMd5 = Quoted(data / "v3-authmd5-trap.hex");
  // Well-formed but for the PDU's tag, 0xE3, which the decoder takes as it takes any item there.
  const std::string unknownPdu("\x30\x07\x02\x01\x00\x04\x00\xE3\x00", 9);
  // The explicit length 9 above is needed because the text contains zero octets. It is made up of
  // the two-octet header and the 7 octets it announces: 3 for the version, 2 for an empty
  // community and 2 for the empty PDU.
  const fs::path junk = WriteFile(folder, "junk.bin", unknownPdu);
  // The outer length announces 5 octets but only 2 follow, so the message cannot be complete.
  const fs::path cut = WriteFile(folder, "cut.hex", "30 05 02 01");
  const fs::path missing = folder / "missing.hex";
  const fs::path raw = WriteFile(folder, "trap.bin", *ParseHexDatagram(ReadFile(data / "v1-trap.hex")));
  // Builds the expected dump in this process for datagrams without a golden file. Each call starts
  // from a fresh record, and the password must be set before ParseMessage, which checks the digest
  // with it.
  auto decoded = [](const std::string& datagram, const std::string& password = "") {
    TSNMPRec record;
    record.Password = password;
    const bool result = record.ParseMessage(datagram);
    return DumpRecord(record, result);
  };
  const std::string authMd5Datagram = *ParseHexDatagram(ReadFile(data / "v3-authmd5-trap.hex"));
  // In the case with the message cut short, the golden output still fits the last trap: an SNMPv1
  // trap sets no request-id, so ID is still 1 when the third datagram is decoded.
  const struct {
    const char* Case;
    std::string Args, Env;
    int Status;
    std::string Out, Err;
  } cases[] = {
      {"a trap", v1, "", 0, ReadFile(data / "v1-trap.out"), ""},
      {"a trap as raw octets", "--raw " + Quoted(raw), "", 0, ReadFile(data / "v1-trap.out"), ""},
      {"a trap as raw octets on standard input", "--raw < " + Quoted(raw), "", 0, ReadFile(data / "v1-trap.out"), ""},
      {"the right password", authMd5, "DOVRANE_AUTH_PASSWORD=maplesyrup", 0, decoded(authMd5Datagram, "maplesyrup"),
       ""},
      {"a wrong password", authMd5, "DOVRANE_AUTH_PASSWORD=pancakes", 1, decoded(authMd5Datagram, "pancakes"),
       "snmpdecode: " + (data / "v3-authmd5-trap.hex").string() + ": wrong digest\n"},
      {"an unknown PDU", "--raw " + Quoted(junk), "", 1, decoded(unknownPdu),
       "snmpdecode: " + junk.string() + ": unknown PDU type 0xE3\n"},
      {"an unknown PDU on standard input", "--raw - < " + Quoted(junk), "", 1, decoded(unknownPdu),
       "snmpdecode: standard input: unknown PDU type 0xE3\n"},
      {"a message cut short, between two traps", v1 + " " + Quoted(cut) + " " + v1, "", 1,
       decoded(*ParseHexDatagram(ReadFile(data / "v1-trap.hex"))) + decoded(std::string("\x30\x05\x02\x01", 4)) +
           ReadFile(data / "v1-trap.out"),
       "snmpdecode: " + cut.string() + ": not decodable\n"},
      {"a file that does not exist", v1 + " " + Quoted(missing), "", 2, "",
       "snmpdecode: cannot open " + missing.string() + "\n"},
      {"an unknown option", "--bogus " + v1, "", 2, "", "snmpdecode: unknown option: --bogus; try snmpdecode --help\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const TRun run = RunDecode(c.Args, c.Env);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Out, c.Out);
    // An exact comparison, so a successful run must leave standard error empty.
    EXPECT_EQ(run.Err, c.Err);
  }
}

TEST(Snmpdecode, HelpPrintsTheUsageAndDecodesNothing) {
  const TRun run = RunDecode("--help " + Quoted(fs::path(TEST_DATA_DIR) / "v1-trap.hex"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.starts_with("Usage: snmpdecode [--raw] [--auth DIGEST] [--priv CIPHER] [FILE...]\n")) << run.Out;
  for (const char* option : {"--raw", "--auth", "--priv", "--help", "DOVRANE_AUTH_PASSWORD", "Exit status"})
    EXPECT_NE(run.Out.find(option), std::string::npos) << option;
  // A record's dump starts with "result:", so its absence shows that the valid file named after
  // --help was not decoded.
  EXPECT_EQ(run.Out.find("result:"), std::string::npos);
  EXPECT_EQ(run.Err, "");
}

TEST(EscapeBytes, PrintableAsTheyAreEverythingElseAsHex) {
  // A backslash is doubled so that a literal one cannot be mistaken for the start of an escape.
  // The last input needs its explicit length 7, since it begins with a zero octet. 0x7F is the
  // first value past "~", the last printable character.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" az~", " az~"},
      {"a\\b", "a\\\\b"},
      {std::string("\x00\x1F\x7F\x80\xFF\r\n", 7), "\\x00\\x1F\\x7F\\x80\\xFF\\x0D\\x0A"},
  };
  for (const auto& [bytes, escaped] : cases) EXPECT_EQ(EscapeBytes(bytes), escaped);
}

TEST(ParseHexDatagram, WhiteSpaceAndCommentsIgnoredAnythingElseUnreadable) {
  // An empty datagram and unreadable text are different results: "" gives an empty string, nullopt
  // means failure. In the second case the digits within the comment do not count and reading
  // resumes after the line break, giving 30 0A FF 00. "3 0" pairs up to 0x30, the character "0".
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", ""},
      {" 30\t0a\r\n\v\fFf # comment 1 2 zz\n00", std::string("\x30\x0A\xFF\x00", 4)},
      {"# only a comment", ""},
      {"3 0", "0"},  // digits pair across space
      {"300", std::nullopt},
      {"30 0x", std::nullopt},
      {"30,00", std::nullopt},
      {std::string("30\0", 3), std::nullopt},
  };
  for (const auto& [text, datagram] : cases) EXPECT_EQ(ParseHexDatagram(text), datagram) << text;
}

TEST(DumpRecord, EmptyValuesKeepTheSpaceAndSecretsShowOnlyTheirPresence) {
  TSNMPRec rec;
  rec.AddBinding("1.3.6", 4, "");
  rec.PrivKey = std::string(20, '\x01');
  const std::string dump = DumpRecord(rec, false);
  // The result line repeats the argument given to DumpRecord; no message has been parsed here.
  EXPECT_TRUE(dump.starts_with("result: false\n"));
  EXPECT_NE(dump.find("\nContextName: \n"), std::string::npos);
  EXPECT_NE(dump.find("\nPassword: \n"), std::string::npos);
  EXPECT_NE(dump.find("\nPrivKey: <20 bytes>\n"), std::string::npos);
  EXPECT_EQ(dump.find("AuthEngineTimeStamp"), std::string::npos);
  // The empty value leaves a space after the tag 4, and a blank line closes the record.
  EXPECT_TRUE(dump.ends_with("\nBinding: 1.3.6 4 \n\n")) << dump;
}

// A value outside an enumeration's members must not read past the dump's name table.
TEST(DumpRecord, AnEnumerationValueOutsideItsMembersPrintsAsANumber) {
  TSNMPRec rec;
  // The casts put numbers into the record that no enumerator has, and the dump has to print them
  // in decimal.
  rec.PrivMode = static_cast<TV3Priv>(7);
  rec.AuthMode = static_cast<TV3Auth>(200);
  const std::string dump = DumpRecord(rec, true);
  EXPECT_NE(dump.find("\nPrivMode: 7\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\nAuthMode: 200\n"), std::string::npos) << dump;
}

}  // namespace

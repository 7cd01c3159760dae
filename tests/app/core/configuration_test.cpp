// The configuration file's text made into the versions accepted and the SNMPv3 users: every form
// the text may take, every fault at its line, no secret in any message, and hostile text.
#include "app/core/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Handed to the parser as the file's name. Messages start with it, so ExpectFault builds the place
// it looks for from the same constant.
const std::string kFile = "dovrane.conf";

// A program's absolute path as the system writes one.
#ifdef _WIN32
const std::string kLogger = "C:/Tools/logger";
#else
// The rule cases write this into "run" and expect it back unchanged as the first word of the
// command.
const std::string kLogger = "/usr/bin/logger";
#endif
// Passwords of the cases: no window of 4 octets of any may turn up in an error message.
const std::string kSecret = "Zq8#Wv3!Kp7%Yx";
// This one holds "=" and kSecret holds "#", the two characters that mean something elsewhere in
// the file. The valid cases compare both passwords whole, so a parser that split at a later "=" or
// cut at "#" would fail them.
const std::string kOtherSecret = "Rj5=Lm2&Tn9*Cb";
// Letters and digits alone, so it can stand where a section, a digest or a severity belongs and be
// refused as an unknown word. Such a message is tempting to write with the word quoted, which
// ExpectFault would catch.
const std::string kPlainSecret = "Hq7Tz2Wm9Kd4Xr";  // shaped like a word

// The constructor's defaults let a case write only what its user has: {"guest"} means no passwords
// and no privacy, and three values describe a user with authentication alone.
struct TExpectedUser {
  TExpectedUser(std::string Name_, TV3Auth Auth_ = TV3Auth::AuthMD5, std::string AuthPassword_ = "",
                std::optional<TV3Priv> Priv_ = std::nullopt, std::string PrivPassword_ = "")
      : Name(std::move(Name_)),
        Auth(Auth_),
        AuthPassword(std::move(AuthPassword_)),
        Priv(Priv_),
        PrivPassword(std::move(PrivPassword_)) {}
  std::string Name;
  TV3Auth Auth;  // compared only where AuthPassword is not empty
  std::string AuthPassword;
  // Empty both for a user without a priv key and for one with "priv = none", as user c shows; the
  // parser must give the same result for the two.
  std::optional<TV3Priv> Priv;
  std::string PrivPassword;
};

// The flags for the versions have no defaults, so each case states all three. AnswerInforms comes
// last with the default true, so a case mentions it only to expect false.
struct TValidCase {
  const char* What;
  std::string Text;
  bool V1, V2c, V3;
  std::vector<TExpectedUser> Users;
  bool AnswerInforms = true;
};

// Each text is parsed afresh and the whole outcome compared, so a case about users also shows that
// v1 stays accepted when the text has no accept key.
TEST(ConfigurationText, ValidFormsGiveTheirVersionsAndUsers) {
  // An accept key replaces the default instead of adding to it: "accept = v3" turns v1 off.
  // Several texts end without a line feed on purpose, since the last line must count like the
  // others. In the password case the first "=" splits the line and the blanks at both ends go,
  // which leaves "pass # word = still" with its later "#" and "=" intact.
  const TValidCase cases[] = {
      {"empty: the defaults", "", true, false, false, {}},
      {"comments and blank lines only", "# a comment\n; another\n\n   \t\n  # indented\n", true, false, false, {}},
      {"a section without accept keeps v1", "[notifications]\n", true, false, false, {}},
      {"accept: only the versions named", "[notifications]\naccept = v3\n", false, false, true, {}},
      {"accept: blanks, commas, any case, a comment",
       "[notifications]\n\tACCEPT\t=  v1,V2C ,  v3   # all of them\n",
       true,
       true,
       true,
       {}},
      {"accept: no blanks around =", "[notifications]\naccept=v2c", false, true, false, {}},
      {"informs answered by default", "[notifications]\naccept = v2c\nanswer-informs = yes\n", false, true, false, {}},
      {"informs not answered, in any case, with a comment",
       "[notifications]\nAnswer-Informs = NO  # quiet\naccept = v3\n",
       false,
       false,
       true,
       {},
       false},
      {"a user without keys: noAuthNoPriv", "[user guest]\n", true, false, false, {{"guest"}}},
      {"authNoPriv, MD5",
       "[user ops]\nauth = md5\nauth-password = " + kSecret + "\n",
       true,
       false,
       false,
       {{"ops", TV3Auth::AuthMD5, kSecret}}},
      {"authPriv, SHA-1 and AES, keys in any order and case",
       "[user dovuser]\npriv-password = " + kOtherSecret + "\nPriv = AES\nAUTH = Sha1\nauth-password = " + kSecret,
       true,
       false,
       false,
       {{"dovuser", TV3Auth::AuthSHA1, kSecret, TV3Priv::PrivAES, kOtherSecret}}},
      {"DES, 3DES, and priv none",
       "[user a]\nauth = md5\nauth-password = " + kSecret + "\npriv = des\npriv-password = " + kOtherSecret +
           "\n[user b]\nauth = sha1\nauth-password = " + kSecret + "\npriv = 3des\npriv-password = " + kOtherSecret +
           "\n[user c]\nauth = sha1\nauth-password = " + kSecret + "\npriv = none\n",
       true,
       false,
       false,
       {{"a", TV3Auth::AuthMD5, kSecret, TV3Priv::PrivDES, kOtherSecret},
        {"b", TV3Auth::AuthSHA1, kSecret, TV3Priv::Priv3DES, kOtherSecret},
        {"c", TV3Auth::AuthSHA1, kSecret}}},
      {"every SHA-2 digest and AES-192 and AES-256, both key extensions",
       "[user s224]\nauth = sha224\nauth-password = " + kSecret + "\npriv = aes192\npriv-password = " + kOtherSecret +
           "\n[user s256]\nauth = SHA256\nauth-password = " + kSecret + "\npriv = aes256\npriv-password = " +
           kOtherSecret + "\n[user s384]\nauth = sha384\nauth-password = " + kSecret +
           "\npriv = AES192C\npriv-password = " + kOtherSecret + "\n[user s512]\nauth = sha512\nauth-password = " +
           kSecret + "\npriv = aes256c\npriv-password = " + kOtherSecret + "\n",
       true,
       false,
       false,
       {{"s224", TV3Auth::AuthSHA224, kSecret, TV3Priv::PrivAES192, kOtherSecret},
        {"s256", TV3Auth::AuthSHA256, kSecret, TV3Priv::PrivAES256, kOtherSecret},
        {"s384", TV3Auth::AuthSHA384, kSecret, TV3Priv::PrivAES192C, kOtherSecret},
        {"s512", TV3Auth::AuthSHA512, kSecret, TV3Priv::PrivAES256C, kOtherSecret}}},
      {"a password is the rest of its line: #, = and inner blanks kept, outer blanks not",
       "[user x]\nauth = md5  # the digest\nauth-password =\t pass # word = still  \t\n",
       true,
       false,
       false,
       {{"x", TV3Auth::AuthMD5, "pass # word = still"}}},
      {"a password of exactly 8 octets",
       "[user x]\nauth = md5\nauth-password = 12345678\n",
       true,
       false,
       false,
       {{"x", TV3Auth::AuthMD5, "12345678"}}},
      {"CR LF line ends and a byte order mark",
       "\xEF\xBB\xBF[notifications]\r\naccept = v1 v3\r\n\r\n[user ops]\r\nauth = sha1\r\nauth-password = " + kSecret +
           "\r\n",
       true,
       false,
       true,
       {{"ops", TV3Auth::AuthSHA1, kSecret}}},
      {"a last line ending in CR without LF",
       "[user ops]\nauth = md5\nauth-password = " + kSecret + "\r",
       true,
       false,
       false,
       {{"ops", TV3Auth::AuthMD5, kSecret}}},
      {"user names: blanks inside kept, case kept, 32 octets, UTF-8, a comment after the header",
       "[ user  ops team ]\n[user Ops]  # same letters, another user\n[user " + std::string(32, 'n') +
           "]\n[user \xC3\xA9quipe]\n",
       true,
       false,
       false,
       {{"ops team"}, {"Ops"}, {std::string(32, 'n')}, {"\xC3\xA9quipe"}}},
  };
  for (const TValidCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its own
    // and a variable declared there would be gone for the checks below.
    TConfiguration configuration;
    ASSERT_NO_THROW(configuration = ParseConfiguration(c.Text, kFile));
    EXPECT_EQ(configuration.AcceptV1, c.V1);
    EXPECT_EQ(configuration.AcceptV2c, c.V2c);
    EXPECT_EQ(configuration.AcceptV3, c.V3);
    EXPECT_EQ(configuration.AnswerInforms, c.AnswerInforms);
    // The loop below looks up only the expected names, so a user the parser invented would go
    // unnoticed without this count.
    EXPECT_EQ(configuration.Users.size(), c.Users.size());
    for (const TExpectedUser& expected : c.Users) {
      SCOPED_TRACE(expected.Name);
      const TUsmUser* user = configuration.Users.Find(expected.Name);
      // An ASSERT, since the lines below go through the pointer; a missing user ends the test here
      // instead of crashing it.
      ASSERT_NE(user, nullptr);
      // Compared inside EXPECT_TRUE, so a failure prints the expression and not the two passwords.
      EXPECT_TRUE(user->AuthPassword == expected.AuthPassword);
      if (!expected.AuthPassword.empty()) {
        EXPECT_EQ(user->Auth, expected.Auth);
      }
      // Two empty optionals are equal, so this also checks that a user without privacy got no
      // cipher.
      EXPECT_EQ(user->Priv, expected.Priv);
      EXPECT_TRUE(user->PrivPassword == expected.PrivPassword);
    }
  }
}

// Rules come in the file's order with what each key gave; [repeats] sets the window, 0 included.
TEST(ConfigurationText, RulesInTheirOrderAndTheRepeatWindow) {
  using namespace std::chrono_literals;
  // The text has neither a rule nor a [repeats] section, so this shows what the parser leaves in
  // place by itself.
  const TConfiguration none = ParseConfiguration("[notifications]\n", kFile);
  EXPECT_TRUE(none.Rules.empty());
  EXPECT_EQ(none.RepeatWindow, 0s) << "every trap its own entry, as without the file";
  // [repeats] stands between two rules on purpose: a section of another kind must neither end the
  // list of rules nor change their order. The name "Lab Printers" keeps its inner blank, and
  // "Critical" is taken in spite of its capital.
  const TConfiguration configuration = ParseConfiguration(
      "[rule power]\nmatch = Powerfail  # the maker's\nseverity = Critical\nrun = " + kLogger +
          " -t \"dovrane power\"\ntimeout = 5s\n\n"
          "[repeats]\nwindow = 500ms\n"
          "[rule Lab Printers]\nsender = 192.0.2.0/24\nforward = syslog+tcp://127.0.0.1:1514\n[rule all]\n",
      kFile);
  // Stops the test when a rule is missing, because the lines below index the vector up to 2
  // without a check of their own.
  ASSERT_EQ(configuration.Rules.size(), 3u);
  const TRule& power = configuration.Rules[0];
  EXPECT_EQ(power.Name, "power");
  EXPECT_EQ(power.Terms, std::vector<std::string>{"Powerfail"});
  EXPECT_EQ(power.Severity, TSeverity::Critical);
  // The quotes group words and are then dropped: -t "dovrane power" becomes two arguments, the
  // second with a blank in it, which makes three words with the program.
  EXPECT_EQ(power.Run, (std::vector<std::string>{kLogger, "-t", "dovrane power"}));
  EXPECT_EQ(power.TimeLimit, 5s);
  EXPECT_EQ(configuration.Rules[1].Name, "Lab Printers");
  // The true goes with the syslog+tcp scheme; host and port come from the rest of the address.
  EXPECT_EQ(configuration.Rules[1].Forward, (TForwardTarget{true, "127.0.0.1", 1514}));
  // Only the presence of the sender filter is checked here, not the network it was parsed into.
  EXPECT_TRUE(configuration.Rules[1].Sender.has_value());
  EXPECT_EQ(configuration.Rules[2].Name, "all");
  // A header with no keys under it is a valid rule, and its list of terms is simply empty.
  EXPECT_TRUE(configuration.Rules[2].Terms.empty());
  EXPECT_EQ(configuration.RepeatWindow, 500ms);
  EXPECT_EQ(ParseConfiguration("[repeats]\nwindow = 0\n", kFile).RepeatWindow, 0ms);
  // A number without a unit counts as seconds, so 10 gives 10 s.
  EXPECT_EQ(ParseConfiguration("[repeats]\nwindow = 10\n", kFile).RepeatWindow, 10s);
  // The key and the unit may be in any case and a blank may stand before the unit: 2 M is two
  // minutes, 120 s.
  EXPECT_EQ(ParseConfiguration("[repeats]\nWINDOW = 2 M\n", kFile).RepeatWindow, 120s);
}

// One text and the fault it must bring. ExpectFault does all the checking, so a new fault needs
// only a new row in a table.
struct TErrorCase {
  const char* What;
  std::string Text;
  std::size_t Line;
  const char* Reason;  // a part of the message after "dovrane.conf:LINE: "
};

// Whether Message holds any 4 octets in a row of Secret.
bool HoldsPartOf(const std::string& Message, const std::string& Secret) {
  // Written as a sum because the sizes are unsigned: size() - 4 would wrap to a huge number for a
  // secret under 4 octets. A secret of 14 octets gives 11 windows, at 0 to 10.
  for (std::size_t at = 0; at + 4 <= Secret.size(); ++at)
    if (Message.find(Secret.substr(at, 4)) != std::string::npos) return true;
  return false;
}

// The message Text is refused with, or "parsed".
std::string FaultOf(const std::string& Text) {
  // Only the parser's own error is caught. Any other exception passes through to the test
  // framework, which reports it as a failure, so a parser that fails in some other way is not
  // taken for one that refused the text.
  try {
    ParseConfiguration(Text, kFile);
  } catch (const TConfigurationError& error) {
    return error.what();
  }
  // A text that was wrongly accepted fails in ExpectFault, as this word does not start with the
  // file's name.
  return "parsed";
}

// The case's text is refused with one short line that names the file and the line, gives the
// reason, and holds no part of a password.
void ExpectFault(const TErrorCase& Case) {
  SCOPED_TRACE(Case.What);
  const std::string message = FaultOf(Case.Text);
  const std::string place = kFile + ":" + std::to_string(Case.Line) + ": ";
  // Keeps a message from quoting a name or a line of megabytes, and the output is cut so that a
  // failure does not print one either. The ASSERT leaves only this function; the caller's loop
  // goes on with the next case.
  ASSERT_LT(message.size(), 200u) << message.substr(0, 200);
  EXPECT_EQ(message.substr(0, place.size()), place) << message;
  // Only a part is looked for, so the wording around it may change without touching the tables.
  EXPECT_NE(message.find(Case.Reason), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  // All three passwords are looked for whatever the case, so a row need not say which one its text
  // holds.
  for (const std::string& secret : {kSecret, kOtherSecret, kPlainSecret})
    EXPECT_FALSE(HoldsPartOf(message, secret)) << message;
}

std::string ManyUsers(std::size_t Count) {
  std::string text;
  for (std::size_t i = 0; i < Count; ++i) text += "[user u" + std::to_string(i) + "]\n";
  return text;
}

// Which enterprises are shown, and the folders MIB modules are read from (relative to the file).
TEST(ConfigurationText, EnterprisesAndMibFolders) {
  // Any and Maker are separate flags. Without an enterprises key Maker is on; once the key is
  // given, only what it names counts, so prefixes alone switch Maker off, and "any" does too.
  const struct {
    const char* What;
    std::string Text;
    bool Any, Maker;
    std::vector<std::string> Prefixes, Folders;
  } cases[] = {
      {"the defaults: the maker's alone, no folder", "", false, true, {}, {}},
      {"any", "[notifications]\nenterprises = Any  # all of them\n", true, false, {}, {}},
      {"prefixes alone, a leading dot dropped, commas",
       "[notifications]\nenterprises = 1.3.6.1.4.1.9, .1.3.6.1.4.1.2636\n",
       false,
       false,
       {"1.3.6.1.4.1.9", "1.3.6.1.4.1.2636"},
       {}},
      {"the maker's and another",
       "[notifications]\nenterprises = maker 1.3.6.1.4.1.9\n",
       false,
       true,
       {"1.3.6.1.4.1.9"},
       {}},
      {"folders: absolute, relative to the file, quoted with blanks, a comment",
       "[mibs]\nfolders = /usr/local/mibs site \"vendor mibs\" # ours\n",
       false,
       true,
       {},
       {"/usr/local/mibs", (std::filesystem::path("/etc/dovrane") / "site").string(),
        (std::filesystem::path("/etc/dovrane") / "vendor mibs").string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TConfiguration configuration;
    // A full path in place of kFile, because relative folders are resolved against the folder of
    // the file: "site" becomes /etc/dovrane/site. The table joins its expected paths through
    // std::filesystem too, so that the separator is the system's own.
    ASSERT_NO_THROW(configuration = ParseConfiguration(c.Text, "/etc/dovrane/dovrane.conf"));
    EXPECT_EQ(configuration.Enterprises.Any, c.Any);
    EXPECT_EQ(configuration.Enterprises.Maker, c.Maker);
    EXPECT_EQ(configuration.Enterprises.Prefixes, c.Prefixes);
    EXPECT_EQ(configuration.MibFolders, c.Folders);
  }
}

// Every fault, most with a password nearby or put where a password does not belong.
TEST(ConfigurationText, EachFaultIsOneLineNamingFileAndLineAndNoSecret) {
  const std::string user = "[user ops]\n";
  const std::string auth = "auth = sha1\nauth-password = " + kSecret + "\n";
  const TErrorCase cases[] = {
      {"a NUL octet", user + "auth = md5\nauth-password = Zq8#" + std::string(1, '\0') + "Wv3!Kp7%Yx\n", 3,
       "not a text file"},
      {"an executable",
       "\x7f"
       "ELF\x02\x01\x01" +
           std::string(9, '\0'),
       1, "not a text file"},
      {"another control octet", user + auth + "priv = aes\x1b\n", 4, "not a text file"},
      {"a CR inside a line", "[notifications]\naccept = v1\rv2c\n", 2, "not a text file"},
      {"a header without ]", "[notifications]\n[user ops\nauth = md5\n", 2, "without \"]\""},
      {"text after a header", "[user ops] " + kSecret + "\n", 1, "text after the section header"},
      {"an unknown section", "[users]\n", 1, "unknown section"},
      {"a password as a section", "[" + kPlainSecret + "]\n", 1, "unknown section"},
      {"[notifications] with a name", "[notifications extra]\n", 1, "unknown section"},
      {"[notifications] twice", "[notifications]\naccept = v1\n\n[notifications]\n", 4, "first on line 1"},
      {"a user without a name", "[user]\n", 1, "needs a name"},
      {"a user name of blanks", "[user  \t ]\n", 1, "needs a name"},
      {"a user name of 33 octets", "[user " + std::string(33, 'n') + "]\n", 1, "at most 32 octets"},
      {"a user named twice", user + auth + "\n" + user, 5, "user \"ops\" is defined twice (first on line 1)"},
      {"more users than the limit", ManyUsers(MaxConfigurationUsers + 1), MaxConfigurationUsers + 1,
       "more than 1024 users"},
      {"a key before any section", "accept = v1\n", 1, "a key before any section"},
      {"a password before any section", "auth-password = " + kSecret + "\n", 1, "before any section"},
      {"a line without =", "[notifications]\naccept v1 v2c\n", 2, "expected \"key = value\""},
      {"a password on a line of its own", user + "auth = md5\n" + kSecret + "\n", 3, "expected \"key = value\""},
      {"a password holding = on a line of its own", user + "auth = md5\nHq7Tz2=Wm9Kd4Xr\n", 3, "unknown key in [user]"},
      {"= without a key", "[notifications]\n = v1\n", 2, "no key before \"=\""},
      {"an unknown key in [notifications]", "[notifications]\nversions = v1\n", 2,
       "unknown key in [notifications]; it takes accept, answer-informs and enterprises"},
      {"a key that is no key", user + kSecret + " = x\n", 2, "unknown key in [user]"},
      {"accept twice", "[notifications]\naccept = v1\naccept = v3\n", 3, "accept is given twice (first on line 2)"},
      {"accept empty", "[notifications]\naccept =\n", 2, "names no version"},
      {"accept of a comment only", "[notifications]\naccept = # v1\n", 2, "names no version"},
      {"accept of commas only", "[notifications]\naccept = , ,\n", 2, "names no version"},
      {"accept of an unknown version", "[notifications]\naccept = v1 v2\n", 2, "v1, v2c and v3"},
      {"accept of a password", "[notifications]\naccept = " + kSecret + "\n", 2, "v1, v2c and v3"},
      {"an unknown key in [user]", user + "auth-passwd = " + kSecret + "\n", 2, "unknown key in [user]"},
      {"an unknown digest", user + "auth = sha2\nauth-password = " + kSecret + "\n", 2, "sha384 or sha512"},
      {"a digest net-snmp spells, not this file", user + "auth = sha-256\nauth-password = " + kSecret + "\n", 2,
       "md5, sha1, sha224, sha256, sha384 or sha512"},
      {"a password for the digest", user + "auth = " + kSecret + "\n", 2, "sha384 or sha512"},
      {"a word-like password for the digest", user + "auth = " + kPlainSecret + "\n", 2, "sha384 or sha512"},
      {"an empty digest", user + "auth =   # none\n", 2, "sha384 or sha512"},
      {"an unknown cipher", user + auth + "priv = aes128\n", 4,
       "des, 3des, aes, aes192, aes256, aes192c, aes256c or none"},
      {"a password for the cipher", user + auth + "priv = " + kOtherSecret + "\n", 4, "aes256c or none"},
      {"enterprises of another word", "[notifications]\nenterprises = cisco\n", 2,
       "enterprises takes maker, any, or enterprise identifiers such as 1.3.6.1.4.1.9"},
      {"enterprises of a malformed identifier", "[notifications]\nenterprises = 1.3..6\n", 2,
       "enterprises takes maker"},
      {"enterprises empty", "[notifications]\nenterprises = # none\n", 2, "enterprises names none"},
      {"any beside another", "[notifications]\nenterprises = any maker\n", 2, "enterprises = any stands alone"},
      {"an unknown key in [mibs]", "[mibs]\nfolder = /x\n", 2, "unknown key in [mibs]; it takes folders"},
      {"folders empty", "[mibs]\nfolders =\n", 2, "folders names no folder"},
      {"a quoted folder left open", "[mibs]\nfolders = \"a b\n", 2, "opening quote has no closing one"},
      {"a quote inside a folder", "[mibs]\nfolders = a\"b\"\n", 2, "a quote inside a folder's name"},
      {"an empty quoted folder", "[mibs]\nfolders = \"\"\n", 2, "an empty folder name"},
      {"answer-informs of another word", "[notifications]\nanswer-informs = true\n", 2, "yes or no"},
      {"[history] twice", "[history]\n[history]\n", 2, "[history] is given twice (first on line 1)"},
      {"an unknown key in [history]", "[history]\nsize = 1GiB\n", 2, "it takes keep and max-size"},
      {"keep without a unit", "[history]\nkeep = 30\n", 2, "keep takes a duration"},
      {"keep of zero", "[history]\nkeep = 0d\n", 2, "keep takes a duration"},
      {"a password for keep", "[history]\nkeep = " + kSecret + "\n", 2, "keep takes a duration"},
      {"max-size of an unknown unit", "[history]\nmax-size = 1GB2\n", 2, "max-size takes a size"},
      {"max-size twice", "[history]\nmax-size = 1MB\nmax-size = 2MB\n", 3, "max-size is given twice"},
      {"answer-informs twice", "[notifications]\nanswer-informs = no\nanswer-informs = no\n", 3,
       "answer-informs is given twice (first on line 2)"},
      {"answer-informs in a user's section", user + "answer-informs = no\n", 2, "unknown key in [user]"},
      {"a key given twice", user + auth + "auth-password = " + kOtherSecret + "\n", 4,
       "auth-password is given twice (first on line 3)"},
      {"a password of 7 octets", user + "auth = md5\nauth-password = Zq8#Wv3\n", 3, "shorter than 8 octets"},
      {"an empty password", user + "auth = md5\nauth-password =\n", 3, "shorter than 8 octets"},
      {"a privacy password of 7 octets", user + auth + "priv = des\npriv-password = Rj5=Lm2\n", 5,
       "shorter than 8 octets"},
      {"auth-password without auth", user + "auth-password = " + kSecret + "\n", 2, "auth-password without auth"},
      {"auth without auth-password", user + "auth = md5\n", 2, "auth without auth-password"},
      {"priv without auth", user + "priv = des\npriv-password = " + kOtherSecret + "\n", 2, "priv without auth"},
      {"priv without priv-password", user + auth + "priv = aes\n", 4, "priv without priv-password"},
      {"priv-password without priv", user + auth + "priv-password = " + kOtherSecret + "\n", 4,
       "priv-password without priv"},
      {"priv-password with priv none", user + auth + "priv = none\npriv-password = " + kOtherSecret + "\n", 5,
       "priv-password without priv"},
      {"a user's fault is found before the next section's", user + "auth = md5\n[users]\n", 2,
       "auth without auth-password"},
      {"a user's fault is found at the end of the text", "[notifications]\naccept = v3\n" + user + "auth = md5", 4,
       "auth without auth-password"},
      {"a rule without a name", "[rule]\n", 1, "a rule section needs a name: [rule NAME]"},
      {"a rule named twice", "[rule page]\nseverity = major\n[rule page]\n", 3,
       "rule \"page\" is defined twice (first on line 1)"},
      {"a rule name of 65 octets", "[rule " + std::string(65, 'r') + "]\n", 1, "at most 64 octets"},
      {"an unknown key in [rule]", "[rule page]\ncolour = red\n", 2,
       "unknown key in [rule]; it takes match, enterprise, specific, sender, severity, run, timeout, forward and "
       "facility"},
      {"a rule's bad value at its line", "[rule page]\nmatch = Powerfail\n\nseverity = " + kPlainSecret + "\n", 4,
       "severity takes critical, major, minor, warning, info or clear"},
      {"a rule key twice, in another case", "[rule page]\nrun = " + kLogger + "\nRUN = " + kLogger + "\n", 3,
       "run is given twice (first on line 2)"},
      {"[repeats] twice", "[repeats]\nwindow = 5s\n[repeats]\n", 3, "first on line 1"},
      {"[repeats] with a name", "[repeats fast]\n", 1, "unknown section"},
      {"an unknown key in [repeats]", "[repeats]\ncount = 3\n", 2, "unknown key in [repeats]; it takes window"},
      {"a window past an hour", "[repeats]\nwindow = 61m\n", 2, "window takes a time up to an hour"},
      {"a window of another unit", "[repeats]\nwindow = 2h\n", 2, "window takes a time up to an hour"},
  };
  for (const TErrorCase& c : cases) ExpectFault(c);
}

// [history]: how long and how much the history store keeps, the defaults without it.
TEST(ConfigurationText, HistoryRetentionFromItsSection) {
  // No description field here: the text itself is short enough to be printed when a check fails.
  const struct {
    std::string Text;
    // Hours and weeks convert to seconds without loss, so the table can use the unit of the text:
    // 2h compares as 7200 s and 1w as 604800 s.
    std::chrono::seconds Keep;
    // MB counts in thousands and KiB in 1024s: 500MB is 500 x 1000 x 1000 = 500'000'000 octets,
    // and 64KiB is 64 x 1024 = 65'536.
    uint64_t MaxBytes;
  } cases[] = {
      {"", THistoryRetention::DefaultKeep, THistoryRetention::DefaultMaxBytes},
      {"[history]\n", THistoryRetention::DefaultKeep, THistoryRetention::DefaultMaxBytes},
      {"[history]\nkeep = 2h\nmax-size = 500MB  # for now\n", std::chrono::hours(2), 500'000'000},
      {"[HISTORY]\nMax-Size=64KiB\n[notifications]\naccept = v1\n", THistoryRetention::DefaultKeep, 65'536},
      {"[history]\nkeep = 1w\n", std::chrono::weeks(1), THistoryRetention::DefaultMaxBytes},
  };
  for (const auto& c : cases) {
    const TConfiguration configuration = ParseConfiguration(c.Text, kFile);
    // Both values are checked in each case, because the keys are independent: giving keep alone
    // must leave the size at its default, and the other way round.
    EXPECT_EQ(configuration.HistoryRetention.Keep, c.Keep) << c.Text;
    EXPECT_EQ(configuration.HistoryRetention.MaxBytes, c.MaxBytes) << c.Text;
  }
}

// Text no one would write, as large as the loader lets through or larger: a clear error at the
// right line, found in one pass. A parser that counted lines or searched headers again from the
// start for each line would not finish these in the test's time.
TEST(ConfigurationText, HostileTextFailsAtItsLine) {
  // 8 x 1024 x 1024 = 8,388,608 octets. The type is given in braces so that the shift is done in
  // size_t.
  const std::size_t big = std::size_t{8} << 20;
  std::string manyLines;
  // Each comment line is two octets, so half of big gives 4,194,304 lines and a text of big
  // octets. The section header then falls on the next line and the bad accept on the one after,
  // which is why the case expects line big / 2 + 2.
  for (std::size_t i = 0; i < big / 2; ++i) manyLines += "#\n";
  std::string binary(big, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 2654435761u) >> 13);
  // Besides the line, the length limit in ExpectFault matters here: a header or a name of
  // megabytes must not be copied into the message.
  const TErrorCase cases[] = {
      {"a header that never closes", "[user " + std::string(big, 'a'), 1, "without \"]\""},
      {"a line of megabytes without =", "[notifications]\n" + std::string(big, 'v'), 2, "expected \"key = value\""},
      {"a fault after millions of lines", manyLines + "[notifications]\naccept = v4\n", big / 2 + 2, "v1, v2c and v3"},
      {"random octets", binary, 1, "not a text file"},
      {"a user name of megabytes", "[user " + std::string(big, 'n') + "]\n", 1, "at most 32 octets"},
  };
  for (const TErrorCase& c : cases) ExpectFault(c);
  // The most users there may be, each checked against the others by name.
  EXPECT_EQ(ParseConfiguration(ManyUsers(MaxConfigurationUsers), kFile).Users.size(), MaxConfigurationUsers);
}

}  // namespace

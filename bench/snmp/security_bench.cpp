// Decoding time of authenticated SNMPv3 traps, password "maplesyrup" for both keys: authNoPriv
// with MD5 and authPriv with SHA-1 and AES (net-snmp's snmptrap, 200 and 210 octets), and
// authPriv with MD5 and triple DES (pysnmp, 178 octets, two localisations of the privacy key).
// Each trap is decoded twice over: as the first message from its engine, with the key cache
// emptied before every decode so that the password stretch dominates, and from a known engine,
// whose keys the cache holds; from a known engine also through a table of users, the sender
// last of several. DeriveKey alone shows the stretch's share; KeyForNewEngine the cost of a key
// for an engine not seen before once the password has been stretched.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bench/snmp/decode_loop.h"
#include "snmp/keycache.h"
#include "snmp/snmprec.h"
#include "snmp/usmuser.h"
#include "support/hexdatagram.h"

namespace {

const char kAuthMd5Trap[] = R"(
30 81 C5 02 01 03 30 11 02 04 39 82 70 E4 02 03
00 FF E3 04 01 01 02 01 03 04 2E 30 2C 04 09 80
00 21 9C 01 02 03 04 05 02 01 01 02 01 64 04 09
62 65 6E 63 68 75 73 65 72 04 0C F6 8A 52 BC E5
21 1B 3A 99 9C 44 D8 04 00 30 7D 04 11 80 00 1F
88 80 6C 9F 1B 78 C7 B5 20 6B 00 00 00 00 04 00
A7 66 02 04 63 4A 81 89 02 01 00 02 01 00 30 58
30 0E 06 08 2B 06 01 02 01 01 03 00 43 02 03 09
30 19 06 0A 2B 06 01 06 03 01 01 04 01 00 06 0B
2B 06 01 04 01 C4 27 01 03 00 01 30 10 06 0B 2B
06 01 04 01 C4 27 01 03 01 00 02 01 05 30 19 06
0B 2B 06 01 04 01 C4 27 01 01 01 00 04 0A 4D 61
69 6E 73 20 6C 6F 73 74
)";

const char kPrivSha1AesTrap[] = R"(
30 81 CF 02 01 03 30 11 02 04 7D F7 3E B3 02 03
00 FF E3 04 01 03 02 01 03 04 36 30 34 04 09 80
00 21 9C 01 02 03 04 05 02 01 01 02 01 64 04 09
62 65 6E 63 68 75 73 65 72 04 0C 2F 80 70 B4 F3
DF 42 CA 15 39 D2 E9 04 08 58 10 B2 3D 6B 0A 63
4F 04 7F 5B 2D FE 4B E8 EE 8E 33 A5 A9 B2 3F 9D
F7 47 A2 C7 1E 71 3C 1C 99 E6 AA C5 2E 32 C4 EF
8B 1F B4 92 D0 2F 33 9E 1E 0D E8 83 4C 0B 4B 41
B8 6E ED 1B C0 0B 75 CC 8E DC D6 15 9C C2 A5 78
86 DB 72 E4 8D 76 D1 99 9E 24 D3 CC E0 C2 4E 83
58 F4 6B 2A 78 6F 0A 22 D9 CE 8A D6 17 95 C8 EE
D5 02 D3 81 78 6E F0 5E 1E E6 B3 B2 86 30 82 1A
52 CE 3F D1 6A B9 62 B6 DC 63 2F 80 06 BF CC 1F
30 E4
)";

const char kPrivMd5TripleDesTrap[] = R"(
30 81 AF 02 01 03 30 10 02 03 58 88 26 02 03 00
FF E3 04 01 03 02 01 03 04 36 30 34 04 09 80 00
21 9C 01 02 03 04 05 02 01 00 02 01 00 04 09 62
65 6E 63 68 75 73 65 72 04 0C B6 E7 19 6D BD 3E
F9 CC D6 85 99 FD 04 08 00 00 00 00 2F 50 DD A0
04 60 07 48 BD DB 09 B8 B4 56 5E 0F DA E7 32 F7
C0 0E F9 CE 7E 27 7A 99 8B 54 D3 B0 7A 86 C3 21
6E EF 43 8B D4 AD 75 AE 45 88 5A 7E 77 AB 83 55
D1 FC 37 AB BE EB 93 E8 98 CF 16 FA 78 99 30 CF
2D 7B BD 3F CB 90 C7 F4 B6 5E 88 65 F2 11 E2 07
F5 39 3C AB 18 65 7B A8 8A 43 CC 7E 04 FF BF 74
16 BE
)";

TSNMPRec Settings(TV3Auth auth, TV3Priv priv) {
  TSNMPRec rec;
  rec.AuthMode = auth;
  rec.PrivMode = priv;
  rec.Password = "maplesyrup";
  rec.PrivPassword = "maplesyrup";
  return rec;
}

// Emptying the cache wipes a few entries: nothing next to the stretch it brings back.
void FirstMessageBench(benchmark::State& state, const char* hex, TV3Auth auth, TV3Priv priv, size_t bindings) {
  TSNMPRec rec = Settings(auth, priv);
  const std::string message = ParseHexDatagram(hex).value();
  bool decoded = true;
  for (auto _ : state) {
    SharedKeyCache().Clear();
    decoded = rec.ParseMessage(message) && decoded;
    benchmark::DoNotOptimize(rec.BindingList.begin());
  }
  if (!decoded || rec.BindingList.size() != bindings) state.SkipWithError("fixture does not decode as expected");
  state.SetItemsProcessed(state.iterations());
}

void KnownEngineBench(benchmark::State& state, const char* hex, TV3Auth auth, TV3Priv priv, size_t bindings) {
  DecodeLoop(state, ParseHexDatagram(hex).value(), Settings(auth, priv), bindings);
}

// The traps' user "benchuser" after three others, as a receiver's configuration may list them.
void UserTableBench(benchmark::State& state, const char* hex, TV3Auth auth, std::optional<TV3Priv> priv,
                    size_t bindings) {
  TUsmUsers users;
  for (const char* other : {"operator", "monitor", "backup"}) {
    TUsmUser user{other, TV3Auth::AuthSHA1, {}, TV3Priv::PrivAES, {}};
    user.AuthPassword = user.PrivPassword = "otherpass";
    users.Add(std::move(user));
  }
  TUsmUser sender{"benchuser", auth, {}, priv, {}};
  sender.AuthPassword = sender.PrivPassword = "maplesyrup";
  users.Add(std::move(sender));
  TSNMPRec rec;
  rec.Users = &users;
  DecodeLoop(state, ParseHexDatagram(hex).value(), rec, bindings);
}

void BM_DecodeAuthNoPrivMd5(benchmark::State& state) {
  FirstMessageBench(state, kAuthMd5Trap, TV3Auth::AuthMD5, TV3Priv::PrivDES, 4);
}
void BM_DecodeAuthNoPrivMd5KnownEngine(benchmark::State& state) {
  KnownEngineBench(state, kAuthMd5Trap, TV3Auth::AuthMD5, TV3Priv::PrivDES, 4);
}
void BM_DecodeAuthPrivSha1Aes(benchmark::State& state) {
  FirstMessageBench(state, kPrivSha1AesTrap, TV3Auth::AuthSHA1, TV3Priv::PrivAES, 4);
}
void BM_DecodeAuthPrivSha1AesKnownEngine(benchmark::State& state) {
  KnownEngineBench(state, kPrivSha1AesTrap, TV3Auth::AuthSHA1, TV3Priv::PrivAES, 4);
}
void BM_DecodeAuthPrivMd5TripleDes(benchmark::State& state) {
  FirstMessageBench(state, kPrivMd5TripleDesTrap, TV3Auth::AuthMD5, TV3Priv::Priv3DES, 3);
}
void BM_DecodeAuthPrivMd5TripleDesKnownEngine(benchmark::State& state) {
  KnownEngineBench(state, kPrivMd5TripleDesTrap, TV3Auth::AuthMD5, TV3Priv::Priv3DES, 3);
}

void BM_DecodeAuthNoPrivMd5KnownEngineUserTable(benchmark::State& state) {
  UserTableBench(state, kAuthMd5Trap, TV3Auth::AuthMD5, std::nullopt, 4);
}
void BM_DecodeAuthPrivSha1AesKnownEngineUserTable(benchmark::State& state) {
  UserTableBench(state, kPrivSha1AesTrap, TV3Auth::AuthSHA1, TV3Priv::PrivAES, 4);
}
void BM_DecodeAuthPrivMd5TripleDesKnownEngineUserTable(benchmark::State& state) {
  UserTableBench(state, kPrivMd5TripleDesTrap, TV3Auth::AuthMD5, TV3Priv::Priv3DES, 3);
}

void DeriveKeyBench(benchmark::State& state, TV3Auth auth) {
  TSNMPRec rec;
  rec.AuthMode = auth;
  rec.AuthEngineID = ParseHexDatagram("80 00 21 9C 01 02 03 04 05").value();
  for (auto _ : state) benchmark::DoNotOptimize(rec.DeriveKey("maplesyrup"));
}
void BM_DeriveKeyMd5(benchmark::State& state) { DeriveKeyBench(state, TV3Auth::AuthMD5); }
void BM_DeriveKeySha1(benchmark::State& state) { DeriveKeyBench(state, TV3Auth::AuthSHA1); }

// A cache of its own, so that the engines counted through here never push the traps' keys out.
void BM_KeyForNewEngineSha1(benchmark::State& state) {
  TKeyCache cache;
  std::string engine = ParseHexDatagram("80 00 21 9C 01 00 00 00 00").value();
  uint32_t serial = 0;
  for (auto _ : state) {
    engine.replace(5, 4, EncodeInt32BE(static_cast<int32_t>(++serial)));
    benchmark::DoNotOptimize(cache.Key(TKeyRole::Auth, TV3Auth::AuthSHA1, "maplesyrup", engine));
  }
}

BENCHMARK(BM_DecodeAuthNoPrivMd5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthNoPrivMd5KnownEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthPrivSha1Aes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthPrivSha1AesKnownEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthPrivMd5TripleDes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthPrivMd5TripleDesKnownEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthNoPrivMd5KnownEngineUserTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthPrivSha1AesKnownEngineUserTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAuthPrivMd5TripleDesKnownEngineUserTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeriveKeyMd5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeriveKeySha1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyForNewEngineSha1)->Unit(benchmark::kMicrosecond);

}  // namespace

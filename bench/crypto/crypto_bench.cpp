// Our digests, stretch and ciphers against OpenSSL's libcrypto on the same buffers in one run,
// then a summary of the ratios (of the fastest runs when run with --benchmark_repetitions).

#include "crypto/ciphers.h"
#include "crypto/cpufeatures.h"
#include "crypto/digests.h"
#include "crypto/hmac.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Registers benchmarks that do the same job with this program's code and with libcrypto, then
// prints how their CPU times compare. main loads the OpenSSL providers, RegisterAll registers the
// runs and returns a list of ratios, the reporter files each measured time under its benchmark's
// name, and main looks the two names of a ratio up and divides. The names are the only link
// between these steps. Input is pseudo-random from fixed seeds, and both sides of a comparison use
// the same seeds, so they work on identical octets.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

const unsigned char* Octets(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// For setup before a timed loop. main has no handler for the exception, so a digest or cipher that
// cannot be set up ends the run instead of yielding a meaningless time.
void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL: ") + what);
}

constexpr std::size_t kMiB = 1048576;

// ---- Digests ----

template <std::string (*Digest)(std::string_view)>
void OurDigest(benchmark::State& state, std::size_t size, bool portable) {
  UsePortableCryptoOnly(portable);
  const std::string data = RandomBytes(size, 1);
  for (auto _ : state) benchmark::DoNotOptimize(Digest(data));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
  // The switch outlives this call, and OurHmac, OurStretch and OurMessageDecrypt do not set it
  // themselves, so a portable run has to turn it off again for the benchmarks after it.
  UsePortableCryptoOnly(false);
}

// A fetched OpenSSL digest and one context, reused by every iteration.
class TOpenSslDigest {
 public:
  // The null first argument means the default library context, the one main loads the providers
  // into. Fetching here keeps the lookup by name out of the timed loops.
  explicit TOpenSslDigest(const char* name) : FMd(EVP_MD_fetch(nullptr, name, nullptr)), FCtx(EVP_MD_CTX_new()) {
    Require(FMd != nullptr && FCtx != nullptr, name);
  }
  ~TOpenSslDigest() {
    EVP_MD_CTX_free(FCtx);
    EVP_MD_free(FMd);
  }
  // The object owns two raw pointers; a copy would free them a second time.
  TOpenSslDigest(const TOpenSslDigest&) = delete;
  TOpenSslDigest& operator=(const TOpenSslDigest&) = delete;

  // Resets the context for a new message. It has to come before the first Feed and again after
  // every Finish, since a finished context takes no more data.
  void Start() { EVP_DigestInit_ex2(FCtx, FMd, nullptr); }
  void Feed(const void* data, std::size_t size) { EVP_DigestUpdate(FCtx, data, size); }
  void Finish() {
    // Room for the longest digest OpenSSL has, so one buffer serves whichever name was fetched.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(FCtx, out, &length);
    benchmark::DoNotOptimize(out);
  }

 private:
  EVP_MD* FMd;
  EVP_MD_CTX* FCtx;
};

void OpenSslDigest(benchmark::State& state, const char* name, std::size_t size) {
  const std::string data = RandomBytes(size, 1);
  TOpenSslDigest digest(name);
  for (auto _ : state) {
    digest.Start();
    digest.Feed(data.data(), data.size());
    digest.Finish();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

// ---- HMAC, the key given with every message as an SNMP agent's check has it ----

void OurHmac(benchmark::State& state, std::string (*hmac)(std::string_view, std::string_view), std::size_t keyLength,
             std::size_t size) {
  const std::string key = RandomBytes(keyLength, 6);
  const std::string data = RandomBytes(size, 7);
  for (auto _ : state) benchmark::DoNotOptimize(hmac(key, data));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void OpenSslHmac(benchmark::State& state, const char* digest, std::size_t keyLength, std::size_t size) {
  const std::string key = RandomBytes(keyLength, 6);
  const std::string data = RandomBytes(size, 7);
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  // A failed fetch leaves ctx null as well, so the one check below covers both steps.
  EVP_MAC_CTX* ctx = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
  Require(ctx != nullptr, "HMAC");
  // The length 0 lets OpenSSL measure the string itself. The cast is needed because the function
  // takes a non-const pointer.
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digest), 0),
                               OSSL_PARAM_construct_end()};
  Require(EVP_MAC_CTX_set_params(ctx, params) == 1, digest);
  unsigned char out[EVP_MAX_MD_SIZE];
  std::size_t length = 0;
  for (auto _ : state) {
    // Giving the key at each init makes OpenSSL prepare it anew for each message, the work
    // hmac(key, data) is also handed on each call. With a null key it would reuse the prepared one
    // and the comparison would be uneven.
    EVP_MAC_init(ctx, Octets(key), key.size(), nullptr);
    EVP_MAC_update(ctx, Octets(data), data.size());
    EVP_MAC_final(ctx, out, &length, sizeof out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
}

// ---- The 1048576-byte stretch ----

void OurStretch(benchmark::State& state, std::string (*stretch)(std::string_view, std::int32_t),
                std::size_t passwordLength) {
  const std::string password = RandomBytes(passwordLength, 2);
  // No bytes are reported here, so the stretch shows a time per call only.
  for (auto _ : state) benchmark::DoNotOptimize(stretch(password, 1048576));
}

// RFC 3414 A.2.1 as written there: the stream built 64 bytes at a time and fed to the digest.
void OpenSslStretch(benchmark::State& state, const char* name, std::size_t passwordLength) {
  const std::string password = RandomBytes(passwordLength, 2);
  TOpenSslDigest digest(name);
  for (auto _ : state) {
    digest.Start();
    unsigned char chunk[64];
    // Runs on over the whole stream and is not restarted for a chunk: with a password of 5 octets
    // the second chunk would begin at octet 64 % 5 = 4. The password must not be empty, as its
    // size is the divisor.
    std::size_t index = 0;
    // 1048576 / 64 = 16384 chunks, with no remainder.
    for (std::size_t count = 0; count < 1048576; count += 64) {
      for (unsigned char& c : chunk) c = static_cast<unsigned char>(password[index++ % password.size()]);
      digest.Feed(chunk, 64);
    }
    digest.Finish();
  }
}

// ---- Decryption, the key set up once ----

template <typename Cipher>
void OurDecrypt(benchmark::State& state, std::size_t keyLength, bool cfb, bool portable, std::size_t size) {
  UsePortableCryptoOnly(portable);
  // Made after the switch is set and outside the loop, so the key's setup is not timed.
  Cipher cipher(RandomBytes(keyLength, 3));
  const std::string iv = RandomBytes(cipher.BlockSize(), 4);
  const std::string data = RandomBytes(size, 5);
  for (auto _ : state) {
    // Each iteration starts from the same IV, as the EVP_DecryptInit_ex2 call does on OpenSSL's
    // side.
    cipher.SetInitVector(iv);
    // The data is random and not real ciphertext, so the result is noise, which costs the same to
    // compute. For CBC the size has to be a whole number of blocks: 1024 is 128 blocks of 8.
    benchmark::DoNotOptimize(cfb ? cipher.CfbDecrypt(data) : cipher.CbcDecrypt(data));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
  UsePortableCryptoOnly(false);
}

// One SNMP message: the cipher made from the key, the IV set, the message decrypted, as the record
// does for each message it decrypts.
template <typename Cipher>
void OurMessageDecrypt(benchmark::State& state, std::size_t keyLength, bool cfb, std::size_t size) {
  const std::string key = RandomBytes(keyLength, 3);
  // This first cipher only tells the block size; it is made before the loop and so not timed.
  const std::string iv = RandomBytes(Cipher(key).BlockSize(), 4);
  const std::string data = RandomBytes(size, 5);
  for (auto _ : state) {
    Cipher cipher(key);
    cipher.SetInitVector(iv);
    benchmark::DoNotOptimize(cfb ? cipher.CfbDecrypt(data) : cipher.CbcDecrypt(data));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void OpenSslDecrypt(benchmark::State& state, const char* name, std::size_t keyLength, std::size_t size,
                    bool keyEachMessage = false) {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Require(cipher && ctx, name);
  const std::string key = RandomBytes(keyLength, 3);
  const std::string iv = RandomBytes(std::size_t(EVP_CIPHER_get_iv_length(cipher)), 4);
  const std::string data = RandomBytes(size, 5);
  // Binds cipher and key to the context once; the inits in the loop pass a null cipher and keep
  // this one.
  Require(EVP_DecryptInit_ex2(ctx, cipher, Octets(key), Octets(iv), nullptr) == 1, name);
  // With padding on, EVP_DecryptUpdate would hold back the last block for a final call that checks
  // the padding, and random data has none. With it off, the update writes all whole blocks at
  // once. The setting lasts through the inits in the loop.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  // The update may need up to a block more than its input; 32 octets exceed the 16 of the largest
  // block used here.
  std::string out(size + 32, '\0');
  int written = 0;
  for (auto _ : state) {
    // A null key keeps the key schedule already made, so only the IV is set, to match OurDecrypt.
    // With keyEachMessage the schedule is made each time, to match OurMessageDecrypt.
    EVP_DecryptInit_ex2(ctx, nullptr, keyEachMessage ? Octets(key) : nullptr, Octets(iv), nullptr);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written, Octets(data), int(size));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
}

// ---- Registration and the summary ----

struct TRatio {
  std::string Label;
  std::string Numerator;  // the ratio is CPU time(Numerator) / CPU time(Denominator)
  std::string Denominator;
  std::string Meaning;
};

// Registers only; nothing is timed until main runs the benchmarks. A ratio may therefore name a
// benchmark registered before or after it, as long as the names agree to the letter.
std::vector<TRatio> RegisterAll() {
  std::vector<TRatio> ratios;
  auto add = [](const std::string& name, std::function<void(benchmark::State&)> fn) {
    // The inner lambda holds its own copy of fn, because it is called after RegisterAll has
    // returned. The statistic's name "min" is the one ReportRuns looks for.
    benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) {
      fn(s);
    })->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  };
  auto versus = [&](const std::string& what, std::function<void(benchmark::State&)> ours,
                    std::function<void(benchmark::State&)> theirs) {
    add(what + "/ours", ours);
    add(what + "/openssl", theirs);
    // OpenSSL's time is on top, so a quotient of times reads as one of speeds: 3000 ns for OpenSSL
    // and 1500 ns for ours give 2.00, ours being twice as fast.
    ratios.push_back({what, what + "/openssl", what + "/ours", "our throughput / OpenSSL's"});
  };

  // The small size shows the cost of a call: 64 octets with their padding fill two blocks of MD5,
  // SHA-1 or SHA-256. At 1 MiB that cost vanishes in the hashing.
  for (std::size_t size : {std::size_t(64), std::size_t(8192), kMiB}) {
    const std::string n = std::to_string(size);
    versus(
        "MD5/" + n, [=](auto& s) { OurDigest<DigestMd5>(s, size, false); },
        [=](auto& s) { OpenSslDigest(s, "MD5", size); });
    versus(
        "SHA1/" + n, [=](auto& s) { OurDigest<DigestSha1>(s, size, false); },
        [=](auto& s) { OpenSslDigest(s, "SHA1", size); });
    versus(
        "SHA256/" + n, [=](auto& s) { OurDigest<DigestSha256>(s, size, false); },
        [=](auto& s) { OpenSslDigest(s, "SHA256", size); });
    versus(
        "SHA512/" + n, [=](auto& s) { OurDigest<DigestSha512>(s, size, false); },
        [=](auto& s) { OpenSslDigest(s, "SHA512", size); });
  }
  // The ratio below divides by way of the OpenSSL run registered in the loop above, so 8192 has to
  // stay among its sizes.
  add("SHA1/8192/ours-portable", [](auto& s) { OurDigest<DigestSha1>(s, 8192, true); });
  ratios.push_back({"SHA1/8192 portable", "SHA1/8192/openssl", "SHA1/8192/ours-portable", "portable code / OpenSSL"});
  add("SHA256/8192/ours-portable", [](auto& s) { OurDigest<DigestSha256>(s, 8192, true); });
  ratios.push_back(
      {"SHA256/8192 portable", "SHA256/8192/openssl", "SHA256/8192/ours-portable", "portable code / OpenSSL"});

  // An SNMP message is about 500 bytes; the keys are as long as the digests.
  struct THmacKind {
    // Serves both as part of the benchmark's name and as the digest's name for OpenSSL.
    const char* Name;
    std::string (*Ours)(std::string_view, std::string_view);
    std::size_t KeyLength;
  };
  for (const THmacKind& h : {THmacKind{"MD5", HmacMd5, 16}, THmacKind{"SHA1", HmacSha1, 20},
                             THmacKind{"SHA256", HmacSha256, 32}, THmacKind{"SHA512", HmacSha512, 64}}) {
    versus(
        std::string("HMAC-") + h.Name + "/500", [=](auto& s) { OurHmac(s, h.Ours, h.KeyLength, 500); },
        [=](auto& s) { OpenSslHmac(s, h.Name, h.KeyLength, 500); });
  }
  // Over 1 MiB the key's share is negligible, so this comes close to the plain digest's speed.
  versus(
      "HMAC-SHA256/" + std::to_string(kMiB), [](auto& s) { OurHmac(s, HmacSha256, 32, kMiB); },
      [](auto& s) { OpenSslHmac(s, "SHA256", 32, kMiB); });

  struct TStretchKind {
    const char* Name;
    std::string (*Ours)(std::string_view, std::int32_t);
  };
  for (const TStretchKind& k :
       {TStretchKind{"MD5", StretchDigestMd5}, TStretchKind{"SHA1", StretchDigestSha1},
        TStretchKind{"SHA256", StretchDigestSha256}, TStretchKind{"SHA512", StretchDigestSha512}}) {
    // Has to be spelt as in the digest benchmarks, since the last ratio below looks for a name
    // such as MD5/1048576/openssl.
    const std::string d = k.Name;
    for (std::size_t length : {std::size_t(8), std::size_t(1)}) {
      add("Stretch" + d + "/password" + std::to_string(length) + "/ours",
          [=](auto& s) { OurStretch(s, k.Ours, length); });
      add("Stretch" + d + "/password" + std::to_string(length) + "/openssl-rfc-loop",
          [=](auto& s) { OpenSslStretch(s, k.Name, length); });
    }
    // Near 1.00 when the password's length makes no difference to the time.
    ratios.push_back({"Stretch" + d + " 1-byte vs 8-byte", "Stretch" + d + "/password1/ours",
                      "Stretch" + d + "/password8/ours", "time, 1-byte password / 8-byte password"});
    ratios.push_back({"Stretch" + d + " vs RFC loop", "Stretch" + d + "/password8/openssl-rfc-loop",
                      "Stretch" + d + "/password8/ours", "our speed / OpenSSL fed the RFC's 64-byte chunks"});
    // The stretch digests 1 MiB, so the digest of 1 MiB held in memory is as fast as it can be.
    ratios.push_back({"Stretch" + d + " vs " + d + " of 1 MiB", "Stretch" + d + "/password8/ours",
                      d + "/" + std::to_string(kMiB) + "/openssl", "time, our stretch / OpenSSL's digest of 1 MiB"});
  }

  versus(
      "DES-CBC-decrypt/1024", [](auto& s) { OurDecrypt<TDesCipher>(s, 8, false, false, 1024); },
      [](auto& s) { OpenSslDecrypt(s, "DES-CBC", 8, 1024); });
  versus(
      "3DES-CBC-decrypt/1024", [](auto& s) { OurDecrypt<T3DesCipher>(s, 24, false, false, 1024); },
      [](auto& s) { OpenSslDecrypt(s, "DES-EDE3-CBC", 24, 1024); });
  versus(
      "AES128-CFB-decrypt/1024", [](auto& s) { OurDecrypt<TAesCipher>(s, 16, true, false, 1024); },
      [](auto& s) { OpenSslDecrypt(s, "AES-128-CFB", 16, 1024); });
  add("AES128-CFB-decrypt/1024/ours-portable", [](auto& s) { OurDecrypt<TAesCipher>(s, 16, true, true, 1024); });
  ratios.push_back({"AES128-CFB-decrypt/1024 portable", "AES128-CFB-decrypt/1024/openssl",
                    "AES128-CFB-decrypt/1024/ours-portable", "portable code / OpenSSL"});
  // The key length is bits / 8: 16, 24 and 32 octets.
  for (std::size_t bits : {128, 192, 256}) {
    const std::string name = "AES" + std::to_string(bits) + "-CFB-decrypt/" + std::to_string(kMiB);
    const std::string openssl = "AES-" + std::to_string(bits) + "-CFB";
    // The lambda captures the string openssl by value, so the pointer from c_str() is still good
    // when the benchmark runs.
    versus(
        name, [=](auto& s) { OurDecrypt<TAesCipher>(s, bits / 8, true, false, kMiB); },
        [=](auto& s) { OpenSslDecrypt(s, openssl.c_str(), bits / 8, kMiB); });
  }
  // CBC takes whole blocks only, and 500 is not a multiple of 8, so 496 octets (62 blocks) stand
  // for the 500 in the name. The AES message below uses CFB and keeps all 500.
  versus(
      "DES-CBC-decrypt-message/500", [](auto& s) { OurMessageDecrypt<TDesCipher>(s, 8, false, 496); },
      [](auto& s) { OpenSslDecrypt(s, "DES-CBC", 8, 496, true); });
  versus(
      "3DES-CBC-decrypt-message/500", [](auto& s) { OurMessageDecrypt<T3DesCipher>(s, 24, false, 496); },
      [](auto& s) { OpenSslDecrypt(s, "DES-EDE3-CBC", 24, 496, true); });
  versus(
      "AES128-CFB-decrypt-message/500", [](auto& s) { OurMessageDecrypt<TAesCipher>(s, 16, true, 500); },
      [](auto& s) { OpenSslDecrypt(s, "AES-128-CFB", 16, 500, true); });
  return ratios;
}

// Keeps each benchmark's CPU time per iteration (on a shared machine the wall clock also counts
// time spent waiting for a core): the fastest run when repeated, the one least disturbed by other
// work on the machine, else the one run.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that saved output stays plain text.
  TRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  // Filled while the benchmarks run and read by main afterwards, by the name given at
  // registration.
  std::map<std::string, double> Times;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      // With repetitions each single run also arrives here with a count above 1 and is passed
      // over, leaving the "min" aggregate. Without them there is no aggregate and the one run
      // counts.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      // function_name carries no suffix for repetitions or the statistic, so it equals the
      // registered name in both cases.
      if (fastest || single) Times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    // The base class prints the usual table; without this call only the ratios would appear.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Loading any provider by hand stops OpenSSL from loading the default one on its own, so it is
  // named too. Both must be in place before the first fetch.
  if (!OSSL_PROVIDER_load(nullptr, "legacy") || !OSSL_PROVIDER_load(nullptr, "default")) {
    std::fprintf(stderr, "OpenSSL's legacy provider (DES) is not available\n");
    return 1;
  }
  const std::vector<TRatio> ratios = RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios of CPU time (AES-NI %s, SHA extensions %s):\n", CpuHasAesNi() ? "used" : "absent",
              CpuHasShaNi() ? "used" : "absent");
  for (const TRatio& r : ratios) {
    const auto numerator = reporter.Times.find(r.Numerator), denominator = reporter.Times.find(r.Denominator);
    // A run left out by --benchmark_filter has no time, so its ratios are skipped.
    if (numerator == reporter.Times.end() || denominator == reporter.Times.end()) continue;
    std::printf("  %-36s %6.2f   (%s)\n", r.Label.c_str(), numerator->second / denominator->second, r.Meaning.c_str());
  }
  benchmark::Shutdown();
  return 0;
}

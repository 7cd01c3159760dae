/*
 * Checks the block ciphers and their chaining modes in three ways: against published known
 * answers, against rules that hold for all the modes and key lengths, and against OpenSSL on
 * random data. Tables pair a cipher factory with a mode's two member functions, so that one test
 * body drives many combinations. A cipher object carries its chain vector from call to call, so
 * the tests compare fresh objects with the same key and IV, or call Restart before they begin a
 * stream again. The fixtures are parameterised and are instantiated at the end.
 */
#include "crypto/ciphers.h"

#include "crypto/bytes.h"
#include "oracle.h"
#include "portable.h"
#include "testbytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

using TMakeCipher = std::function<std::unique_ptr<TBlockCipher>(std::string_view key)>;

template <typename T>
TMakeCipher Maker() {
  // The declared return type turns the lambda into a TMakeCipher, and the unique_ptr to T converts
  // to one to TBlockCipher. The key is a view, so its bytes have to live through the call.
  return [](std::string_view key) { return std::make_unique<T>(key); };
}

// ---- Known answers ----

struct TBlockVector {
  std::string Key;
  std::string Plain;
  std::string Cipher;
};

// NIST SP 800-17, appendix B, the known-answer tables: variable plaintext, variable key,
// permutation operation and substitution table, a few rows of each.
const TBlockVector kDesVectors[] = {
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
    {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"4001010101010101", "0000000000000000", "0eec1487dd8c26d5"},
    {"0101010101010102", "0000000000000000", "869efd7f9f265a09"},
    {"1046913489980131", "0000000000000000", "88d55e54f54c97b4"},
    {"1007103489988020", "0000000000000000", "0c0cc00c83ea48fd"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
    {"0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
    {"07a1133e4a0b2686", "0248d43806f67172", "868ebb51cab4599a"},
    {"3849674c2602319e", "51454b582ddf440a", "7178876e01f19b2a"},
    {"04b915ba43feb5b6", "42fd443059577fa2", "af37fb421f8c4095"},
};

// FIPS 197, appendix C.1, C.2 and C.3.
const TBlockVector kAesVectors[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
};

class KnownAnswerTest : public TEachImplementation {};

// Makes a new cipher for each row and checks both directions on single blocks, so no IV or mode
// takes part. The hex comparison needs the table's text in lower case and without spaces.
void ExpectBlockVectors(std::span<const TBlockVector> vectors, const TMakeCipher& make) {
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.Key + " " + v.Plain);
    const auto cipher = make(Unhex(v.Key));
    EXPECT_EQ(Hex(cipher->EncryptBlock(Unhex(v.Plain))), v.Cipher);
    EXPECT_EQ(Hex(cipher->DecryptBlock(Unhex(v.Cipher))), v.Plain);
  }
}

TEST_P(KnownAnswerTest, Des) {
  ExpectBlockVectors(kDesVectors, Maker<TDesCipher>());
  // Triple DES whose parts are all the same key is single DES, in the two-key and three-key forms.
  ExpectBlockVectors(kDesVectors, [](std::string_view key) {
    // The middle step of triple DES is a decryption, which under equal parts undoes the first
    // encryption and leaves one plain DES encryption. The view is copied into strings because
    // string_view has no operator+ to join it with. An 8-byte key gives 16 bytes here, the two-key
    // form.
    return std::make_unique<T3DesCipher>(std::string(key) + std::string(key));
  });
  // The same 8-byte key three times makes 24 bytes, which takes the three-key path.
  ExpectBlockVectors(kDesVectors, [](std::string_view key) {
    return std::make_unique<T3DesCipher>(std::string(key) + std::string(key) + std::string(key));
  });
}

TEST_P(KnownAnswerTest, Aes) { ExpectBlockVectors(kAesVectors, Maker<TAesCipher>()); }

using TModeOp = std::string (TBlockCipher::*)(std::string_view);

// A mode as a pair of member function pointers, called as (cipher.*mode.Encrypt)(data) on whatever
// cipher the test holds.
struct TMode {
  const char* Name;
  TModeOp Encrypt;
  TModeOp Decrypt;
  // Where this is false, FinalPartialBlock leaves the mode out and CallsContinueOneStream also
  // feeds the data one byte per call.
  bool PartialCase;  // false for 8-bit CFB, which works byte by byte
};

const TMode kCbc{"CBC", &TBlockCipher::CbcEncrypt, &TBlockCipher::CbcDecrypt, true};
const TMode kCfb8{"CFB8", &TBlockCipher::Cfb8Encrypt, &TBlockCipher::Cfb8Decrypt, false};
const TMode kCfb{"CFB", &TBlockCipher::CfbEncrypt, &TBlockCipher::CfbDecrypt, true};
const TMode kOfb{"OFB", &TBlockCipher::OfbEncrypt, &TBlockCipher::OfbDecrypt, true};
const TMode kCtr{"CTR", &TBlockCipher::CtrEncrypt, &TBlockCipher::CtrDecrypt, true};
// Copies of the modes above, for the tests that loop over all of them. The tables of vectors and
// of OpenSSL's names refer to the named constants instead.
const TMode kModes[] = {kCbc, kCfb8, kCfb, kOfb, kCtr};

struct TModeVector {
  const char* Source;
  // A reference, so a row has to be given a mode that outlives it, such as the constants above.
  const TMode& Mode;
  std::string Key;
  std::string Iv;
  std::string Plain;
  std::string Cipher;
};

const std::string kKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
const std::string kKey192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const std::string kKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string kIv = "000102030405060708090a0b0c0d0e0f";
// The last byte is ff, so the step to the second block already carries: fc fd fe ff becomes fc fd
// ff 00.
const std::string kCounter = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
// Four blocks of 16 bytes. The spaces reach Unhex along with the digits, so it has to accept them.
const std::string kPlain =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
// The first 18 bytes of kPlain: one whole block and two bytes more.
const std::string kPlain18 = "6bc1bee22e409f96e93d7e117393172a ae2d";

// NIST SP 800-38A, appendix F: the whole four-block results (CFB8: eighteen bytes), so that the
// chaining from block to block is part of every check.
const TModeVector kModeVectors[] = {
    {"F.2.1", kCbc, kKey128, kIv, kPlain,
     "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2 73bed6b8e3c1743b7116e69e22229516 "
     "3ff1caa1681fac09120eca307586e1a7"},
    {"F.2.3", kCbc, kKey192, kIv, kPlain,
     "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a 571b242012fb7ae07fa9baac3df102e0 "
     "08b0e27988598881d920a9e64f5615cd"},
    {"F.2.5", kCbc, kKey256, kIv, kPlain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d 39f23369a9d9bacfa530e26304231461 "
     "b2eb05e2c39be9fcda6c19078c6a9d1b"},
    {"F.3.7", kCfb8, kKey128, kIv, kPlain18, "3b79424c9c0dd436bace9e0ed4586a4f 32b9"},
    {"F.3.9", kCfb8, kKey192, kIv, kPlain18, "cda2521ef0a905ca44cd057cbf0d47a0 678a"},
    {"F.3.11", kCfb8, kKey256, kIv, kPlain18, "dc1f1a8520a64db55fcc8ac554844e88 9700"},
    {"F.3.13", kCfb, kKey128, kIv, kPlain,
     "3b3fd92eb72dad20333449f8e83cfb4a c8a64537a0b3a93fcde3cdad9f1ce58b 26751f67a3cbb140b1808cf187a4f4df "
     "c04b05357c5d1c0eeac4c66f9ff7f2e6"},
    {"F.3.15", kCfb, kKey192, kIv, kPlain,
     "cdc80d6fddf18cab34c25909c99a4174 67ce7f7f81173621961a2b70171d3d7a 2e1e8a1dd59b88b1c8e60fed1efac4c9 "
     "c05f9f9ca9834fa042ae8fba584b09ff"},
    {"F.3.17", kCfb, kKey256, kIv, kPlain,
     "dc7e84bfda79164b7ecd8486985d3860 39ffed143b28b1c832113c6331e5407b df10132415e54b92a13ed0a8267ae2f9 "
     "75a385741ab9cef82031623d55b1e471"},
    {"F.4.1", kOfb, kKey128, kIv, kPlain,
     "3b3fd92eb72dad20333449f8e83cfb4a 7789508d16918f03f53c52dac54ed825 9740051e9c5fecf64344f7a82260edcc "
     "304c6528f659c77866a510d9c1d6ae5e"},
    {"F.4.3", kOfb, kKey192, kIv, kPlain,
     "cdc80d6fddf18cab34c25909c99a4174 fcc28b8d4c63837c09e81700c1100401 8d9a9aeac0f6596f559c6d4daf59a5f2 "
     "6d9f200857ca6c3e9cac524bd9acc92a"},
    {"F.4.5", kOfb, kKey256, kIv, kPlain,
     "dc7e84bfda79164b7ecd8486985d3860 4febdc6740d20b3ac88f6ad82a4fb08d 71ab47a086e86eedf39d1c5bba97c408 "
     "0126141d67f37be8538f5a8be740e484"},
    {"F.5.1", kCtr, kKey128, kCounter, kPlain,
     "874d6191b620e3261bef6864990db6ce 9806f66b7970fdff8617187bb9fffdff 5ae4df3edbd5d35e5b4f09020db03eab "
     "1e031dda2fbe03d1792170a0f3009cee"},
    {"F.5.3", kCtr, kKey192, kCounter, kPlain,
     "1abc932417521ca24f2b0459fe7e6e0b 090339ec0aa6faefd5ccc2c6f4ce8e94 1e36b26bd1ebc670d1bd1d665620abf7 "
     "4f78a7f6d29809585a97daec58c6b050"},
    {"F.5.5", kCtr, kKey256, kCounter, kPlain,
     "601ec313775789a5b7a7f504bbf3d228 f443e3ca4d62b59aca84e990cacaf5c5 2b0930daa23de94ce87017ba2d84988d "
     "dfc9c58db67aada613c2dd08457941a6"},
};

// Checks each row in both directions, first in one call and then, for encryption, in pieces.
TEST_P(KnownAnswerTest, AesModes) {
  for (const auto& v : kModeVectors) {
    SCOPED_TRACE(v.Source);
    const std::string plain = Unhex(v.Plain), expected = Unhex(v.Cipher);
    // Two objects, because encrypting moves the chain vector: decrypting with the same object
    // would start from the last block's vector instead of the IV.
    TAesCipher encryptor(Unhex(v.Key)), decryptor(Unhex(v.Key));
    encryptor.SetInitVector(Unhex(v.Iv));
    decryptor.SetInitVector(Unhex(v.Iv));
    // Both sides go through Hex, since the table's own text has spaces that Hex does not write.
    EXPECT_EQ(Hex((encryptor.*v.Mode.Encrypt)(plain)), Hex(expected));
    EXPECT_EQ(Hex((decryptor.*v.Mode.Decrypt)(expected)), Hex(plain));
    // The same stream one block per call.
    encryptor.Restart();
    std::string pieces;
    // 64 bytes make four calls of 16. The 18 bytes of CFB8 make a call of 16 and one of 2, as
    // substr stops at the end of the text.
    for (std::size_t at = 0; at < plain.size(); at += 16) pieces += (encryptor.*v.Mode.Encrypt)(plain.substr(at, 16));
    EXPECT_EQ(Hex(pieces), Hex(expected));
  }
}

// ---- The rules of every mode, on every cipher ----

struct TCipherKind {
  const char* Name;
  // Bytes of key for which neither padding nor cutting comes into play; 0 for the pass-through
  // cipher, whose factory ignores the key.
  std::size_t KeyLength;
  TMakeCipher Make;
};

// The order matters: kOracleCases and the DES counter test pick their ciphers from here by index,
// 1 to 3 for the DES family and 4 to 6 for AES. A new kind put in the middle would pair OpenSSL's
// names with the wrong ciphers.
const TCipherKind kKinds[] = {
    {"pass-through", 0, [](std::string_view) { return std::make_unique<TBlockCipher>(); }},
    {"DES", 8, Maker<TDesCipher>()},
    {"two-key 3DES", 16, Maker<T3DesCipher>()},
    {"3DES", 24, Maker<T3DesCipher>()},
    {"AES-128", 16, Maker<TAesCipher>()},
    {"AES-192", 24, Maker<TAesCipher>()},
    {"AES-256", 32, Maker<TAesCipher>()},
};

class ModeRulesTest : public TEachImplementation {
 protected:
  // A fixed seed makes a failure repeatable. GoogleTest builds a new fixture for each test, so the
  // sequence does not depend on which tests ran before.
  std::mt19937 Random{38};

  // A fresh cipher of this kind with a random key and IV, and a twin with the same ones.
  std::pair<std::unique_ptr<TBlockCipher>, std::unique_ptr<TBlockCipher>> Twins(const TCipherKind& kind) {
    const std::string key = RandomBytes(Random, kind.KeyLength);
    auto a = kind.Make(key), b = kind.Make(key);
    // Exactly one block long, so the IV is used as it is, neither padded nor cut.
    const std::string iv = RandomBytes(Random, a->BlockSize());
    a->SetInitVector(iv);
    b->SetInitVector(iv);
    return {std::move(a), std::move(b)};
  }
};

// Lengths 0 to 63 cover up to seven whole 8-byte blocks or three 16-byte ones, with every possible
// tail after them. The size check shows that no mode adds padding: the output is as long as the
// input.
TEST_P(ModeRulesTest, DecryptionInvertsEncryptionAtEveryLength) {
  for (const auto& kind : kKinds)
    for (const auto& mode : kModes)
      for (std::size_t n = 0; n < 4 * 16; ++n) {
        SCOPED_TRACE(testing::Message() << kind.Name << " " << mode.Name << " " << n);
        // New twins for each length, so that both start from the IV and not from where the last
        // length left them.
        auto [encryptor, decryptor] = Twins(kind);
        const std::string plain = RandomBytes(Random, n);
        const std::string cipher = ((*encryptor).*mode.Encrypt)(plain);
        ASSERT_EQ(cipher.size(), n);
        ASSERT_EQ(Hex(((*decryptor).*mode.Decrypt)(cipher)), Hex(plain));
      }
}

// Calls on one object continue one stream: whole blocks first, then the rest, gives the result
// of one call on everything; Restart goes back to the IV.
TEST_P(ModeRulesTest, CallsContinueOneStream) {
  for (const auto& kind : kKinds)
    for (const auto& mode : kModes)
      for (bool encrypt : {true, false}) {
        // Decryption is fed random data too: any bytes are a valid ciphertext here, as there is no
        // padding to check.
        const TModeOp op = encrypt ? mode.Encrypt : mode.Decrypt;
        auto [whole, pieces] = Twins(kind);
        const std::size_t bs = whole->BlockSize();
        // Five whole blocks and a tail of three bytes, so that the last piece ends in a partial
        // block in the modes that have one.
        const std::string data = RandomBytes(Random, 5 * bs + 3);
        const std::string expected = ((*whole).*op)(data);
        // Cuts the data into three calls. With 8-byte blocks there are 43 bytes: blocks = 4 gives
        // 32, 8 and 3, blocks = 0 gives an empty call, then 8 and 35, and blocks = 5 gives 40, 3
        // and an empty call. The partial block thus comes last, with at most an empty call after
        // it.
        for (std::size_t blocks = 0; blocks <= 5; ++blocks) {
          SCOPED_TRACE(testing::Message()
                       << kind.Name << " " << mode.Name << (encrypt ? " encrypt " : " decrypt ") << blocks);
          // The same object serves all the cuts, so each has to begin again at the IV.
          pieces->Restart();
          const std::size_t split = blocks * bs;
          std::string joined = ((*pieces).*op)(data.substr(0, split));
          joined += ((*pieces).*op)(data.substr(split, bs));
          // The test of the length is needed because substr throws when it starts beyond the end:
          // with blocks = 5 and 8-byte blocks it would start at 48 of 43.
          joined += ((*pieces).*op)(split + bs < data.size() ? data.substr(split + bs) : "");
          ASSERT_EQ(Hex(joined), Hex(expected));
        }
        // 8-bit CFB has no blocks: any cut continues the stream.
        if (!mode.PartialCase) {
          pieces->Restart();
          std::string joined;
          for (char c : data) joined += ((*pieces).*op)(std::string(1, c));
          EXPECT_EQ(Hex(joined), Hex(expected)) << kind.Name;
        }
      }
}

TEST_P(ModeRulesTest, EmptyDataLeavesTheChainVector) {
  for (const auto& kind : kKinds)
    for (const auto& mode : kModes) {
      auto [cipher, unused] = Twins(kind);
      (void)unused;
      ((*cipher).*mode.Encrypt)(RandomBytes(Random, 2 * cipher->BlockSize() + 1));
      // Taken after two blocks and a byte have moved the vector on, so that an empty call that
      // went back to the IV would show as a difference.
      const std::string before = cipher->GetChainVector();
      EXPECT_EQ(((*cipher).*mode.Encrypt)(""), "");
      EXPECT_EQ(((*cipher).*mode.Decrypt)(""), "");
      EXPECT_EQ(cipher->GetChainVector(), before) << kind.Name << " " << mode.Name;
    }
}

// A final partial block is combined with the leading bytes of E(V), V being the vector after the
// whole blocks, and the chain vector becomes E(V) (CTR: E(counter), and the counter steps on).
TEST_P(ModeRulesTest, FinalPartialBlock) {
  for (const auto& kind : kKinds)
    for (const auto& mode : kModes) {
      // A mode that works byte by byte has no partial block to finish.
      if (!mode.PartialCase) continue;
      // Tails of 1, 4 and 7 bytes for 8-byte blocks, and also 10 and 13 for 16-byte ones, each
      // after no whole block and after two. The cipher made with an empty key serves just to ask
      // for its block size.
      for (bool encrypt : {true, false})
        for (std::size_t blocks : {0, 2})
          for (std::size_t r = 1; r < kind.Make("")->BlockSize(); r += 3) {
            SCOPED_TRACE(testing::Message() << kind.Name << " " << mode.Name << " " << blocks << "+" << r);
            auto [cipher, reference] = Twins(kind);
            const std::size_t bs = cipher->BlockSize();
            const TModeOp op = encrypt ? mode.Encrypt : mode.Decrypt;
            const std::string data = RandomBytes(Random, blocks * bs + r);
            ((*reference).*op)(data.substr(0, blocks * bs));
            // The twin has taken the whole blocks and not the tail, so this is V. With no whole
            // blocks it is still the IV.
            const std::string vector = reference->GetChainVector();
            // V is encrypted when decrypting as well: the tail is combined by xor, which is its
            // own inverse, so both directions need the same bytes.
            const std::string encrypted = reference->EncryptBlock(vector);
            const std::string out = ((*cipher).*op)(data);
            // XorBytes keeps the length of its first argument, so just the leading bytes of E(V)
            // take part in a short tail.
            ASSERT_EQ(Hex(out.substr(blocks * bs)), Hex(XorBytes(data.substr(blocks * bs), encrypted)));
            // The modes are told apart by their member function. In counter mode the twin still
            // holds the counter V, and one step takes it to where the cipher should be after the
            // tail.
            if (mode.Encrypt == kCtr.Encrypt) {
              reference->IncrementCounter();
              EXPECT_EQ(cipher->GetChainVector(), reference->GetChainVector());
            } else {
              EXPECT_EQ(cipher->GetChainVector(), encrypted);
            }
          }
    }
}

// Covers where a stream starts: the default IV, the fitting of a given IV to the block size, and
// the return to it by Restart.
TEST_P(ModeRulesTest, InitVectorRules) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    const std::string key = RandomBytes(Random, kind.KeyLength);
    auto cipher = kind.Make(key);
    const std::size_t bs = cipher->BlockSize();
    const std::string zero(bs, '\0');
    // Without SetInitVector the IV is the encryption of the all-zero block.
    EXPECT_EQ(cipher->GetChainVector(), cipher->EncryptBlock(zero));
    const std::string data = RandomBytes(Random, 3 * bs);
    const std::string byDefault = cipher->CbcEncrypt(data);
    // A second object under the same key is given the default IV by hand; equal output shows that
    // the default is used by a mode and not merely reported.
    auto explicitIv = kind.Make(key);
    explicitIv->SetInitVector(explicitIv->EncryptBlock(zero));
    EXPECT_EQ(explicitIv->CbcEncrypt(data), byDefault);
    // Short IVs are padded with zero bytes, long ones cut.
    const std::string iv = RandomBytes(Random, bs + 5);
    // Setting an empty IV is not the same as setting none: it is padded to an all-zero block,
    // while the default is that block encrypted.
    const std::pair<std::string, std::string> ivCases[] = {{"", zero},
                                                           {iv.substr(0, 3), PadOrCut(iv.substr(0, 3), bs, '\0')},
                                                           {iv.substr(0, bs), iv.substr(0, bs)},
                                                           {iv, iv.substr(0, bs)}};
    for (const auto& [given, used] : ivCases) {
      cipher->SetInitVector(given);
      EXPECT_EQ(Hex(cipher->GetChainVector()), Hex(used));
      // Moves the vector away from the IV, so that the Restart after it has something to undo. It
      // has to come back to the padded or cut IV, not to the default one.
      cipher->CbcEncrypt(data);
      cipher->Restart();
      EXPECT_EQ(Hex(cipher->GetChainVector()), Hex(used));
    }
  }
}

// On the pass-through cipher CTR output is the data xor the counters, which shows the counting.
TEST_P(ModeRulesTest, CounterSteps) {
  struct TCase {
    std::string Counter, Next;
  };
  // The counter is one big-endian number as wide as the block: 00ff steps to 0100 with a carry,
  // and all ff wraps round to zero.
  const TCase cases[] = {
      {"0000000000000000", "0000000000000001"}, {"00000000000000ff", "0000000000000100"},
      {"0000ffffffffffff", "0001000000000000"}, {"ffffffffffffffff", "0000000000000000"},
      {"fffffffffffffffe", "ffffffffffffffff"},
  };
  for (const auto& c : cases) {
    TBlockCipher cipher;
    cipher.SetInitVector(Unhex(c.Counter));
    cipher.IncrementCounter();
    EXPECT_EQ(Hex(cipher.GetChainVector()), c.Next);
  }
  TBlockCipher passThrough;
  passThrough.SetInitVector(Unhex("fffffffffffffffe"));
  // Zero data leaves the bare keystream, which this cipher makes equal to the counters. 24 bytes
  // take three of them, across the wrap.
  EXPECT_EQ(Hex(passThrough.CtrEncrypt(std::string(24, '\0'))),
            "fffffffffffffffe"
            "ffffffffffffffff"
            "0000000000000000");
  // A 16-byte counter of all 0xFF wraps to zero, and AES then encrypts the zero block.
  TAesCipher aes(Unhex(kKey128));
  aes.SetInitVector(std::string(16, '\xff'));
  // Two blocks: the first encrypts the all-ff counter, the second the zero it wraps to. One more
  // step leaves the counter at 1.
  const std::string keystream = aes.CtrEncrypt(std::string(32, '\0'));
  EXPECT_EQ(keystream.substr(16), aes.EncryptBlock(std::string(16, '\0')));
  EXPECT_EQ(Hex(aes.GetChainVector()), "00000000000000000000000000000001");
}

// ---- Key lengths ----

class KeyRulesTest : public TEachImplementation {
 protected:
  std::mt19937 Random{46};

  // Our cipher under key against OpenSSL's ECB under the key that the rules say is used.
  void ExpectSameBlocks(const TBlockCipher& ours, std::string_view oracle, const std::string& usedKey) {
    // ECB encrypts each block by itself, so one call to OpenSSL answers for three blocks, which
    // are then compared one at a time. It uses no IV, hence the empty one.
    const std::string blocks = RandomBytes(Random, 3 * ours.BlockSize());
    const std::string expected = OracleCipher(oracle, true, usedKey, "", blocks);
    for (std::size_t at = 0; at < blocks.size(); at += ours.BlockSize()) {
      const std::string block = blocks.substr(at, ours.BlockSize());
      ASSERT_EQ(Hex(ours.EncryptBlock(block)), Hex(expected.substr(at, ours.BlockSize())));
      // Decrypts OpenSSL's block and not our own, so that an error made alike in both directions
      // cannot cancel itself out.
      ASSERT_EQ(ours.DecryptBlock(expected.substr(at, ours.BlockSize())), block);
    }
  }
};

TEST_P(KeyRulesTest, DesKeysArePaddedOrCutToEightBytes) {
  // Lengths below, at and above eight: a 5-byte key gets three zero bytes, and of a 12-byte key
  // the first eight count.
  for (std::size_t n = 0; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const std::string key = RandomBytes(Random, n);
    ExpectSameBlocks(TDesCipher(key), "des-ecb", PadOrCut(key, 8, '\0'));
  }
}

// Under these keys the sixteen round keys are all equal, so running them in reverse for decryption
// changes nothing, and encrypting twice gives the block back.
TEST_P(KeyRulesTest, DesWeakKeysAreAccepted) {
  // A weak key's encryption is its own inverse (FIPS 74).
  for (const char* weak : {"0101010101010101", "fefefefefefefefe", "e0e0e0e0f1f1f1f1", "1f1f1f1f0e0e0e0e"}) {
    TDesCipher des(Unhex(weak));
    const std::string block = RandomBytes(Random, 8);
    EXPECT_EQ(des.EncryptBlock(des.EncryptBlock(block)), block) << weak;
  }
}

TEST_P(KeyRulesTest, TripleDesKeyParts) {
  for (std::size_t n = 0; n <= 30; ++n) {
    SCOPED_TRACE(n);
    const std::string key = RandomBytes(Random, n);
    // A 10-byte key becomes its ten bytes and six zeros as the first two parts, then its first
    // eight bytes again as the third. From 17 bytes on the third part comes from the key itself,
    // and bytes past the 24th are cut off.
    const std::string padded = PadOrCut(key, 24, '\0');
    // Up to 16 bytes the third part is the first (two-key triple DES).
    const std::string used = n > 16 ? padded : padded.substr(0, 16) + padded.substr(0, 8);
    ExpectSameBlocks(T3DesCipher(key), "des-ede3-ecb", used);
  }
  const std::string two = RandomBytes(Random, 16);
  // Here OpenSSL's own two-key cipher repeats the first part, which checks the rule without the
  // key built in the loop above.
  ExpectSameBlocks(T3DesCipher(two), "des-ede-ecb", two);
  // A 17-byte key: the third part is its 17th byte and seven zero bytes.
  const std::string seventeen = RandomBytes(Random, 17);
  ExpectSameBlocks(T3DesCipher(seventeen), "des-ede3-ecb", seventeen + std::string(7, '\0'));
  // Three equal parts are single DES.
  const std::string single = RandomBytes(Random, 8);
  const std::string block = RandomBytes(Random, 8);
  EXPECT_EQ(T3DesCipher(single + single + single).EncryptBlock(block), TDesCipher(single).EncryptBlock(block));
}

TEST_P(KeyRulesTest, AesKeyLengthsChooseTheVariant) {
  for (std::size_t n = 0; n <= 40; ++n) {
    SCOPED_TRACE(n);
    const std::string key = RandomBytes(Random, n);
    // The key is padded up to the next AES size: 17 bytes get seven zeros and make AES-192, 25
    // bytes make AES-256. Above 32 bytes the rest is cut off.
    const std::size_t used = n <= 16 ? 16 : n <= 24 ? 24 : 32;
    const std::string oracle = "aes-" + std::to_string(8 * used) + "-ecb";
    ExpectSameBlocks(TAesCipher(key), oracle, PadOrCut(key, used, '\0'));
  }
}

// ---- Against OpenSSL: random keys and IVs, every length from 0 to 300 ----

struct TOracleCase {
  const char* Oracle;  // OpenSSL's name of the same operation
  const TCipherKind& Kind;
  const TMode& Mode;
};

// The indexes are those of kKinds. The pass-through cipher has no counterpart in OpenSSL, and DES
// in counter mode has a test of its own below.
const TOracleCase kOracleCases[] = {
    {"des-cbc", kKinds[1], kCbc},       {"des-cfb8", kKinds[1], kCfb8},     {"des-cfb", kKinds[1], kCfb},
    {"des-ofb", kKinds[1], kOfb},       {"des-ede-cbc", kKinds[2], kCbc},   {"des-ede-cfb", kKinds[2], kCfb},
    {"des-ede-ofb", kKinds[2], kOfb},   {"des-ede3-cbc", kKinds[3], kCbc},  {"des-ede3-cfb8", kKinds[3], kCfb8},
    {"des-ede3-cfb", kKinds[3], kCfb},  {"des-ede3-ofb", kKinds[3], kOfb},  {"aes-128-cbc", kKinds[4], kCbc},
    {"aes-128-cfb8", kKinds[4], kCfb8}, {"aes-128-cfb", kKinds[4], kCfb},   {"aes-128-ofb", kKinds[4], kOfb},
    {"aes-128-ctr", kKinds[4], kCtr},   {"aes-192-cbc", kKinds[5], kCbc},   {"aes-192-cfb8", kKinds[5], kCfb8},
    {"aes-192-cfb", kKinds[5], kCfb},   {"aes-192-ofb", kKinds[5], kOfb},   {"aes-192-ctr", kKinds[5], kCtr},
    {"aes-256-cbc", kKinds[6], kCbc},   {"aes-256-cfb8", kKinds[6], kCfb8}, {"aes-256-cfb", kKinds[6], kCfb},
    {"aes-256-ofb", kKinds[6], kOfb},   {"aes-256-ctr", kKinds[6], kCtr},
};

class OracleTest : public TEachImplementation {};

TEST_P(OracleTest, EveryLengthMatchesOpenSsl) {
  std::mt19937 random(800);
  for (const auto& c : kOracleCases) {
    for (std::size_t n = 0; n <= 300; ++n) {
      SCOPED_TRACE(testing::Message() << c.Oracle << " " << n);
      const std::string key = RandomBytes(random, c.Kind.KeyLength);
      const auto encryptor = c.Kind.Make(key), decryptor = c.Kind.Make(key);
      const std::size_t bs = encryptor->BlockSize();
      const std::string iv = RandomBytes(random, bs);
      encryptor->SetInitVector(iv);
      decryptor->SetInitVector(iv);
      // The same random bytes serve as plaintext for one cipher and as ciphertext for the other,
      // so each direction is held against OpenSSL by itself.
      const std::string data = RandomBytes(random, n);
      const std::string encrypted = ((*encryptor).*c.Mode.Encrypt)(data);
      const std::string decrypted = ((*decryptor).*c.Mode.Decrypt)(data);
      // OpenSSL's CBC takes whole blocks only; the partial tail has its own test.
      const std::size_t compared = c.Mode.Encrypt == kCbc.Encrypt ? n / bs * bs : n;
      // In CBC a length of 37 with 16-byte blocks leaves 32 bytes to compare. The tail was still
      // passed to our cipher, but it comes last and cannot change the blocks before it.
      const std::string head = data.substr(0, compared);
      ASSERT_EQ(Hex(encrypted.substr(0, compared)), Hex(OracleCipher(c.Oracle, true, key, iv, head)));
      ASSERT_EQ(Hex(decrypted.substr(0, compared)), Hex(OracleCipher(c.Oracle, false, key, iv, head)));
    }
  }
}

// OpenSSL has no DES counter mode: build the keystream from its ECB on counters stepped here.
TEST_P(OracleTest, DesCounterModeIsTheCounterKeystream) {
  const std::pair<const TCipherKind&, const char*> cases[] = {
      {kKinds[1], "des-ecb"}, {kKinds[2], "des-ede-ecb"}, {kKinds[3], "des-ede3-ecb"}};
  std::mt19937 random(3686);
  for (const auto& [kind, ecb] : cases) {
    // Steps of 7 against a block of 8 bring in every length of tail from 0 to 7.
    for (std::size_t n = 0; n <= 100; n += 7) {
      SCOPED_TRACE(testing::Message() << ecb << " " << n);
      const std::string key = RandomBytes(random, kind.KeyLength);
      // Low bytes near the wrap, so the carry runs through several bytes.
      std::string counter = RandomBytes(random, 5) + "\xff\xff\xfc";
      const auto cipher = kind.Make(key);
      cipher->SetInitVector(counter);
      std::string counters;
      // Rounds up to whole blocks: 14 bytes need two counters, and none are made for an empty
      // text.
      for (std::size_t block = 0; block * 8 < n; ++block) {
        counters += counter;
        // Adds one to the last byte and goes on to the byte before it while the result is zero.
        // From ff ff fc the fourth step turns all three bytes to zero and carries into the fifth
        // byte; the loop's condition does all the work.
        for (std::size_t i = 8; i-- > 0 && ++counter[i] == '\0';) {
        }
      }
      // ECB over the counters laid end to end gives the encrypted counters in order, which is the
      // keystream of counter mode.
      const std::string keystream = OracleCipher(ecb, true, key, "", counters);
      // Encrypting zeros returns the keystream itself, cut to n bytes.
      ASSERT_EQ(Hex(cipher->CtrEncrypt(std::string(n, '\0'))), Hex(keystream.substr(0, n)));
    }
  }
}

// GoogleTest runs a TEST_P just for fixtures that are instantiated, so a new fixture needs its own
// line here.
DOVRANE_EACH_IMPLEMENTATION(KnownAnswerTest);
DOVRANE_EACH_IMPLEMENTATION(ModeRulesTest);
DOVRANE_EACH_IMPLEMENTATION(KeyRulesTest);
DOVRANE_EACH_IMPLEMENTATION(OracleTest);

}  // namespace

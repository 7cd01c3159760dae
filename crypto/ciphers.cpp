/*
 * Implements the chaining modes once in the base class, on top of virtual whole-block operations
 * that the DES, triple DES and AES classes override. A keyed constructor loads the key schedule,
 * then derives the IV by encryption and copies it to the chain vector. Mode calls read and advance
 * that vector, so their order matters and one object serves one stream in one direction at a time.
 * CBC, CFB and OFB share a frame that splits off the final partial block, while CTR and 8-bit CFB
 * handle lengths themselves.
 */
#include "crypto/ciphers.h"

#include "crypto/bytes.h"
#include "crypto/cpufeatures.h"
#include "crypto/secretbytes.h"

#include <algorithm>
#include <cstring>

// The modes work on the result string in place and hand the cipher runs of whole blocks: the
// blocks of CBC decryption, CFB decryption and CTR are independent, so the cipher may overlap them.

namespace {

// out[i] := a[i] xor b[i] for every byte of out; out may be a itself. Eight bytes at a time,
// since bytes may alias anything and a byte loop would stay a byte loop.
void Xor(std::span<std::uint8_t> out, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  std::size_t i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, &a[i], 8);
    std::memcpy(&y, &b[i], 8);
    x ^= y;
    std::memcpy(&out[i], &x, 8);
  }
  // The last zero to seven bytes, which an eight-byte load would overrun.
  for (; i < out.size(); ++i) out[i] = a[i] ^ b[i];
}

void XorInto(std::span<std::uint8_t> target, std::span<const std::uint8_t> with) { Xor(target, target, with); }

void PassThrough(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  if (in.data() != out.data()) std::copy(in.begin(), in.end(), out.begin());
}

// Key schedules and vectors, each an object of fixed size held in the cipher.
template <typename... Objects>
void Wipe(Objects&... objects) {
  (WipeBytes(&objects, sizeof objects), ...);
}

}  // namespace

// ---- TBlockCipher ----

TBlockCipher::TBlockCipher() = default;

// Derived destructors run before this one and wipe their own key schedules; the vectors are left
// for the base.
TBlockCipher::~TBlockCipher() { Wipe(FInitVector, FChainVector); }

std::size_t TBlockCipher::BlockSize() const { return 8; }

void TBlockCipher::LoadKey(std::string_view) {}

// The vectors are written in place, so that no copy of them is left anywhere but in the cipher.
void TBlockCipher::StartWithKey() {
  const auto iv = std::span(FInitVector).first(BlockSize());
  std::fill(iv.begin(), iv.end(), 0);
  EncryptBlocks(iv, iv);
  Restart();
}

void TBlockCipher::SetInitVector(std::string_view iv) {
  const auto to = std::span(FInitVector).first(BlockSize());
  // Clearing first means a short IV is followed by zeros and not by bytes of the earlier IV.
  std::fill(to.begin(), to.end(), 0);
  const auto from = AsOctets(iv.substr(0, to.size()));
  std::copy(from.begin(), from.end(), to.begin());
  Restart();
}

void TBlockCipher::Restart() { FChainVector = FInitVector; }

std::string TBlockCipher::GetChainVector() const {
  return {reinterpret_cast<const char*>(FChainVector.data()), BlockSize()};
}

// A view into the object, not a copy: writing through it moves the stream on.
std::span<std::uint8_t> TBlockCipher::Chain() { return std::span(FChainVector).first(BlockSize()); }

void TBlockCipher::IncrementCounter() {
  auto cv = Chain();
  // The carry goes on only while a byte wraps to zero: an ending of 01 FF becomes 02 00, and the
  // bytes before it are untouched.
  for (std::size_t i = cv.size(); i-- > 0;)
    if (++cv[i] != 0) break;
}

void TBlockCipher::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  PassThrough(in, out);
}

void TBlockCipher::DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  PassThrough(in, out);
}

std::string TBlockCipher::EncryptBlock(std::string_view block) const {
  std::string result = PadOrCut(block, BlockSize(), '\0');
  EncryptBlocks(AsOctets(result), AsOctets(result));
  return result;
}

std::string TBlockCipher::DecryptBlock(std::string_view block) const {
  std::string result = PadOrCut(block, BlockSize(), '\0');
  DecryptBlocks(AsOctets(result), AsOctets(result));
  return result;
}

void TBlockCipher::PartialBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // Without this return, data that ends on a block boundary would advance CV once too often and
  // the next call would not continue the stream.
  if (in.empty()) return;
  auto cv = Chain();
  EncryptBlocks(cv, cv);
  Xor(out, in, cv);
}

template <typename WholeBlocks>
std::string TBlockCipher::BlockModeFrame(std::string_view data, WholeBlocks wholeBlocks) {
  // For 20 bytes and 8-byte blocks, whole is 16 and the partial block gets the last 4.
  const std::size_t bs = BlockSize(), whole = data.size() / bs * bs;
  std::string result(data.size(), '\0');
  auto in = AsOctets(data);
  auto out = AsOctets(result);
  // The decrypting callbacks compute in.size() - bs, which would wrap around on an empty run.
  if (whole > 0) wholeBlocks(in.first(whole), out.first(whole), Chain());
  PartialBlock(in.subspan(whole), out.subspan(whole));
  return result;
}

std::string TBlockCipher::CbcEncrypt(std::string_view data) {
  return BlockModeFrame(data, [this](auto in, auto out, auto cv) {
    for (std::size_t at = 0; at < in.size(); at += cv.size()) {
      // CV serves as the work buffer: it takes the xor, is encrypted in place and is then both the
      // output block and the next vector.
      XorInto(cv, in.subspan(at, cv.size()));
      EncryptBlocks(cv, cv);
      std::copy(cv.begin(), cv.end(), out.begin() + at);
    }
  });
}

std::string TBlockCipher::CbcDecrypt(std::string_view data) {
  return BlockModeFrame(data, [this](auto in, auto out, auto cv) {
    const std::size_t bs = cv.size(), last = in.size() - bs;
    // The whole run is decrypted first. The first block is then xored with the old CV and each
    // later one with the ciphertext block before it, still intact in in because out is a separate
    // string.
    DecryptBlocks(in, out);
    XorInto(out.first(bs), cv);
    XorInto(out.subspan(bs), in.first(last));
    // Only now may CV be replaced by the last ciphertext block, since the first xor needed the old
    // value.
    std::copy_n(in.begin() + last, bs, cv.begin());
  });
}

std::string TBlockCipher::CfbEncrypt(std::string_view data) {
  return BlockModeFrame(data, [this](auto in, auto out, auto cv) {
    for (std::size_t at = 0; at < in.size(); at += cv.size()) {
      EncryptBlocks(cv, cv);
      XorInto(cv, in.subspan(at, cv.size()));
      std::copy(cv.begin(), cv.end(), out.begin() + at);
    }
  });
}

std::string TBlockCipher::CfbDecrypt(std::string_view data) {
  return BlockModeFrame(data, [this](auto in, auto out, auto cv) {
    // The cipher inputs are CV and every ciphertext block but the last: encrypt them all at once.
    const std::size_t bs = cv.size(), last = in.size() - bs;
    // For ciphertext C1 C2 C3, out becomes CV C1 C2. Encrypting that gives the keystream, and the
    // xor with in leaves the plaintext.
    std::copy(cv.begin(), cv.end(), out.begin());
    std::copy_n(in.begin(), last, out.begin() + bs);
    EncryptBlocks(out, out);
    XorInto(out, in);
    std::copy_n(in.begin() + last, bs, cv.begin());
  });
}

std::string TBlockCipher::OfbEncrypt(std::string_view data) {
  return BlockModeFrame(data, [this](auto in, auto out, auto cv) {
    for (std::size_t at = 0; at < in.size(); at += cv.size()) {
      EncryptBlocks(cv, cv);
      // Data never enters CV, so the same operation encrypts and decrypts.
      Xor(out.subspan(at, cv.size()), in.subspan(at, cv.size()), cv);
    }
  });
}

std::string TBlockCipher::OfbDecrypt(std::string_view data) { return OfbEncrypt(data); }

std::string TBlockCipher::CtrEncrypt(std::string_view data) {
  // Rounds up: 20 bytes with 8-byte blocks need 3 counter blocks. CV then moves on by 3 and the
  // last 4 keystream bytes are dropped, so the next call starts on a fresh block.
  const std::size_t bs = BlockSize(), blocks = (data.size() + bs - 1) / bs;
  std::string result(data.size(), '\0');
  auto in = AsOctets(data);
  auto out = AsOctets(result);
  // The counter blocks of the whole run, the last one too when only part of it is used.
  std::string keystream(blocks * bs, '\0');
  auto ks = AsOctets(keystream);
  auto cv = Chain();
  for (std::size_t at = 0; at < ks.size(); at += bs) {
    std::copy(cv.begin(), cv.end(), ks.begin() + at);
    IncrementCounter();
  }
  EncryptBlocks(ks, ks);
  Xor(out, in, ks);
  return result;
}

std::string TBlockCipher::CtrDecrypt(std::string_view data) { return CtrEncrypt(data); }

std::string TBlockCipher::Cfb8(std::string_view data, bool encrypt) {
  const std::size_t bs = BlockSize();
  std::string result(data.size(), '\0');
  auto in = AsOctets(data);
  auto out = AsOctets(result);
  auto cv = Chain();
  std::string block(bs, '\0');
  const auto keystream = AsOctets(block);
  for (std::size_t i = 0; i < in.size(); ++i) {
    // The keystream goes to a buffer of its own, because CV must survive as the shift register.
    // Each data byte costs a full block encryption.
    EncryptBlocks(cv, keystream);
    out[i] = in[i] ^ keystream[0];
    // Copying towards the front is valid for overlapping ranges with std::copy.
    std::copy(cv.begin() + 1, cv.end(), cv.begin());
    // The register takes the ciphertext byte in both directions: the output when encrypting, the
    // input when decrypting.
    cv[bs - 1] = encrypt ? out[i] : in[i];
  }
  return result;
}

std::string TBlockCipher::Cfb8Encrypt(std::string_view data) { return Cfb8(data, true); }

std::string TBlockCipher::Cfb8Decrypt(std::string_view data) { return Cfb8(data, false); }

// ---- DES and triple DES ----

TDesCipher::TDesCipher(std::string_view key) {
  // Virtual calls made in the base constructor would reach the pass-through versions, so each
  // keyed class makes these calls itself. The schedule must exist before StartWithKey encrypts
  // with it.
  LoadKey(key);
  StartWithKey();
}

TDesCipher::~TDesCipher() { Wipe(FKeySchedule); }

void TDesCipher::LoadKey(std::string_view key) {
  const TSecretBytes k = PadOrCut<TSecretBytes>(key, 8, '\0');
  FKeySchedule = BuildDesSchedule(AsOctets(k).first<8>());
}

void TDesCipher::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  DesBlocks({{FKeySchedule, false}}, in, out);
}

void TDesCipher::DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  DesBlocks({{FKeySchedule, true}}, in, out);
}

T3DesCipher::T3DesCipher(std::string_view key) {
  LoadKey(key);
  StartWithKey();
}

T3DesCipher::~T3DesCipher() { Wipe(FKeySchedule1, FKeySchedule2, FKeySchedule3); }

void T3DesCipher::LoadKey(std::string_view key) {
  const TSecretBytes k = PadOrCut<TSecretBytes>(key, 24, '\0');
  const auto octets = AsOctets(k);
  FKeySchedule1 = BuildDesSchedule(octets.subspan<0, 8>());
  FKeySchedule2 = BuildDesSchedule(octets.subspan<8, 8>());
  // The test uses the length before padding: 16 bytes reuse part one, while 17 bytes make part
  // three from the last byte and seven zeros.
  FKeySchedule3 = key.size() > 16 ? BuildDesSchedule(octets.subspan<16, 8>()) : FKeySchedule1;
}

void T3DesCipher::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  DesBlocks({{FKeySchedule1, false}, {FKeySchedule2, true}, {FKeySchedule3, false}}, in, out);
}

void T3DesCipher::DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  // Undoes the encryption passes from last to first, each in the opposite direction.
  DesBlocks({{FKeySchedule3, true}, {FKeySchedule2, false}, {FKeySchedule1, true}}, in, out);
}

// ---- AES ----

TAesCipher::TAesCipher(std::string_view key) {
  LoadKey(key);
  StartWithKey();
}

TAesCipher::~TAesCipher() { Wipe(FEncryptKeys, FDecryptKeys); }

std::size_t TAesCipher::BlockSize() const { return 16; }

void TAesCipher::LoadKey(std::string_view key) {
  const std::size_t length = std::min<std::size_t>(key.size(), 32);
  // AesExpandKey takes exactly 16, 24 or 32 bytes, so lengths between are rounded up: a 20-byte
  // key is padded to 24.
  const std::size_t expanded = length <= 16 ? 16 : length <= 24 ? 24 : 32;
  const TSecretBytes k = PadOrCut<TSecretBytes>(key, expanded, '\0');
  FRounds = AesExpandKey(AsOctets(k), FEncryptKeys, FDecryptKeys);
  // Stored once, so a later change of the portable-only switch does not affect this object until a
  // key is loaded again.
  FUseAesNi = CpuHasAesNi();
}

void TAesCipher::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  if (FUseAesNi)
    AesEncryptBlocksNi(FEncryptKeys, FRounds, in, out);
  else
    AesEncryptBlocks(FEncryptKeys, FRounds, in, out);
}

void TAesCipher::DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  // Both implementations run the equivalent inverse cipher, so they need FDecryptKeys and not the
  // encryption rows.
  if (FUseAesNi)
    AesDecryptBlocksNi(FDecryptKeys, FRounds, in, out);
  else
    AesDecryptBlocks(FDecryptKeys, FRounds, in, out);
}

#pragma once

#include "crypto/aes.h"
#include "crypto/des.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Block ciphers behind one class that owns the IV and the running chain vector (CV) and runs
// every chaining mode on top of the cipher's whole-block operations.
//
// Life of a cipher: construct it with the key (the IV is then the encryption of the all-zero
// block under that key), optionally SetInitVector, then mode calls. Successive mode calls on one
// object continue one stream until Restart or SetInitVector. No mode changes the IV.
//
// Every mode takes data of any length and returns as many bytes. A final partial block of r bytes
// (CBC, full-block CFB, OFB) is combined with the first r bytes of E(CV), and CV then holds E(CV);
// in CTR it is combined with the first r bytes of E(counter) and the counter steps on. Nothing
// here reports an error: keys and IVs of any length are padded with zero bytes or cut.
//
// A cipher holds its key schedule, IV and CV in the object itself, never on the heap, and its
// destructor overwrites them with zeros (WipeBytes of crypto/secretbytes.h).
//
// Timing: results are the same on every path, but time is not. The portable AES and DES look up
// tables at indices made from the key and the data, so the time they take depends on both
// through the processor's caches (cache timing); the processor's AES instructions take the same
// time whatever the bytes, and there are none for DES. The SNMP decoder decrypts a message only
// once its authentication code has been checked (snmp/snmprec.cpp), which leaves a remote
// observer the timing of messages that a holder of the authentication key sent, or replays of
// them, and nothing that an unauthenticated sender could choose.
class TBlockCipher {
 public:
  // A pass-through cipher of 8-byte blocks (EncryptBlock and DecryptBlock return their input);
  // its IV is the all-zero block.
  TBlockCipher();
  virtual ~TBlockCipher();

  virtual std::size_t BlockSize() const;

  // IV := PadOrCut(iv, BlockSize(), 0); then Restart.
  void SetInitVector(std::string_view iv);
  // CV := IV.
  void Restart();
  // The running vector: the previous ciphertext block (CBC, CFB), the keystream block (OFB),
  // the counter block (CTR), the shift register (8-bit CFB); E(CV) after a partial block.
  std::string GetChainVector() const;
  // Adds 1 to CV read as a big-endian number; all 0xFF bytes wrap to all zero.
  void IncrementCounter();

  // One block of BlockSize() bytes in, one out (a block of another length is first taken as
  // PadOrCut(block, BlockSize(), 0)).
  std::string EncryptBlock(std::string_view block) const;
  std::string DecryptBlock(std::string_view block) const;

  // CBC: C = E(B xor CV), CV := C.
  std::string CbcEncrypt(std::string_view data);
  std::string CbcDecrypt(std::string_view data);
  // 8-bit CFB: each byte is combined with the first byte of E(CV); CV shifts one byte to the
  // left and takes the ciphertext byte at its end. No partial case.
  std::string Cfb8Encrypt(std::string_view data);
  std::string Cfb8Decrypt(std::string_view data);
  // Full-block CFB: C = B xor E(CV), CV := C.
  std::string CfbEncrypt(std::string_view data);
  std::string CfbDecrypt(std::string_view data);
  // OFB: CV := E(CV), C = B xor CV. Both directions are the same operation.
  std::string OfbEncrypt(std::string_view data);
  std::string OfbDecrypt(std::string_view data);
  // CTR: C = B xor E(CV), then IncrementCounter. Both directions are the same operation.
  std::string CtrEncrypt(std::string_view data);
  std::string CtrDecrypt(std::string_view data);

 protected:
  // Takes the key; the constructors of the ciphers call it. The pass-through cipher has none.
  virtual void LoadKey(std::string_view key);
  // IV := E(all-zero block); CV := IV. A cipher's constructor calls it after LoadKey.
  void StartWithKey();

  // Whole blocks: in.size() is a multiple of BlockSize() and equals out.size(). in and out are
  // either the same bytes or do not overlap at all.
  virtual void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
  virtual void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

 private:
  // The frame of CBC, CFB and OFB: wholeBlocks(in, out, cv) does the whole blocks (there is at
  // least one) and leaves cv where the stream goes on; then the final partial block.
  template <typename WholeBlocks>
  std::string BlockModeFrame(std::string_view data, WholeBlocks wholeBlocks);
  // Output for a final partial block (every mode but CTR and 8-bit CFB): CV := E(CV), out := in xor CV.
  void PartialBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
  std::string Cfb8(std::string_view data, bool encrypt);
  std::span<std::uint8_t> Chain();

  // The first BlockSize() bytes of each are the vector.
  std::array<std::uint8_t, 16> FInitVector{};
  std::array<std::uint8_t, 16> FChainVector{};
};

// The common base of single and triple DES (FIPS 46-3); the DES routines they share are in des.h.
class TCustomDes : public TBlockCipher {};

// Single DES, 8-byte blocks. The key is PadOrCut(key, 8, 0).
class TDesCipher final : public TCustomDes {
 public:
  explicit TDesCipher(std::string_view key);
  ~TDesCipher() override;

 protected:
  void LoadKey(std::string_view key) override;
  void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const override;
  void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const override;

 private:
  TDesSchedule FKeySchedule{};
};

// Triple DES, encrypt-decrypt-encrypt (NIST SP 800-67), 8-byte blocks. The key is
// PadOrCut(key, 24, 0) in three 8-byte parts; a key of 16 bytes or less reuses part one as part
// three (two-key triple DES). Three equal parts give single DES.
class T3DesCipher final : public TCustomDes {
 public:
  explicit T3DesCipher(std::string_view key);
  ~T3DesCipher() override;

 protected:
  void LoadKey(std::string_view key) override;
  void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const override;
  void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const override;

 private:
  TDesSchedule FKeySchedule1{};
  TDesSchedule FKeySchedule2{};
  TDesSchedule FKeySchedule3{};
};

// AES (FIPS 197), 16-byte blocks. Key length rules: a key of 0 to 16 bytes is padded with zero
// bytes to 16 (AES-128), 17 to 24 bytes to 24 (AES-192), 25 to 32 bytes to 32 (AES-256); a key
// longer than 32 bytes is cut to its first 32. Uses the processor's AES instructions when it has
// them; results are the same either way.
class TAesCipher final : public TBlockCipher {
 public:
  explicit TAesCipher(std::string_view key);
  ~TAesCipher() override;

  std::size_t BlockSize() const override;

 protected:
  void LoadKey(std::string_view key) override;
  void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const override;
  void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const override;

 private:
  std::int32_t FRounds = 0;  // 10, 12 or 14
  bool FUseAesNi = false;
  TAesRoundKeys FEncryptKeys{};  // round key r in row r, bytes in block order
  TAesRoundKeys FDecryptKeys{};  // rows 1 to FRounds - 1 through InvMixColumns (equivalent inverse cipher)
};

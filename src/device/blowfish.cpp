#include "blowfish.h"

#include <cstring>

#include "byte_order.h"
#include "sector.h"

BLOWFISH_CTX ctx;

namespace {
constexpr int kRounds = 16;
constexpr int kBlock = 8;
constexpr unsigned long kWordMask = 0xFFFFFFFFul;

unsigned long F(const BLOWFISH_CTX* c, unsigned long x) {
  unsigned long h = c->S[0][(x >> 24) & 0xFF] + c->S[1][(x >> 16) & 0xFF];
  // Where unsigned long has 64 bits the sums can carry past bit 31; carries only move upward, so
  // one mask at the end is enough.
  return ((h ^ c->S[2][(x >> 8) & 0xFF]) + c->S[3][x & 0xFF]) & kWordMask;
}

// Sixteen Feistel steps with the subkeys in the given order (first, first+step, ...), then
// the last swap undone and the two whitening subkeys applied.
void feistel(const BLOWFISH_CTX* c, unsigned long* xl, unsigned long* xr, int first, int step) {
  unsigned long l = *xl & kWordMask, r = *xr & kWordMask;
  for (int i = 0, k = first; i < kRounds; ++i, k += step) {
    l ^= c->P[k];
    r ^= F(c, l);
    unsigned long t = l;
    l = r;
    r = t;
  }
  unsigned long t = l;
  l = r;
  r = t;
  // Enciphering (first 0, step 1) takes P[16] and P[17] here; deciphering (first 17, step -1)
  // takes P[1] and P[0].
  r ^= c->P[first + kRounds * step];
  l ^= c->P[first + (kRounds + 1) * step];
  *xl = l & kWordMask;
  *xr = r & kWordMask;
}

void blocks(BLOWFISH_CTX* c, unsigned char* data, int length, bool encipher) {
  for (int i = 0; i + kBlock <= length; i += kBlock) {
    unsigned long l = bytes::get_le32(data + i), r = bytes::get_le32(data + i + 4);
    if (encipher)
      Blowfish_Encrypt(c, &l, &r);
    else
      Blowfish_Decrypt(c, &l, &r);
    bytes::put_le32(data + i, uint32_t(l));
    bytes::put_le32(data + i + 4, uint32_t(r));
  }
}
}  // namespace

void Blowfish_Encrypt(BLOWFISH_CTX* c, unsigned long* xl, unsigned long* xr) { feistel(c, xl, xr, 0, 1); }

void Blowfish_Decrypt(BLOWFISH_CTX* c, unsigned long* xl, unsigned long* xr) {
  feistel(c, xl, xr, kRounds + 1, -1);
}

void Blowfish_Init(BLOWFISH_CTX* c, unsigned char* key, int key_len) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 256; ++j) c->S[i][j] = bf_init_s[i][j];
  int k = 0;
  for (int i = 0; i < kRounds + 2; ++i) {
    unsigned long word = 0;
    for (int b = 0; b < 4; ++b) {
      // An 8-byte key gives bytes 0..3 to P[0], 4..7 to P[1] and 0..3 again to P[2]. The length
      // test also keeps the modulo from dividing by zero.
      word = word << 8 | (key_len > 0 ? key[k] : 0);
      if (key_len > 0) k = (k + 1) % key_len;
    }
    c->P[i] = bf_init_p[i] ^ word;
  }
  unsigned long l = 0, r = 0;
  for (int i = 0; i < kRounds + 2; i += 2) {
    // Each call already uses the entries replaced before it, and l and r run on into the S-box
    // loop, so the order of filling is part of the result.
    Blowfish_Encrypt(c, &l, &r);
    c->P[i] = l;
    c->P[i + 1] = r;
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 256; j += 2) {
      Blowfish_Encrypt(c, &l, &r);
      c->S[i][j] = l;
      c->S[i][j + 1] = r;
    }
}

void bf_init(unsigned char* key) { bf_init(key, kBlock); }
void bf_init(unsigned char* key, int key_len) { Blowfish_Init(&ctx, key, key_len); }

void bf_crypt_blocks(BLOWFISH_CTX* c, unsigned char* data, int length) { blocks(c, data, length, true); }
void bf_decrypt_blocks(BLOWFISH_CTX* c, unsigned char* data, int length) { blocks(c, data, length, false); }
void bf_crypt_data(unsigned char* data, int length) { bf_crypt_blocks(&ctx, data, length); }
void bf_decrypt_data(unsigned char* data, int length) { bf_decrypt_blocks(&ctx, data, length); }

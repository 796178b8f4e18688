// The Blowfish block cipher and the one process-wide key schedule keyed with the device key.
#pragma once
#include <cstdint>

// Words are unsigned long as the device code has always declared them; only their low
// 32 bits take part, so a 32-bit word gives the same output.
struct BLOWFISH_CTX {
  unsigned long P[16 + 2];
  unsigned long S[4][256];
};

// Initial subkeys and S-boxes: the fractional hexadecimal digits of pi (generated table).
extern const uint32_t bf_init_p[18];
extern const uint32_t bf_init_s[4][256];

// Standard key schedule; the key bytes are cycled when shorter than a subkey's worth.
void Blowfish_Init(BLOWFISH_CTX* c, unsigned char* key, int key_len);
// One block in place: left and right 32-bit halves.
void Blowfish_Encrypt(BLOWFISH_CTX* c, unsigned long* xl, unsigned long* xr);
void Blowfish_Decrypt(BLOWFISH_CTX* c, unsigned long* xl, unsigned long* xr);

// The process-wide schedule; zero until first keyed.
extern BLOWFISH_CTX ctx;

// Keys ctx with the 8 bytes at key (the device key: the first 8 bytes of the serial answer).
void bf_init(unsigned char* key);
void bf_init(unsigned char* key, int key_len);

// In-place electronic-codebook encipherment with ctx of every whole 8-byte block of the buffer.
// Each block's halves are bytes 0..3 and 4..7, little-endian. A trailing piece shorter than
// 8 bytes is left as it is; a length of 0 or less does nothing.
void bf_crypt_data(unsigned char* data, int length);
void bf_decrypt_data(unsigned char* data, int length);

// The same over a caller's schedule, for code that must not touch ctx (the firmware generator).
void bf_crypt_blocks(BLOWFISH_CTX* c, unsigned char* data, int length);
void bf_decrypt_blocks(BLOWFISH_CTX* c, unsigned char* data, int length);

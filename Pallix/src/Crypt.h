#pragma once
// Keyed digests, two-key triple DES and random texts for the card store.
// Buffers are the caller's; nothing here allocates or keeps state.
#include <cstddef>
#include <ctime>

constexpr int kDesEncipher = 1;
constexpr int kDesDecipher = 2;

// HMAC-MD5 of text under key into digest[16]. An absent text or key counts as empty.
void HmacMD5(const void* text, int textLength, const void* key, int keyLength,
             unsigned char* digest);

// Two-key EDE on one block; key is K1 (8 bytes) then K2. mode 2 deciphers, any
// other value enciphers. in and out may be the same buffer.
void TripleDesBlock(int mode, const unsigned char* in, const unsigned char* key,
                    unsigned char* out);

// CBC with PKCS#5 padding. Encipher returns 8*(len/8)+8 or -1 when out is too
// small; decipher returns the plain length or -2 (length not a multiple of 8),
// -1 (out too small), -3 (bad pad byte), -4 (pad bytes differ), -5 (no block).
// out may equal in.
int TripleDesCBC(int mode, const unsigned char* iv, const unsigned char* in, int inLength,
                 const unsigned char* key, unsigned char* out, int outCapacity);

// n characters of A-Z, a-z, 0-9 and a NUL (n + 1 bytes), drawn from the
// cryptographic generator.
void RandomText(char* out, int n);

// "%Y%m%d%H%M%S" of the local time into out[15]; returns 14, or 0 on failure.
int FormatTimeStamp(std::time_t t, char* out);
int GetTimeStamp(char* out);

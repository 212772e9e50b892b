/*
 * Wraps OpenSSL for keyed MD5 digests, two-key triple DES on a single block or in CBC, random
 * alphanumeric texts and local-time stamps. Both DES functions expand a 16-byte key through
 * makeSchedules and pass k1 again as the third key. Schedules live on each call's stack, so calls
 * share no state.
 */
#include "Pallix/src/Crypt.h"

// The DES_* calls are the only way to a key schedule that ignores parity and
// weak keys; they are deprecated in OpenSSL 3 but still provided.
#define OPENSSL_API_COMPAT 0x10100000L
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

// Only two schedules: the third DES key of every EDE call is k1 again.
struct DesKeys {
    DES_key_schedule k1;
    DES_key_schedule k2;
};

// key must hold 16 bytes; bytes 0-7 become k1 and bytes 8-15 k2.
void makeSchedules(const unsigned char* key, DesKeys& keys) {
    DES_cblock b1, b2;
    std::memcpy(b1, key, 8);
    std::memcpy(b2, key + 8, 8);
    DES_set_key_unchecked(&b1, &keys.k1);
    DES_set_key_unchecked(&b2, &keys.k2);
}

} // namespace

void HmacMD5(const void* text, int textLength, const void* key, int keyLength,
             unsigned char* digest) {
    static const unsigned char empty = 0;
    // A null pointer or negative length becomes a pointer to one zero byte with length 0, so HMAC
    // always gets a readable buffer.
    if (!text || textLength < 0) {
        text = &empty;
        textLength = 0;
    }
    if (!key || keyLength < 0) {
        key = &empty;
        keyLength = 0;
    }
    unsigned int len = 16;
    HMAC(EVP_md5(), key, keyLength, static_cast<const unsigned char*>(text),
         static_cast<size_t>(textLength), digest, &len);
}

void TripleDesBlock(int mode, const unsigned char* in, const unsigned char* key,
                    unsigned char* out) {
    DesKeys keys;
    makeSchedules(key, keys);
    DES_cblock block;
    std::memcpy(block, in, 8);
    DES_ecb3_encrypt(&block, &block, &keys.k1, &keys.k2, &keys.k1,
                     mode == kDesDecipher ? DES_DECRYPT : DES_ENCRYPT);
    std::memcpy(out, block, 8);
}

int TripleDesCBC(int mode, const unsigned char* iv, const unsigned char* in, int inLength,
                 const unsigned char* key, unsigned char* out, int outCapacity) {
    if (inLength < 0)
        return -2;
    DesKeys keys;
    makeSchedules(key, keys);
    DES_cblock chain;
    std::memcpy(chain, iv, 8);

    // Padding adds 1 to 8 bytes: 13 input bytes give full 8, rest 5 and three pad bytes of 3, so
    // 16 out; 16 input bytes get a whole block of eights, so 24 out.
    if (mode != kDesDecipher) {
        const int full = inLength / 8 * 8;
        const int rest = inLength - full;
        if (outCapacity < full + 8)
            return -1;
        unsigned char pad[8];
        if (rest > 0)
            std::memcpy(pad, in + full, static_cast<size_t>(rest));
        std::memset(pad + rest, 8 - rest, static_cast<size_t>(8 - rest));
        // Both calls share chain, so the pad block is chained from the last full block's
        // ciphertext.
        if (full > 0)
            DES_ede3_cbc_encrypt(in, out, full, &keys.k1, &keys.k2, &keys.k1, &chain, DES_ENCRYPT);
        DES_ede3_cbc_encrypt(pad, out + full, 8, &keys.k1, &keys.k2, &keys.k1, &chain, DES_ENCRYPT);
        return full + 8;
    }

    if (inLength % 8 != 0)
        return -2;
    if (outCapacity < inLength)
        return -1;
    if (inLength == 0)
        return -5;
    DES_ede3_cbc_encrypt(in, out, inLength, &keys.k1, &keys.k2, &keys.k1, &chain, DES_DECRYPT);
    // The last plain byte is the pad count; only 1 to 8 passes, and each of the last p bytes must
    // equal p.
    const int p = out[inLength - 1];
    if (p == 0 || p > 8)
        return -3;
    for (int i = inLength - p; i < inLength; ++i)
        if (out[i] != p)
            return -4;
    return inLength - p;
}

void RandomText(char* out, int n) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // out needs n + 1 bytes; a negative n writes only the NUL.
    if (n < 0)
        n = 0;
    int i = 0;
    while (i < n) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            continue;
        // 248 = 4 * 62: rejecting bytes above it keeps every character equally likely.
        for (unsigned char b : bytes) {
            if (i == n)
                break;
            if (b < 248)
                out[i++] = alphabet[b % 62];
        }
    }
    out[n] = '\0';
}

int FormatTimeStamp(std::time_t t, char* out) {
    std::tm tmv{};
    if (!localtime_r(&t, &tmv)) {
        out[0] = '\0';
        return 0;
    }
    // The limit of 15 leaves room for 14 digits and the NUL; strftime returns 0 when the text does
    // not fit.
    const size_t n = std::strftime(out, 15, "%Y%m%d%H%M%S", &tmv);
    out[14] = '\0';
    return static_cast<int>(n);
}

int GetTimeStamp(char* out) {
    return FormatTimeStamp(std::time(nullptr), out);
}

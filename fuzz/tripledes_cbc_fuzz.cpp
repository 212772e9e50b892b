// Deciphering arbitrary bytes must stay inside the caller's buffers.
#include "Pallix/src/Crypt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs shorter than the 16 key bytes plus the 8 IV bytes are skipped; whatever follows them
    // is the ciphertext.
    if (size < 24)
        return 0;
    const unsigned char* key = data;
    const unsigned char* iv = data + 16;
    const unsigned char* in = data + 24;
    const int len = static_cast<int>(size - 24);
    std::vector<unsigned char> out(static_cast<size_t>(len) + 8);
    // Deciphering gets exactly len bytes of room and enciphering gets eight more, so each call is
    // checked against a tight output size.
    TripleDesCBC(kDesDecipher, iv, in, len, key, out.data(), len);
    TripleDesCBC(kDesEncipher, iv, in, len, key, out.data(), static_cast<int>(out.size()));
    return 0;
}

// 3DES CBC throughput of TripleDesCBC on one core: the yardstick for the
// store's load and save figures.
#include "Pallix/src/Crypt.h"

#include <chrono>
#include <cstdio>
#include <vector>

// Times TripleDesCBC enciphering one 400-byte record 100,000 times with a fixed 16-byte key and
// 8-byte iv, then deciphering the result as often.
int main() {
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const unsigned char iv[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    // Records of a few hundred bytes, as cards are.
    const int recordSize = 400;
    const int records = 100000;
    std::vector<unsigned char> plain(recordSize, 'x');
    // The output buffers are 8 bytes longer than the input, room for one extra 8-byte block.
    std::vector<unsigned char> cipher(recordSize + 8);
    std::vector<unsigned char> back(recordSize + 8);
    using clock = std::chrono::steady_clock;

    auto t0 = clock::now();
    // len keeps what the last encipher call returned and is the length deciphered in the second
    // loop.
    int len = 0;
    for (int i = 0; i < records; ++i)
        len = TripleDesCBC(kDesEncipher, iv, plain.data(), recordSize, key, cipher.data(),
                           static_cast<int>(cipher.size()));
    auto t1 = clock::now();
    for (int i = 0; i < records; ++i)
        TripleDesCBC(kDesDecipher, iv, cipher.data(), len, key, back.data(), len);
    auto t2 = clock::now();

    // Throughput counts plaintext bytes: 400 × 100,000 = 40 MB, divided by each pass's seconds.
    const double mb = double(recordSize) * records / 1e6;
    const double enc = std::chrono::duration<double>(t1 - t0).count();
    const double dec = std::chrono::duration<double>(t2 - t1).count();
    std::printf("TripleDesCBC, %d records of %d bytes (%.1f MB), one core\n", records, recordSize,
                mb);
    std::printf("  encipher: %.2f s, %.1f MB/s\n", enc, mb / enc);
    std::printf("  decipher: %.2f s, %.1f MB/s\n", dec, mb / dec);
    return 0;
}

// Settings load and save through the INI module: reads of every key of a
// file of 3,000 keys, and 300 writes one by one against one batch.
#include "platform/PrivateProfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main() {
    char tmpl[] = "/tmp/vminibench.XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const fs::path ini = fs::path(tmpl) / "Velmoran.INI";
    {
        // The setup writes all run inside one batch that ends with this block, so filling the
        // 3,000 keys is not part of any timing.
        profile::Batch batch(ini);
        for (int s = 0; s < 30; ++s)
            for (int k = 1; k <= 100; ++k)
                profile::writeString(ini, "Section" + std::to_string(s),
                                     "Value" + std::to_string(k), "某个值" + std::to_string(k));
    }
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };

    auto t0 = clock::now();
    size_t bytes = 0;
    // The keys are read with lower-case "section" and "value", though they were written as
    // "Section" and "Value". The sum of returned sizes shows whether the lookups matched: it stays
    // 0 if none did.
    for (int s = 0; s < 30; ++s)
        for (int k = 1; k <= 100; ++k)
            bytes += profile::getString(ini, "section" + std::to_string(s),
                                        "value" + std::to_string(k), "", 512)
                         .size();
    auto t1 = clock::now();
    // These writes run outside any batch, so each one stands alone.
    for (int k = 1; k <= 300; ++k)
        profile::writeString(ini, "Section7", "Value" + std::to_string(k), std::to_string(k));
    auto t2 = clock::now();
    {
        // t3 is taken after this block closes, so the time for this batch includes the batch's
        // end.
        profile::Batch batch(ini);
        for (int k = 1; k <= 300; ++k)
            profile::writeString(ini, "Section8", "Value" + std::to_string(k), std::to_string(k));
    }
    auto t3 = clock::now();

    std::printf("read 3000 keys: %.2f ms (%zu bytes)\n", ms(t1 - t0), bytes);
    std::printf("300 writes, one file replacement each: %.2f ms\n", ms(t2 - t1));
    std::printf("300 writes in one batch: %.2f ms\n", ms(t3 - t2));
    fs::remove_all(tmpl);
    return 0;
}

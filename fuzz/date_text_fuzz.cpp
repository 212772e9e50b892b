// Any text parses as a date without reading past its end, and what it reports
// found is in range.
#include "data/DataHelpers.h"
#include "fuzz/FuzzScratch.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's bytes, so a read past the end is seen.
    const std::string text(reinterpret_cast<const char*>(data), size);
    int year = -1, month = -1, day = -1;
    const int found = parseDateText(std::string_view(text.data(), text.size()), year, month, day);
    fuzzCheck(found >= 0 && found <= 7);
    if (found & 1)
        fuzzCheck(year >= 0);
    if (found & 2)
        fuzzCheck(month >= 1 && month <= 12);
    if (found & 4)
        fuzzCheck(day >= 1 && day <= 31);
    if (found == 0)
        fuzzCheck(year == -1 && month == -1 && day == -1);
    return 0;
}

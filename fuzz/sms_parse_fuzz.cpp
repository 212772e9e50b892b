// Any bytes read as an SMS line give a message that writes back as exactly
// one line of eight fields, and that a keyword test takes in its stride.
#include "data/SMSRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CSMSRecord record;
    const int result = record.ParseLine(input);
    if (result < 0 || result > g_smsFieldCount + 1 || (result == 0) != input.empty())
        __builtin_trap();

    std::string line;
    if (record.FormatLine(line) != static_cast<int>(line.size()))
        __builtin_trap();
    if (line.find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    const int scope = size > 0 ? data[0] % 10 : 0;
    // Any scope, in range or not, reads only the record's own fields.
    static_cast<void>(record.MatchKeyword(input.substr(0, 16), scope));
    CSMSRecord back;
    if (back.ParseLine(line) != g_smsFieldCount + 1)
        __builtin_trap();
    return 0;
}

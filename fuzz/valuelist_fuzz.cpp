// Parsing arbitrary text with every list code must stay inside the text, and
// the codes with escapes (and the blank code, for items without ";" or line
// ends) must give their items back after a join and a parse. A lead byte
// standing alone right before an escaped mark is written as "?" (kept, it
// would pair with the "^"), so items holding such a byte come back as many.
#include "Pallix/src/GbkText.h"
#include "data/ValueList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> itemsOf(const CValueList& list) {
    std::vector<std::string> out(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetAt(i, out[static_cast<size_t>(i)]);
    return out;
}

bool roundTrips(int code, const std::vector<std::string>& items) {
    if (code == 0 || code == 22 || code == 333)
        return true;
    if (code != 13)
        return false;
    for (const std::string& item : items)
        if (item.find_first_of(";\r\n") != std::string::npos)
            return false;
    return true;
}

bool holdsLoneLeadByte(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i))
        if (gbk::stepAt(text, i) == 1 && gbk::isLeadByte(static_cast<unsigned char>(text[i])))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    for (int code : {0, 11, 12, 13, 22, 333, 444, 7}) {
        CValueList list;
        const int pieces = list.ParseText(code, text, length);
        if (pieces < list.GetCount())
            std::abort();
        const std::vector<std::string> items = itemsOf(list);
        ValueFields fields;
        std::string value, key;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (items[static_cast<size_t>(i)].empty())
                std::abort();
            const int n = list.GetFields(i, fields);
            if (n < 1 || n > kMaxValueFields)
                std::abort();
            list.GetKeyValue(i, value, key);
        }
        std::string joined;
        const int length2 = list.Join(code, joined);
        if (length2 != static_cast<int>(joined.size()) && list.GetCount() > 0)
            std::abort();
        std::vector<char> buffer(joined.size() + 10);
        if (list.JoinToBuffer(code, buffer.data(), static_cast<int>(buffer.size())) != length2)
            std::abort();
        if (list.GetCount() > 0 && roundTrips(code, items)) {
            CValueList back;
            back.Parse(code, joined);
            const std::vector<std::string> again = itemsOf(back);
            if (again.size() != items.size())
                std::abort();
            for (size_t i = 0; i < items.size(); ++i)
                if (again[i] != items[i] && !holdsLoneLeadByte(items[i]))
                    std::abort();
        }
    }
    return 0;
}

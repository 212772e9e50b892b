// Decoding arbitrary bytes as either card must stay inside the buffer, and
// whatever it decodes must pack and unpack to the same fields again.
#include "data/PersCard.h"
#include "data/UnitCard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

template <class Card>
void roundTrip(const uint8_t* data, size_t size) {
    Card card;
    if (card.Decode(data, static_cast<int>(size)) <= 0)
        return;
    const int packed = card.PackedSize();
    if (packed < 4)
        std::abort();
    std::vector<unsigned char> buffer(static_cast<size_t>(packed));
    if (card.Encode(buffer.data(), packed) != packed)
        std::abort();
    Card back;
    const int set = back.Decode(buffer.data(), packed);
    for (int i = 0; i < Card::kFieldCount; ++i)
        if (back.GetField(i) != card.GetField(i))
            std::abort();
    if (packed > 6 && set != buffer[3])
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF)
        return 0;
    roundTrip<CPersCard>(data, size);
    roundTrip<CUnitCard>(data, size);
    return 0;
}

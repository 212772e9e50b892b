// The card store reader on arbitrary bytes: whatever the file holds, reading
// it must end with a count or a code, inside its buffers.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const unsigned char> file(data, size);
    CCardFileHeader header;
    const HeaderReadResult read = readFileHeader(header, file);
    if (read.number() <= -1200)
        return 0;
    // The seeds are stores of the user "tester" with the password "secret";
    // the reader also runs on headers that failed their checks.
    makeSessionKey(header.sessionKey.data(), "secret", 6, header.userTag.data(), 4);
    CPersCardList pers;
    CUnitCardList units;
    readFileData(pers, units, file, header);
    return 0;
}

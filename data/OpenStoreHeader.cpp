#include "OpenStoreHeader.h"

CCardFileHeader& theCardFileHeader() {
    static CCardFileHeader header;
    return header;
}

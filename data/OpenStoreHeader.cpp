/*
 * Every caller shares one header, built on the first call.
 */
#include "data/OpenStoreHeader.h"

CCardFileHeader& theCardFileHeader() {
    static CCardFileHeader header;
    return header;
}

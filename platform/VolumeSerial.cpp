#include "platform/VolumeSerial.h"

#include <sys/statvfs.h>

// Linux has no volume serials: the file-system ID (statvfs f_fsid) stands in,
// folded to 32 bits.
unsigned volumeSerialNumber(const std::filesystem::path& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0)
        return 0;
    const unsigned long long fsid = st.f_fsid;
    return static_cast<unsigned>((fsid ^ (fsid >> 32)) & 0xFFFFFFFFu);
}

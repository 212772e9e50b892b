#pragma once
// The serial number of a volume, as the system's volume information gives it.
#include <filesystem>

// The serial of the volume that holds path; 0 when it cannot be told (the
// path is missing, or the file system reports no identity).
unsigned volumeSerialNumber(const std::filesystem::path& path);

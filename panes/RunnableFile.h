#pragma once
// Whether a file would run a program when the desktop opens it. A file's
// mode bits say nothing here: files from FAT, NTFS and SMB mounts carry
// execute bits on every photo and document, while a Windows program or a
// Java archive has none and still runs where Wine or a Java runtime is
// installed. So the answer comes from the file's type, by its content and
// by its name.
#include <filesystem>
#include <string>

namespace panepaths {

// What kind of program the file is, as shown to the user (GBK, e.g.
// "Windows程序或安装包"); empty when opening it runs nothing. byContent
// false judges by the name alone (no read of the file).
std::string runnableKind(const std::filesystem::path& file, bool byContent = true);

} // namespace panepaths

#include "platform/SystemUser.h"

#include "Pallix/src/GbkText.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

std::string systemUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    // Account names are UTF-8 (in practice ASCII); the program's texts are GBK.
    return gbk::fromUtf8(found->pw_name);
}

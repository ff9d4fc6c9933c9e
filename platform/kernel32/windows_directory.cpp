// The Windows directory: a per-user folder of the platform layer, created on demand.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/cp1251.h"
#include "platform/kernel32/kernel32.h"

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string home() {
    std::string h = env("HOME");
    if (!h.empty()) return h;
    struct passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// RADIOTOLK_WINDIR wins when set. Otherwise the data directory is XDG_DATA_HOME when it is
// absolute, else ~/.local/share, with a fixed subfolder added. The result is empty when no home is
// known. Trailing slashes are dropped, but a lone "/" stays.
std::string windows_directory() {
    std::string dir = env("RADIOTOLK_WINDIR");
    if (dir.empty()) {
        std::string data = env("XDG_DATA_HOME");
        if (data.empty() || data[0] != '/') data = home().empty() ? "" : home() + "/.local/share";
        if (data.empty()) return "";
        dir = data + "/radiotolk/windows";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// mkdir -p
bool make_directories(const std::string& dir) {
    // The search starts after the first character so that the leading slash of an absolute path
    // does not give an empty name. For "/a/b", "/a" is made first, then "/a/b". An existing part
    // (EEXIST) is accepted.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    // EEXIST also comes from an existing plain file, so the final check confirms a directory.
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    std::string native = windows_directory();
    if (native.empty() || !make_directories(native)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::string dir = cp1251::from_utf8(native);
    // A name with a character outside the code page would not survive the round trip unchanged.
    if (cp1251::to_utf8(dir) != native) {  // the code page cannot name this folder
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    auto length = static_cast<UINT>(dir.size());
    // With no buffer, or one too small, the size needed including the terminator is returned;
    // success returns the length without it. Example: a 20-character path with uSize 20 returns
    // 21, and with uSize 21 it is copied and 20 is returned.
    if (!lpBuffer || uSize <= length) return length + 1;
    std::memcpy(lpBuffer, dir.c_str(), dir.size() + 1);
    return length;
}

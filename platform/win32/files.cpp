/*
 * Wraps the POSIX file calls behind names and paths in the Windows style and finds the
 * executable's folder. Paths pass through MapPath just before the system call, so callers may use
 * either slash. Failures come back as false or an empty list.
 */
#include "platform/win32/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {
// Guards folderOverride, which ExeFolder returns as a copy.
std::mutex folderLock;
std::string folderOverride;

std::string RealExeFolder() {
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    // readlink writes no terminator, so its count sets the length. For "/opt/game/run" the result
    // is "/opt/game/".
    buf.resize(static_cast<std::size_t>(n));
    const auto slash = buf.rfind('/');
    if (slash == std::string::npos) return "./";
    return buf.substr(0, slash + 1);
}
} // namespace

std::string ExeFolder() {
    std::lock_guard guard(folderLock);
    if (!folderOverride.empty()) return folderOverride;
    static const std::string real = RealExeFolder();
    return real;
}

void SetExeFolder(std::string folder) {
    // An empty folder gets no slash, since ExeFolder takes empty to mean that no override is set.
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    std::lock_guard guard(folderLock);
    folderOverride = std::move(folder);
}

std::string MapPath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return ::stat(MapPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st{};
    return ::stat(MapPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path) {
    const std::string p = MapPath(path);
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    // EEXIST is also reported when a plain file has the name, so the kind is checked.
    return errno == EEXIST && DirectoryExists(p);
}

bool DeleteFile(const std::string& path) { return ::unlink(MapPath(path).c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(MapPath(from).c_str(), MapPath(to).c_str()) == 0;
}

std::vector<std::string> ListRegularFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::string dir = MapPath(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    // Added after opendir, because the names are joined to dir for stat below.
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st{};
        // stat follows links, so a link to a regular file is listed too. An entry that vanished
        // meanwhile is skipped.
        if (::stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    return names;
}

} // namespace platform

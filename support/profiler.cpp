/*
 * Settings live in memory as text lines of key, separator and value: the constructor loads them,
 * reads and writes find their line by key, and Save writes the whole list back. A write marks the
 * object modified, and the destructor saves only in that case. Save fills a temporary file and
 * renames it over the old one, so a failure on the way leaves the old settings in place.
 */
#include "support/profiler.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/files.h"
#include "support/sysutilsex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace {
// The file a path names, through any symbolic links (the last target need not exist yet).
std::string ResolvedLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p = path;
    // The limit ends the walk when links form a cycle.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) break;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /a/b/s.ini pointing to ../c.ini
        // gives /a/b/../c.ini.
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

std::string tprofiler::FallbackName(const std::string& fileName) {
    const std::string p = platform::MapPath(fileName);
    const auto dot = p.rfind('.');
    const auto slash = p.rfind('/');
    // No fallback exists without an extension: the last dot may belong to a folder, as in
    // /a.b/name, or end the path.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= p.size()) return {};
    std::string fallback = fileName;
    // The last character is replaced, so settings.ini gives settings.in_.
    fallback.back() = '_';
    return fallback;
}

tprofiler::tprofiler(const std::string& fileName) : FileName_(fileName) {
    const std::string folder = FolderOf(platform::MapPath(fileName));
    if (!folder.empty()) ForceDirectories(folder);
    if (!FileName_.empty() && !platform::FileExists(FileName_)) {
        const std::string fallback = FallbackName(FileName_);
        // Done before the check below, so a fallback renamed here is loaded by this same
        // constructor.
        if (!fallback.empty() && platform::FileExists(fallback)) platform::RenameFile(fallback, FileName_);
    }
    if (!FileName_.empty() && platform::FileExists(FileName_)) {
        Lines_.LoadFromFile(FileName_);
        RemoveCommentLines();
    }
}

tprofiler::~tprofiler() {
    if (!Modified_) return;
    // An exception leaving a destructor would end the program, so a failed save is only reported.
    try {
        Save();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "settings not saved: %s\n", e.what());
    }
}

void tprofiler::RemoveCommentLines() {
    // Walking backwards keeps the indices still to be visited valid after a Delete. The dropped
    // lines are also missing from the file after the next Save.
    for (std::int32_t i = Lines_.Count() - 1; i >= 0; --i) {
        const std::string line = Lines_.Get(i);
        if (line.empty() || line.compare(0, 2, "//") == 0) Lines_.Delete(i);
    }
}

std::int32_t tprofiler::Find(const std::string& key) const {
    // The separator ends both strings, so the key Vol matches neither Volume nor its value, while
    // a line holding the bare key still matches.
    const std::string want = key + Separator_;
    for (std::int32_t i = 0; i < Lines_.Count(); ++i) {
        const std::string line = Lines_.Get(i) + Separator_;
        if (line.compare(0, want.size(), want) == 0) return i;
    }
    return -1;
}

std::string tprofiler::ReadString(const std::string& key, const std::string& def) const {
    const std::int32_t i = Find(key);
    if (i < 0) return def;
    const std::string line = Lines_.Get(i);
    const auto comma = line.find(Separator_);
    // The cut is at the first separator, so a value may contain more of them.
    return comma == std::string::npos ? line : line.substr(comma + Separator_.size());
}

std::int32_t tprofiler::ReadInteger(const std::string& key, std::int32_t def) const {
    const std::int32_t i = Find(key);
    if (i < 0) return def;
    return StrToIntDef(ReadString(key, {}), def);
}

bool tprofiler::ReadBool(const std::string& key, bool def) const {
    return ReadInteger(key, def ? 1 : 0) != 0;
}

void tprofiler::WriteString(const std::string& key, const std::string& value) {
    const std::string line = key + Separator_ + value;
    // The length 3 is needed to include the null character, which would otherwise end the literal.
    // Key and value are both covered, and a rejected write changes nothing.
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw platform::Exception("a setting cannot hold a line break");
    const std::int32_t i = Find(key);
    if (i >= 0) Lines_.Delete(i);
    // At the front, the new line is the first that Find meets, even if another line with the same
    // key remains.
    Lines_.Insert(0, line);
    Modified_ = true;
}

void tprofiler::WriteInteger(const std::string& key, std::int32_t value) { WriteString(key, std::to_string(value)); }

void tprofiler::Save() {
    // A linked settings file stays linked: the new file is written beside the link's target, with
    // the target's mode, and renamed over the target.
    const std::string target = ResolvedLinks(platform::MapPath(FileName_));
    const std::string temp = target + ".tmp";
    struct stat old{};
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // An existing file's contents stay private to the owner until its mode is copied below; a new
    // file gets the usual mode less the umask. O_NOFOLLOW makes the open fail if the temporary
    // name is a symbolic link.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, exists ? 0600 : 0666);
    if (fd < 0) throw platform::EInOutError("cannot create " + temp, errno);
    const std::string text = Lines_.GetText();
    std::size_t done = 0;
    int code = 0;
    while (done < text.size() && code == 0) {
        // A write may take only part of the text, so the loop continues from done; an interrupted
        // call is repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR) code = errno;
    }
    if (code == 0 && exists && ::fchmod(fd, old.st_mode & 07777) != 0) code = errno;
    // Closing can report a late write error, so it is checked before the rename; an earlier error
    // is kept.
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && std::rename(temp.c_str(), target.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        throw platform::EInOutError("cannot replace " + FileName_, code);
    }
    // Reached only on success: after a failed Save the changes still count as unsaved, and the
    // destructor tries again.
    Modified_ = false;
}

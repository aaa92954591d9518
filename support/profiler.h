// The settings store: a file of "key,value" lines without sections. A store is made for one
// batch of reads and writes; it saves on destruction when something was written.
#pragma once
#include "support/stringlistex.h"

#include <cstdint>
#include <string>

class tprofiler {
public:
    // Loads the file; when it is missing, its fallback (extension ending in '_') is moved into place.
    explicit tprofiler(const std::string& fileName);
    // Saves when modified; a failure is written on stderr, never thrown.
    ~tprofiler();
    tprofiler(const tprofiler&) = delete;
    tprofiler& operator=(const tprofiler&) = delete;

    std::string ReadString(const std::string& key, const std::string& def) const;
    // The value by StrToIntDef; a missing key or a value that does not convert gives def.
    std::int32_t ReadInteger(const std::string& key, std::int32_t def) const;
    // ReadInteger with def as 0 or 1; true when not 0.
    bool ReadBool(const std::string& key, bool def) const;
    // Replaces the key's first line by a new line 0. A key or value holding CR, LF or NUL is refused.
    void WriteString(const std::string& key, const std::string& value);
    void WriteInteger(const std::string& key, std::int32_t value);

    // Writes the lines to a temporary file beside the settings and renames it over them;
    // raises EInOutError on failure (the settings file is then left as it was).
    void Save();

    bool Modified() const { return Modified_; }
    const std::string& FileName() const { return FileName_; }
    const tstringlistex& Lines() const { return Lines_; }

    // The fallback name: the extension's last character replaced by '_'; empty without an extension.
    static std::string FallbackName(const std::string& fileName);

private:
    std::int32_t Find(const std::string& key) const;
    void RemoveCommentLines();

    std::string Separator_ = ",";
    bool Modified_ = false;
    tstringlistex Lines_;
    std::string FileName_;
};

/*
 * Keeps byte strings in a vector beside a separately counted capacity, and converts the whole list
 * to and from text, comma text, files and streams. The loading routines clear the list and feed
 * Add, while both saving routines go through GetText, so written lines end in CR LF. The count
 * must not pass the capacity, so whatever adds items raises the capacity first. Range errors leave
 * through Error as a plain exception, file errors through RaiseIo with the errno code.
 */
#include "support/stringlistex.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void RaiseIo(const std::string& what, const std::string& fileName) {
    // Read first, because building the message allocates and may change errno.
    const int code = errno;
    throw platform::EInOutError(what + " " + fileName, code);
}
} // namespace

std::string tstringlistex::GetText() const {
    std::string out;
    for (const std::string& item : items_) {
        out += item;
        out += "\r\n";
    }
    return out;
}

void tstringlistex::SetText(const std::string& text) {
    Clear();
    // Reserves one entry per 28 bytes, so 280 bytes give 10. The cap keeps the cast in range, and
    // MaxCapacity + 1 still makes SetCapacity raise.
    SetCapacity(static_cast<std::int32_t>(std::min<std::size_t>(text.size() / 28, MaxCapacity + 1ull)));
    const std::size_t len = text.size();
    std::size_t p = 0;
    for (;;) {
        const std::size_t start = p;
        while (p < len && text[p] != '\r' && text[p] != '\n' && text[p] != '\0') ++p;
        // Runs before the end test, so an empty text gives one empty item, while "a" with a final
        // CR LF gives just "a".
        Add(text.substr(start, p - start));
        // CR, LF or the pair ends one line; a lone CR ends a line here, unlike in LoadFromFile.
        if (p < len && text[p] == '\r') ++p;
        if (p < len && text[p] == '\n') ++p;
        if (p >= len || text[p] == '\0') break;
    }
    SetCapacity(Count());
}

void tstringlistex::SetCount(std::int32_t n) {
    if (n < 0 || n > MaxCapacity) Error();
    if (n > capacity_) SetCapacity(n);
    items_.resize(static_cast<std::size_t>(n));
}

void tstringlistex::SetCapacity(std::int32_t n) {
    if (n > MaxCapacity) Error();
    if (n == capacity_) return;
    // Also refuses negative values, since the count is at least 0.
    if (n < Count()) Error();
    capacity_ = n;
}

std::string tstringlistex::GetCommaText() const {
    std::string out;
    for (const std::string& item : items_) {
        if (item.find_first_of(" ,") != std::string::npos)
            out += '"' + item + '"';
        else
            out += item;
        out += ',';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

void tstringlistex::SetCommaText(const std::string& text) {
    Clear();
    const std::size_t len = text.size();
    std::size_t p = 0;
    while (p < len) {
        const bool quoted = text[p] == '"';
        if (quoted) ++p;
        std::size_t q = p;
        while (q < len && text[q] != '\r' && text[q] != '\0' && text[q] != '"' && (quoted || text[q] != ','))
            ++q;
        Add(text.substr(p, q - p));
        // Steps over the comma, and over the closing quote too when quoted: in "a b",c with its
        // quotes, q stops at 4 and the next item starts at 6.
        p = q + 1 + (quoted ? 1 : 0);
    }
}

void tstringlistex::Error() const { throw platform::Exception(); }

void tstringlistex::LoadFromFile(const std::string& fileName) {
    Clear();
    if (!platform::FileExists(fileName)) return;
    FilePtr f(std::fopen(platform::MapPath(fileName).c_str(), "rb"));
    if (!f) RaiseIo("cannot open", fileName);
    // Stays -1 when the seek fails, so the check below covers both calls.
    std::int64_t size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) RaiseIo("cannot read", fileName);
    SetCapacity(static_cast<std::int32_t>(std::min<std::int64_t>(size / 28, MaxCapacity + 1ll)));

    // Lines end at CR LF or LF; a lone CR stays in its line; a last line without an ending counts.
    std::string line;
    bool pending = false;
    char buf[8192];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                // The line outlives a buffer, so a CR LF split between two reads is still
                // recognised.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                Add(line);
                line.clear();
                pending = false;
            } else {
                line += buf[i];
                pending = true;
            }
        }
        // A short read means the end or an error, and only ferror tells them apart.
        if (n < sizeof buf) {
            if (std::ferror(f.get())) RaiseIo("cannot read", fileName);
            break;
        }
    }
    if (pending) Add(line);
    SetCapacity(Count());
}

void tstringlistex::SaveToFile(const std::string& fileName) const {
    // Opening empties an existing file at once, so a caller who must keep the old content on
    // failure has to write to another name first.
    FilePtr f(std::fopen(platform::MapPath(fileName).c_str(), "wb"));
    if (!f) RaiseIo("cannot create", fileName);
    const std::string text = GetText();
    if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size() || std::fflush(f.get()) != 0)
        RaiseIo("cannot write", fileName);
    // Closed by hand because the deleter ignores the result of fclose, which can report a late
    // write error; release prevents a second close.
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0) RaiseIo("cannot write", fileName);
}

void tstringlistex::SaveToStream(platform::TStream& stream) const {
    const std::string text = GetText();
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void tstringlistex::LoadFromStream(platform::TStream& stream) {
    Clear();
    const std::int64_t left = stream.Size() - stream.Position();
    if (left <= 0) return;
    std::string text(static_cast<std::size_t>(left), '\0');
    stream.ReadBuffer(text.data(), left);
    SetText(text);
}

std::int32_t tstringlistex::IndexOf(const std::string& s) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == s) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t tstringlistex::Add(const std::string& s) {
    // At MaxCapacity this raises before anything is added, leaving the list unchanged.
    if (Count() == capacity_) SetCapacity(capacity_ + 32);
    items_.push_back(s);
    return Count() - 1;
}

void tstringlistex::AddStrings(const tstringlistex& other) {
    const std::int32_t n = other.Count(); // the count as it stands, should the list add to itself
    for (std::int32_t i = 0; i < n; ++i) Add(other.items_[static_cast<std::size_t>(i)]);
}

void tstringlistex::Assign(const tstringlistex& other) {
    // Without this, Clear would empty the source before it is copied.
    if (&other == this) return;
    Clear();
    AddStrings(other);
}

void tstringlistex::Clear() {
    // Capacity 0 implies an empty list, as the count stays within the capacity.
    if (capacity_ == 0) return;
    items_.clear();
    items_.shrink_to_fit();
    capacity_ = 0;
}

void tstringlistex::Delete(std::int32_t index) {
    if (index < 0 || index >= Count()) Error();
    items_.erase(items_.begin() + index);
}

std::string tstringlistex::Get(std::int32_t index) const {
    if (index < 0 || index >= Count()) return {};
    return items_[static_cast<std::size_t>(index)];
}

void tstringlistex::Insert(std::int32_t index, const std::string& s) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > Count()) Error();
    if (Count() == capacity_) SetCapacity(capacity_ + 32);
    items_.insert(items_.begin() + index, s);
}

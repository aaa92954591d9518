/*
 * Wraps platform calls for folders, the message box and the clock, and adds a shuffle and helpers
 * for numbers and strings. The folder routines that build or list paths map them first and then
 * work on '/' separators. The shuffle draws from the game's shared random stream, so calling it
 * shifts all later draws. StrToIntDef rests on TryStrToInt, which reports text that does not
 * convert as an empty optional.
 */
#include "support/sysutilsex.h"

#include "platform/win32/clock.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "support/rand_mt_d5.h"

#include <algorithm>

std::string ExeFolder() { return platform::ExeFolder(); }

bool DirectoryExists(const std::string& path) { return platform::DirectoryExists(path); }

void ForceDirectories(const std::string& path) {
    std::string p = platform::MapPath(path);
    while (!p.empty() && p.back() == '/') p.pop_back();
    // The root and the empty path are never created; a one-letter folder such as "/a" is.
    if (p.empty() || platform::DirectoryExists(p)) return;
    const auto slash = p.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    if (parent != p) {
        // Parents come first: for "/a/b" the call with "/a/" creates "/a", whose own parent "/" is
        // stripped to nothing and ends the recursion.
        ForceDirectories(parent);
        platform::CreateDirectory(p);
    }
}

void ListFiles(const std::string& folder, tstringlistex& list) {
    std::string dir = platform::MapPath(folder);
    // One slash is dropped so that the join below does not double it.
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    list.Clear();
    if (!platform::DirectoryExists(dir)) return;
    for (const std::string& name : platform::ListRegularFiles(dir)) list.Add(dir + "/" + name);
}

void ShuffleList(tstringlistex& list) {
    tstringlistex temp;
    // The copy is drained while the caller's list is refilled, so the list object stays the same
    // and only its order changes.
    temp.Assign(list);
    list.Clear();
    while (temp.Count() > 0) {
        // The result lies between 0 and Count() - 1, so Get and Delete stay in range.
        const std::int32_t i = RandomInt(temp.Count());
        list.Add(temp.Get(i));
        temp.Delete(i);
    }
}

void InfoBox(const std::string& message) { platform::MessageBoxA(message, "", platform::MB_ICONINFORMATION); }

std::int32_t CurrentSecond() {
    platform::SYSTEMTIME t{};
    platform::GetLocalTime(&t);
    return std::min<std::int32_t>(t.wSecond, 59); // a leap second reads as 59
}

bool IntToBool(std::int32_t n) { return n == 1; }

std::int32_t BoolToInt(bool b) { return b ? 1 : 0; }

std::string LeftStr(const std::string& s, std::int32_t n) {
    if (n <= 0) return {};
    return s.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), s.size()));
}

std::string RightStr(const std::string& s, std::int32_t n) {
    if (n <= 0) return {};
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), s.size());
    return s.substr(s.size() - k);
}

std::string ZeroPad(std::int32_t value, std::int32_t width) {
    std::string text = std::to_string(value);
    // The comparison also keeps the unsigned subtraction from wrapping. ZeroPad(7, 3) gives 007
    // and ZeroPad(-5, 4) gives 00-5.
    if (width > static_cast<std::int32_t>(text.size())) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

std::optional<std::int32_t> TryStrToInt(const std::string& s) {
    std::size_t p = 0;
    const std::size_t len = s.size();
    while (p < len && (s[p] == ' ' || s[p] == '\t')) ++p;
    bool negative = false;
    if (p < len && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    bool hex = false;
    if (p < len && s[p] == '$') {
        hex = true;
        ++p;
    } else if (p + 1 < len && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        hex = true;
        p += 2;
    }
    // Catches empty text, a lone sign and a lone prefix such as "0x".
    if (p == len) return std::nullopt;
    // The negative limit is one larger so that "-2147483648" converts.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; p < len; ++p) {
        const char c = s[p];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > limit) return std::nullopt;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Negated as unsigned because 0x80000000 has no positive int32; it stays itself and reads as
    // -2147483648.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::int32_t StrToIntDef(const std::string& s, std::int32_t def) { return TryStrToInt(s).value_or(def); }

// Small shared routines: the executable's folder, folders and listings, a shuffle,
// the information box, and number and string helpers.
#pragma once
#include "support/stringlistex.h"

#include <cstdint>
#include <optional>
#include <string>

// The folder of the running executable, ending in '/'.
std::string ExeFolder();
bool DirectoryExists(const std::string& path);
// Creates the folder and any missing parents; failures are ignored.
void ForceDirectories(const std::string& path);
// The full paths of the regular files directly in the folder, in the order the file system gives them.
void ListFiles(const std::string& folder, tstringlistex& list);
// Random order: RandomInt(n), RandomInt(n - 1), ..., RandomInt(1), one draw per item.
void ShuffleList(tstringlistex& list);
// A modal box with the information icon and an empty caption.
void InfoBox(const std::string& message);
// The seconds field (0..59) of the local time.
std::int32_t CurrentSecond();
bool IntToBool(std::int32_t n); // true exactly for 1
std::int32_t BoolToInt(bool b);
std::string LeftStr(const std::string& s, std::int32_t n);
std::string RightStr(const std::string& s, std::int32_t n);
// Zeros in front of the decimal text (and its sign) up to the width.
std::string ZeroPad(std::int32_t value, std::int32_t width);

// Text to integer: blanks (space, tab) before an optional sign; decimal digits, or hex digits after
// "$", "0x" or "0X"; nothing may follow. Decimal must fit an int32; hex up to FFFFFFFF is taken as the
// 32-bit pattern ("$FFFFFFFF" is -1), negated by a minus sign. Anything else does not convert.
std::optional<std::int32_t> TryStrToInt(const std::string& s);
std::int32_t StrToIntDef(const std::string& s, std::int32_t def);

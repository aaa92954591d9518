// MD5 digests (RFC 1321) as 32 lowercase hexadecimal digits.
#pragma once
#include <string>

std::string MD5String(const std::string& s);
// The digest of the whole file; a file that cannot be read gives the digest of empty input.
std::string MD5File(const std::string& fileName);

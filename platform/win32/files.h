// The executable's folder and the file and folder calls the game makes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Folder of the running executable, ending in '/'.
std::string ExeFolder();
// Overrides ExeFolder (tests point it at a scratch folder); empty restores the real one.
void SetExeFolder(std::string folder);

// A Windows-style path: every '\' becomes '/'; nothing else changes (case is kept).
std::string MapPath(std::string_view path);

bool FileExists(const std::string& path);      // a regular file
bool DirectoryExists(const std::string& path);
bool CreateDirectory(const std::string& path); // one level; true when it exists afterwards
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to); // replaces 'to'

// Names of the regular files directly in a folder (no sub-folders, no links to folders), unsorted.
std::vector<std::string> ListRegularFiles(const std::string& folder);

} // namespace platform

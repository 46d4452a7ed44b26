// Files a test writes and reads back, and zip archives made on the spot.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The whole file, "" when it cannot be read.
std::string readFile(const std::string& path);
// Writes `bytes` as the whole file, making its parent directories.
void writeFile(const std::string& path, const std::string& bytes);
// Whether anything is at `path`, a dangling link included.
bool fileExists(const std::string& path);
// Every file under `dir` that is not a directory, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& dir);

// An entry of a zip archive; a name ending in "/" is a directory.
struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;  // stored with a Unix symbolic-link mode, `content` the target
};
// Writes a zip archive (making its parent directories) whose entries carry
// Unix modes; false when it could not be written.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace test_support

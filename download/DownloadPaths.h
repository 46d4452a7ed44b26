#pragma once

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

// Path and text helpers of the download service. Everything here runs on the
// download worker; none of it touches the service's state.
namespace download {

// Backslashes become forward slashes: scripts may write either separator.
std::string withForwardSlashes(std::string path);

// True when `relative` (already with forward slashes) stays below the
// directory it is appended to: it is not absolute and has no ".." segment.
bool staysInside(const std::string& relative);

// Creates every missing directory of `path` up to its last separator; the part
// after it names a file and is not created. 1 on success, -1 on an empty path
// or a failure.
int makeDirectories(const std::string& path);

// Appends the parts of `text` split at `delimiter`: empty parts between two
// delimiters (or before the first) count, a trailing delimiter adds none.
void splitString(const std::string& text, char delimiter, std::vector<std::string>& parts);

// Opens a new, unique file next to `target` for writing, so the target itself
// is replaced only once the new content is complete. On success returns the
// open file and sets `tempPath`; null (errno set) otherwise.
FILE* openTemporaryBeside(const std::string& target, std::string& tempPath);

// Opens a temporary file beside `target` (as openTemporaryBeside) that is to
// replace it, with the permissions of an existing target. Null (errno set)
// when something other than a regular file stands at the target (a link is
// neither followed nor replaced) or no temporary can be made.
FILE* openReplacement(const std::string& target, std::string& tempPath);

// Removes the temporaries ("<name>.part-<pid>-<n>") whose process is gone:
// what a killed client left behind, whichever file they were for. Those of
// live processes stay. A folder is swept when the first file written into it
// is asked about, and once only, so a whole update costs one read per folder.
class StaleTemporaries {
public:
    // Sweeps the folder that holds `target` (the current directory for a
    // bare name), unless this object has swept it already.
    void removeBeside(const std::string& target);

private:
    std::unordered_set<std::string> _sweptFolders;  // "" or ending in "/"
};

// The same for the folder of one target.
void removeStaleTemporaries(const std::string& target);

}  // namespace download

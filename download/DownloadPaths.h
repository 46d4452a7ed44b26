#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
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

// True when directory + `relative` stays inside `directory` (which ends in
// "/") both as text (staysInside) and on disk: the deepest part of it that
// exists resolves, symbolic links included, to `directory` or a place inside
// it. A link that leads nowhere cannot be shown to stay inside, so it counts
// as leaving. Links that stay inside are followed as the system follows them.
bool landsInside(const std::string& directory, const std::string& relative);

// makeDirectories for directory + `relative` (`directory`, ending in "/",
// is made as well), one level of `relative` at a time: every level, found or
// made, must resolve inside `directory`, so a link that turns up meanwhile
// stops it before anything is made through it. 1 on success, -1 on a failure,
// a level that leaves or a `relative` that leaves as text.
int makeDirectoriesInside(const std::string& directory, const std::string& relative);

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

// Removes the temporaries of targets ("<target>.part-<pid>-<n>") whose
// process is gone: what a killed client left behind. Those of live
// processes stay. Each directory is read once, when a target in it is first
// asked about, so the targets of a whole update cost one read per directory.
class StaleTemporaries {
public:
    void removeFor(const std::string& target);

private:
    // The stale temporaries in `dirPath` ("" or ending in "/"), by their target's name.
    static std::unordered_multimap<std::string, std::string> findIn(const std::string& dirPath);

    std::unordered_map<std::string, std::unordered_multimap<std::string, std::string>> _byDirectory;
};

// The same for one target.
void removeStaleTemporaries(const std::string& target);

// True when `path` resolves (symbolic links included) to a place inside
// `directory`.
bool resolvesInside(const std::string& path, const std::string& directory);

}  // namespace download

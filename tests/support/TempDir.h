// A test's own directory under the system's temporary directory.
#pragma once

#include <string>

namespace test_support {

// A fresh directory under $TMPDIR (else /tmp), removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute, with no link in it (as the engine resolves a work
    // directory), ending in "/".
    const std::string& path() const { return _path; }
    // path() + relative.
    std::string file(const std::string& relative) const { return _path + relative; }
    // Writes `bytes` to file(relative), making its parents; answers its path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    // Makes the directory file(relative) with its parents; answers its path.
    std::string mkdir(const std::string& relative) const;

private:
    std::string _path;
};

}  // namespace test_support

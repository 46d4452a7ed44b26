/*
 * Ties a uniquely named directory to an object's lifetime; write() and mkdir() both build their
 * paths through file().
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace test_support {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "veltrine-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    // canonical needs an existing path, so it runs after mkdtemp has filled in the Xs.
    _path = fs::canonical(pattern).string() + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Passing an error_code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(_path, ignored);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    const std::string full = file(relative);
    writeFile(full, bytes);
    return full;
}

std::string TempDir::mkdir(const std::string& relative) const {
    const std::string full = file(relative);
    fs::create_directories(full);
    return full;
}

}  // namespace test_support

/*
 * Builds a scratch directory on the first call and hands back the stored path on later ones, so a
 * target may ask for it on each input.
 */
#include "fuzz/FuzzWorkDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/CFileTools.h"
#include "engine/platform/FileUtils.h"

namespace fuzz {

namespace {
std::string g_sandbox;
std::string g_work;

void removeSandbox() {
    std::error_code ec;
    // With an error code passed, a failed removal does not throw during exit.
    if (!g_sandbox.empty()) std::filesystem::remove_all(g_sandbox, ec);
}
}  // namespace

const std::string& useTemporaryWorkDirectory() {
    if (!g_work.empty()) return g_work;
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrine-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    g_sandbox = pattern + "/";
    g_work = g_sandbox + "work/";
    std::filesystem::create_directories(g_work);
    std::atexit(removeSandbox);
    ::setenv("VELTRINE_WORKDIR", g_work.c_str(), 1);
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    veng::FileUtils::destroyInstance();
    CFileTools::clearWorkDirCache();
    return g_work;
}

// Empty until useTemporaryWorkDirectory has run.
const std::string& sandboxDirectory() { return g_sandbox; }

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    // Empty input still leaves an empty file, since "wb" creates or truncates it.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

}  // namespace fuzz

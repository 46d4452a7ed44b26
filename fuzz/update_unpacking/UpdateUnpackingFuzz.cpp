// An update archive as the download service meets it: the input is
// tmp_update/tmp_download_file.zip in a temporary work directory, and the
// completion step of an update task extracts it. Whatever the archive
// holds (names with "..", absolute or backslashed names, symbolic links),
// nothing may be written outside the work directory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "download/CDownLoad.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "fuzz/FuzzWorkDirectory.h"

namespace fs = std::filesystem;

namespace {

// True when the sandbox holds nothing but the work directory, and no link
// under the work directory was made by the extraction.
bool nothingEscaped(const std::string& sandbox, const std::string& work) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox, ec))
        if (entry.path().filename() != "work") return false;
    for (auto it = fs::recursive_directory_iterator(work, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_symlink()) return false;
    return !ec;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useTemporaryWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& work = fuzz::useTemporaryWorkDirectory();
    fuzz::writeFile(work + "tmp_update/tmp_download_file.zip", std::vector<uint8_t>(data, data + size));

    CDownLoad::getInstance()->completeUpdate(work + "tmp_update/tmp_download_file.zip", "game/");
    // The errors posted for the main thread are delivered (no handler listens).
    veng::Director::getInstance()->getScheduler()->runFunctionsPostedToEngineThread();

    if (!nothingEscaped(fuzz::sandboxDirectory(), work)) __builtin_trap();
    std::error_code ec;
    fs::remove_all(work + "game", ec);
    return 0;
}

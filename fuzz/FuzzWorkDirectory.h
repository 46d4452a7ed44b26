// A temporary work directory for the targets that read or write files, made
// once per fuzzing process and removed when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Makes <tmp>/veltrine-fuzz-XXXXXX/work/, points the engine's work
// directory at it, and returns it (ending in "/"). The parent holds nothing
// else, so a file written outside the work directory shows there.
const std::string& useTemporaryWorkDirectory();
const std::string& sandboxDirectory();

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace fuzz

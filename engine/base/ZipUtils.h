// The zip reader: minizip's unz* interface under the engine's namespace
// (veng::unzOpen, veng::unzGoToFirstFile, ...), and ZipFile, a small reader
// built on it that lists and reads whole entries.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <minizip/unzip.h>

#include "engine/base/Data.h"

namespace veng {

using ::unz_file_info;
using ::unz_global_info;
using ::unzClose;
using ::unzCloseCurrentFile;
using ::unzeof;
using ::unzFile;
using ::unzGetCurrentFileInfo;
using ::unzGetGlobalInfo;
using ::unzGoToFirstFile;
using ::unzGoToNextFile;
using ::unzLocateFile;
using ::unzOpen;
using ::unzOpenCurrentFile;
using ::unzOpenCurrentFilePassword;
using ::unzReadCurrentFile;
using ::unztell;

// minizip's unzOpen64 through the engine's one rule for opening files
// (engine/base/RegularFile.h): null unless `zipPath` is a readable regular
// file holding an archive. Closed with unzClose.
unzFile openZipArchive(const std::string& zipPath);

// A zip archive opened once; its entry list is read at open. Not
// thread-safe: one reader at a time (FileUtils serialises its reads).
class ZipFile {
public:
    struct Entry {
        std::string name;          // as stored, '/' separators
        bool isDirectory = false;  // name ends in '/'
        unsigned long uncompressedSize = 0;
        unz64_file_pos position{};
    };

    // An unreadable or missing archive gives isOpen() false.
    explicit ZipFile(const std::string& zipPath);
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool isOpen() const { return _zip != nullptr; }
    const std::vector<Entry>& entries() const { return _entries; }
    bool hasFile(const std::string& name) const;
    // The whole entry; null data when missing, a directory, empty or corrupt.
    Data readFile(const std::string& name) const;

private:
    unzFile _zip = nullptr;
    std::vector<Entry> _entries;
    std::unordered_map<std::string, size_t> _fileIndex;  // files only
};

}  // namespace veng

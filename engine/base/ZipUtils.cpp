/*
 * Opens zip archives through minizip and reads whole entries into memory. The opener hooked into
 * minizip sends every open through the engine's regular-file rule. Constructing a ZipFile walks
 * the archive once, recording each entry's size and position and indexing the non-directory names;
 * readFile then looks a name up, jumps to the saved position and inflates the entry. All reads
 * share the one minizip handle and its current-file cursor, which the destructor closes.
 */
#include "engine/base/ZipUtils.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/RegularFile.h"

namespace veng {

namespace {

// minizip's stdio functions, with the open replaced by the one rule.
voidpf ZCALLBACK openRegularForZip(voidpf, const void* path, int mode) {
    // The mask isolates the read and write bits, so read-only opens with extra flags such as
    // "existing" pass, while write or read-write opens get null.
    if (!path || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return openRegularStreamForReading(static_cast<const char*>(path));
}

zlib_filefunc64_def regularFileFunctions() {
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    // The remaining callbacks stay minizip's stdio ones, so the replacement opener has to return a
    // stream they can read, seek and close.
    functions.zopen64_file = &openRegularForZip;
    return functions;
}

}  // namespace

unzFile openZipArchive(const std::string& zipPath) {
    if (zipPath.empty()) return nullptr;
    static zlib_filefunc64_def functions = regularFileFunctions();
    return unzOpen2_64(zipPath.c_str(), &functions);
}

ZipFile::ZipFile(const std::string& zipPath) {
    _zip = openZipArchive(zipPath);
    if (!_zip) return;
    std::vector<char> name;
    unz_file_info64 info;
    for (int rc = unzGoToFirstFile(_zip); rc == UNZ_OK; rc = unzGoToNextFile(_zip)) {
        // Ask for the name's length first: minizip leaves a name that fills
        // the buffer unterminated, and stored names may be up to 65535 bytes.
        if (unzGetCurrentFileInfo64(_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        // One byte more than the stored length leaves room for the terminator: a 5-byte "a.txt"
        // gets a 6-byte buffer.
        name.assign(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(_zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        Entry entry;
        entry.name = name.data();
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        entry.uncompressedSize = static_cast<unsigned long>(info.uncompressed_size);
        unzGetFilePos64(_zip, &entry.position);
        // The index is taken before the push, so it equals the slot the entry is about to fill.
        // When a name occurs twice, both entries stay listed but the later one answers lookups.
        if (!entry.isDirectory) _fileIndex[entry.name] = _entries.size();
        _entries.push_back(std::move(entry));
    }
}

ZipFile::~ZipFile() {
    if (_zip) unzClose(_zip);
}

bool ZipFile::hasFile(const std::string& name) const { return _fileIndex.count(name) != 0; }

Data ZipFile::readFile(const std::string& name) const {
    Data data;
    auto it = _fileIndex.find(name);
    if (!_zip || it == _fileIndex.end()) return data;
    const Entry& entry = _entries[it->second];
    if (entry.uncompressedSize == 0) return data;
    // Although the method is const, this moves the cursor inside _zip, which is why two reads must
    // not overlap.
    if (unzGoToFilePos64(_zip, &entry.position) != UNZ_OK) return data;
    if (unzOpenCurrentFile(_zip) != UNZ_OK) return data;

    size_t size = entry.uncompressedSize;
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    size_t got = 0;
    bool ok = buffer != nullptr;
    while (ok && got < size) {
        // The request size is an unsigned int and the result an int, so capping at 1 GiB keeps
        // both in range; a 2.5 GiB entry takes at least three passes.
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(size - got, 1u << 30));
        int n = unzReadCurrentFile(_zip, buffer + got, chunk);
        // Zero means the data ended before the recorded size was reached, so a short entry fails
        // just like a read error.
        if (n <= 0)
            ok = false;
        else
            got += static_cast<size_t>(n);
    }
    // A CRC mismatch shows up at close: corrupt data is not handed out.
    if (unzCloseCurrentFile(_zip) != UNZ_OK) ok = false;
    // On success the malloc'ed buffer is handed to data and must not be freed here; on failure it
    // is freed and data stays null.
    if (ok)
        data.fastSet(buffer, static_cast<ssize_t>(got));
    else
        std::free(buffer);
    return data;
}

}  // namespace veng

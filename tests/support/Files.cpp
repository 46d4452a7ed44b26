/*
 * Makes the inputs a test needs and reads back what it left. The file helpers move whole files as
 * binary bytes, and writeZip drives minizip one entry at a time. pngImage and spriteSheet touch no
 * disk: they return the finished bytes, which the caller stores, for instance with writeFile.
 * HeldFifo is the one piece with a lifetime, since it owns a descriptor from construction to
 * destruction.
 */
#include "tests/support/Files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <minizip/zip.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_support {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that did not open gives no bytes here, so a missing file and an empty one both read
    // as "".
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself and not at its target, which is how a dangling link
    // counts as present. With the error code, a missing path answers false instead of throwing.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> listFiles(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // A missing `dir` sets `ec` at once and gives an empty list. An error further on ends the walk
    // with the files found so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory()) files.push_back(fs::relative(it->path(), dir).generic_string());
    // Directory order is unspecified, so the sort is what lets a test compare the list with a
    // fixed one.
    std::sort(files.begin(), files.end());
    return files;
}

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    fs::create_directories(fs::path(path).parent_path());
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        const bool directory = !entry.name.empty() && entry.name.back() == '/';
        // The upper 16 bits of the external attributes hold the Unix mode: a plain file's 0100644
        // becomes 0x81A40000. The symlink flag is tested first, so it wins over a trailing "/".
        info.external_fa = (entry.symlink ? 0120777u : directory ? 040755u : 0100644u) << 16;
        // The high byte, 3, names Unix as the system that made the entry, which tells an unpacker
        // to read the mode above; the low byte, 20, is version 2.0 of the format. Together they
        // give 788.
        const uLong madeByUnix = (3u << 8) | 20u;
        // Negative window bits ask zlib for raw deflate data without its own header, as zip
        // entries hold it. When the entry cannot be opened there is none to close, so the loop is
        // left at once.
        if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 nullptr, 0, madeByUnix, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        // A failed write only clears `ok`: the entry is open by now and still has to be closed
        // below.
        if (!entry.content.empty() &&
            zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) !=
                ZIP_OK)
            ok = false;
        if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    }
    // zipClose stands first so that it runs even when `ok` is already false; the other way round,
    // && would skip it and leave the archive open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

namespace {

void appendBigEndian(std::string& bytes, uint32_t value) {
    // Goes from the highest byte to the lowest: 960, which is 0x000003C0, is appended as 00 00 03
    // C0.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

// A PNG chunk: its length, type, data and the CRC of type and data.
void appendChunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data alone: 13 for the IHDR chunk below, although 17 bytes, type
    // included, go into its CRC.
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

std::string number(float value) {
    // Stream formatting writes 12 as "12" and 0.5 as "0.5", without the padding zeros
    // std::to_string would add.
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

std::string pngImage(unsigned width, unsigned height) {
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The explicit length keeps the three zero bytes, which would otherwise end the literal after
    // two. With width and height this makes the 13 bytes of the header.
    header += std::string("\x08\x06\0\0\0", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    // Each row: its filter (none), then its pixels.
    const std::string pixels(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4), '\0');
    // A 2 x 2 image has 2 * (1 + 2 * 4) = 18 raw bytes. compressBound gives the most they can take
    // when packed; compress then puts the real size in packedSize, and the resize cuts the buffer
    // to it.
    uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()),
             static_cast<uLong>(pixels.size()));
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

std::string spriteSheet(const std::string& textureFileName, const std::vector<SheetFrame>& frames) {
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
          << "<key>frames</key>\n<dict>\n";
    for (const SheetFrame& f : frames) {
        // A source size of 0 falls back to the frame's own, which puts the trimmed rectangle at
        // 0,0. A 20 x 10 frame from a 32 x 16 image lands at (32 - 20) / 2 = 6 and (16 - 10) / 2 =
        // 3; being centred, it keeps the offset {0,0}.
        const float sourceWidth = f.sourceWidth > 0 ? f.sourceWidth : f.width;
        const float sourceHeight = f.sourceHeight > 0 ? f.sourceHeight : f.height;
        plist << "<key>" << f.name << "</key>\n<dict>\n"
              << "<key>frame</key><string>{{" << number(f.x) << "," << number(f.y) << "},{" << number(f.width)
              << "," << number(f.height) << "}}</string>\n"
              << "<key>offset</key><string>{0,0}</string>\n"
              << "<key>rotated</key>" << (f.rotated ? "<true/>" : "<false/>") << "\n"
              << "<key>sourceColorRect</key><string>{{" << number((sourceWidth - f.width) / 2) << ","
              << number((sourceHeight - f.height) / 2) << "},{" << number(f.width) << "," << number(f.height)
              << "}}</string>\n"
              << "<key>sourceSize</key><string>{" << number(sourceWidth) << "," << number(sourceHeight)
              << "}</string>\n</dict>\n";
    }
    plist << "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
          << "<key>textureFileName</key><string>" << textureFileName << "</string>\n</dict>\n</dict>\n</plist>\n";
    return plist.str();
}

HeldFifo::HeldFifo(const std::string& path, const std::string& bytes) : _path(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + path);
    // Opening for writing alone would wait for a reader. Holding both ends also lets the write
    // below go ahead before a reader exists; `bytes` must fit the pipe's buffer, as nothing
    // empties it yet.
    _writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // never blocks on Linux
    if (_writer < 0 || ::write(_writer, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        // The destructor does not run for an object whose constructor throws, so the descriptor is
        // closed here.
        if (_writer >= 0) ::close(_writer);
        throw std::runtime_error("cannot hold the FIFO " + path + " open with its bytes");
    }
}

HeldFifo::~HeldFifo() { ::close(_writer); }

}  // namespace test_support

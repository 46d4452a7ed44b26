#include "app/CFileTools.h"

#include "download/DownloadPaths.h"
#include "engine/base/RegularFile.h"
#include "engine/veng.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace {

std::string& workDirCache() {
    static std::string dir;
    return dir;
}

// Fixed little-endian encodings, so a file reads the same on any host.
void putLE32(unsigned char* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t getLE32(const unsigned char* in) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

}  // namespace

CFileTools::CFileTools() : _buffer(CByteBuffer::HostOrder) {}

CFileTools::~CFileTools() { closeWithoutWriting(); }

void CFileTools::closeWithoutWriting() {
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
}

const std::string& CFileTools::getWorkDir() {
    std::string& dir = workDirCache();
    if (dir.empty()) dir = veng::FileUtils::getInstance()->getWorkDirectory();
    return dir;
}

void CFileTools::clearWorkDirCache() { workDirCache().clear(); }

int CFileTools::open(const std::string& name, bool truncate) {
    closeWithoutWriting();
    _buffer.reset(0);

    // Scripts may use either separator; a name must stay below the work
    // directory, as written and through every link on disk, and name a file.
    const std::string relative = download::withForwardSlashes(name);
    if (relative.empty() || relative.back() == '/' || relative.find('\0') != std::string::npos) return -1;
    const std::string workDirectory = veng::FileUtils::getInstance()->getWorkDirectory();
    if (!veng::FileUtils::landsInside(workDirectory, relative)) return -1;
    const std::string path = workDirectory + relative;

    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return -1;
    if (!exists && veng::FileUtils::makeDirectoriesInside(workDirectory, relative) != 1) return -1;

    // Only a regular file is opened: a FIFO would block the main thread
    // until some other process opened its other end.
    const bool forWriting = !exists || truncate;
    FILE* f = forWriting ? veng::openRegularStreamForWriting(path) : veng::openRegularStreamForReading(path);
    if (!f) return -1;
    if (forWriting) {
        _file = f;
        return 1;
    }

    // Read the whole file into the buffer and close it at once.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > static_cast<long>(std::numeric_limits<std::int32_t>::max()) ||
        std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    if (size > 0) {
        void* block = std::malloc(static_cast<std::size_t>(size));
        if (!block) {
            std::fclose(f);
            return -1;
        }
        const std::size_t got = std::fread(block, 1, static_cast<std::size_t>(size), f);
        if (got != static_cast<std::size_t>(size)) {
            std::free(block);
            std::fclose(f);
            return -1;
        }
        _buffer.attach(block, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
    }
    std::fclose(f);
    return 1;
}

int CFileTools::close() {
    int result = 1;
    if (_file) {
        const std::uint32_t length = _buffer.getLength();
        if (length != 0 && std::fwrite(_buffer.getData(), 1, length, _file) != length) result = -1;
        // A full disk often shows only when the stream is flushed.
        if (std::fclose(_file) != 0) result = -1;
        _file = nullptr;
        if (result != 1) veng::log("CFileTools: writing a data file failed: %s", std::strerror(errno));
    }
    _buffer.reset(0);
    return result;
}

std::uint32_t CFileTools::writeInt(std::int32_t value) {
    unsigned char bytes[4];
    putLE32(bytes, static_cast<std::uint32_t>(value));
    return _buffer.write(bytes, 4);
}

std::uint32_t CFileTools::writeFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    unsigned char bytes[4];
    putLE32(bytes, bits);
    return _buffer.write(bytes, 4);
}

std::uint32_t CFileTools::writeDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    unsigned char bytes[8];
    putLE32(bytes, static_cast<std::uint32_t>(bits));
    putLE32(bytes + 4, static_cast<std::uint32_t>(bits >> 32));
    return _buffer.write(bytes, 8);
}

std::uint32_t CFileTools::writeString(const std::string& text) {
    // The length word is in host order; this format is little-endian, which
    // the buffer's host-order flag gives on the hosts we build for.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "data files are little-endian");
    return _buffer.writeString(text.data(), static_cast<std::uint32_t>(text.size()));
}

template <std::size_t N>
bool CFileTools::readBytes(unsigned char (&bytes)[N]) {
    return _buffer.read(bytes, N) == N;
}

std::int32_t CFileTools::readInt() {
    unsigned char bytes[4];
    if (!readBytes(bytes)) return 0;
    return static_cast<std::int32_t>(getLE32(bytes));
}

float CFileTools::readFloat() {
    unsigned char bytes[4];
    if (!readBytes(bytes)) return 0.0f;
    const std::uint32_t bits = getLE32(bytes);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double CFileTools::readDouble() {
    unsigned char bytes[8];
    if (!readBytes(bytes)) return 0.0;
    const std::uint64_t bits = getLE32(bytes) | (static_cast<std::uint64_t>(getLE32(bytes + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

const std::string& CFileTools::readString() {
    _lastString.clear();
    _buffer.readString(_lastString);
    return _lastString;
}

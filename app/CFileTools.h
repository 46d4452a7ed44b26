#pragma once
// Small binary data files under the work directory. A file opened for reading
// is read whole at once; fields written go to a memory buffer that reaches
// the file in one piece at close(). Fields are little-endian, with no header:
//   int 4 bytes, float 4, double 8, string = 4-byte length + bytes.
#include "net/CByteBuffer.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CFileTools {
public:
    CFileTools();
    ~CFileTools();  // closes an open file without writing the buffer
    CFileTools(const CFileTools&) = delete;
    CFileTools& operator=(const CFileTools&) = delete;

    // Opens work directory + name. An existing file without `truncate` is read
    // into the buffer and closed; otherwise the file is created or emptied and
    // waits for close(). 1, or -1 when the name would leave the work directory,
    // as written or through a link on disk, names something other than a
    // regular file (a FIFO is refused without waiting), or the file cannot
    // be opened or read.
    int open(const std::string& name, bool truncate);
    // Writes the buffer to a file open for writing and closes it; empties the
    // buffer in every case. 1, or -1 when the data could not all be written.
    int close();

    std::uint32_t writeInt(std::int32_t value);
    std::uint32_t writeFloat(float value);
    std::uint32_t writeDouble(double value);
    std::uint32_t writeString(const std::string& text);

    // The next field, or 0 / "" when too few bytes are left (nothing consumed).
    std::int32_t readInt();
    float readFloat();
    double readDouble();
    const std::string& readString();

    bool isOpenForWriting() const { return _file != nullptr; }

    // The work directory, asked once and kept.
    static const std::string& getWorkDir();
    static void clearWorkDirCache();

private:
    void closeWithoutWriting();
    template <std::size_t N>
    bool readBytes(unsigned char (&bytes)[N]);

    FILE* _file = nullptr;
    CByteBuffer _buffer;
    std::string _lastString;
};

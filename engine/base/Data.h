// An owned block of bytes. A Data with no bytes is "null": that is how a
// whole-file read reports that it found nothing.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace veng {

class Data {
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Copies size bytes; a null pointer or size <= 0 leaves the data null.
    void copy(const unsigned char* bytes, ssize_t size);
    // Takes a buffer from malloc; the data frees it.
    void fastSet(unsigned char* bytes, ssize_t size);
    // Hands the buffer (from malloc) to the caller; the data becomes null.
    unsigned char* takeBuffer(ssize_t* size);
    void clear();
    bool isNull() const { return _bytes == nullptr || _size <= 0; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

}  // namespace veng

// The one rule by which the engine opens a file of the file system: only a
// regular file is opened. A FIFO, a socket or a device reads as missing, so
// no open waits for a FIFO's other end and nothing streams from a device.
// The type tested is that of the opened descriptor, so nothing can be
// swapped in between the test and the use.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace veng {

// A descriptor open for reading (close-on-exec, the caller closes it) when
// `path` is a regular file, else -1.
int openRegularFileForReading(const std::string& path);

// A descriptor open for writing, the file created (0666 less the umask) or
// emptied, when `path` is or becomes a regular file, else -1. A FIFO is
// refused without waiting for a reader, and is not written to.
int openRegularFileForWriting(const std::string& path);

// The same two as stdio streams ("rb" and "wb"); null when refused.
FILE* openRegularStreamForReading(const std::string& path);
FILE* openRegularStreamForWriting(const std::string& path);

// Reads from `fd` until `count` bytes are in `into`, the file ends or a read
// fails (an interrupted read is tried again); the bytes read.
size_t readUpTo(int fd, void* into, size_t count);

}  // namespace veng

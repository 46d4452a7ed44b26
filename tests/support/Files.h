// Files a test writes and reads back, zip archives, images and sprite
// sheets made on the spot, and a FIFO with a writer holding it open.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The whole file, "" when it cannot be read.
std::string readFile(const std::string& path);
// Writes `bytes` as the whole file, making its parent directories.
void writeFile(const std::string& path, const std::string& bytes);
// Whether anything is at `path`, a dangling link included.
bool fileExists(const std::string& path);
// Every file under `dir` that is not a directory, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& dir);

// An entry of a zip archive; a name ending in "/" is a directory.
struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;  // stored with a Unix symbolic-link mode, `content` the target
};
// Writes a zip archive (making its parent directories) whose entries carry
// Unix modes; false when it could not be written.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// A complete PNG image of `width` x `height` transparent pixels (8-bit RGBA).
std::string pngImage(unsigned width, unsigned height);

// A frame of a sprite sheet: the rectangle it takes in the sheet's image
// (its upright size: a turned frame takes height x width there), whether it
// is stored turned, and the size of the image it was trimmed from (its
// trimmed rectangle centred there).
struct SheetFrame {
    std::string name;
    float x, y, width, height;
    bool rotated = false;
    float sourceWidth = 0, sourceHeight = 0;  // 0: the frame's own size
};
// The property list of a sprite sheet (the texture packers' format 2) over
// the image file `textureFileName`, beside it.
std::string spriteSheet(const std::string& textureFileName, const std::vector<SheetFrame>& frames);

// A FIFO at `path` that a writer of the test's own holds open with `bytes`
// waiting in it: a reader finds them and then no end, and an open for
// reading would not wait. Throws when it cannot be made; the writer closes
// with the object.
class HeldFifo {
public:
    HeldFifo(const std::string& path, const std::string& bytes);
    ~HeldFifo();
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
    int _writer = -1;
};

}  // namespace test_support

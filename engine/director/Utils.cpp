/*
 * Collects the children of a node that a pattern or search matches, and saves the drawn frame as a
 * PNG. Both searches let Node walk the tree and only gather what it reports. A capture is checked
 * and queued at once, but its pixels are read and encoded after the next draw, and the outcome
 * goes back through the callback.
 */
#include "engine/director/Utils.h"

#include <cstdio>
#include <memory>

#include <GL/glew.h>
#include <png.h>

#include "engine/2d/Node.h"
#include "engine/base/RegularFile.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"

namespace veng {
namespace utils {

namespace {

// A walk's callback that keeps every node it is called with.
std::function<bool(Node*)> collectInto(std::vector<Node*>& found) {
    // The vector is captured by reference, so the callback must not outlive the caller's local
    // list.
    return [&found](Node* match) {
        found.push_back(match);
        return false;
    };
}

}  // namespace

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
    std::vector<Node*> found;
    node.enumerateChildren(name, collectInto(found));
    return found;
}

std::vector<Node*> findChildren(const Node& node, const ChildSearch& search) {
    std::vector<Node*> found;
    node.enumerateChildren(search, collectInto(found));
    return found;
}

namespace {

// RGBA rows bottom-up as GL reads them, written top-down.
bool writePng(const std::string& path, const std::vector<unsigned char>& pixels, int width, int height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(openRegularStreamForWriting(path), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // lands in this cleanup. A null info is tested first and never reaches setjmp.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    // The last row in memory is the top of the picture. For a 2 by 3 image the stride is 8, and
    // rows start at bytes 16, 8 and 0.
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(row) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The deleter discards what fclose returns, so this flush is what reports bytes still buffered
    // that cannot be written.
    return std::fflush(file.get()) == 0;
}

bool captureTo(const std::string& path) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || !GLViewImpl::contextCurrent()) return false;
    const Size& frame = view->getFrameSize();
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return writePng(path, pixels, width, height);
}

}  // namespace

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename) {
    // A refused name is answered immediately, inside this call, and not after a draw.
    if (!FileUtils::staysInside(filename)) {
        if (afterCaptured) afterCaptured(false, filename);
        return;
    }
    const std::string path = FileUtils::getInstance()->getWorkDirectory() + filename;
    // Path and callback are copied, since the caller's references may be gone by the time the
    // frame is drawn.
    Director::getInstance()->runAfterNextDraw([afterCaptured, path] {
        const bool written = captureTo(path);
        if (afterCaptured) afterCaptured(written, path);
    });
}

}  // namespace utils
}  // namespace veng

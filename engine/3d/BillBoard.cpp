/*
 * Creates billboards from nothing, an image file, part of one or a texture. Each factory notes its
 * call and supplies only the Sprite initialiser it needs; the shared helper runs that on a new
 * object and then applies the mode.
 */
#include "engine/3d/BillBoard.h"

#include "engine/base/CallObserver.h"

namespace veng {

namespace {

template <class Init>
BillBoard* made(BillBoard::Mode mode, Init&& init) {
    return autoreleasedIfInitialised(new BillBoard(), [&](BillBoard* b) {
        // The mode is applied only once the sprite has initialised; a failed init is reported as
        // false to autoreleasedIfInitialised with the mode untouched.
        if (!init(b)) return false;
        b->setMode(mode);
        return true;
    });
}

}  // namespace

BillBoard* BillBoard::create(Mode mode) {
    noteCall("BillBoard::create", mode);
    return made(mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
    noteCall("BillBoard::create", filename, mode);
    return made(mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode) {
    noteCall("BillBoard::create", filename, rect.size.width, rect.size.height, mode);
    return made(mode, [&](BillBoard* b) { return b->initWithFile(filename, rect); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
    noteCall("BillBoard::createWithTexture", texture, mode);
    return made(mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

}  // namespace veng

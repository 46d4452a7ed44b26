// The polygon outliner of one image file. The stand-in keeps the file name;
// the outlining itself comes with the hand-written polygon bindings.
// Construction and destruction are noted for tests (Lua owns the objects
// its "new" makes).
#pragma once

#include <string>

#include "engine/2d/PolygonInfo.h"
#include "engine/base/CallObserver.h"

namespace veng {

class AutoPolygon {
public:
    explicit AutoPolygon(const std::string& filename) : _filename(filename) {
        noteCall("AutoPolygon::AutoPolygon", _filename);
    }
    virtual ~AutoPolygon() { noteCall("AutoPolygon::~AutoPolygon", _filename); }

    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    const std::string& getFileName() const { return _filename; }

    // The outline of the image's opaque part within `rect` (all of the image
    // for a zero rect). The stand-in outlines nothing: the polygon keeps the
    // file name and the rect; the call is noted for tests.
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO,
                                       float epsilon = 2.0f, float threshold = 0.05f) {
        noteCall("AutoPolygon::generatePolygon", filename, rect.origin.x, rect.origin.y, rect.size.width,
                 rect.size.height, epsilon, threshold);
        PolygonInfo info;
        info.filename = filename;
        info.rect = rect;
        return info;
    }

private:
    std::string _filename;
};

}  // namespace veng

// The polygon outliner of one image file. The stand-in keeps the file name;
// the outlining itself comes with the hand-written polygon bindings.
// Construction and destruction are noted for tests (Lua owns the objects
// its "new" makes).
#pragma once

#include <string>

#include "engine/testing/CallRecorder.h"

namespace veng {

class AutoPolygon {
public:
    explicit AutoPolygon(const std::string& filename) : _filename(filename) {
        CallRecorder::record("AutoPolygon::AutoPolygon", _filename);
    }
    virtual ~AutoPolygon() { CallRecorder::record("AutoPolygon::~AutoPolygon", _filename); }

    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    const std::string& getFileName() const { return _filename; }

private:
    std::string _filename;
};

}  // namespace veng

// The builder reader's table of node loaders. The stand-in builds plain nodes
// itself, so the library holds nothing; readers made for scripts share its
// one instance.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class NodeLoaderLibrary : public Ref {
public:
    static NodeLoaderLibrary* getInstance();
    // Releases the instance; the next getInstance makes a fresh one.
    static void destroyInstance();

    bool init() { return true; }
};

}  // namespace veng

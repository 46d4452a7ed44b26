// What a layout knows about one of its children's placement. A widget keeps
// its parameter (retained) and hands a copy to its clones.
#pragma once

#include "engine/base/Ref.h"

namespace veng {
namespace ui {

class LayoutParameter : public Ref {
public:
    static LayoutParameter* create() {
        auto* parameter = new LayoutParameter();
        parameter->autorelease();
        return parameter;
    }

    // A new parameter of this one's own class with its values.
    virtual LayoutParameter* clone() { return create(); }
};

}  // namespace ui
}  // namespace veng

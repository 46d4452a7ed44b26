// Layouts of a fixed type: a horizontal box, a vertical box and a relative
// box, optionally made at a size.
#pragma once

#include <new>

#include "engine/ui/Layout.h"

namespace veng {
namespace ui {

// The three boxes differ only in their layout type.
template <class Box, Layout::Type kType>
class TypedBox : public Layout {
public:
    TypedBox() { setLayoutType(kType); }

    static Box* create() {
        auto* box = new (std::nothrow) Box();
        if (box && box->init()) {
            box->autorelease();
            return box;
        }
        delete box;
        return nullptr;
    }
    static Box* create(const Size& size) {
        auto* box = new (std::nothrow) Box();
        if (box && box->initWithSize(size)) {
            box->autorelease();
            return box;
        }
        delete box;
        return nullptr;
    }

    virtual bool initWithSize(const Size& size) {
        if (!init()) return false;
        setContentSize(size);
        return true;
    }

protected:
    Widget* createCloneInstance() override { return create(); }
};

class HBox : public TypedBox<HBox, Layout::Type::HORIZONTAL> {
public:
    std::string getDescription() const override { return "HBox"; }
};

class VBox : public TypedBox<VBox, Layout::Type::VERTICAL> {
public:
    std::string getDescription() const override { return "VBox"; }
};

class RelativeBox : public TypedBox<RelativeBox, Layout::Type::RELATIVE> {
public:
    std::string getDescription() const override { return "RelativeBox"; }
};

}  // namespace ui
}  // namespace veng

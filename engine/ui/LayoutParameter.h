// What a layout knows about one of its children's placement: margins, and
// for the linear and relative kinds a gravity or an alignment with the names
// that relative placement refers to. A widget keeps its parameter (retained)
// and hands a copy to its clones; a clone keeps the parameter's own class.
// A change to a parameter reaches the containers of the widgets that keep
// it, which arrange their children again by the next frame.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace veng {
namespace ui {

class Widget;

struct Margin {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const Margin& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class LayoutParameter : public Ref {
public:
    enum class Type : int { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    LayoutParameter() = default;
    static LayoutParameter* create() {
        auto* parameter = new LayoutParameter();
        parameter->autorelease();
        return parameter;
    }

    Type getLayoutType() const { return _layoutParameterType; }
    void setMargin(const Margin& margin) {
        if (margin == _margin) return;
        _margin = margin;
        changed();
    }
    const Margin& getMargin() const { return _margin; }

    // A new parameter of this one's own class with its values.
    virtual LayoutParameter* clone() {
        LayoutParameter* copy = createCloneInstance();
        if (copy) copy->copyProperties(this);
        return copy;
    }
    // A new, autoreleased parameter of this one's own class.
    virtual LayoutParameter* createCloneInstance() { return create(); }
    // Takes over `model`'s values (those its class shares); null does nothing.
    virtual void copyProperties(LayoutParameter* model) {
        if (!model) return;
        _margin = model->_margin;
        changed();
    }

    // A widget that keeps this parameter (Widget::setLayoutParameter) is
    // one of its holders until it lets go of it.
    void addHolder(Widget* widget) { _holders.push_back(widget); }
    void removeHolder(Widget* widget);

protected:
    // Tells the holders' containers that the parameter changed.
    void changed();

    Type _layoutParameterType = Type::NONE;
    Margin _margin;

private:
    // Not retained: a holder retains the parameter, and leaves this list as
    // it lets go of it.
    std::vector<Widget*> _holders;
};

class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : int {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }
    static LinearLayoutParameter* create() {
        auto* parameter = new LinearLayoutParameter();
        parameter->autorelease();
        return parameter;
    }

    void setGravity(LinearGravity gravity) {
        if (gravity == _gravity) return;
        _gravity = gravity;
        changed();
    }
    LinearGravity getGravity() const { return _gravity; }

    LayoutParameter* createCloneInstance() override { return create(); }
    void copyProperties(LayoutParameter* model) override {
        if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) _gravity = linear->_gravity;
        LayoutParameter::copyProperties(model);
    }

private:
    LinearGravity _gravity = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign : int {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN
    };

    RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }
    static RelativeLayoutParameter* create() {
        auto* parameter = new RelativeLayoutParameter();
        parameter->autorelease();
        return parameter;
    }

    void setAlign(RelativeAlign align) {
        if (align == _align) return;
        _align = align;
        changed();
    }
    RelativeAlign getAlign() const { return _align; }
    // The name other parameters' relative-to names refer to.
    void setRelativeName(const std::string& name) {
        if (name == _relativeName) return;
        _relativeName = name;
        changed();
    }
    const std::string& getRelativeName() const { return _relativeName; }
    // The relative name of the sibling that the sibling aligns refer to.
    void setRelativeToWidgetName(const std::string& name) {
        if (name == _relativeToWidgetName) return;
        _relativeToWidgetName = name;
        changed();
    }
    const std::string& getRelativeToWidgetName() const { return _relativeToWidgetName; }

    LayoutParameter* createCloneInstance() override { return create(); }
    void copyProperties(LayoutParameter* model) override {
        if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
            _align = relative->_align;
            _relativeName = relative->_relativeName;
            _relativeToWidgetName = relative->_relativeToWidgetName;
        }
        LayoutParameter::copyProperties(model);
    }

private:
    RelativeAlign _align = RelativeAlign::NONE;
    std::string _relativeName;
    std::string _relativeToWidgetName;
};

}  // namespace ui
}  // namespace veng

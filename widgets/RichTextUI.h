#pragma once

#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakPointer.h"
#include "engine/ui/ScrollView.h"
#include "widgets/LinkLable.h"

#include <cstdint>
#include <string>
#include <vector>

class RichItem;
class RichItemText;

// A vertically scrolling view of rich items that scripts fill by appending.
// Items flow into lines of engine nodes (link labels for text, sprites for
// images, any node for custom items); text wraps at the view's width by a
// byte-proportional rule; only the newest lines are kept; the view scrolls
// by the wheel and by the jumps after each insertion, never by dragging.
class RichTextUI : public veng::ui::ScrollView, public LableDelegate {
public:
    using ClickCallback = void (veng::Ref::*)(RichTextUI*, int);

    static RichTextUI* create(const veng::Size& size);
    RichTextUI();

    ~RichTextUI() override;
    std::string getDescription() const override;
    void setAnchorPoint(const veng::Vec2& point) override;
    bool init() override;

    void insertElement(RichItem* item);
    void insertNewLine();
    void clearAll();
    void showItemByTag(short tag) { _tagFilter = tag; }
    // Values below 1 are taken as 1: the trimming needs one line to append to.
    void setMaxLine(short count) { _maxLine = count; }
    void setLineSpace(short space) { _lineSpace = space; }
    void setAddChildDir(int dir) { _addChildDir = dir; }
    void jumpToBottomAfterAddOver(bool flag) { _jumpToBottom = flag; }
    int getMoveDiff() const;

    void setMouseScrollEnable(bool enable);
    void onMouseMove(veng::Event* event);
    void onMouseScroll(veng::Event* event);
    void labelClicked(LinkLable* label) override;
    void setClickCallback(veng::Ref* target, ClickCallback callback);

    short getMaxLine() const { return _maxLine; }
    short getLineSpace() const { return _lineSpace; }
    short getTagFilter() const { return _tagFilter; }
    int getAddChildDir() const { return _addChildDir; }
    bool isJumpToBottom() const { return _jumpToBottom; }
    float getRemainingWidth() const { return _remainingWidth; }
    float getWheelStep() const { return _wheelStep; }
    bool isPointerOver() const { return _pointerOver; }
    bool hasMouseListener() const { return _mouseListener != nullptr; }
    const std::string& getLastClickedName() const { return _lastClickedName; }
    const std::vector<veng::Vector<veng::Node*>>& getLines() const { return _lines; }

protected:
    // A node that leaves the view, other than for its own layout, is no
    // longer on its line.
    void containerChildLeft(veng::Node* child) override;

private:
    void addItem(RichItem* item);
    void startNewLine();
    void placeNode(veng::Node* node);
    void addImage(const std::string& file, const veng::Color4B& color, uint8_t opacity);
    LinkLable* createTextLabel(RichItemText* item, const std::string& text);
    void attachTextLabel(RichItemText* item, LinkLable* label);
    void layoutText(RichItemText* item, const std::string& text);
    void pushToLine(veng::Node* node);
    void relayout();
    size_t keptLineCount() const;
    // A label of this view that leaves its line reports no clicks here.
    void forgetLabel(veng::Node* node);
    // Lets go of the first `count` lines.
    void dropFirstLines(size_t count);
    // Lets go of the nodes of the lines for which `leaves` holds.
    template <class Leaves>
    void dropLineNodes(Leaves leaves);

    int16_t _tagFilter = 0;
    int16_t _maxLine = 200;
    int16_t _lineSpace = 2;
    float _remainingWidth = 0.0f;
    float _wheelStep = 5.0f;
    bool _jumpToBottom = true;
    bool _pointerOver = false;
    std::vector<veng::Vector<veng::Node*>> _lines;
    // The lines' nodes leave and come back while the view lays them out.
    bool _layingOut = false;
    // Counts every change to the lines, so a layout sees one made by a
    // handler of a node it brought back.
    unsigned _linesChanged = 0;
    int32_t _addChildDir = -1;
    // The object the click callback is a method of, likely one that holds
    // this view: not retained, it reads null once the object is gone.
    veng::WeakPointer<veng::Ref> _clickTarget;
    ClickCallback _clickCallback = nullptr;
    // Held, so a script that removes it through the dispatcher leaves no
    // stale pointer here: one that is no longer registered is made anew.
    veng::RefPtr<veng::EventListenerMouse> _mouseListener;
    std::string _lastClickedName;
};

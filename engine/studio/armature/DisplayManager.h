// What a bone shows: its displays (nodes, or display records) and the index
// of the one shown. The shown display's node is the bone's render node.
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakPointer.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/studio/armature/ArmatureRecords.h"

namespace veng {

class Bone;

// One display of a bone: a node, or the record it was added as.
class DecorativeDisplay : public Ref {
public:
    static DecorativeDisplay* create();

    void setDisplay(Node* display);
    Node* getDisplay() const { return _display; }
    void setDisplayData(DisplayData* displayData);
    DisplayData* getDisplayData() const { return _displayData; }

private:
    RefPtr<Node> _display;
    RefPtr<DisplayData> _displayData;
};

class DisplayManager : public Ref {
public:
    // The index of "no display shown".
    static constexpr int kNoDisplayIndex = -1;

    static DisplayManager* create(Bone* bone);

    DisplayManager() = default;
    virtual bool init(Bone* bone);

    // Replaces the display at `index`, or adds one when the index is not in
    // the list; the shown display is refreshed when it is the one replaced.
    // A skin added as a node is given the bone.
    virtual void addDisplay(Node* display, int index);
    // A record without a node of its own; null adds nothing.
    virtual void addDisplay(DisplayData* displayData, int index);
    virtual void removeDisplay(int index);
    const Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    // Shows the display at the index (a negative one shows none); an index
    // past the list changes nothing.
    virtual void changeDisplayWithIndex(int index, bool force);
    // Shows the first display whose record or node has the name.
    virtual void changeDisplayWithName(const std::string& name, bool force);
    int getCurrentDisplayIndex() const { return _displayIndex; }
    // The node of the display shown, or null.
    Node* getDisplayRenderNode() const;
    DisplayType getDisplayRenderNodeType() const;

    void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    bool isForceChangeDisplay() const { return _forceChangeDisplay; }
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    // The shown display's extent; zero without one.
    Size getContentSize() const;
    Rect getBoundingBox() const;
    Vec2 getAnchorPoint() const;
    Vec2 getAnchorPointInPoints() const;
    // Whether the shown display's bounding box holds the point.
    virtual bool containPoint(float x, float y) const;
    virtual bool containPoint(const Vec2& point) const { return containPoint(point.x, point.y); }

private:
    void placeDisplay(DecorativeDisplay* display, int index);

    Vector<DecorativeDisplay*> _decoDisplayList;
    int _displayIndex = kNoDisplayIndex;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    WeakPointer<Node> _bone;
};

}  // namespace veng

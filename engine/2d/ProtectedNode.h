// A node with a second list of children, its protected children, that the
// child operations (getChildren, getChildByTag, removeAllChildren ...) do
// not see. They belong to the node as ordinary children do: their parent is
// the node, they enter, exit, clean up and are visited with it, and they are
// ordered by local z then by arrival. The widgets derive from this class and
// keep their inner nodes as ordinary children, hidden through the virtual
// child operations instead.
#pragma once

#include "engine/2d/Node.h"

namespace veng {

class ProtectedNode : public Node {
public:
    // Public so that scripts' "new" can make one, as for Node.
    ProtectedNode() = default;
    ~ProtectedNode() override;

    static ProtectedNode* create();
    std::string getDescription() const override;

    // Null children are ignored; a child that has a parent already is
    // refused (logged), as Node::addChild does.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();
    const Vector<Node*>& getProtectedChildren() const { return withoutHoles(_protectedChildren); }

    // Every child of both lists shows its own colour (opacity) again, as
    // though this node were white (opaque).
    virtual void disableCascadeColor();
    virtual void disableCascadeOpacity();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;

protected:
    const ChildList* secondChildList() const override { return &_protectedChildren; }

    ChildList _protectedChildren{this};

private:
    bool _reorderProtectedChildDirty = false;
};

}  // namespace veng

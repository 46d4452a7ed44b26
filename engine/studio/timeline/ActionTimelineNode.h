// A node that holds the root node of an editor file with its timeline
// action: the root is the node's child, and the action runs on it.
#pragma once

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/studio/timeline/ActionTimeline.h"

namespace veng {

class ActionTimelineNode : public Node {
public:
    static ActionTimelineNode* create(Node* root, ActionTimeline* action);

    ActionTimelineNode() = default;
    ~ActionTimelineNode() override;

    virtual bool init(Node* root, ActionTimeline* action);

    // Replaces the child that stands for the root.
    virtual void setRoot(Node* root);
    Node* getRoot() const { return _root.get(); }

    virtual void setActionTimeline(ActionTimeline* action);
    ActionTimeline* getActionTimeline() const { return _action.get(); }

private:
    RefPtr<Node> _root;
    RefPtr<ActionTimeline> _action;
};

}  // namespace veng

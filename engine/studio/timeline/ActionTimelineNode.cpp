#include "engine/studio/timeline/ActionTimelineNode.h"

namespace veng {

ActionTimelineNode* ActionTimelineNode::create(Node* root, ActionTimeline* action) {
    auto* node = new ActionTimelineNode();
    node->init(root, action);
    node->autorelease();
    return node;
}

ActionTimelineNode::~ActionTimelineNode() = default;

bool ActionTimelineNode::init(Node* root, ActionTimeline* action) {
    setRoot(root);
    setActionTimeline(action);
    return true;
}

void ActionTimelineNode::setRoot(Node* root) {
    if (root == _root) return;
    // The handlers of the root leaving may let go of this node or the new
    // root, set another root meanwhile, or put the old one back.
    const RefPtr<ActionTimelineNode> hold(this);
    const RefPtr<Node> incoming(root);
    if (!tookOffShown(this, _root, true, [this] { return _root.get(); })) return;
    _root = nullptr;
    // The root once it is a child: one this node refuses is none.
    if (root) addRecorded(this, root, [&] { addChild(root); }, [&] { _root = root; });
}

void ActionTimelineNode::setActionTimeline(ActionTimeline* action) { _action = action; }

}  // namespace veng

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
    if (_root) removeChild(_root, true);
    _root = nullptr;
    // The root once it is a child: one this node refuses is none.
    if (root) addRecorded(this, root, [&] { addChild(root); }, [&] { _root = root; });
}

void ActionTimelineNode::setActionTimeline(ActionTimeline* action) { _action = action; }

}  // namespace veng

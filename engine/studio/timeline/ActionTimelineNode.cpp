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
    _root = root;
    if (_root) addChild(_root);
}

void ActionTimelineNode::setActionTimeline(ActionTimeline* action) { _action = action; }

}  // namespace veng

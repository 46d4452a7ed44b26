// Drawing: the visit of a node and its visible children in z order, and
// the shader state kept for the scripts.
#include "engine/2d/Node.h"

#include "engine/director/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace veng {

void Node::visit() {
    if (!_visible) return;
    sortAllChildren();
    // Children below zero first, then this node, then the rest; their
    // drawing may change the list as it is walked.
    ChildWalk walk(_children);
    while (Node* child = walk.next(true)) child->visit();
    // The model-view transform is the node's own (node to world) under the
    // director's model-view stack; the renderer runs what the node queues
    // once the whole scene has been visited.
    Director* director = Director::getInstance();
    draw(director->getRenderer(),
         director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) * getNodeToWorldTransform(), 0);
    while (Node* child = walk.next()) child->visit();
}

bool Node::appendDrawPlace(std::vector<DrawStep>& steps) const {
    steps.emplace_back();  // the node itself, among its children
    if (appendStepsAbove(this, steps)) return true;
    steps.pop_back();
    return false;
}

bool Node::appendStepsAbove(const Node* node, std::vector<DrawStep>& steps) {
    const size_t mark = steps.size();
    // Up the lists that hold the node, each drawn as visit() walks it.
    const Node* n = node;
    for (const Node* owner; (owner = n->listOwner()); n = owner) {
        const bool second = n->_entryList != &owner->_children;
        const bool belowZero = n->_localZOrder < 0;
        DrawStep step;
        step.band = second ? (belowZero ? DrawStep::kSecondBelowZero : DrawStep::kSecondAboveZero)
                           : (belowZero ? DrawStep::kChildBelowZero : DrawStep::kChildAboveZero);
        step.localZ = n->_localZOrder;
        step.arrival = n->_orderOfArrival;
        step.index = n->_entryIndex;
        steps.push_back(step);
    }
    // The director draws its running scene, then its notification node.
    Director* director = Director::getInstance();
    const Node* const roots[] = {director->getRunningScene(), director->getNotificationNode()};
    for (int rank = 0; rank < 2; ++rank)
        if (n == roots[rank]) {
            DrawStep root;
            root.band = rank;
            steps.push_back(root);
            return true;
        }
    // A node no list holds may be drawn by a node that carries it (a
    // transition its scenes): the first such carrier that a root reaches.
    for (const Node* carrier : n->_carriedBy) {
        DrawStep step;
        if (!carrier->drawsCarried(n, step)) continue;
        const size_t here = steps.size();
        steps.push_back(step);
        if (appendStepsAbove(carrier, steps)) return true;
        steps.resize(here);
    }
    steps.resize(mark);
    return false;
}

void Node::setGLProgram(GLProgram* program) { _glProgram = program; }

void Node::setGLProgramState(GLProgramState* state) { _glProgramState = state; }

}  // namespace veng

// Drawing: the visit of a node and its visible children in z order, and
// the shader state kept for the scripts.
#include "engine/2d/Node.h"

#include "engine/director/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace veng {

namespace {
unsigned int s_visitCounter = 0;
}  // namespace

void Node::visit() {
    if (!_visible) return;
    sortAllChildren();
    // Children below zero first, then this node, then the rest; their
    // drawing may change the list as it is walked.
    ChildWalk walk(_children);
    while (Node* child = walk.next(true)) child->visit();
    _visitOrder = ++s_visitCounter;
    // The model-view transform is the node's own (node to world) under the
    // director's model-view stack; the renderer runs what the node queues
    // once the whole scene has been visited.
    Director* director = Director::getInstance();
    draw(director->getRenderer(),
         director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) * getNodeToWorldTransform(), 0);
    while (Node* child = walk.next()) child->visit();
}

void Node::setGLProgram(GLProgram* program) { _glProgram = program; }

void Node::setGLProgramState(GLProgramState* state) { _glProgramState = state; }

}  // namespace veng

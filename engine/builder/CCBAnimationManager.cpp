/*
 * Answers the animation calls of a builder document without running any animation. Queries and
 * playback requests are passed to noteCall with their arguments, and queries then return a fixed
 * neutral result. Only the control event setter here changes the manager's state; the other stored
 * fields are filled by the inline setters in the class.
 */
#include "engine/builder/CCBAnimationManager.h"

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/base/CallObserver.h"
#include "engine/builder/CCBSequence.h"

namespace veng {

// The answer is zero for any node and does not draw on the size given to setRootContainerSize.
const Size& CCBAnimationManager::getContainerSize(Node* node) {
    noteCall("CCBAnimationManager::getContainerSize", node);
    return Size::ZERO;
}

// Event types are stored as plain ints because the list holds Value objects; readers of the list
// must cast back.
void CCBAnimationManager::addDocumentCallbackControlEvents(extension::Control::EventType eventType) {
    _documentCallbackControlEvents.push_back(Value(static_cast<int>(eventType)));
}

std::string CCBAnimationManager::getLastCompletedSequenceName() {
    noteCall("CCBAnimationManager::getLastCompletedSequenceName");
    return std::string();
}

const char* CCBAnimationManager::getRunningSequenceName() {
    noteCall("CCBAnimationManager::getRunningSequenceName");
    return nullptr;
}

// Returns 0 whatever the name, so the result can't tell a known sequence from an unknown one.
int CCBAnimationManager::getSequenceId(const char* sequenceName) {
    noteCall("CCBAnimationManager::getSequenceId", sequenceName);
    return 0;
}

float CCBAnimationManager::getSequenceDuration(const char* sequenceName) {
    noteCall("CCBAnimationManager::getSequenceDuration", sequenceName);
    return 0.0f;
}

// No state changes, so getRunningSequenceName still answers null afterwards.
void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
    noteCall("CCBAnimationManager::runAnimationsForSequenceNamed", name);
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
    noteCall("CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration", name, tweenDuration);
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
    noteCall("CCBAnimationManager::runAnimationsForSequenceIdTweenDuration", sequenceId, tweenDuration);
}

// Neither node is altered; both pointers only go into the note.
void CCBAnimationManager::moveAnimationsFromNode(Node* fromNode, Node* toNode) {
    noteCall("CCBAnimationManager::moveAnimationsFromNode", fromNode, toNode);
}

void CCBAnimationManager::setBaseValue(const Value& value, Node* node, const std::string& propName) {
    (void)value;
    // The note carries the node and property name but not the value, so a recording can't show
    // what was set.
    noteCall("CCBAnimationManager::setBaseValue", node, propName);
}

// The manager keeps no reference to the object, so its lifetime stays the caller's concern.
void CCBAnimationManager::setObject(Ref* object, Node* node, const std::string& propName) {
    noteCall("CCBAnimationManager::setObject", object, node, propName);
}

// Callers have to handle null, as no action is built for any channel.
Sequence* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel) {
    noteCall("CCBAnimationManager::actionForCallbackChannel", channel);
    return nullptr;
}

Sequence* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel) {
    noteCall("CCBAnimationManager::actionForSoundChannel", channel);
    return nullptr;
}

// The action is not stored under the callback name, so nothing here will run it later.
void CCBAnimationManager::setCallFunc(CallFunc* callFunc, const std::string& callbackName) {
    noteCall("CCBAnimationManager::setCallFunc", callFunc, callbackName);
}

void CCBAnimationManager::debug() { noteCall("CCBAnimationManager::debug"); }

}  // namespace veng

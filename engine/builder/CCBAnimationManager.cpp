#include "engine/builder/CCBAnimationManager.h"

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/builder/CCBSequence.h"
#include "engine/testing/CallRecorder.h"

namespace veng {

const Size& CCBAnimationManager::getContainerSize(Node* node) {
    CallRecorder::record("CCBAnimationManager::getContainerSize", node);
    return Size::ZERO;
}

void CCBAnimationManager::addDocumentCallbackControlEvents(extension::Control::EventType eventType) {
    _documentCallbackControlEvents.push_back(Value(static_cast<int>(eventType)));
}

std::string CCBAnimationManager::getLastCompletedSequenceName() {
    CallRecorder::record("CCBAnimationManager::getLastCompletedSequenceName");
    return std::string();
}

const char* CCBAnimationManager::getRunningSequenceName() {
    CallRecorder::record("CCBAnimationManager::getRunningSequenceName");
    return nullptr;
}

int CCBAnimationManager::getSequenceId(const char* sequenceName) {
    CallRecorder::record("CCBAnimationManager::getSequenceId", sequenceName);
    return 0;
}

float CCBAnimationManager::getSequenceDuration(const char* sequenceName) {
    CallRecorder::record("CCBAnimationManager::getSequenceDuration", sequenceName);
    return 0.0f;
}

void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
    CallRecorder::record("CCBAnimationManager::runAnimationsForSequenceNamed", name);
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
    CallRecorder::record("CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration", name,
                         tweenDuration);
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
    CallRecorder::record("CCBAnimationManager::runAnimationsForSequenceIdTweenDuration", sequenceId,
                         tweenDuration);
}

void CCBAnimationManager::moveAnimationsFromNode(Node* fromNode, Node* toNode) {
    CallRecorder::record("CCBAnimationManager::moveAnimationsFromNode", fromNode, toNode);
}

void CCBAnimationManager::setBaseValue(const Value& value, Node* node, const std::string& propName) {
    (void)value;
    CallRecorder::record("CCBAnimationManager::setBaseValue", node, propName);
}

void CCBAnimationManager::setObject(Ref* object, Node* node, const std::string& propName) {
    CallRecorder::record("CCBAnimationManager::setObject", object, node, propName);
}

Sequence* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel) {
    CallRecorder::record("CCBAnimationManager::actionForCallbackChannel", channel);
    return nullptr;
}

Sequence* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel) {
    CallRecorder::record("CCBAnimationManager::actionForSoundChannel", channel);
    return nullptr;
}

void CCBAnimationManager::setCallFunc(CallFunc* callFunc, const std::string& callbackName) {
    CallRecorder::record("CCBAnimationManager::setCallFunc", callFunc, callbackName);
}

void CCBAnimationManager::debug() { CallRecorder::record("CCBAnimationManager::debug"); }

}  // namespace veng

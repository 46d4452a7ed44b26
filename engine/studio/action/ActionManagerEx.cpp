/*
 * Files action objects by editor file name and finds them again by file and action name to play or
 * stop them. An action object is a small clock: play starts it at zero, simulationActionUpdate
 * moves it on while it plays, and stop puts it back to zero. The manager is created on first use
 * and lives until its last reference goes.
 */
#include "engine/studio/action/ActionManagerEx.h"

#include "engine/actions/Action.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/CallObserver.h"

namespace veng {

namespace {

ActionManagerEx* s_instance = nullptr;

}  // namespace

void ActionObject::play() {
    _currentTime = 0;
    _playing = true;
}

void ActionObject::play(CallFunc* func) {
    _callback = func;
    play();
}

// Keeps the current time, unlike stop; a later play still starts again from 0.
void ActionObject::pause() { _playing = false; }

void ActionObject::stop() {
    _playing = false;
    _currentTime = 0;
}

void ActionObject::updateToFrameByTime(float time) { _currentTime = time; }

void ActionObject::simulationActionUpdate(float dt) {
    // The time grows without a limit or wrap: two steps of 0.5 after play give 1.0, and steps
    // while paused add nothing.
    if (_playing) _currentTime += dt;
}

void ActionObject::addActionNode(ActionNode* node) { noteCall("ActionObject::addActionNode", node); }

void ActionObject::removeActionNode(ActionNode* node) { noteCall("ActionObject::removeActionNode", node); }

ActionManagerEx* ActionManagerEx::getInstance() {
    if (!s_instance) s_instance = new ActionManagerEx();
    return s_instance;
}

void ActionManagerEx::destroyInstance() {
    ActionManagerEx* instance = s_instance;
    // Cleared before the release, so the destructor finds nothing left to clear, and a getInstance
    // during the release makes a new manager instead of returning the dying one.
    s_instance = nullptr;
    safeRelease(instance);
}

ActionManagerEx::~ActionManagerEx() {
    // For an instance whose last reference goes by another way than destroyInstance; the test
    // leaves a newer instance alone.
    if (s_instance == this) s_instance = nullptr;
}

void ActionManagerEx::addActionObject(const std::string& jsonName, ActionObject* action) {
    if (action) _actionDic[jsonName].pushBack(action);
}

ActionObject* ActionManagerEx::getActionByName(const char* jsonName, const char* actionName) {
    // Both pointers are made into std::string below, which must not be given null.
    if (!jsonName || !actionName) return nullptr;
    auto file = _actionDic.find(jsonName);
    if (file == _actionDic.end()) return nullptr;
    for (ActionObject* action : file->second) {
        // Compares the text, not the pointers; of several actions with one name in a file, the
        // first added wins.
        if (action->getName() == std::string(actionName)) return action;
    }
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName) {
    noteCall("ActionManagerEx::playActionByName", jsonName, actionName);
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action) action->play();
    return action;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName,
                                                FiniteTimeAction* func) {
    noteCall("ActionManagerEx::playActionByName", jsonName, actionName, func);
    ActionObject* action = getActionByName(jsonName, actionName);
    if (!action) return nullptr;
    // The cast gives null for a null func as well as for any other kind of action, and the action
    // then plays without a new callback.
    if (auto* callFunc = dynamic_cast<CallFunc*>(func))
        action->play(callFunc);
    else
        action->play();
    return action;
}

ActionObject* ActionManagerEx::stopActionByName(const char* jsonName, const char* actionName) {
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action) action->stop();
    return action;
}

void ActionManagerEx::releaseActions() { _actionDic.clear(); }

}  // namespace veng

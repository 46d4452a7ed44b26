// A node's life on the stage: entering and leaving it, cleanup, the node
// events its handler hears, and the events the nesting bound refused,
// told later.
#include "engine/2d/Node.h"

#include <vector>

#include "engine/base/Hold.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScriptSupport.h"

namespace veng {

bool Node::sendNodeEvent(int action) {
    int code = action;
    ObjectEventData data{this, &code};
    ScriptEventRecord record{SCRIPT_EVENT_NODE, &data};
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    engine->dispatchScriptEvent(&record);
    return !engine->lastEventRefused();
}

// Each walk holds the children it started with (a copy of the list) and
// skips those that have left this node meanwhile. The enter and exit walks
// also stop once a handler has entered or exited this node itself again.

void Node::enterChildren(const ChildList& list, unsigned int step) {
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children) {
        if (_lifeSteps != step) return;
        if (child->_parent == this) child->onEnter();
    }
}

void Node::exitChildren(const ChildList& list, unsigned int step) {
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children) {
        if (_lifeSteps != step) return;
        if (child->_parent == this) child->onExit();
    }
}

void Node::forEachChildIn(const ChildList& list, void (Node::*lifeStep)(), unsigned int step) {
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children) {
        if (_lifeSteps != step) return;
        if (child->_parent == this) (child->*lifeStep)();
    }
}

// What the handler has heard is marked before each event goes out, so that
// a handler that enters or exits the node again finds it; an event the
// script engine refused was not heard, and the mark goes back.

void Node::tellExit() {
    _entered = false;
    _exitOwed = false;  // heard, unless refused: a handler that puts the node back enters it
    if (!sendNodeEvent(NODE_ON_EXIT)) {
        // Still owed: told before the node's next "enter" or "cleanup".
        _entered = true;
        _exitOwed = true;
        oweEvents();
        return;
    }
    // Cleaned up by a handler while it was leaving: told after the exit
    // (unless the exit's handler put it back: it entered, and no cleanup is due).
    if (_cleanupDue && _cleanupOwed) tellCleanup();
    _cleanupDue = false;
}

void Node::tellCleanup() {
    _cleanupOwed = false;
    _cleanupRefused = false;
    if (sendNodeEvent(NODE_ON_CLEANUP)) return;
    _cleanupOwed = true;
    _cleanupRefused = true;
    oweEvents();
}

namespace {
// The nodes that owe events, each holding a reference (Node::_owing).
std::vector<Node*> s_owing;
}  // namespace

void Node::oweEvents() {
    if (_owing) return;
    _owing = true;
    retain();
    s_owing.push_back(this);
}

void Node::tellOwedEvents(bool whateverHolds) {
    // In passes: a node told and let go may let go of others that owe (its
    // children), which the next pass tells. A node the bound refuses again
    // stays, and ends no pass.
    for (bool told = true; told && !s_owing.empty();) {
        told = false;
        std::vector<Node*> owing;
        owing.swap(s_owing);  // those that come to owe meanwhile join anew
        for (Node* node : owing) {
            if (node->owesEvents() && !node->_running &&
                (whateverHolds || node->getReferenceCount() == 1)) {
                if (node->_exitOwed)
                    node->tellExit();
                else
                    node->tellCleanup();
                told = told || !node->owesEvents();
            }
            if (node->owesEvents()) {
                s_owing.push_back(node);  // still held
            } else {
                node->_owing = false;
                node->release();
            }
        }
    }
}

void Node::onEnter() {
    if (_running) return;
    // Put back by a handler while it was still leaving, or with its exit
    // owed: the exit is told first, so its handler hears the pair. One that
    // places the node meanwhile (takes it off again, or enters it) has the
    // last word: it is not entered here.
    if (_entered) {
        const unsigned int placements = _placements;
        tellExit();
        if (_running || _placements != placements) return;
    }
    const unsigned int step = ++_lifeSteps;
    _running = true;
    _transitionFinished = false;
    enterChildren(_children, step);
    // A child's handler took this node off before it entered: it never did.
    if (_lifeSteps != step) return;
    if (_physicsBody) joinScenePhysicsWorld();
    _components.onEnter();
    resume();
    startStageWork();
    // The exit is owed still (refused again): its handler, which has not
    // heard the node leave, hears no enter either; the exit comes when the
    // node next leaves, and the pair is whole.
    if (_exitOwed) return;
    const bool cleanupOwed = _cleanupOwed;
    const bool cleanupRefused = _cleanupRefused;
    _entered = true;
    _cleanupOwed = true;
    _cleanupRefused = false;  // a new pair begins
    _cleanupDue = false;      // back on the stage before a cleanup was told
    _enterTransitionFinished = false;
    _exitTransitionStarted = false;
    if (!sendNodeEvent(NODE_ON_ENTER)) {
        _entered = false;
        _cleanupOwed = cleanupOwed;
        _cleanupRefused = cleanupRefused;
    }
}

void Node::onEnterTransitionDidFinish() {
    // Before its children's: a child added from their handlers hears the
    // end at once, as the walk, which took the list before, misses it.
    if (_running) _transitionFinished = true;
    // A child's handler that took this node off (or put it back, which
    // tells its own) meanwhile ends this one.
    const unsigned int step = _lifeSteps;
    forEachChildIn(_children, &Node::onEnterTransitionDidFinish, step);
    if (_lifeSteps != step || !_entered || !_running || _enterTransitionFinished || _exitOwed) return;
    _enterTransitionFinished = true;
    if (!sendNodeEvent(NODE_ON_ENTER_TRANSITION_DID_FINISH)) _enterTransitionFinished = false;
}

void Node::onExitTransitionDidStart() {
    // A child's handler that took this node off, or put it back, meanwhile
    // ends this one: the leave it began is over.
    const unsigned int step = _lifeSteps;
    forEachChildIn(_children, &Node::onExitTransitionDidStart, step);
    if (_lifeSteps != step || !_entered || _exitTransitionStarted) return;
    _exitTransitionStarted = true;
    if (!sendNodeEvent(NODE_ON_EXIT_TRANSITION_DID_START)) _exitTransitionStarted = false;
}

void Node::onExit() {
    if (!_running) return;
    const unsigned int step = ++_lifeSteps;
    pause();
    stopStageWork();
    _running = false;
    removeFromPhysicsWorld();
    _components.onExit();
    exitChildren(_children, step);
    // A handler put this node back meanwhile (its enter told the exit), or
    // its handler never heard its enter.
    if (_lifeSteps != step || !_entered) return;
    tellExit();
}

void Node::cleanup() {
    // Its handlers run scripts, and its own actions may hold it last (a
    // Follow of it, an action targeted at it): it outlives both.
    const Hold held(this);
    // Off the stage with its exit owed: the exit comes first (and this
    // cleanup with it, unless refused again). A handler that placed the
    // node meanwhile (put it back on the stage, or under a parent) has the
    // last word: it is cleaned up no further, nor are its children.
    const unsigned int placements = _placements, step = _lifeSteps;
    auto placedMeanwhile = [&] { return _placements != placements || _lifeSteps != step; };
    if (_exitOwed && !_running) {
        tellExit();
        if (placedMeanwhile()) return;
    }
    stopAllActions();
    unscheduleAllCallbacks();
    // Listeners stay: a node added back reacts again. They are not called
    // while the node is off the scene, and go when it is destroyed.
    if (_cleanupOwed && !_entered) {
        tellCleanup();
    } else if (_cleanupOwed && !_running) {
        _cleanupDue = true;  // still leaving: told after its exit
    }
    if (_placements != placements) return;
    forEachChildIn(_children, &Node::cleanup, step);
}

bool Node::leaveStage(bool cleanup, bool startExitTransition) {
    RefPtr<Node> hold(this);
    const unsigned int placements = _placements;
    // A handler that named a parent (this one again included), or put the
    // node back on the stage, has placed it already.
    auto placedMeanwhile = [&] { return _placements != placements || _running; };
    if (_running) {
        if (startExitTransition) onExitTransitionDidStart();
        if (_placements != placements) return false;
        onExit();
    }
    if (placedMeanwhile()) return false;
    if (cleanup) {
        this->cleanup();
        if (placedMeanwhile()) return false;
    }
    return true;
}

}  // namespace veng

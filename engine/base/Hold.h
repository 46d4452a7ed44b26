// A call's hold on an engine object: while any hold lasts, the object is not
// freed. A release that takes its last reference leaves the delete to the
// end of the last hold, and a retain meanwhile keeps it alive as usual, so a
// handler, a CallFunc or a script's release that runs inside the call cannot
// free what the call still uses. A hold is no reference: it changes no
// count, and an object whose count reached zero while held goes, with its
// userdata, only when its last hold ends.
//
// Every call from Lua holds its self and its object arguments (the binding
// frame); an engine method that runs scripts, or lets go of what may hold
// its own object, holds itself: by a hold, or by a reference where the list
// below says so. Main thread only, as the counts.
//
// The deliveries a call sets off hold by references (RefPtr.h), which a
// handler reads: inside a handler an object reads one more than outside,
// with the owners it has then, for each of these under way that holds it.
// - An event's dispatch: the dispatcher, the event and a touch event's
//   touches; each listener of a pass, from the pass's start to the
//   dispatch's end; the node of the listener it calls, for that call. A
//   view's dispatch of its touch: the touch.
// - A director's frame: its scheduler and action manager. A scheduler's
//   update: the scheduler (not a node whose update it calls). An action
//   manager's update: the manager, and for each step the action it runs
//   and that action's target (the action's parts are held by holds).
// - A child's addition to a running parent, while it enters: the child
//   and the parent. A child's removal: the child and the parent, and the
//   removal of all children the parent once more. A running node's move to
//   another parent: the node and its former parent. A node's leaving the
//   stage: the node. A walk over a node's children (their enter, exit,
//   transitions and cleanup, removeAllChildren): each child; a search
//   (enumerateChildren): each node it found.
// - A scene switch: the scene leaving and the one entering. The director's
//   taking a scene off the stage: the scene.
// - A menu item's activation: the item. A control's events: the control.
// So a listener's node, and the target of a CallFunc that an action manager
// steps, read one more in the handler than outside; in its exit handler
// during removeChild(a, false), `a` reads two more (its removal and its
// leaving) and its parent one more.
// Other engine code that runs handlers holds by a reference where it writes
// RefPtr (a frame's view as it polls the window, its running scene as its
// physics and navigation step, the widgets and views with handlers of their
// own), by a hold where it writes Hold.
#pragma once

#include <utility>

#include "engine/base/Ref.h"

namespace veng {

class Hold {
public:
    Hold() = default;
    // Safe on null: holds nothing.
    explicit Hold(Ref* object) : _object(object) {
        if (object) object->_counts += Ref::kOneHold;
    }
    Hold(Hold&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    Hold& operator=(Hold&& other) noexcept {
        if (this == &other) return *this;
        Hold old(std::move(*this));  // let go of once this one holds the new object
        _object = std::exchange(other._object, nullptr);
        return *this;
    }
    ~Hold() {
        if (_object && (_object->_counts -= Ref::kOneHold) == 0) _object->freeInTurn();
    }

    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Ref* _object = nullptr;  // owning: one hold, ended as this goes
};

}  // namespace veng

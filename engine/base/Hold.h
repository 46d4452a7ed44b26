// A call's hold on an engine object: while any hold lasts, the object is not
// freed. A release that takes its last reference leaves the delete to the
// end of the last hold, and a retain meanwhile keeps it alive as usual, so a
// handler, a CallFunc or a script's release that runs inside the call cannot
// free what the call still uses. A hold is no reference: counts read the same
// inside the call as outside it, and an object whose count reached zero
// while held goes, with its userdata, only when its last hold ends.
//
// Every call from Lua holds its self and its object arguments (the binding
// frame); an engine method that runs scripts, or lets go of what may hold
// its own object, holds itself. Main thread only, as the counts.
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

// The runs of a call that builds a whole anew (a layout, the children made
// from a list, a reload), counted so that a run can tell whether another
// began while handlers it called were running: that later run did the whole
// work, and this one has been overtaken and stops where it is, reading
// nothing it took before the handlers ran.
//
//     const Turns::Turn turn = _layouts.begin();
//     for (...) { removeChild(child); if (turn.overtaken()) return; }
//
// The counter must outlive the turn: a member of an object that a handler
// may free is held (RefPtr) before its turn begins.
#pragma once

namespace veng {

class Turns {
public:
    class Turn {
    public:
        explicit Turn(Turns& turns) : _turns(turns), _number(++turns._begun) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        // Whether another run began since this one.
        bool overtaken() const { return _turns._begun != _number; }

    private:
        const Turns& _turns;
        const unsigned int _number;
    };

    Turn begin() { return Turn(*this); }

private:
    unsigned int _begun = 0;
};

}  // namespace veng

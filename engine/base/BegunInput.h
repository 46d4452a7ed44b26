// What began at a dispatcher and has not ended yet: the keys pressed, the
// mouse buttons down and the touches begun, each with the listeners that
// heard it begin. While input is held off (a transition runs), an end
// reaches those listeners alone, so none of them is left holding a key, a
// button or a touch, and nothing new begins. A touch's one-by-one listeners
// hold their claims themselves: a touch's record names the all-at-once
// listeners that heard it begin.
//
// Each end takes its record out, heard or not. The records name registered
// listeners (the dispatcher takes a listener out as it removes it) and hold
// their touches. They are few (the keys and buttons down, the one touch);
// a script that begins what it never ends could add more without end, so
// past kMostRecords the oldest goes.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

namespace veng {

class BegunInput {
public:
    static constexpr size_t kMostRecords = 64;

    // A key by its code, a mouse button by its number, or a touch.
    struct Stroke {
        Event::Type type;
        int code;
        const Touch* touch;
    };
    static Stroke key(int code) { return {Event::Type::KEYBOARD, code, nullptr}; }
    static Stroke button(int code) { return {Event::Type::MOUSE, code, nullptr}; }
    static Stroke touch(const Touch* touch) { return {Event::Type::TOUCH, 0, touch}; }

    bool empty() const { return _records.empty(); }
    // The stroke begins: it has a record from now on (a key that repeats
    // keeps the one it has), which its listeners are added to as they hear
    // it. An end that a listener dispatches meanwhile takes it out.
    void begin(const Stroke& stroke);
    void addHearer(const Stroke& stroke, EventListener* listener);
    // The stroke ends: its record goes; true, with the listeners that
    // heard it begin in `heard` (held: their ends may run scripts), when it
    // had one.
    bool end(const Stroke& stroke, std::vector<RefPtr<EventListener>>& heard);
    // The listener is no longer registered: it hears no end.
    void forget(const EventListener* listener);

private:
    struct Record {
        Event::Type type;
        int code;
        RefPtr<Touch> touch;
        std::vector<EventListener*> heard;
    };
    Record* find(const Stroke& stroke);

    std::vector<Record> _records;  // the oldest first
};

}  // namespace veng

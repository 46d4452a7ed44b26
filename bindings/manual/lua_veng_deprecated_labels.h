// The former label classes "cc.LabelBMFont" and "cc.LabelTTF". Their
// bindings count first and read afterwards, and a value that does not read
// makes the call do nothing at all (no error); setters return nothing
// (binding::QuietCall). Their constructors and plain getters and setters are
// the additions rows of the labels' description, which name the templates
// below with the engine member.
#pragma once

#include <new>

#include "engine/2d/LabelBMFont.h"
#include "engine/2d/LabelTTF.h"
#include "runtime/HandWritten.h"

namespace deprecated_labels {

// "new": the engine's constructor alone, the label autoreleased.
template <class T>
int construct(lua_State* L, const binding::Binding& b) {
    return binding::call(L, b, [](binding::Call& c) {
        c.list<>([] {
            auto* label = new (std::nothrow) T();
            if (label) label->autorelease();
            return label;
        });
    });
}

// label:getX(): the engine member's value.
template <class T, auto getter>
int get(lua_State* L, const binding::Binding& b) {
    return binding::engine_method<T, getter, binding::QuietCall>(L, b);
}

// The call of the two "setBlendFunc", which raise their invalid-arguments
// error where the other setters do nothing.
using BlendSetterCall = binding::NoResultCall;

// label:setX(value): the engine member with the value, no result.
template <class T, auto setter, class Call = binding::QuietCall>
int set(lua_State* L, const binding::Binding& b) {
    return binding::engine_method<T, setter, Call>(L, b);
}

}  // namespace deprecated_labels

// Linked into the test and benchmark programs whose Lua states carry the
// engine's classes: hands the host the same module openers the executable
// does (app/main.cpp), before any test opens a state.
#include <iterator>

#include "bindings/module_openers.h"
#include "script/LuaStack.h"

namespace {

const bool installed = [] {
    LuaStack::setStateOpeners({std::begin(bindings::kStateOpeners), std::end(bindings::kStateOpeners)});
    return true;
}();

}  // namespace

// The Lua class that stands for an engine class in the bindings.
//
// The generated lua_class_names.h specialises LuaClass for every engine class
// that a description registers or names in a signature. `registered` is false
// for classes that no registration declares ("cc.Renderer"): an object
// parameter of such a class accepts only nil, and a result of it pushes
// nothing. Hand-written bindings that convert a class the generator does not
// know declare it with BINDING_LUA_CLASS themselves.
#pragma once

namespace binding {

template <class T>
struct LuaClass;

}  // namespace binding

#define BINDING_LUA_CLASS(Type, LuaName, Registered)   \
    namespace binding {                                \
    template <>                                        \
    struct LuaClass<Type> {                            \
        static constexpr const char* name = LuaName;   \
        static constexpr bool registered = Registered; \
    };                                                 \
    }                                                  \
    static_assert(true, "")

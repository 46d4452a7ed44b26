// The bindings through which a script takes or gives up a reference to an
// engine object: retain and release, and the calls that hand the script a
// reference nobody else holds (an image made for the caller, the reference
// an array gives up without releasing it). What the script holds is counted
// per state (runtime/ScriptReferences.h); a release beyond it is refused, so
// a script cannot free an object the engine still uses.
#include <tolua++.h>

#include "bindings/auto/core/ref.h"
#include "bindings/auto/core/texture.h"
#include "bindings/auto/deprecated_containers/containers.h"
#include "engine/2d/RenderTexture.h"
#include "engine/base/Ref.h"
#include "engine/deprecated/Array.h"
#include "runtime/BindingFrame.h"
#include "runtime/ScriptReferences.h"
#include "runtime/ToluaEngineCalls.h"
#include "runtime/ToluaStyle.h"

using binding::Binding;
using binding::Call;
using binding::Form;
using binding::ToluaArgs;
using veng::__Array;
using veng::Ref;

namespace {

// `object`, whose one reference the engine handed the caller: from now on
// the script holds it.
template <class T>
T* handed_to_script(lua_State* L, T* object) {
    if (object) binding::script_holds_reference(L, object);
    return object;
}

// A remover's release flag (absent: true) and index, read as the other
// array methods read theirs.
using Flag = binding::tolua_calls::Argument<bool>;
using Index = binding::tolua_calls::Argument<ssize_t>;

// Without release, an array's reference to what it lets go passes to the
// caller (the engine retains the object before letting go): the script
// holds it then, and may release it.
void hand_over_unless_released(lua_State* L, Ref* object, bool released) {
    if (!released) handed_to_script(L, object);
}

}  // namespace

int lua_veng_Ref_retain(lua_State* L) {
    static constexpr Binding b{"cc.Ref:retain", "lua_veng_Ref_retain", Form::Method, true, 0};
    return binding::method<Ref>(L, b, [](Call& c, Ref* self) {
        return c.list<>([&] {
            self->retain();
            binding::script_holds_reference(c.L, self);
        });
    });
}

// Gives up one of the references the script holds; with none held, the
// reference released would be another owner's (the pool's, a parent's, the
// dispatcher's), so the call is refused and the object left as it is.
int lua_veng_Ref_release(lua_State* L) {
    static constexpr Binding b{"cc.Ref:release", "lua_veng_Ref_release", Form::Method, true, 0};
    return binding::method<Ref>(L, b, [](Call& c, Ref* self) {
        return c.list<>([&] {
            if (binding::script_gives_up_reference(c.L, self))
                self->release();
            else
                c.refuse<binding::raise_release_not_held>(b.nativeName);
        });
    });
}

int lua_veng_RenderTexture_newImage(lua_State* L) {
    static constexpr Binding b{"cc.RenderTexture:newImage", "lua_veng_RenderTexture_newImage", Form::Method,
                               true, 0};
    return binding::method<veng::RenderTexture>(L, b, [](Call& c, veng::RenderTexture* self) {
        return c.list<>([&] { return handed_to_script(c.L, self->newImage(true)); }) ||
               c.list<bool>([&](bool flip) { return handed_to_script(c.L, self->newImage(flip)); });
    });
}

int lua_veng_CCArray_removeLastObject(lua_State* L) {
    __Array* self = ToluaArgs::method<__Array>(L, "removeLastObject").optional_boolean().self<__Array>();
    const bool release = Flag::read(L, 2);
    Ref* last = self->getLastObject();
    self->removeLastObject(release);
    hand_over_unless_released(L, last, release);
    return 0;
}

int lua_veng_CCArray_removeObject(lua_State* L) {
    __Array* self =
        ToluaArgs::method<__Array>(L, "removeObject").object("cc.Ref").optional_boolean().self<__Array>();
    Ref* object = binding::tolua_object<Ref>(L, 2);
    const bool release = Flag::read(L, 3);
    const bool held = object && self->containsObject(object);
    self->removeObject(object, release);
    if (held) hand_over_unless_released(L, object, release);
    return 0;
}

int lua_veng_CCArray_removeObjectAtIndex(lua_State* L) {
    __Array* self =
        ToluaArgs::method<__Array>(L, "removeObjectAtIndex").number().optional_boolean().self<__Array>();
    const ssize_t index = Index::read(L, 2);
    const bool release = Flag::read(L, 3);
    Ref* removed = self->getObjectAtIndex(index);
    self->removeObjectAtIndex(index, release);
    hand_over_unless_released(L, removed, release);
    return 0;
}

int lua_veng_CCArray_replaceObjectAtIndex(lua_State* L) {
    __Array* self = ToluaArgs::method<__Array>(L, "replaceObjectAtIndex")
                        .number()
                        .object("cc.Ref")
                        .optional_boolean()
                        .self<__Array>();
    const ssize_t index = Index::read(L, 2);
    Ref* object = binding::tolua_object<Ref>(L, 3);
    const bool release = Flag::read(L, 4);
    // A null object replaces nothing, and lets nothing go.
    Ref* replaced = object ? self->getObjectAtIndex(index) : nullptr;
    self->replaceObjectAtIndex(index, object, release);
    hand_over_unless_released(L, replaced, release);
    return 0;
}

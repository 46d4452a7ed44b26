// The widgets' listener methods taking a Lua function (addEventListener and
// its kin), one template that the additions rows of the ui descriptions name
// with the engine member that installs the callback.
//
// A widget listener borrows the function it calls. The function is filed
// under a new custom kind of the widget, so that forgetting the widget
// releases it; and when the widget lets the listener go (a later listener
// of the same method replaces it, or the widget goes), the filing goes with
// it and the function is released at once instead of lingering until the
// widget is forgotten.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/ui/ListView.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"

namespace ui_listeners {

// The function of a widget listener, filed with its state's handlers under
// a custom kind of the widget (keyed by its Ref address, as forgetting it
// drops them) for as long as the engine keeps the listener (every copy of
// it shares one filing).
class FiledListener {
public:
    FiledListener(lua_State* L, const veng::Ref* widget, LuaHandler function);
    FiledListener(const FiledListener&) = delete;
    FiledListener& operator=(const FiledListener&) = delete;
    // Drops the filing unless forgetting the widget (or closing the state)
    // dropped it already.
    ~FiledListener();

    // Calls the function through its own state with the sender under its
    // most derived class and, for event listeners, the event type; the Lua
    // stack is left as found.
    void call(veng::Ref* sender, const int* eventType) const;

private:
    LuaHandlerRef _function;
    const veng::Ref* _widget;
    int _kind = 0;
};

using HeldListener = std::shared_ptr<const FiledListener>;

// The engine callback that calls a held listener: of the sender alone (a
// click), or of the sender and an event type.
template <class Callback>
struct CallbackOf;

template <>
struct CallbackOf<std::function<void(veng::Ref*)>> {
    static std::function<void(veng::Ref*)> make(HeldListener held) {
        return [held](veng::Ref* sender) { held->call(sender, nullptr); };
    }
};

template <class EventType>
struct CallbackOf<std::function<void(veng::Ref*, EventType)>> {
    static std::function<void(veng::Ref*, EventType)> make(HeldListener held) {
        return [held](veng::Ref* sender, EventType type) {
            const int eventType = static_cast<int>(type);
            held->call(sender, &eventType);
        };
    }
};

// The callback type that the engine member taking one callback installs.
template <class Member>
struct CallbackParameter;

template <class Class, class Callback>
struct CallbackParameter<void (Class::*)(const Callback&)> {
    using type = Callback;
};

// A list view's own listener member, as its name also brings in the scroll
// view's (which addScrollViewEventListener installs).
inline constexpr void (veng::ui::ListView::*list_view_listener)(
    const veng::ui::ListView::ccListViewCallback&) = &veng::ui::ListView::addEventListener;

// widget:m(function): self, the count (the older classes' "'m' function of
// <class> has wrong ...", the form the rows give), then a listener holding
// the function of argument 2, installed with the engine member `install`. No
// result.
template <class Widget, auto install>
int add_listener(lua_State* L, const binding::Binding& b) {
    using Callback = typename CallbackParameter<decltype(install)>::type;
    return binding::method<Widget, binding::NoResultCall>(L, b, [](binding::NoResultCall& c, Widget* self) {
        return c.list<LuaHandler>([&](LuaHandler& function) {
            auto held = std::make_shared<const FiledListener>(c.L, static_cast<veng::Ref*>(self),
                                                              std::move(function));
            (self->*install)(CallbackOf<Callback>::make(std::move(held)));
        });
    });
}

}  // namespace ui_listeners

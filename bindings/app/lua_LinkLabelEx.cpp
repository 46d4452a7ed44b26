// The special rows of "LabelContain"; the plain ones and the registration
// lua_LinkLabelEx_define_classes are generated from descriptions/LinkLabelEx.
#include "bindings/app/lua_LinkLabelEx.h"

#include "bindings/app/LinkLabelEx/LinkLabelEx.h"
#include "runtime/HandWritten.h"

// Names itself after the Lua method, and answers the container's own size
// rather than the node's.
int lua_LinkLabelEx_LabelContain_getContentSize(lua_State* L) {
    static constexpr binding::Binding b{"LabelContain:getContentSize",
                                        "lua_LinkLabelEx_LabelContain_getContentSize", binding::Form::Method,
                                        true, 0};
    return binding::method<LabelContain>(L, b, [](binding::Call& c, LabelContain* self) {
        return c.list<>([&] { return self->getOwnSize(); });
    });
}

// The special rows of "ccui.RichTextUI" and "ccui.RichItemText"; the plain
// ones and the registration lua_RichTextUI_define_classes are generated from
// descriptions/RichTextUI.
#include "bindings/app/lua_RichTextUI.h"

#include "bindings/app/RichTextUI/RichTextUI.h"
#include "runtime/HandWritten.h"
#include "widgets/LinkHandler.h"

int lua_RichTextUI_RichItemText_callItemClick(lua_State* L) {
    static constexpr binding::Binding b{"ccui.RichItemText:callItemClick",
                                        "lua_RichTextUI_RichItemText_callItemClick", binding::Form::Method,
                                        true, 0};
    return binding::method<RichItemText>(L, b, [](binding::Call& c, RichItemText* self) {
        return c.list<>([&] {
            // The handler may drop the last other reference to the item.
            const veng::RefPtr<RichItemText> keep(self);
            self->callItemClick();
        });
    });
}

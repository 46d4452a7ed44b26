// What the table view's additions rows share: the dictionary that keeps its
// Lua data source and delegate (its user object), and the template of the
// methods that give it a fresh one of them.
#pragma once

#include "bindings/manual/LuaExtensionDelegates.h"
#include "engine/deprecated/Dictionary.h"
#include "engine/extension/TableView.h"
#include "runtime/HandWritten.h"

namespace extension_views {

// The keys the view's data source and delegate are kept under.
inline constexpr char kDataSourceKey[] = "TableViewDataSource";
inline constexpr char kDelegateKey[] = "TableViewDelegate";

// The dictionary that keeps a table view's data source and delegate: its
// user object, or a fresh one that replaces whatever else a script set.
veng::__Dictionary* keeper_of(veng::extension::TableView* view);

// view:setX(): a fresh Lua `Handler` kept in the view's keeper under `key`
// (the keeper holds it from here on) and handed to the view with `set`.
// Self comes back; the count message is the older classes' "'setX'
// function of <class> wrong number ...", the form the rows give.
template <class View, class Handler, const char* key, auto set>
int keep_lua_handler(lua_State* L, const binding::Binding& b) {
    return binding::method<View>(L, b, [](binding::Call& c, View* self) {
        return c.list<>([self] {
            auto* handler = new Handler();
            keeper_of(self)->setObject(handler, key);
            (self->*set)(handler);
            handler->release();
        });
    });
}

}  // namespace extension_views

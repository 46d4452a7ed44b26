#include "bindings/manual/LuaExtensionDelegates.h"

#include <climits>
#include <cstring>

#include <tolua++.h>

#include "bindings/auto/extension/scroll_table_views.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "engine/extension/TableView.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

using veng::extension::ScrollView;
using veng::extension::TableView;
using veng::extension::TableViewCell;

namespace {

// Views are filed under their engine identity, the address their death is
// reported with.
veng::Ref* owner(ScrollView* view) { return view; }

// The installed script engine, which delivers to the function filed for the
// view (or delegate) through that function's own state, when there is one
// of the kind; null otherwise, so nothing is pushed or called.
veng::ScriptEngineProtocol* engineFor(const veng::Ref* object, int kind) {
    if (!object || !ScriptHandlerMgr::filed(object, kind)) return nullptr;
    return veng::ScriptEngineManager::getInstance()->getScriptEngine();
}

// The cell index as the handler record carries it; indexes past 32 bits are
// clamped (no table holds that many cells).
int recordIndex(ssize_t idx) {
    if (idx > INT_MAX) return INT_MAX;
    if (idx < INT_MIN) return INT_MIN;
    return static_cast<int>(idx);
}

// Asks the data source function of `kind` about cell `idx` of the table,
// handing its results to `read`.
void askAboutCell(TableView* table, int kind, ssize_t idx, int results,
                  const veng::ScriptResultCallback& read) {
    veng::ScriptEngineProtocol* engine = engineFor(owner(table), kind);
    if (!engine) return;
    int index = recordIndex(idx);
    veng::CellIndexEventArgs args{&index};
    veng::HandlerEventData data{owner(table), &args};
    engine->dispatchHandlerEventWithResults(kind, &data, results, read);
}

// The value on top of the stack when it is a live table-view cell.
TableViewCell* cellOnTop(lua_State* L) {
    const int top = lua_gettop(L);
    tolua_Error err{};
    if (lua_type(L, top) != LUA_TUSERDATA ||
        !tolua_isusertype(L, top, binding::LuaClass<TableViewCell>::name, 0, &err))
        return nullptr;
    return dynamic_cast<TableViewCell*>(static_cast<veng::Ref*>(tolua_tousertype(L, top, nullptr)));
}

void notifyView(ScrollView* view, int kind) {
    veng::ScriptEngineProtocol* engine = engineFor(owner(view), kind);
    if (!engine) return;
    int nothing = 0;
    veng::HandlerEventData data{owner(view), &nothing};
    engine->dispatchHandlerEvent(kind, &data);
}

void notifyCell(TableView* table, TableViewCell* cell, int kind) {
    if (!cell) return;
    veng::ScriptEngineProtocol* engine = engineFor(owner(table), kind);
    if (!engine) return;
    veng::TableCellEventArgs args{cell};
    veng::HandlerEventData data{owner(table), &args};
    engine->dispatchHandlerEvent(kind, &data);
}

// A plain scroll view's function hears of the event by name, with the empty
// string as its one argument.
void notifyByName(ScrollView* view, int kind) {
    if (view) ScriptHandlerMgr::notifyEngineHandler(owner(view), kind);
}

void notifyManager(LuaAssetsManagerDelegateProtocol* delegate, int kind, int value) {
    veng::ScriptEngineProtocol* engine = engineFor(delegate, kind);
    if (!engine) return;
    veng::HandlerEventData data{static_cast<veng::Ref*>(delegate), &value};
    engine->dispatchHandlerEvent(kind, &data);
}

}  // namespace

veng::Size LUA_TableViewDataSource::sizeForCellAt(TableView* table, ssize_t idx) {
    veng::Size size = veng::Size::ZERO;
    askAboutCell(table, veng::HANDLER_CELL_SIZE, idx, 2, [&size](lua_State* L, int) {
        // The function returns width, height: the height lies on top.
        size.height = luaconv::to_float(tolua_tonumber(L, -1, 0));
        lua_pop(L, 1);
        size.width = luaconv::to_float(tolua_tonumber(L, -1, 0));
        lua_pop(L, 1);
    });
    return size;
}

TableViewCell* LUA_TableViewDataSource::cellAt(TableView* table, ssize_t idx) {
    TableViewCell* cell = nullptr;
    askAboutCell(table, veng::HANDLER_CELL_AT_INDEX, idx, 1, [&cell](lua_State* L, int) {
        cell = cellOnTop(L);
        lua_pop(L, 1);
    });
    return cell;
}

ssize_t LUA_TableViewDataSource::cellCount(TableView* table) {
    veng::ScriptEngineProtocol* engine = engineFor(owner(table), veng::HANDLER_CELL_COUNT);
    if (!engine) return 0;
    int nothing = 0;
    veng::HandlerEventData data{owner(table), &nothing};
    ssize_t count = 0;
    engine->dispatchHandlerEventWithResults(veng::HANDLER_CELL_COUNT, &data, 1, [&count](lua_State* L, int) {
        const std::int32_t read = luaconv::to_int32(tolua_tonumber(L, -1, 0));
        count = read == INT32_MIN ? 0 : read;
        lua_pop(L, 1);
    });
    return count;
}

void LUA_TableViewDelegate::onScroll(ScrollView* view) { notifyView(view, veng::HANDLER_SCROLL); }

void LUA_TableViewDelegate::onZoom(ScrollView* view) { notifyView(view, veng::HANDLER_ZOOM); }

void LUA_TableViewDelegate::onCellTouched(TableView* table, TableViewCell* cell) {
    notifyCell(table, cell, veng::HANDLER_CELL_TOUCHED);
}

void LUA_TableViewDelegate::onCellHighlight(TableView* table, TableViewCell* cell) {
    notifyCell(table, cell, veng::HANDLER_CELL_HIGHLIGHT);
}

void LUA_TableViewDelegate::onCellUnhighlight(TableView* table, TableViewCell* cell) {
    notifyCell(table, cell, veng::HANDLER_CELL_UNHIGHLIGHT);
}

void LUA_TableViewDelegate::onCellRecycle(TableView* table, TableViewCell* cell) {
    notifyCell(table, cell, veng::HANDLER_CELL_WILL_RECYCLE);
}

void LuaScrollViewDelegate::onScroll(ScrollView* view) { notifyByName(view, veng::HANDLER_SCROLL); }

void LuaScrollViewDelegate::onZoom(ScrollView* view) { notifyByName(view, veng::HANDLER_ZOOM); }

void LuaAssetsManagerDelegateProtocol::reportError(int errorCode) {
    notifyManager(this, veng::HANDLER_ASSETS_ERROR, errorCode);
}

void LuaAssetsManagerDelegateProtocol::reportProgress(int percent) {
    notifyManager(this, veng::HANDLER_ASSETS_PROGRESS, percent);
}

void LuaAssetsManagerDelegateProtocol::reportSuccess() {
    notifyManager(this, veng::HANDLER_ASSETS_SUCCESS, 0);
}

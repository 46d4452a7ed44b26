// The delegates through which the extension's table views, scroll views and
// asset managers reach Lua. Each is a Ref, so the view or manager it serves
// keeps it alive (as its user object), and answers one engine interface by
// calling the Lua function filed for the operation's HandlerKind. The
// functions are filed under the view for the view delegates and data source,
// and under the delegate itself for the asset manager's. The delegates hold
// no state: without a function of the kind, or without a view, an operation
// calls nothing and answers its default (no size, no cell, no cells).
#pragma once

#include <sys/types.h>

#include "engine/base/Ref.h"
#include "engine/extension/AssetsManager.h"
#include "engine/extension/ScrollView.h"
#include "engine/extension/TableView.h"

// Cell sizes (kind 27), cells (kind 28) and the cell count (kind 29) of a
// table view.
class LUA_TableViewDataSource : public veng::Ref, public veng::extension::TableViewDataSource {
public:
    ~LUA_TableViewDataSource() override = default;
    // The function returns width, height; a value that is not a number reads 0.
    veng::Size sizeForCellAt(veng::extension::TableView* table, ssize_t idx) override;
    // Only a live cc.TableViewCell (or a subclass) is taken as the cell.
    veng::extension::TableViewCell* cellAt(veng::extension::TableView* table, ssize_t idx) override;
    // Truncated toward zero; what is not a number, or lies outside 32 bits, is 0.
    ssize_t cellCount(veng::extension::TableView* table) override;
};

// Scrolling and zooming (kinds 21, 22: the view) and the cell events
// (kinds 23 to 26: the view and the cell) of a table view.
class LUA_TableViewDelegate : public veng::Ref, public veng::extension::TableViewDelegate {
public:
    ~LUA_TableViewDelegate() override = default;
    void onScroll(veng::extension::ScrollView* view) override;
    void onZoom(veng::extension::ScrollView* view) override;
    void onCellTouched(veng::extension::TableView* table, veng::extension::TableViewCell* cell) override;
    void onCellHighlight(veng::extension::TableView* table, veng::extension::TableViewCell* cell) override;
    void onCellUnhighlight(veng::extension::TableView* table, veng::extension::TableViewCell* cell) override;
    void onCellRecycle(veng::extension::TableView* table, veng::extension::TableViewCell* cell) override;
};

// Scrolling and zooming of a plain scroll view (kinds 21, 22), delivered as
// named events: the function receives one argument, the empty string.
class LuaScrollViewDelegate : public veng::Ref, public veng::extension::ScrollViewDelegate {
public:
    ~LuaScrollViewDelegate() override = default;
    void onScroll(veng::extension::ScrollView* view) override;
    void onZoom(veng::extension::ScrollView* view) override;
};

// An asset manager's error (kind 33: the code), progress (kind 31: the
// percent) and success (kind 32: nothing), filed under the delegate.
class LuaAssetsManagerDelegateProtocol : public veng::Ref,
                                         public veng::extension::AssetsManagerDelegateProtocol {
public:
    ~LuaAssetsManagerDelegateProtocol() override = default;
    void reportError(int errorCode) override;
    void reportProgress(int percent) override;
    void reportSuccess() override;
};

// lua_veng_add_manual: its rows against what the descriptions say each core
// class receives, the fields they leave in the class tables of a real state, a
// state missing a class, and the accessors and collectors the additions
// install themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tolua++.h>

extern "C" {
#include "lua.h"
}

#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_manual.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/base/Log.h"
#include "engine/platform/Properties.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Files.h"

namespace {

// What the descriptions say of the rows lua_veng_add_manual runs: the module
// whose rows manual::rows lists gives their classes in order
// ("additions-order"), and each class's "fields" table (or "fields for" one)
// the names and kinds of the fields it receives, in order.
struct DescribedAdditions {
    // Repeats are kept, since a class that is listed twice has two rows to match by position.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> fields;  // "name kind", in order
};

// Strips spaces and tabs. For two spaces, "cc.Node" and a tab, first is 2 and the last kept
// position is 8, so 7 characters are copied. Blank text returns early, as there is no position to
// copy from.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The row must start with a bar, which is dropped so that no empty cell comes first; "| a | b |"
// gives "a" and "b". Nothing follows the closing bar, so it adds no cell either. The caller passes
// trimmed, non-empty lines.
std::vector<std::string> tableCells(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream in(row.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(trimmed(cell));
    return cells;
}

// The description files' lines without their comments.
std::vector<std::string> descriptionLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(test_support::readFile(file.string()));
    // A line without a hash is kept whole, because substr accepts npos as its length. A line that
    // holds just a comment is kept as a blank one, which matters to the reader below: it ends an
    // additions-order list.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('#')));
    return lines;
}

// Works in three steps: find the module whose description names manual::rows, read its class
// order, then collect the field tables from each .bind file in that module's directory. The result
// is plain text in the same form as fieldsOf produces, so the two can be compared directly.
DescribedAdditions readDescribedAdditions() {
    namespace fs = std::filesystem;
    DescribedAdditions described;
    fs::path module;
    for (const auto& entry : fs::directory_iterator(VELTRINE_SOURCE_DIR "/bindings/auto")) {
        const fs::path file = entry.path() / "module.bind";
        if (fs::exists(file) &&
            test_support::readFile(file.string()).find("additions-rows manual::rows") != std::string::npos)
            module = entry.path();
    }
    // Without a matching module the result stays empty, and the size check in the row test then
    // fails before anything is indexed.
    if (module.empty()) return described;
    // additions-order <count>: <class>, <class>, ... on the lines that follow
    // up to a blank one.
    std::string order;
    bool inOrder = false;
    for (const std::string& line : descriptionLines(module / "module.bind")) {
        if (line.rfind("additions-order", 0) == 0) {
            inOrder = true;
            order = line.substr(line.find(':') + 1);
        } else if (inOrder && !trimmed(line).empty() && (line[0] == ' ' || line[0] == '\t')) {
            // The comma separates the last name of one line from the first of the next. If the
            // earlier line already ended in a comma, "cc.A," and "  cc.B" become "cc.A,,  cc.B",
            // and the empty piece is dropped when the list is split.
            order += "," + line;
        } else {
            inOrder = false;
        }
    }
    std::istringstream classes(order);
    for (std::string name; std::getline(classes, name, ',');)
        if (!trimmed(name).empty()) described.order.push_back(trimmed(name));
    // A "fields" line opens the table of the class above it, "fields for X"
    // one of class X; the table's rows follow.
    for (const auto& entry : fs::directory_iterator(module)) {
        if (entry.path().extension() != ".bind") continue;
        // Both values start afresh for each file, so a table at the top of one file cannot be
        // credited to the last class of another.
        std::string current;
        bool inFields = false;
        for (const std::string& raw : descriptionLines(entry.path())) {
            const std::string line = trimmed(raw);
            // Blank lines are passed over before the state is touched, so a gap between a "fields"
            // line and its table does not close it.
            if (line.empty()) continue;
            if (line[0] == '|') {
                const std::vector<std::string> cells = tableCells(line);
                // Skips tables that belong to other sections, rows with fewer than three cells,
                // the heading row and the ruler row, whose first cell holds nothing but dashes,
                // colons and spaces.
                if (!inFields || cells.size() < 3 || cells[0] == "Lua name" ||
                    cells[0].find_first_not_of("-: ") == std::string::npos)
                    continue;
                described.fields[current].push_back(cells[0] + " " + cells[1]);
                continue;
            }
            std::istringstream words(line);
            std::string first, second, third;
            words >> first >> second >> third;
            // A line that is not a table row decides anew whether a fields table is open, so
            // ordinary text after one closes it. The class chosen by "fields for" stays current
            // until another line names one; a plain "fields" after it would still add to that
            // class.
            inFields = first == "fields";
            if (first == "class") current = second;
            if (inFields && second == "for") current = third;
        }
    }
    return described;
}

// The field array ends with an entry whose name is null. The kind words must be spelled as in the
// description tables, since the comparison is by text.
std::vector<std::string> fieldsOf(const manual::Row& row) {
    std::vector<std::string> out;
    for (const manual::Field* f = row.fields; f->name; ++f) {
        const char* kind = f->kind == manual::Field::Kind::Method     ? "method"
                           : f->kind == manual::Field::Kind::Variable ? "variable"
                                                                      : "collector";
        out.push_back(std::string(f->name) + " " + kind);
    }
    return out;
}

TEST(ManualAdditionsTest, RowsFollowTheTableAsTheirBindingsLand) {
    const DescribedAdditions described = readDescribedAdditions();
    std::size_t count = 0;
    const manual::Row* rows = manual::rows(&count);
    // Fatal on purpose of the loop below, which reads described.order at each row index and would
    // run past its end if the two lists differed in length.
    ASSERT_EQ(described.order.size(), count);
    std::vector<void (*)(lua_State*)> functions;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + described.order[i]);
        EXPECT_EQ(described.order[i], rows[i].luaClass);
        // Every field the class's table describes, in its order.
        const auto table = described.fields.find(rows[i].luaClass);
        // Also fatal, because the comparison after it reads through the iterator.
        ASSERT_NE(described.fields.end(), table) << "no fields table describes " << rows[i].luaClass;
        EXPECT_EQ(table->second, fieldsOf(rows[i]));
        // Collects each addition function once, so the size afterwards is the number of distinct
        // functions and not of rows.
        if (std::find(functions.begin(), functions.end(), rows[i].add) == functions.end())
            functions.push_back(rows[i].add);
    }
    // 53 addition functions; the last class runs twice.
    EXPECT_EQ(53u, functions.size());
    // Indexes count from zero, so these are rows 53 and 54. Adding a class moves both positions
    // and raises the count above.
    EXPECT_EQ(rows[52].add, rows[53].add);
}

// The field of a class table the state holds, as the C function stored there.
lua_CFunction storedField(lua_State* L, const char* luaClass, const char* table, const char* name) {
    // The class table is found in the registry under the class's Lua name. With a null table
    // argument the field is read from it directly; otherwise from its ".get" or ".set" table, and
    // lua_remove then drops the class table so that one value is left either way.
    lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
    if (table) {
        lua_pushstring(L, table);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_CFunction function = nullptr;
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        // A raw read is needed because an ordinary one could find a base class's field through the
        // metatable and hide that this class lacks its own. The two pops leave the stack as it
        // was, and a value that is no C function comes back as null.
        lua_rawget(L, -2);
        function = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return function;
}

TEST(ManualAdditionsTest, AnOpenedStateHoldsEveryLandedField) {
    lua_State* L = bindings_test::openState();
    std::size_t count = 0;
    const manual::Row* rows = manual::rows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        for (const manual::Field* f = rows[i].fields; f->name; ++f) {
            SCOPED_TRACE(std::string(rows[i].luaClass) + " " + f->name);
            // A later field of the same name replaces this one.
            bool replaced = false;
            // Looks at later fields of the same row. When a name occurs twice the last one wins in
            // the state, so comparing the earlier function would fail for a correct table.
            for (const manual::Field* later = f + 1; later->name; ++later)
                replaced = replaced || std::string(later->name) == f->name;
            if (replaced) continue;
            switch (f->kind) {
                case manual::Field::Kind::Method:
                case manual::Field::Kind::Collector:
                    EXPECT_EQ(f->function, storedField(L, rows[i].luaClass, nullptr, f->name));
                    break;
                case manual::Field::Kind::Variable:
                    // A variable leaves two functions, the reader under ".get" and the writer
                    // under ".set", both stored by the same name.
                    EXPECT_EQ(f->function, storedField(L, rows[i].luaClass, ".get", f->name));
                    EXPECT_EQ(f->setter, storedField(L, rows[i].luaClass, ".set", f->name));
                    break;
            }
        }
    }
    // Objects of derived classes reach the added methods through their bases.
    EXPECT_EQ("true, true", bindings_test::run(L,
                                               "return cc.Sprite:new().registerScriptHandler == "
                                               "cc.Node.registerScriptHandler, "
                                               "cc.MenuItemFont:new().registerScriptTapHandler ~= nil"));
    // A null state is accepted and answered with 0.
    EXPECT_EQ(0, lua_veng_add_manual(nullptr));
}

TEST(ManualAdditionsTest, AClassMissingFromTheStateIsSkippedSilently) {
    lua_State* L = bindings_test::openState();
    std::vector<std::string> logged;
    // The hook keeps a reference to logged, so it has to be cleared before the vector goes out of
    // scope at the end of the test.
    veng::setLogHook([&](const std::string& line) { logged.push_back(line); });
    // The scene and call-function classes go from the registry; the others
    // lose one added field each, which the additions must bring back.
    ASSERT_EQ("", bindings_test::run(L,
                                     "local r = debug.getregistry()\n"
                                     "savedScene, savedCallFunc = r['cc.Scene'], r['cc.CallFunc']\n"
                                     "r['cc.Scene'], r['cc.CallFunc'] = nil, 5\n"
                                     "rawset(savedCallFunc, 'create', nil)\n"
                                     "rawset(r['cc.Node'], 'unscheduleUpdate', nil)\n"
                                     "rawset(r['cc.EventListenerMouse'], 'clone', nil)\n"
                                     "rawset(r['cc.PolygonInfo']['.get'], 'rect', nil)"));
    // The mark sits below whatever the call does: a top of 1 afterwards means that skipping a
    // class left nothing on the stack and took nothing away.
    lua_pushstring(L, "mark");
    EXPECT_EQ(0, lua_veng_add_manual(L));
    ASSERT_EQ(1, lua_gettop(L));
    lua_settop(L, 0);
    EXPECT_EQ("true, true, true, true",
              bindings_test::run(L,
                                 "local r = debug.getregistry()\n"
                                 "local restored = rawget(r['cc.Node'], 'unscheduleUpdate') ~= nil and "
                                 "rawget(r['cc.EventListenerMouse'], 'clone') ~= nil and "
                                 "rawget(r['cc.PolygonInfo']['.get'], 'rect') ~= nil\n"
                                 "local skipped = rawget(savedCallFunc, 'create') == nil\n"
                                 "local untouched = r['cc.Scene'] == nil and r['cc.CallFunc'] == 5\n"
                                 "r['cc.Scene'], r['cc.CallFunc'] = savedScene, savedCallFunc\n"
                                 "return restored, skipped, untouched, r['cc.Scheduler'] ~= nil"));
    veng::setLogHook(nullptr);
    EXPECT_TRUE(logged.empty());
    // With the tables back in the registry a second run restores create, which also shows that the
    // additions can be repeated on an open state.
    lua_veng_add_manual(L);
    EXPECT_EQ("true", bindings_test::run(L, "return cc.CallFunc.create ~= nil"));
}

class PolygonInfoFieldsTest : public bindings_test::LuaCallTest {
protected:
    // The object p is a local of the prelude, so the rows of the table share no record and may
    // come in any order. The helper rect flattens the returned table into four numbers that can be
    // compared as text.
    PolygonInfoFieldsTest()
        : LuaCallTest(
              "local p = cc.PolygonInfo:new()\n"
              "local function rect() local r = p.rect return r.x, r.y, r.width, r.height end\n") {}
};

TEST_F(PolygonInfoFieldsTest, RectAndFilenameReadAndWriteTheRecord) {
    // Writing a rect replaces the whole value: after {1, 2, 3, 4}, assigning {y = 7} gives 0, 7,
    // 0, 0 and not 1, 7, 3, 4. A value that is no table leaves the old rect. The file name follows
    // other rules: nil clears it, a number becomes text, and a table or a boolean is ignored. A
    // setter called with the wrong number of arguments does nothing, without an error, while a
    // wrong self raises one.
    expectTable({
        {"return rect()", "0, 0, 0, 0"},
        {"return p.filename == '', type(p.rect)", "true, table"},
        {"p.rect = {x = 1, y = 2, width = 3.5, height = 4} return rect()", "1, 2, 3.5, 4"},
        {"p.rect = {x = 1, y = 2, width = 3, height = 4} p.rect = {y = 7} return rect()", "0, 7, 0, 0"},
        {"p.rect = {x = 1, y = 2, width = 3, height = 4} p.rect = 5 return rect()", "1, 2, 3, 4"},
        {"p.rect = {x = 1, y = 2, width = 3, height = 4} p.rect = nil return rect()", "1, 2, 3, 4"},
        {"p.filename = 'a.png' return p.filename", "a.png"},
        {"p.filename = 'a.png' p.filename = nil return p.filename == ''", "true"},
        {"p.filename = 12 return p.filename", "12"},
        {"p.filename = 'a.png' p.filename = {} p.filename = true return p.filename", "a.png"},
        // A setter acts with exactly the object and the value.
        {"local set = cc.PolygonInfo['.set'] set.filename(p, 'x', 'y') set.rect(p, {x = 9}, 1) "
         "set.filename(p) return p.filename == '', rect()",
         "true, 0, 0, 0, 0"},
        {"return err(cc.PolygonInfo['.get'].rect, cc.Node:create())",
         "invalid 'self' in function 'lua_veng_PolygonInfo_getRect'"},
        {"return err(cc.PolygonInfo['.set'].filename, nil, 'x')",
         "invalid 'self' in function 'lua_veng_PolygonInfo_setFilename'"},
    });
}

// Engine records whose destruction the tests count.
int g_destroyed = 0;
// The base destructor is virtual, as override requires, so deleting through a base pointer still
// reaches this counter. The counter is shared with the type below, and a test must reset it before
// use.
struct CountedPolygonInfo : veng::PolygonInfo {
    ~CountedPolygonInfo() override { ++g_destroyed; }
};
struct CountedProperties : veng::Properties {
    ~CountedProperties() override { ++g_destroyed; }
};

class CollectorsTest : public bindings_test::LuaCallTest {
protected:
    CollectorsTest() : LuaCallTest("") {}

    // Hands Lua an object it owns, as the Lua-owned creators do.
    void pushOwned(void* object, const char* luaClass, const char* name) {
        // The push alone does not make Lua the owner; registering the value at the top of the
        // stack does, and without it the collector would leave the object alone. Storing the value
        // in a global then pops it, so a chunk can drop the last reference by setting the name to
        // nil.
        tolua_pushusertype(L, object, luaClass);
        tolua_register_gc(L, lua_gettop(L));
        lua_setglobal(L, name);
    }
};

TEST_F(CollectorsTest, EachLuaOwnedObjectIsDestroyedOnce) {
    g_destroyed = 0;
    pushOwned(new CountedPolygonInfo(), "cc.PolygonInfo", "info");
    pushOwned(new CountedProperties(), "cc.Properties", "props");
    // Clearing the globals makes both objects unreachable. The second collection gives a repeated
    // destruction the chance to show, since the count must still be 2 after it.
    EXPECT_EQ("", run("info, props = nil, nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(2, g_destroyed);

    // Collected by hand first: the userdata keeps a null pointer, which the
    // collector, called again or by the garbage collector, ignores.
    pushOwned(new CountedPolygonInfo(), "cc.PolygonInfo", "info");
    pushOwned(new CountedProperties(), "cc.Properties", "props");
    // Each collector is called twice by hand and the garbage collector runs afterwards, yet the
    // shared count goes from 2 to 4, one step per object.
    EXPECT_EQ("true, true", run("local ci, cp = cc.PolygonInfo['.collector'], cc.Properties['.collector'] "
                                "ci(info) cp(props) ci(info) cp(props) "
                                "local n1, n2 = tolua.isnull(info), tolua.isnull(props) "
                                "info, props = nil, nil collectgarbage() collectgarbage() return n1, n2"));
    EXPECT_EQ(4, g_destroyed);

    // Empties the record of earlier calls, so that the count below belongs to the one object made
    // in the next chunk.
    veng::CallRecorder::clear();
    EXPECT_EQ("",
              run("local a = cc.AutoPolygon:new('outline.png') a = nil collectgarbage() collectgarbage()"));
    const auto& calls = veng::CallRecorder::calls();
    // Matches the start of each entry, so text recorded after the destructor's name does not
    // matter. Exactly one match rules out both a leak and a second destruction.
    EXPECT_EQ(1, std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
                  return c.rfind("AutoPolygon::~AutoPolygon", 0) == 0;
              }));
}

}  // namespace

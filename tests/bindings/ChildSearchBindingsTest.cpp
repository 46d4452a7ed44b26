// Searches of a node's descendants by pattern from a script: the walk of
// enumerateChildren and the table of cc.utils:findChildren, each form of
// pattern on one small tree, the stop on a true answer, patterns that do
// not read, and callbacks that change the tree as the walk goes on.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"

namespace {

// The tree, by tags (root 0), each node named by its letter:
//
//   0 ─┬─ x1 ─┬─ y2
//      │      └─ x3 ── y4
//      ├─ y5
//      ├─ z6 ── y7
//      └─ w8 ── x9 ── y10
//
// walk(p) and find(p) give the tags found, in order, through
// enumerateChildren and findChildren.
const char* kChildSearchPrelude =
    "local function tree()\n"
    "  local nodes = {[0] = cc.Node:create()}\n"
    "  local function add(parent, tag, name)\n"
    "    local n = cc.Node:create() n:setName(name) n:setTag(tag) nodes[parent]:addChild(n) nodes[tag] = n\n"
    "  end\n"
    "  add(0, 1, 'x') add(1, 2, 'y') add(1, 3, 'x') add(3, 4, 'y') add(0, 5, 'y')\n"
    "  add(0, 6, 'z') add(6, 7, 'y') add(0, 8, 'w') add(8, 9, 'x') add(9, 10, 'y')\n"
    "  nodes[0]:setTag(0)\n"
    "  return nodes[0], nodes\n"
    "end\n"
    "local function tags(list) local t = {} for i, n in ipairs(list) do t[i] = n:getTag() end\n"
    "  return table.concat(t, ' ') end\n"
    "local function walk(root, pattern) local seen = {}\n"
    "  root:enumerateChildren(pattern, function(n) seen[#seen + 1] = n return false end)\n"
    "  return tags(seen) end\n"
    "local function find(root, pattern) return tags(cc.utils:findChildren(root, pattern)) end\n"
    "local function both(pattern) local root = tree() return walk(root, pattern), find(root, pattern) end\n" BINDINGS_TEST_STORED_FUNCTIONS;

class ChildSearchBindingsTest : public bindings_test::LuaCallTest {
protected:
    ChildSearchBindingsTest() : LuaCallTest(kChildSearchPrelude) {}
};

TEST_F(ChildSearchBindingsTest, EachFormOfPatternFindsItsNodesInTheWalksOrder) {
    struct Case {
        const char* pattern;
        const char* tags;
    };
    const Case cases[] = {
        // A plain name: the direct children of that name.
        {"x", "1"},
        {"y", "5"},
        // Each level is a regular expression over whole names.
        {"[xz]", "1 6"},
        {".", "1 5 6 8"},
        {"x|w", "1 8"},
        {"[[:alpha:]]+", "1 5 6 8"},
        {"x.", ""},
        // A level down for each "/".
        {"x/y", "2"},
        {"x/x/y", "4"},
        {"x/[^y]", "3"},
        {"[xz]/y", "2 7"},
        {"w/x/y", "10"},
        // "//": the whole subtree, a node before its children.
        {"//y", "2 4 5 7 10"},
        {"//x/y", "2 4 10"},
        {"//[xz]/y", "2 4 7 10"},
        {"//x/x/y", "4"},
        {"//.*", "1 2 3 4 5 6 7 8 9 10"},
        // "..": the parent of what the rest finds, once each.
        {"x/..", "0"},
        {"//x/..", "0 1 8"},
        {"//y/..", "1 3 0 6 9"},
        {"w/x/y/..", "9"},
        // Nothing found.
        {"q", ""},
        {"//q/..", ""},
        {"y/y", ""},
    };
    for (const Case& c : cases) {
        const std::string tags = c.tags;
        EXPECT_EQ(tags + ", " + tags, run(std::string("return both('") + c.pattern + "')")) << c.pattern;
    }
}

TEST_F(ChildSearchBindingsTest, TheWalkStopsAtATrueAnswerAndReleasesTheFunction) {
    expectTable({
        {"local root = tree() local before, seen = ids(), {} "
         "local r = root:enumerateChildren('//y', function(n) seen[#seen + 1] = n return n:getTag() == 4 end) "
         "return rawequal(r, root), tags(seen), ids() - before",
         "true, 2 4, 0"},
        // Any true value stops it; nil and false go on.
        {"local root, seen = tree(), {} "
         "root:enumerateChildren('//x/..', function(n) seen[#seen + 1] = n if n:getTag() == 1 then return 1 end end) "
         "return tags(seen)",
         "0 1"},
    });
}

TEST_F(ChildSearchBindingsTest, APatternThatDoesNotReadIsAnErrorNamingIt) {
    const std::string longExpression = std::string(256, 'a') + "*";
    const std::string misplaced = "' does not read: '..' can only end a pattern, after a level";
    // A pattern as Lua source, and the error it raises: the regular
    // expression library's words for what it refuses.
    const std::pair<std::string, std::string> cases[] = {
        {"'[x'", "search pattern '[x' does not read: Unexpected character within '[...]' in regular expression"},
        {"'x('", "search pattern 'x(' does not read: Mismatched '(' and ')' in regular expression"},
        {"'x/(y'", "search pattern 'x/(y' does not read: Mismatched '(' and ')' in regular expression"},
        {"'[b-a]'", "search pattern '[b-a]' does not read: Invalid range in bracket expression."},
        {"'[[:nope:]]'", "search pattern '[[:nope:]]' does not read: Invalid character class."},
        {"'x{2,1}'", "search pattern 'x{2,1}' does not read: Invalid range in '{}' in regular expression"},
        {"'(x)\\\\1'", "search pattern '(x)\\1' does not read: back-references are not supported"},
        {"'..'", "search pattern '.." + misplaced},
        {"'//..'", "search pattern '//.." + misplaced},
        {"'x/../y'", "search pattern 'x/../y" + misplaced},
        {"'(?:(?:(?:a?){16}){16}){16}'",
         "search pattern '(?:(?:(?:a?){16}){16}){16}' does not read: an expression of more than 1024 elements"},
        {"string.rep('a', 256) .. '*'",
         "search pattern '" + longExpression + "' does not read: an expression longer than 256 bytes"},
    };
    for (const auto& [pattern, message] : cases)
        EXPECT_EQ(message + ", " + message + ", 0, 1",
                  run("local root = tree() local before = ids() "
                      "return err(root.enumerateChildren, root, " + pattern + ", function() end), "
                      "err(cc.utils.findChildren, cc.utils, root, " + pattern + "), ids() - before, "
                      "#cc.utils:findChildren(root, 'x/x')"))
            << pattern;
}

TEST_F(ChildSearchBindingsTest, CallbacksThatRemoveOrLetGoOfNodesDoNotChangeTheWalk) {
    lua_register(L, "drain", bindings_test::drainFromLua);
    expectTable({
        // Each node found takes itself off the tree: every one is called,
        // and none is left.
        {"local root, seen = tree(), {} "
         "root:enumerateChildren('//y', function(n) seen[#seen + 1] = n n:removeFromParent() return false end) "
         "return tags(seen), find(root, '//y'), find(root, '//.')",
         "2 4 5 7 10, , 1 3 6 8 9"},
        // The first call empties the tree, and the tree's nodes have no
        // other owner: those still to come are held for the walk, and go
        // once it is over.
        {"local root, seen = tree(), {} root:retain() "
         "root:enumerateChildren('//[xy]', function(n) "
         "  if #seen == 0 then root:removeAllChildren() drain() end "
         "  seen[#seen + 1] = n:getTag() .. (tolua.isnull(n) and '!' or '') .. n:getName() "
         "  return false end) "
         "local last = cc.utils:findChildren(root, '//.') drain() root:release() "
         "return table.concat(seen, ' '), #last",
         "1x 2y 3x 4y 5y 7y 9x 10y, 0"},
        // Parents found through ".." may go too.
        {"local root, seen = tree(), {} root:retain() "
         "root:enumerateChildren('//x/..', function(n) seen[#seen + 1] = n:getTag() "
         "  for _, child in ipairs(n:getChildren()) do child:removeFromParent() end drain() return false end) "
         "local left = root:getChildrenCount() root:release() "
         "return table.concat(seen, ' '), left",
         "0 1 8, 0"},
    });
}

}  // namespace

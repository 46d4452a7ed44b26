// The creators that take Lua lists and argument forms: Bezier and spline
// paths run on a node, object lists with values of other kinds among them,
// the menu item, label and sprite forms and their count messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// at() joins both coordinates into one string, so a position counts as a single result in the
// expected text. The fourth point of `four`, (99, 99), lies far from the others, so a path that
// wrongly used it would show in the end position. item() makes a new menu item on each call,
// because a node can have one parent at a time.
const char* kListCreatorsPrelude = BINDINGS_TEST_PLAY_ACTION
    "local function at(n) return n:getPositionX() .. ' ' .. n:getPositionY() end\n"
    "local four = {{x = 0, y = 10}, {x = 10, y = 10}, {x = 10, y = 0}, {x = 99, y = 99}}\n"
    "local function item() return cc.MenuItemFont:create('i') end\n";

// Table cases compare what Lua gets back. engineCall is for forms whose choice can't be read from
// the returned object, and compares the arguments that reached the engine instead.
class ListCreatorsTest : public bindings_test::LuaCallTest {
protected:
    ListCreatorsTest() : LuaCallTest(kListCreatorsPrelude) {}

    // The engine call a snippet made last.
    std::string engineCall(const char* code) {
        // The recorder keeps calls from earlier snippets, so without this a snippet that reaches
        // no recorded call would be answered with the previous one's.
        veng::CallRecorder::clear();
        // The snippet's results are dropped, including the "error: ..." text of a chunk that
        // fails. Such a failure shows up as an unexpected or empty recorded call.
        run(code);
        return veng::CallRecorder::last();
    }
};

// The By forms add the points to the node's start and the To forms take them as positions. From
// (5, 5), the third point (10, 0) ends BezierBy at 15 5 but BezierTo at 10 0. A fresh node starts
// at the origin, so there BezierBy also ends at 10 0.
TEST_F(ListCreatorsTest, PathsFollowTheirPoints) {
    // select('#', ...) tells no result (0) from a returned nil (1). Bezier creators return nothing
    // for fewer than three points, for a duration that is not a number, or for malformed points,
    // and raise only on a wrong argument count. The spline creators also raise on an empty list,
    // which is why CardinalSplineBy can report 3 while expecting 3. err() takes the bare function,
    // so the class is passed by hand in the place of self and is left out of the reported count.
    expectTable({
        // The first three points: two controls and the end; the fourth is
        // left out.
        {"local a = cc.BezierBy:create(1, four) return tolua.type(a), at(play(a))", "cc.BezierBy, 10 0"},
        {"local n = cc.Node:create() n:setPosition(5, 5) return at(play(cc.BezierBy:create(1, four), n))",
         "15 5"},
        {"local n = cc.Node:create() n:setPosition(5, 5) local a = cc.BezierTo:create(2, four) "
         "return tolua.type(a), a:getDuration(), at(play(a, n))",
         "cc.BezierTo, 2, 10 0"},
        {"return select('#', cc.BezierBy:create(1, {{x = 1, y = 1}, {x = 2, y = 2}})), "
         "select('#', cc.BezierTo:create(1, {})), select('#', cc.BezierBy:create('x', four)), "
         "select('#', cc.BezierBy:create(1, {{x = 1}, 5, {y = 2}}))",
         "0, 0, 0, 0"},
        {"return err(cc.BezierBy.create, cc.BezierBy, 1)",
         "cc.BezierBy:create has wrong number of arguments: 1, was expecting 2\n"},
        {"return err(cc.BezierTo.create, cc.BezierTo, 1, four, 3)",
         "cc.BezierTo:create has wrong number of arguments: 3, was expecting 2\n"},
        {"local a = cc.CatmullRomTo:create(2, four) return tolua.type(a), a:getDuration(), "
         "tolua.type(cc.CatmullRomBy:create(1, four)), tolua.type(cc.CardinalSplineBy:create(1, four, 0.5))",
         "cc.CatmullRomTo, 2, cc.CatmullRomBy, cc.CardinalSplineBy"},
        // No points at all is reported as a wrong count.
        {"return err(cc.CatmullRomBy.create, cc.CatmullRomBy, 1, {})",
         "cc.CatmullRomBy:create has wrong number of arguments: 2, was expecting 2\n"},
        {"return err(cc.CatmullRomTo.create, cc.CatmullRomTo, 1)",
         "cc.CatmullRomTo:create has wrong number of arguments: 1, was expecting 2\n"},
        {"return err(cc.CardinalSplineBy.create, cc.CardinalSplineBy, 1, {}, 1)",
         "cc.CardinalSplineBy:create has wrong number of arguments: 3, was expecting 3\n"},
        {"return err(cc.CardinalSplineBy.create, cc.CardinalSplineBy, 1, four)",
         "cc.CardinalSplineBy:create has wrong number of arguments: 2, was expecting 3\n"},
        {"return select('#', cc.CardinalSplineBy:create(1, four, 'x')), "
         "select('#', cc.CatmullRomBy:create(1, {5})), select('#', cc.CatmullRomTo:create({}, four))",
         "0, 0, 0"},
    });
}

// Entries of another class or kind are skipped without an error, and a nil among the arguments
// does not end the list. The objects behind it must still arrive, which the durations and child
// counts show.
TEST_F(ListCreatorsTest, ObjectListsKeepTheirClassesObjects) {
    // A sequence lasts the sum of its actions, 1 + 2 = 3, so losing b after the nil would give 1.
    // A spawn lasts as long as its longest action: 2 for a and b, 4 once a delay of 4 joins them.
    // An empty or unusable spawn list still gives one result, unlike the Bezier creators' none.
    // cc.Menu.create called without even its class counts -1, since self is subtracted from the
    // arguments. The toggle keeps two of its four arguments, so index 2 selects nothing. A
    // cc.PolygonInfo makes cc.LayerMultiplex raise, while a number or a plain node does not.
    expectTable({
        {"local a, b = cc.DelayTime:create(1), cc.DelayTime:create(2) "
         "local s, t = cc.Sequence:create({a, b}), cc.Sequence:create(a, b) "
         "return tolua.type(s), s:getDuration(), t:getDuration()",
         "cc.Sequence, 3, 3"},
        {"local a, b = cc.DelayTime:create(1), cc.DelayTime:create(2) "
         "return cc.Sequence:create(a, nil, b):getDuration(), cc.Sequence:create(a, 'x', cc.Node:create(), b)"
         ":getDuration(), cc.Sequence:create({a, 5, cc.Node:create(), b}):getDuration()",
         "3, 3, 3"},
        {"local a, b = cc.DelayTime:create(1), cc.DelayTime:create(2) local s = cc.Spawn:create(a, nil, b) "
         "return tolua.type(s), s:getDuration(), cc.Spawn:create({a}):getDuration(), "
         "cc.Spawn:create({b, a, cc.DelayTime:create(4)}):getDuration()",
         "cc.Spawn, 2, 1, 4"},
        {"return select('#', cc.Spawn:create({})), select('#', cc.Spawn:create(5))", "1, 1"},
        {"return err(cc.Sequence.create, cc.Sequence)",
         "cc.Sequence:create has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(cc.Spawn.create, cc.Spawn)",
         "cc.Spawn:create has wrong number of arguments: 0, was expecting 1\n"},
        {"local m = cc.Menu:create() return tolua.type(m), m:getChildrenCount()", "cc.Menu, 0"},
        {"return cc.Menu:create(item(), 'x', cc.Node:create(), nil, item()):getChildrenCount()", "2"},
        {"return err(cc.Menu.create)", "create wrong number of arguments: -1, was expecting 0\n"},
        {"local t = cc.MenuItemToggle:create(item(), 'x', cc.Node:create(), item()) "
         "local first, index = tolua.type(t:getSelectedItem()), t:getSelectedIndex() "
         "t:setSelectedIndex(1) local second = tolua.type(t:getSelectedItem()) t:setSelectedIndex(2) "
         "return tolua.type(t), first, index, second, t:getSelectedItem()",
         "cc.MenuItemToggle, cc.MenuItemFont, 0, cc.MenuItemFont, nil"},
        {"return err(cc.MenuItemToggle.create, cc.MenuItemToggle)",
         "cc.MenuItemToggle:create has wrong number of arguments: 0, was expecting 1\n"},
        {"local m = cc.LayerMultiplex:create(cc.Layer:create(), 5, cc.Node:create()) "
         "return tolua.type(m), m:getChildrenCount()",
         "cc.LayerMultiplex, 1"},
        {"return err(cc.LayerMultiplex.create, cc.LayerMultiplex, cc.Layer:create(), cc.PolygonInfo:new())",
         "error in tolua_veng_LayerMultiplex_create \n"},
        {"return err(cc.LayerMultiplex.create, cc.LayerMultiplex)",
         "cc.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n"},
    });
}

// The image item takes no, two or three names. One or four raise, and the message says it was
// expecting 0 in both cases. The label and sprite items still get created when an argument is of
// the wrong class, with nil in that place.
TEST_F(ListCreatorsTest, MenuItemsTakeTheirForms) {
    // rawequal bypasses any __eq metamethod, so true means that the getter gave back the very
    // userdata that was passed in. The expected text "go, 12, " ends in a separator because the
    // third label's text is empty. A sprite item made from two sprites has no disabled image,
    // while the third sprite, when given, becomes it.
    expectTable({
        {"return tolua.type(cc.MenuItemImage:create()), tolua.type(cc.MenuItemImage:create('a.png', "
         "'b.png')), "
         "tolua.type(cc.MenuItemImage:create('a.png', 'b.png', 'c.png'))",
         "cc.MenuItemImage, cc.MenuItemImage, cc.MenuItemImage"},
        {"return err(cc.MenuItemImage.create, cc.MenuItemImage, 'a.png')",
         "cc.MenuItemImage:create has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(cc.MenuItemImage.create, cc.MenuItemImage, 1, 2, 3, 4)",
         "cc.MenuItemImage:create has wrong number of arguments: 4, was expecting 0\n"},
        // Texts as tolua reads them: a number's text, else the empty text.
        {"return cc.MenuItemFont:create('go'):getLabel():getString(), "
         "cc.MenuItemFont:create(12):getLabel():getString(), "
         "cc.MenuItemFont:create({}):getLabel():getString()",
         "go, 12, "},
        {"return err(cc.MenuItemFont.create, cc.MenuItemFont)",
         "cc.MenuItemFont:create has wrong number of arguments: 0, was expecting 1\n"},
        {"local label = cc.Label:create() local i = cc.MenuItemLabel:create(label) "
         "return tolua.type(i), rawequal(i:getLabel(), label), i:getLabel() == nil and 'none' or 'some'",
         "cc.MenuItemLabel, true, some"},
        // An object of another class reaches the engine as no label.
        {"local i = cc.MenuItemLabel:create(cc.DelayTime:create(1)) return tolua.type(i), i:getLabel()",
         "cc.MenuItemLabel, nil"},
        {"return err(cc.MenuItemLabel.create, cc.MenuItemLabel)",
         "cc.MenuItemLabel:create has wrong number of arguments: 0, was expecting 1\n"},
        {"local a, b, c = cc.Sprite:create(), cc.Sprite:create(), cc.Sprite:create() "
         "local i, j = cc.MenuItemSprite:create(a, b), cc.MenuItemSprite:create(a, b, c) "
         "return tolua.type(i), i:getDisabledImage(), rawequal(j:getDisabledImage(), c), "
         "cc.MenuItemSprite:create(cc.DelayTime:create(1), b):getNormalImage()",
         "cc.MenuItemSprite, nil, true, nil"},
        {"return err(cc.MenuItemSprite.create, cc.MenuItemSprite, cc.Sprite:create())",
         "cc.MenuItemSprite:create has wrong number of arguments: 1, was expecting 3\n"},
    });
}

// The form is picked by the kinds of the arguments as well as their number. A leading table
// selects the configuration form and a leading text the text-and-font form, and the recorded
// argument order tells the two apart.
TEST_F(ListCreatorsTest, LabelsAndSpritesChooseTheirForm) {
    // The text-and-font form passes zero dimensions and alignments 0 when
    // they are absent; the configuration form alignment 1 and width 0.
    EXPECT_EQ("Label::createWithTTF(\"hi\", \"f.ttf\", 12, 0, 0, 0, 0)",
              engineCall("cc.Label:createWithTTF('hi', 'f.ttf', 12)"));
    // The dimensions table is spread into width 5 and height 6, followed by the two alignments 1
    // and 2. The size 12.5 shows that fractions are kept.
    EXPECT_EQ("Label::createWithTTF(\"hi\", \"f.ttf\", 12.5, 5, 6, 1, 2)",
              engineCall("cc.Label:createWithTTF('hi', 'f.ttf', 12.5, {width = 5, height = 6}, 1, 2)"));
    // The configuration form is recorded as font file, size, text, alignment and width, so the
    // trailing 1 and 0 are the defaults.
    EXPECT_EQ("Label::createWithTTF(\"f.ttf\", 10, \"hi\", 1, 0)",
              engineCall("cc.Label:createWithTTF({fontFilePath = 'f.ttf', fontSize = 10}, 'hi')"));
    // Alignment comes before width: 2 is the alignment and 30 the width.
    EXPECT_EQ("Label::createWithTTF(\"f.ttf\", 10, \"hi\", 2, 30)",
              engineCall("cc.Label:createWithTTF({fontFilePath = 'f.ttf', fontSize = 10}, 'hi', 2, 30)"));
    // A text call with a table where the size belongs is no text form.
    EXPECT_EQ("Label::createWithTTF(\"\", 0, \"f.ttf\", 0, 0)",
              engineCall("cc.Label:createWithTTF({}, 'f.ttf', 0)"));
    // An explicit nil counts as an argument, so this reaches the file name form with an empty
    // text.
    EXPECT_EQ("Sprite::create(\"\")", engineCall("cc.Sprite:create(nil)"));
    // A number passes as a text, as Lua converts between the two, and arrives as "7".
    EXPECT_EQ("Sprite::create(\"7\")", engineCall("cc.Sprite:create(7)"));
    // The rectangle table is read by field name and handed over as x, y, width, height.
    EXPECT_EQ("Sprite::create(\"a.png\", 1, 2, 3, 4)",
              engineCall("cc.Sprite:create('a.png', {x = 1, y = 2, width = 3, height = 4})"));
    // The recorder notes the object's class in angle brackets, not its contents.
    EXPECT_EQ("Sprite::create(<PolygonInfo>)", engineCall("cc.Sprite:create(cc.PolygonInfo:new())"));
    // Messages are compared to the last character: the label's end in a newline and a space, the
    // sprite's in neither. A right count with a wrong kind, such as 'a.png' with 5, still raises
    // the count message, hence "2, was expecting 2". A missing font or image file is no error but
    // gives nil, while a number in the place of the label's configuration gives no result at all.
    expectTable({
        {"return err(cc.Label.createWithTTF, cc.Label, {})",
         "cc.Label:createWithTTF has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(cc.Label.createWithTTF, cc.Label, 'a', 'b', 'c', 'd', 'e')",
         "cc.Label:createWithTTF has wrong number of arguments: 5, was expecting 2\n "},
        {"return select('#', cc.Label:createWithTTF(5, 'hi')), cc.Label:createWithTTF('hi', 'missing.ttf', "
         "12)",
         "0, nil"},
        {"return tolua.type(cc.Sprite:create()), tolua.type(cc.Sprite:create(cc.PolygonInfo:new())), "
         "cc.Sprite:create('missing.png')",
         "cc.Sprite, cc.Sprite, nil"},
        {"return err(cc.Sprite.create, cc.Sprite, cc.Node:create())",
         "cc.Sprite:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(cc.Sprite.create, cc.Sprite, 'a.png', 5)",
         "cc.Sprite:create has wrong number of arguments: 2, was expecting 2"},
        {"return err(cc.Sprite.create, cc.Sprite, 1, 2, 3)",
         "cc.Sprite:create has wrong number of arguments: 3, was expecting 2"},
    });
}

}  // namespace

// CBitop and CTools through their Lua classes.
#include "AppTestSupport.h"

#include "app/CTools.h"
#include "engine/veng.h"
#include "platform/MacAddress.h"
#include "runtime/LuaTypeNames.h"
#include "tests/support/HeadlessStage.h"

#include <gtest/gtest.h>

using apptest::runLua;
using CBitopTest = apptest::ClientLuaTest;
// Adds a stage to the Lua fixture, for the cursor test needs a view; the stage exists only once a
// test calls openStage.
class CToolsTest : public apptest::ClientLuaTest, protected test_support::HeadlessStage {};

TEST_F(CBitopTest, ThirtyTwoBitOperationsWithTruncatedOperands) {
    // Fractions are cut toward zero: 2.9 and -2.9 become 2 and -2, whose exclusive or is -4. NaN
    // and numbers beyond 32 bits become -2147483648, which is why 4294967295 and 1 give 0 and not
    // 1. Numeric strings are accepted. The last row uses a dot, so 1 takes the place of self and
    // only one operand is left.
    apptest::expectLuaCases(L, {
                                   {"return CBitop:bitand(7, 12)", true, "4"},
                                   {"return CBitop:bitnot(0)", true, "-1"},
                                   {"return CBitop:bitor(-2147483648, 1)", true, "-2147483647"},
                                   {"return CBitop:bitand(4294967295, 1)", true, "0"},
                                   {"return CBitop:bitxor(2.9, -2.9)", true, "-4"},
                                   {"return CBitop:bitor(0x7FFFFFFF, 0)", true, "2147483647"},
                                   {"return CBitop:bitnot(2147483647)", true, "-2147483648"},
                                   {"return CBitop:bitxor(-1, 1)", true, "-2"},
                                   {"return CBitop:bitand('12', 4)", true, "4"},
                                   {"return CBitop:bitand(0/0, -1)", true, "-2147483648"},
                                   {"return CBitop:bitand(1)", false, "error in function 'bitand'."},
                                   {"return CBitop:bitor(1, 2, 3)", false, "error in function 'bitor'."},
                                   {"return CBitop:bitnot({})", false, "error in function 'bitnot'."},
                                   {"return CBitop.bitxor(1, 2)", false, "error in function 'bitxor'."},
                               });
}

TEST_F(CToolsTest, LuaFunctionsCountTheirArguments) {
    // A wrong count and a wrong type fail with different messages, and scripts see these texts, so
    // they are compared exactly, down to the trailing newline and space. A number passes where a
    // string is wanted, as usual in Lua, but a boolean does not. A successful call returns the
    // class itself.
    apptest::expectLuaCases(
        L, {
               {"return CTools:setSystemCursor()", false,
                "CTools:setSystemCursor has wrong number of arguments: 0, was expecting 1\n "},
               {"return CTools:getMacAddress(1)", false,
                "CTools:getMacAddress has wrong number of arguments: 1, was expecting 0\n "},
               {"return CTools:openAndroidWebView()", false,
                "CTools:openAndroidWebView has wrong number of arguments: 0, was expecting 1\n "},
               {"return CTools:setSystemCursor({})", false,
                "invalid arguments in function 'lua_Tools_CTools_setSystemCursor'"},
               {"return CTools:openAndroidWebView(true)", false,
                "invalid arguments in function 'lua_Tools_CTools_openAndroidWebView'"},
               {"return CTools:openAndroidWebView('x') == CTools", true, "true"},
               {"return CTools:openAndroidWebView(5) == CTools", true, "true"},
           });
    // The address is the first wired adapter's, the same on every call.
    CTools::clearCache();
    // The expected address comes straight from the platform layer, after the cache is emptied so
    // that no earlier value can answer. On a machine without a suitable adapter, both sides are
    // empty strings.
    const std::string expected = platform::firstEthernetAddress(platform::listNetworkAdapters());
    EXPECT_EQ(runLua(L, "return CTools:getMacAddress()").text, expected);
    EXPECT_EQ(CTools::getMacAddress(), expected);
    // Registered under its run-time type name and its plain name.
    CTools tools;
    // The "?" is the fallback name, so getting "CTools" proves that the lookup by run-time type
    // found an entry.
    EXPECT_STREQ(lookup_lua_type_name(L, &tools, "?"), "CTools");
    EXPECT_EQ(luaTypeByClassName(L)["CTools"], "CTools");
}

TEST_F(CToolsTest, SetSystemCursorReachesTheDirectorsView) {
    // The cursor call acts on the director's view, so the stage must be open first.
    ASSERT_TRUE(openStage("test"));
    EXPECT_EQ(runLua(L, "return CTools:setSystemCursor(2) == CTools").text, "true");
    EXPECT_EQ(view->getStanderCursor(), 2);
    // 0.9 is cut to 0. The cursor was 2 before, so reading 0 shows that this call took effect.
    EXPECT_EQ(runLua(L, "return CTools:setSystemCursor(0.9) == CTools").text, "true");
    EXPECT_EQ(view->getStanderCursor(), 0);
}

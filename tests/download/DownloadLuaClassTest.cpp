// The Lua class "CDownLoad": argument rules, results and error texts.
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "download/CDownLoad.h"
#include "runtime/tolua_fix.h"
#include "tests/support/LuaSnippet.h"

namespace {

// Runs the Lua class through real snippets and checks what a script gets to see: results, raised
// messages, which handler functions are still held, and the events that arrive. The table test
// goes through eval, the other tests through the fixture's lua and submit. The fixture has already
// registered a recorder for each kind 0 to 4, so a successful registration here replaces one of
// them. Tests that download have to pump frames before they read the events.
class DownloadLuaClass : public dltest::DownloadFixture {
protected:
    // Runs `return <expression>`: the first result as text, or the error message.
    std::string eval(const std::string& expression, bool* failed) {
        const test_support::SnippetResult result = test_support::runSnippet(L(), "return " + expression);
        *failed = !result.ok;
        return result.first();
    }
};

// The rows share one Lua state and one service and run in order. A call with a dot lacks the
// hidden self argument, which is why `CDownLoad.getInstance()` raises. 4.7 is accepted because it
// truncates to 4, the highest kind, while 5 and -1 fall outside. A nil among the first three texts
// of sumbitTask gives -1 instead of an error, and stopping an unknown name still gives 1.
TEST_F(DownloadLuaClass, MethodsAnswerOrRaiseTheirTexts) {
    const struct {
        const char* expression;
        const char* expected;  // the result as text, or a piece of the error message
        bool raises;
    } cases[] = {
        {"rawequal(CDownLoad:getInstance(), CDownLoad:getInstance())", "true", false},
        {"CDownLoad.getInstance()", "error in function 'getInstance'.", true},
        {"CDownLoad:getInstance(1)", "error in function 'getInstance'.", true},
        {"dl:registerCallFunc(5, print)", "-1", false},
        {"dl:registerCallFunc(-1, print)", "-1", false},
        {"dl:registerCallFunc(4.7, print)", "1", false},
        {"dl:registerCallFunc(0, nil)", "error in function 'registerCallFunc'.", true},
        {"dl:registerCallFunc(0, 'print')", "error in function 'registerCallFunc'.", true},
        {"dl:registerCallFunc('x', print)", "error in function 'registerCallFunc'.", true},
        {"dl:registerCallFunc(0, print, 1)", "error in function 'registerCallFunc'.", true},
        {"dl:sumbitTask(nil, 'f', '', 1, '', 'n', '')", "-1", false},
        {"dl:sumbitTask('u', nil, '', 1, '', 'n', '')", "-1", false},
        {"dl:sumbitTask('u', 'f', nil, 1, '', 'n', '')", "-1", false},
        {"dl:sumbitTask('u', 'f', '', 1, '', 'n')", "error in function 'sumbitTask'.", true},
        {"dl:sumbitTask('u', 'f', '', 'one', '', 'n', '')", "error in function 'sumbitTask'.", true},
        {"dl:sumbitTask('u', 'f', '', 1, '', 'n', '', 1)", "error in function 'sumbitTask'.", true},
        {"dl:terminateCurrentTask()", "-1", false},
        {"dl:terminateCurrentTask(1)", "error in function 'terminateCurrentTask'.", true},
        {"dl:terminateTask(nil)", "-1", false},
        {"dl:terminateTask('nobody')", "1", false},
        {"dl:terminateTask({})", "error in function 'terminateTask'.", true},
        {"dl:terminateAllTask()", "1", false},
        {"CDownLoad.terminateAllTask({})", "error in function 'terminateAllTask'.", true},
        {"CDownLoad.registerCallFunc(nil, 0, print)", "invalid 'self' in function 'registerCallFunc'", true},
        {"CDownLoad.sumbitTask(nil, 'u', 'f', '', 1, '', 'n', '')", "invalid 'self' in function 'sumbitTask'",
         true},
        {"CDownLoad.terminateCurrentTask(nil)", "invalid 'self' in function 'terminateCurrentTask'", true},
        {"CDownLoad.terminateTask(nil, 'n')", "invalid 'self' in function 'terminateTask'", true},
        {"CDownLoad.terminateAllTask(nil)", "invalid 'self' in function 'terminateAllTask'", true},
    };
    for (const auto& c : cases) {
        bool failed = false;
        const std::string result = eval(c.expression, &failed);
        EXPECT_EQ(failed, c.raises) << c.expression << " -> " << result;
        if (c.raises) {
            // A raised message can carry more text around the piece, so this searches for it,
            // whereas a normal result has to match whole.
            EXPECT_NE(result.find(c.expected), std::string::npos) << c.expression << " -> " << result;
        } else {
            EXPECT_EQ(result, c.expected) << c.expression;
        }
    }
    // Refused submissions must leave no task behind, and no row above submits a valid one.
    EXPECT_EQ(CDownLoad::getInstance()->runningTaskCount(), 0u);
}

TEST_F(DownloadLuaClass, ReplacingAHandlerReleasesTheEarlierOne) {
    // Both functions are globals and stay alive in Lua, so a nil found below means that the id was
    // released, not that the function was collected.
    lua("first = function() end; second = function() end; dl:registerCallFunc(1, first)");
    // Has to be read before the next registration, which moves the last id on.
    const int firstId = toluafix_last_function_id();
    // 1.9 is truncated to kind 1, so it replaces the handler registered above.
    lua("assert(dl:registerCallFunc(1.9, second) == 1)");
    // Pushes one value either way, nil for a released id, so the pop after it keeps the stack
    // balanced.
    toluafix_push_function(L(), firstId);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
    toluafix_push_function(L(), toluafix_last_function_id());
    EXPECT_TRUE(lua_isfunction(L(), -1));
    lua_pop(L(), 1);
}

// A handler that is refused (a kind outside 0..4, or no service object) is
// stored no longer than the call: refused registrations never pile up functions.
TEST_F(DownloadLuaClass, ARefusedHandlerIsNotKept) {
    // 2147483648 is one above the largest 32-bit int, so it must be refused and not wrap into some
    // other kind. The last call raises for its nil self; pcall catches that, as lua() would
    // otherwise fail the test.
    for (const char* call :
         {"dl:registerCallFunc(5, function() end)", "dl:registerCallFunc(-1, function() end)",
          "dl:registerCallFunc(2147483648, function() end)",
          "pcall(CDownLoad.registerCallFunc, nil, 0, function() end)"}) {
        SCOPED_TRACE(call);
        lua(call);
        // On the first call this also shows that the refused function did get an id: without one,
        // the last id would be that of a live recorder and the nil check would fail.
        toluafix_push_function(L(), toluafix_last_function_id());
        EXPECT_TRUE(lua_isnil(L(), -1));
        lua_pop(L(), 1);
    }
}

TEST_F(DownloadLuaClass, NilTextsOfMarkNameAndExtraReadAsEmpty) {
    // Written as Lua code because submit takes strings and cannot pass nil.
    lua("assert(dl:sumbitTask('" + server().url("/bytes/3") + "', 'f', '', 1, nil, nil, nil) == 0)");
    ASSERT_TRUE(pumpUntilFinished(1));
    // The recorder joins its values with single spaces, so empty texts show up as bare spaces:
    // "processed", "f", "" and "" become "processed f" with two spaces after it.
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded f ", "processed f  ", "completed f "}));
}

TEST_F(DownloadLuaClass, AHandlerErrorIsSwallowedAndTheServiceGoesOn) {
    // Kind 2 is "downloaded". The failing function replaces that recorder, so the expected events
    // hold no downloaded lines.
    lua("dl:registerCallFunc(2, function() error('boom') end)");
    ASSERT_EQ(submit(server().url("/bytes/3"), "a", "", 1, "", "a"), 0);
    // The second task shows that the error in the first one's handler did not stop later work.
    ASSERT_EQ(submit(server().url("/bytes/3"), "b", "", 1, "", "b"), 0);
    ASSERT_TRUE(pumpUntilFinished(2));
    EXPECT_EQ(eventsWithoutProgress(), (std::vector<std::string>{"processed a  a", "completed a a",
                                                                 "processed b  b", "completed b b"}));
}

}  // namespace

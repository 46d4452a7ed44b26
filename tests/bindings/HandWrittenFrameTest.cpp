// What the frame offers hand-written bindings beyond the generated ones:
// values read as Lua's own conversions read them, values that may be left
// out, the rest of the arguments, results pushed by the binding, refusals
// with a particular text, rules that do nothing where the frame raises,
// counts tested before self, a binding standing in front of another, the
// older classes' count messages and plain functions. Each case calls probe
// bindings set as globals, self passed as their first argument.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/2d/MenuItem.h"
#include "engine/2d/Node.h"
#include "runtime/HandWritten.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/generated/lua_class_names.h"
#include "tests/bindings/generated/probe/probe.h"

namespace {

using binding::Binding;
using binding::Form;
using veng::Probe;

// The prelude gives a script its own probe p, a local compiled in one chunk with the script. The
// functions that scripts call are globals set in SetUp. Most of them describe themselves in a
// Binding, whose texts and count turn up in the error messages, and hand a lambda to
// binding::method or binding::call. The lambda names the types it takes through c.list, and the
// handler inside either stores a number in the probe or answers a text, so a row can see what was
// read.
const char* kPrelude = "local p = cc.Probe:new()\n";

// Pushes `text` as the one result.
binding::Pushed answer(lua_State* L, const std::string& text) {
    // The length is passed along, so a text with a zero byte inside arrives whole.
    lua_pushlstring(L, text.data(), text.size());
    // The number is how many values on top of the Lua stack are the call's results.
    return {1};
}

// "%.14g" is the format Lua 5.1 uses for its own numbers, so a whole number shows no decimal
// point: 3.0 gives "3". The longest such text is well below 32 characters.
std::string text_of(double n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", n);
    return text;
}

// Reads five values of different types and writes them into one text, so a row shows how each was
// converted.
int looseValues(lua_State* L) {
    static constexpr Binding b{"cc.Probe:loose", "probe_loose", Form::Method, true, 5};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        return c.list<binding::Loose<int>, binding::Loose<bool>, binding::Loose<std::string>,
                      binding::Loose<const char*>, binding::Loose<veng::Node*>>(
            [&](int n, bool flag, const std::string& text, const char* ctext, veng::Node* node) {
                // The string is shown by its length, so that 'a\0b' must count 3 and not stop at
                // its zero byte. The C string and the node can be null, and each has a word for
                // that.
                return answer(c.L, text_of(n) + (flag ? " true " : " false ") + text_of(text.size()) + " " +
                                       (ctext ? ctext : "null") + (node ? " node" : " none"));
            });
    });
}

// The Binding's count of 1 is what the message reports, while the list takes one to three values.
int optionalValue(lua_State* L) {
    static constexpr Binding b{"cc.Probe:optional", "probe_optional", Form::Method, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        // The wrapper describes how the third value is read, and the handler receives a plain
        // std::optional<bool>.
        return c.list<int, std::optional<int>, std::optional<binding::Loose<bool>>>(
            [&](int first, std::optional<int> second, std::optional<bool> third) {
                // The third value has three outcomes: "none" when it was left out, "false" for an
                // explicit nil and "true" for a 0, because 0 counts as true in Lua.
                return answer(c.L, text_of(first) + " " + (second ? text_of(*second) : "none") + " " +
                                       (third ? (*third ? "true" : "false") : "none"));
            });
    });
}

// The 1 in Rest is the least number of arguments: rest(p) is refused for its count, while rest(p,
// 1, 'a', {}, true) gathers four values.
int restOfValues(lua_State* L) {
    static constexpr Binding b{"cc.Probe:rest", "probe_rest", Form::Method, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        return c.list<binding::Rest<veng::ValueVector, 1>>(
            [&](const veng::ValueVector& values) { return answer(c.L, text_of(values.size())); });
    });
}

// The lists are tried from left to right, and || stops at the first that takes the call. The empty
// list handles nodes(p); with arguments it declines, and the second list gathers those that are
// nodes.
int restOfNodes(lua_State* L) {
    static constexpr Binding b{"cc.Probe:nodes", "probe_nodes", Form::Method, true, 0};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        return c.list<>([&] { return answer(c.L, "none"); }) ||
               c.list<binding::Rest<binding::Element<veng::Node>>>(
                   [&](const veng::Vector<veng::Node*>& nodes) {
                       return answer(c.L, text_of(nodes.size()));
                   });
    });
}

// Reads a whole vector of nodes where nodes above reads element by element. Both pass over a
// number, but here a userdata without an engine object makes the call fail.
int strictNodes(lua_State* L) {
    static constexpr Binding b{"cc.Probe:strictNodes", "probe_strictNodes", Form::Method, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        return c.list<binding::Rest<veng::Vector<veng::Node*>, 1>>(
            [&](const veng::Vector<veng::Node*>& nodes) { return answer(c.L, text_of(nodes.size())); });
    });
}

// AnyArguments takes whatever follows the first value without reading it. The handler returns
// nothing, and such a call answers self, which lets scripts chain calls.
int takesMore(lua_State* L) {
    static constexpr Binding b{"cc.Probe:more", "probe_more", Form::Method, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe* self) {
        return c.list<int, binding::AnyArguments>([self](int n, binding::AnyArguments) { self->setInt(n); });
    });
}

// The handler pushes its own results; the number in Pushed must equal the number of pushes, or Lua
// would take the wrong stack slots as results.
int twoResults(lua_State* L) {
    static constexpr Binding b{"cc.Probe:two", "probe_two", Form::Method, true, 0};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe* self) {
        return c.list<>([&] {
            lua_pushnumber(c.L, self->getInt());
            lua_pushstring(c.L, "second");
            return binding::Pushed{2};
        });
    });
}

// The leading string is not used; it shows that a refusal can depend on a later value.
int refusesNegative(lua_State* L) {
    static constexpr Binding b{"cc.Probe:positive", "probe_positive", Form::Method, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe* self) {
        return c.list<std::string, int>([&](const std::string&, int n) {
            // Returning here keeps setInt from running, so a refused call leaves the probe as it
            // was. With n = -2 the text reports 3 and -2.
            if (n < 0) return c.refuse<binding::raise_table_size_differs>(std::size_t{3}, n);
            self->setInt(n);
        });
    });
}

// Unlike the binding above, this one does not return after refusing.
int refusesEmpty(lua_State* L) {
    static constexpr Binding b{"cc.Probe:nonEmpty", "probe_nonEmpty", Form::Method, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        return c.list<std::string>([&](const std::string& text) {
            // The handler goes on to return 1, yet the call with '' is expected to raise the
            // refusal's text: once refused, the handler's result does not count.
            if (text.empty()) c.refuse<binding::raise_empty_table>();
            return 1;
        });
    });
}

// A rule set is a struct of constants that hide those of its base, so the frame picks the
// behaviour at compile time and rules not named here stay as FrameRules has them. With these, a
// value that does not read makes the call answer self and not raise.
struct AnswersSelfRules : binding::FrameRules {
    static constexpr binding::Unreadable unreadable = binding::Unreadable::AnswersSelf;
    static constexpr binding::Reading reading = binding::Reading::UntilUnreadable;
};

template <class CallRules>
int setUnder(lua_State* L, const Binding& b) {
    // The same setter is built for several rule sets, so differences between the bindings that use
    // it come from their rules alone.
    return binding::method<Probe, CallRules>(L, b, [](CallRules& c, Probe* self) {
        // The word template is needed because the type of c depends on CallRules; without it the <
        // after list would be parsed as a comparison.
        return c.template list<int>([self](int n) { self->setInt(n); });
    });
}

// A value that does not read ends the call without results and without setting anything. A wrong
// count and a wrong self still raise under these rules.
int setQuietly(lua_State* L) {
    static constexpr Binding b{"cc.Probe:setQuietly", "probe_setQuietly", Form::Method, true, 1};
    return setUnder<binding::QuietCall>(L, b);
}

// With 'x' the probe keeps its number and comes back as the result, just as after a call that
// succeeds; a script can tell the two apart only by reading the number.
int setAnsweringSelf(lua_State* L) {
    static constexpr Binding b{"cc.Probe:setAnsweringSelf", "probe_setAnsweringSelf", Form::Method, true, 1};
    return setUnder<binding::BasicCall<AnswersSelfRules>>(L, b);
}

// An accessor: called wrongly, it does nothing at all.
struct AccessorRules : binding::QuietRules {
    // QuietRules already keeps silent about a value that does not read. These two add the other
    // mistakes, a wrong count and a wrong self, which setQuietly above still reports.
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
    static constexpr binding::Misuse invalidSelf = binding::Misuse::Ignored;
};

// Gives no results even when it succeeds, so the tests look at getInt to see whether the number
// was stored.
int setAccessor(lua_State* L) {
    static constexpr Binding b{"cc.Probe:intValue", "probe_setIntValue", Form::Method, true, 1};
    return setUnder<binding::BasicCall<AccessorRules>>(L, b);
}

// The counts in braces are tested before self: a nil self with no argument gets the count message,
// and a nil self with one argument gets the message about self.
int countedFirst(lua_State* L) {
    static constexpr Binding b{"cc.Probe:countedFirst", "probe_countedFirst", Form::HandWritten, true, 1};
    return binding::method<Probe>(L, b, {1, 2}, [](binding::Call& c, Probe* self) {
        // The optional AnyArguments lets a second value through unread, so counts 1 and 2 share
        // this list.
        return c.list<int, std::optional<binding::AnyArguments>>(
            [self](int n, std::optional<binding::AnyArguments>) { self->setInt(n); });
    });
}

// Any value after self makes the call do nothing, before self is tested.
struct IgnoresValuesRules : binding::NoResultRules {
    // With the limit of 0 given below, a call such as noValue(nil, 2) ends here quietly, while
    // noValue(nil) has an allowed count and goes on to raise for its self.
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
};

// The handler stores 7, a number the rows do not set themselves, so it shows whether the handler
// ran.
int takesNoValue(lua_State* L) {
    static constexpr Binding b{"cc.Probe:noValue", "probe_noValue", Form::Method, true, 0};
    return binding::method<Probe, binding::BasicCall<IgnoresValuesRules>>(
        L, b, binding::ArgumentCounts::at_most(0),
        [](auto& c, Probe* self) { return c.template list<>([self] { self->setInt(7); }); });
}

// Answers a fixed word, so a row can tell which of two bindings took the call.
int generated(lua_State* L) {
    lua_pushstring(L, "generated");
    return 1;
}

// The binding in front takes calls with two arguments and a Probe, and leaves other counts to
// generated, as well as a self of another class. A nil self with two arguments raises, though, and
// so does a value that does not read: once the count and self fit, nothing is passed on.
int inFront(lua_State* L) {
    static constexpr Binding b{"cc.Probe:inFront", "probe_inFront", Form::Method, true, 2};
    return binding::method_or<Probe>(L, b, {2}, generated, [](binding::Call& c, Probe*) {
        return c.list<int, int>([&](int x, int y) { return answer(c.L, text_of(x + y)); });
    });
}

// The forms from here to bareCreate differ in the wording of the count message. This one has no
// "has" before "wrong number".
int ofClass(lua_State* L) {
    static constexpr Binding b{"cc.Probe:ofClass", "probe_ofClass", Form::MethodOfClass, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<int>([](int) {}); });
}

// The sixth field replaces the class name in the message. Its trailing space is wanted: together
// with the form's own space it gives "Probe  has" with two spaces.
int ofClassHas(lua_State* L) {
    static constexpr Binding b{
        "cc.Probe:ofClassHas", "probe_ofClassHas", Form::MethodOfClassHas, true, 1, "Probe "};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<int>([](int) {}); });
}

// Here the message starts with the full name, "cc.Probe:functionOfClass", where the two forms
// above quote the short method name.
int functionOfClass(lua_State* L) {
    static constexpr Binding b{"cc.Probe:functionOfClass", "probe_functionOfClass", Form::FunctionOfClass,
                               true, 0};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<>([] {}); });
}

// The message names Node although the binding belongs to Probe, because this form has the class in
// its fixed wording.
int inNode(lua_State* L) {
    static constexpr Binding b{"cc.Probe:inNode", "probe_inNode", Form::FunctionInNode, true, 0};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<>([] {}); });
}

// This message carries both names, the short one in quotes and the function's own,
// "tolua_probe_inFunction".
int inFunction(lua_State* L) {
    static constexpr Binding b{"cc.Probe:inFunction", "tolua_probe_inFunction", Form::CountInFunction, true,
                               1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<int>([](int) {}); });
}

// Goes through binding::call because there is no object yet: the script passes the class table
// cc.Probe first, and it is not counted as an argument.
int bareCreate(lua_State* L) {
    static constexpr Binding b{"cc.Probe:create", "probe_bareCreate", Form::BareCreate, true, 0};
    return binding::call(L, b, [](binding::Call& c) { return c.list<>([] {}); });
}

// The sixth field is left null so that the seventh can choose the message for a value that does
// not read; the count message keeps the form's wording.
int unparsed(lua_State* L) {
    static constexpr Binding b{"cc.Probe:unparsed",
                               "probe_unparsed",
                               Form::Method,
                               true,
                               1,
                               nullptr,
                               binding::Message::UnparsedParameters};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<int>([](int) {}); });
}

// Every value read before deciding: a value that does not read empties its
// optional and the binding answers what did.
int readsEvery(lua_State* L) {
    // readsEvery(p, {}, 4) answers "none 4": the table does not read as a number, but the next
    // value is still read, and the number 4 is taken as text. With plain types in the list the
    // same call would be refused.
    static constexpr Binding b{"cc.Probe:readsEvery", "probe_readsEvery", Form::Method, true, 2};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) {
        return c.list<binding::Maybe<int>, binding::Maybe<std::string>>(
            [&](std::optional<int> n, std::optional<std::string> text) {
                return answer(c.L, (n ? text_of(*n) : "none") + " " + (text ? *text : "none"));
            });
    });
}

// A static in front of another: its class table and a list of its own, or
// the other binding.
int staticInFront(lua_State* L) {
    // Being static, it tests that its first argument is the class table; a probe object or nil
    // there goes to the other binding. So does an argument that does not read, where inFront above
    // raises.
    static constexpr Binding b{"cc.Probe:staticInFront", "probe_staticInFront", Form::Static, false, 1};
    return binding::call_or<Probe>(L, b, generated, [](binding::Call& c) {
        return c.list<binding::Text>([&](const std::string& text) { return answer(c.L, "own " + text); });
    });
}

// A count message in an older class's form, as an additions row gives it.
int withForm(lua_State* L) {
    // Uses the same form as ofClassHas but leaves out the sixth field, so the class name comes
    // without an extra space and the message has a single one before "has".
    static constexpr Binding b{"cc.Probe:withForm", "probe_withForm", Form::MethodOfClassHas, true, 1};
    return binding::method<Probe>(L, b, [](binding::Call& c, Probe*) { return c.list<int>([](int) {}); });
}

// A function of a plain table: its first argument in slot 1, and it never
// raises.
struct PlainFunctionRules : binding::QuietRules {
    // Added to the quiet rules, this makes sum() and sum(1, 2, 3) return nothing.
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
    // A method finds self in slot 1 and its values from slot 2 on. A plain function has no self,
    // so reading from slot 2 would lose its first value.
    static constexpr int firstArgument = 1;
};

// Two values are tried first, then one. sum('x', 1) fits neither list and ends without a result.
int plainSum(lua_State* L) {
    static constexpr Binding b{"sum", "sum", Form::HandWritten, false, 2};
    return binding::call<binding::BasicCall<PlainFunctionRules>>(L, b, [](auto& c) {
        return c.template list<double, double>([&](double x, double y) {
            return answer(c.L, text_of(x + y));
        }) || c.template list<double>([&](double x) { return answer(c.L, text_of(x)); });
    });
}

// Adds the probe functions and two engine objects to the shared Lua fixture.
class HandWrittenFrameTest : public bindings_test::LuaCallTest {
protected:
    HandWrittenFrameTest() : LuaCallTest(kPrelude) {}

    void SetUp() override {
        // The base comes first because the lines below use the Lua state L.
        LuaCallTest::SetUp();
        // The names on the left are the globals scripts call and need not match the names in the
        // messages: setAccessor reports itself as cc.Probe:intValue. The null pair at the end
        // stops the loop below, so new rows go before it.
        static const luaL_Reg functions[] = {{"loose", looseValues},
                                             {"optional", optionalValue},
                                             {"rest", restOfValues},
                                             {"nodes", restOfNodes},
                                             {"strictNodes", strictNodes},
                                             {"more", takesMore},
                                             {"two", twoResults},
                                             {"positive", refusesNegative},
                                             {"nonEmpty", refusesEmpty},
                                             {"setQuietly", setQuietly},
                                             {"setAnsweringSelf", setAnsweringSelf},
                                             {"setAccessor", setAccessor},
                                             {"countedFirst", countedFirst},
                                             {"noValue", takesNoValue},
                                             {"inFront", inFront},
                                             {"ofClass", ofClass},
                                             {"ofClassHas", ofClassHas},
                                             {"functionOfClass", functionOfClass},
                                             {"inNode", inNode},
                                             {"inFunction", inFunction},
                                             {"bareCreate", bareCreate},
                                             {"unparsed", unparsed},
                                             {"readsEvery", readsEvery},
                                             {"staticInFront", staticInFront},
                                             {"withForm", withForm},
                                             {"sum", plainSum},
                                             {nullptr, nullptr}};
        for (const luaL_Reg* f = functions; f->name; ++f) lua_register(L, f->name, f->func);
        // item is a MenuItem, used to show that an object of a derived class reads as a node,
        // while p does not.
        pushGlobal(veng::Node::create(), "node");
        pushGlobal(veng::MenuItem::create(), "item");
    }
};

TEST_F(HandWrittenFrameTest, LooseValuesReadAsLuaConvertsThem) {
    // 2.9 loses its fraction, '7' reads as a number and 12 reads as a text of length 2. What
    // cannot be converted gives 0, an empty text or null. 2^40 does not fit an int and comes out
    // as the lowest one, -2147483648. The count is still strict: four values are refused.
    expectTable({
        {"return loose(p, 2.9, 0, 'a\\0b', 5, node)", "2 true 3 5 node"},
        {"return loose(p, '7', nil, 12, 'c', item)", "7 false 2 c node"},
        {"return loose(p, {}, false, {}, {}, p)", "0 false 0 null none"},
        {"return loose(p, 2^40, 'x', true, nil, 5)", "-2147483648 true 0 null none"},
        {"return err(loose, p, 1, 2, 3, 4)",
         "cc.Probe:loose has wrong number of arguments: 4, was expecting 5 \n"},
    });
}

TEST_F(HandWrittenFrameTest, ValuesLeftOutGiveNoValueWhereAnExplicitNilIsOne) {
    // The second and third values treat nil differently: the third is loose, so nil becomes false,
    // while the second must be a number, so an explicit nil is refused even though leaving it out
    // is allowed.
    expectTable({
        {"return optional(p, 1)", "1 none none"},
        {"return optional(p, 1, 2)", "1 2 none"},
        {"return optional(p, 1, 2, nil)", "1 2 false"},
        {"return optional(p, 1, 2, 0)", "1 2 true"},
        {"return err(optional, p, 1, nil)", "invalid arguments in function 'probe_optional'"},
        {"return err(optional, p)", "cc.Probe:optional has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(optional, p, 1, 2, 3, 4)",
         "cc.Probe:optional has wrong number of arguments: 4, was expecting 1 \n"},
    });
}

TEST_F(HandWrittenFrameTest, TheRestOfTheArgumentsReadAsOneValue) {
    // Of the five arguments to nodes, just node and item are nodes, hence "2"; the number, the
    // probe and the nil are left out.
    expectTable({
        {"return rest(p, 1, 'a', {}, true)", "4"},
        {"return err(rest, p)", "cc.Probe:rest has wrong number of arguments: 0, was expecting 1 \n"},
        {"return nodes(p, node, 1, p, item, nil), nodes(p)", "2, none"},
        {"return strictNodes(p, node, 1, item)", "2"},
        // A userdata that holds no engine object does not read.
        {"return err(strictNodes, p, node, cc.ProbeOwned:new())",
         "invalid arguments in function 'probe_strictNodes'"},
        {"more(p, 4, 'x', {}) return p:getInt()", "4"},
        {"return rawequal(more(p, 5), p), p:getInt()", "true, 5"},
    });
}

TEST_F(HandWrittenFrameTest, ResultsPushedByTheBindingAndRefusalsRaisedAfterIt) {
    // In the fourth row err runs before p:getInt(), so the 1 shows that the refused call did not
    // store -2. select('#', ...) counts results, so the second row would also notice an extra
    // value left on the stack.
    expectTable({
        {"p:setInt(3) return two(p)", "3, second"},
        {"return select('#', two(p))", "2"},
        {"return rawequal(positive(p, 'x', 4), p), p:getInt()", "true, 4"},
        {"p:setInt(1) return err(positive, p, 'x', -2), p:getInt()",
         "table size is  3,but input size is -2 \n, 1"},
        {"return nonEmpty(p, 'a'), err(nonEmpty, p, '')", "1, Table's len equal 0"},
    });
}

TEST_F(HandWrittenFrameTest, RulesMayDoNothingWhereTheFrameRaises) {
    // select('#', ...) tells no result apart from a single nil, which a plain comparison would
    // not. In the last row three wrong calls do nothing and the fourth stores 3, so the final
    // getInt shows that just the right one had an effect.
    expectTable({
        {"p:setInt(1) return select('#', setQuietly(p, 'x')), p:getInt()", "0, 1"},
        {"return err(setQuietly, p), err(setQuietly, 5)",
         "cc.Probe:setQuietly has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid 'self' in function 'probe_setQuietly'"},
        {"p:setInt(1) return rawequal(setAnsweringSelf(p, 'x'), p), rawequal(setAnsweringSelf(p, 2), p), "
         "p:getInt()",
         "true, true, 2"},
        {"p:setInt(1) return select('#', setAccessor(p)), select('#', setAccessor(5, 2)), "
         "select('#', setAccessor(p, 'x')), select('#', setAccessor(p, 3)), p:getInt()",
         "0, 0, 0, 0, 3"},
    });
}

TEST_F(HandWrittenFrameTest, CountsTestedBeforeSelfAndBindingsInFrontOfOthers) {
    // The rows change one thing at a time, the count, then self, then a value, to fix the order of
    // the tests. noValue() and noValue(nil) give the same message because a missing self is
    // treated like nil.
    expectTable({
        {"countedFirst(p, 6, 'x') return p:getInt()", "6"},
        {"return err(countedFirst, nil), err(countedFirst, nil, 1)",
         "cc.Probe:countedFirst has wrong number of arguments: 0, was expecting 1\n, "
         "invalid 'self' in function 'probe_countedFirst'"},
        {"p:setInt(1) return select('#', noValue(p, 2)), select('#', noValue(nil, 2)), p:getInt()",
         "0, 0, 1"},
        {"return select('#', noValue(p)), p:getInt(), err(noValue), err(noValue, nil)",
         "0, 7, invalid 'self' in function 'probe_noValue', invalid 'self' in function 'probe_noValue'"},
        {"return inFront(p, 1, 2), inFront(p, 1), inFront(node, 1, 2)", "3, generated, generated"},
        {"return err(inFront, nil, 1, 2), inFront(nil, 1)",
         "invalid 'self' in function 'probe_inFront', generated"},
        {"return err(inFront, p, 1, 'x')", "invalid arguments in function 'probe_inFront'"},
    });
}

TEST_F(HandWrittenFrameTest, TheOlderClassesCountMessagesNameTheirMethodAndClass) {
    // These texts are compared exactly, so their uneven wording is part of what is tested.
    // inFunction is called twice to show that its special form covers the count alone, while a
    // wrong self gets the frame's usual text.
    expectTable({
        {"return err(ofClass, p)",
         "'ofClass' function of Probe wrong number of arguments: 0, was expecting 1\n"},
        {"return err(ofClassHas, p)",
         "'ofClassHas' function of Probe  has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(functionOfClass, p, 1)",
         "cc.Probe:functionOfClass function of Probe has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(inNode, p, 1)",
         "cc.Probe:inNode function in Node has wrong number of arguments: 1, was "
         "expecting 0\n"},
        {"return err(inFunction, p), err(inFunction, 5, 1)",
         "'inFunction' has wrong number of arguments in tolua_probe_inFunction: 0, was expecting 1\n, "
         "invalid 'self' in function 'tolua_probe_inFunction'"},
        {"return err(bareCreate, cc.Probe, 1)", "create wrong number of arguments: 1, was expecting 0\n"},
        {"return err(unparsed, p, 'x')", "Parse params error in the probe_unparsed"},
    });
}

TEST_F(HandWrittenFrameTest, ValuesWhoseReadingDecidesNothingAndBindingsInFrontOfOthers) {
    // A call in the middle of a return list gives one value, so the answers line up one by one
    // with the expected words.
    expectTable({
        {"return readsEvery(p, 3, 'x'), readsEvery(p, 'y', {}), readsEvery(p, {}, 4)",
         "3 x, none none, none 4"},
        {"return staticInFront(cc.Probe, 'a'), staticInFront(cc.Probe, {}), staticInFront(cc.Probe, 'a', "
         "'b')",
         "own a, generated, generated"},
        {"return staticInFront(p, 'a'), staticInFront(nil, 'a')", "generated, generated"},
        {"return err(withForm, p)",
         "'withForm' function of Probe has wrong number of arguments: 0, was expecting 1\n"},
    });
}

TEST_F(HandWrittenFrameTest, PlainFunctionsReadFromTheirFirstSlot) {
    // sum(4) is taken by the one-value list and answers 4. The three calls in the second row
    // return nothing and raise nothing, for no values, too many values and a value of the wrong
    // type.
    expectTable({
        {"return sum(1, 2), sum(4)", "3, 4"},
        {"return select('#', sum()), select('#', sum(1, 2, 3)), select('#', sum('x', 1))", "0, 0, 0"},
    });
}

}  // namespace

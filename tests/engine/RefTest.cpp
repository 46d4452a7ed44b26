#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"
#include "script/HandlerKinds.h"

using namespace veng;
using veng_test::EngineTest;
using veng_test::Watched;

namespace {

class Thing : public Ref {
public:
    Thing() = default;
};

// Counts what it hears of deaths, and may let go of another keeper's
// object when it does.
class CountingKeeper : public detail::Keeper {
public:
    void forget(const void* object) override {
        heard.push_back(object);
        if (onForget) onForget();
    }
    std::vector<const void*> heard;
    std::function<void()> onForget;
};

}  // namespace

using RefTest = EngineTest;

TEST_F(RefTest, IdsAreUniqueAndLuaIdStartsAtZero) {
    auto* a = new Thing();
    auto* b = new Thing();
    EXPECT_NE(a->_ID, 0u);
    EXPECT_NE(a->_ID, b->_ID);
    EXPECT_EQ(a->_luaID, 0);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    b->release();
}

TEST_F(RefTest, ObjectFreedByPoolIsReportedOnceAtTheFrameEnd) {
    // One object Lua never saw, one it did (the host copies _ID into _luaID).
    auto* unseen = new Thing();
    auto* seen = new Thing();
    seen->_luaID = static_cast<int>(seen->_ID);
    const unsigned int unseenId = unseen->_ID, seenId = seen->_ID;
    unseen->autorelease();
    seen->autorelease();

    EXPECT_EQ(engine.forgotten.count(unseenId), 0u);
    Director::getInstance()->mainLoop();

    EXPECT_EQ(engine.forgotten[unseenId], 1);
    EXPECT_EQ(engine.forgotten[seenId], 1);
    // Nothing is reported again on later frames.
    Director::getInstance()->mainLoop();
    EXPECT_EQ(engine.forgotten[unseenId], 1);
    EXPECT_EQ(engine.forgotten[seenId], 1);
}

TEST_F(RefTest, RetainedObjectSurvivesTheDrain) {
    auto* thing = new Thing();
    thing->autorelease();
    thing->retain();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(engine.forgotten.count(thing->_ID), 0u);
    EXPECT_EQ(thing->getReferenceCount(), 1u);
    const unsigned int id = thing->_ID;
    thing->release();
    EXPECT_EQ(engine.forgotten[id], 1);
}

TEST_F(RefTest, ObjectAutoreleasedDuringDrainWaitsForTheNextFrame) {
    // An object whose destructor autoreleases another must not lose it.
    struct Parent : Ref {
        Thing* child = nullptr;
        ~Parent() override { child->autorelease(); }
    };
    auto* parent = new Parent();
    parent->child = new Thing();
    const unsigned int childId = parent->child->_ID;
    parent->autorelease();

    Director::getInstance()->mainLoop();
    EXPECT_EQ(engine.forgotten.count(childId), 0u);
    Director::getInstance()->mainLoop();
    EXPECT_EQ(engine.forgotten[childId], 1);
}

TEST_F(RefTest, WithoutAScriptEngineDestructionIsSilent) {
    ScriptEngineManager::getInstance()->removeScriptEngine();
    EXPECT_FALSE(ScriptEngineManager::getInstance()->hasScriptEngine());
    ASSERT_NE(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
    auto* thing = new Thing();
    thing->release();
    EXPECT_TRUE(engine.forgotten.empty());
}

TEST_F(RefTest, CopyIsANewObject) {
    Thing a;
    Thing b(a);
    EXPECT_NE(a._ID, b._ID);
    EXPECT_EQ(b.getReferenceCount(), 1u);
}

TEST_F(RefTest, ProtocolDefaultsDoNothing) {
    ScriptEngineProtocol inert;
    EXPECT_EQ(inert.scriptLanguage(), kScriptTypeNone);
    EXPECT_EQ(inert.duplicateHandler(3), -1);
    EXPECT_EQ(inert.runString("x"), 0);
    EXPECT_FALSE(inert.raiseScriptAssert(nullptr));
    EXPECT_EQ(inert.dispatchScriptEvent(nullptr), 0);
    EXPECT_EQ(inert.dispatchHandlerEvent(HANDLER_TOUCH_BEGAN, nullptr), 0);
    EXPECT_EQ(inert.dispatchHandlerEventWithResults(HANDLER_CELL_SIZE, nullptr, 2, nullptr), 0);
    inert.setCalledFromScript(true);
    EXPECT_TRUE(inert.isCalledFromScript());
}

// A step's flag or depth comes back however the step ends, and nested
// guards on one variable each put back what they found.
TEST(ScopedValueTest, PutsBackWhatItFoundHoweverTheScopeEnds) {
    int depth = 0;
    bool stepping = false;
    for (const bool endsEarly : {false, true}) {
        SCOPED_TRACE(endsEarly);
        try {
            const ScopedValue outer(depth, depth + 1);
            const ScopedValue flag(stepping, true);
            {
                const ScopedValue inner(depth, depth + 1);
                EXPECT_EQ(depth, 2);
            }
            EXPECT_EQ(depth, 1);
            EXPECT_TRUE(stepping);
            if (endsEarly) throw std::runtime_error("the step ended early");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(depth, 0);
        EXPECT_FALSE(stepping);
    }
}

TEST_F(RefTest, AdoptTakesTheCountItIsGivenWithoutRetaining) {
    bool freed = false;
    {
        const auto held = RefPtr<Watched>::adopt(new Watched(freed));
        EXPECT_EQ(1u, held->getReferenceCount());
        RefPtr<Watched> copy = held;
        EXPECT_EQ(2u, held->getReferenceCount());
    }
    EXPECT_TRUE(freed);
    EXPECT_EQ(nullptr, RefPtr<Watched>::adopt(nullptr).get());
}

// A death is told once to each keeper that still keeps state for the
// object, under the address it kept, and to no other.
TEST_F(RefTest, ADeathIsToldOnceToTheKeepersThatHoldStateForTheObject) {
    CountingKeeper kept, letGo, other, lateKeeper;
    auto* thing = new Thing();
    auto* otherThing = new Thing();
    detail::keepFor(thing, &kept, thing);
    detail::keepFor(thing, &letGo, thing);
    detail::keepFor(otherThing, &other, otherThing);
    detail::letGoOf(thing, &letGo);
    // A keeper told first lets go of a later one: that one is not told.
    detail::keepFor(thing, &lateKeeper, thing);
    kept.onForget = [&] { detail::letGoOf(thing, &lateKeeper); };
    const void* address = thing;
    const void* otherAddress = otherThing;
    thing->release();
    EXPECT_EQ(std::vector<const void*>({address}), kept.heard);
    EXPECT_TRUE(letGo.heard.empty());
    EXPECT_TRUE(lateKeeper.heard.empty());
    EXPECT_TRUE(other.heard.empty());
    otherThing->release();
    EXPECT_EQ(std::vector<const void*>({otherAddress}), other.heard);
}

namespace {

// Writes its name into `ends` as it goes, and lets go of what it owns
// then, through a handler.
class Owner : public Ref {
public:
    Owner(std::string name, std::vector<std::string>& ends) : _name(std::move(name)), _ends(ends) {}
    ~Owner() override {
        _ends.push_back(_name);
        if (onEnd) onEnd();
        owned.clear();
    }
    std::vector<RefPtr<Ref>> owned;
    std::function<void()> onEnd;

private:
    std::string _name;
    std::vector<std::string>& _ends;
};

}  // namespace

// What an object's end lets go of goes after it, the last let go first,
// each once: a retain while it waits keeps it (it reads no reference
// meanwhile), and it goes at the release that ends that reference.
TEST_F(RefTest, WhatAnEndLetsGoOfGoesAfterItOneAtATime) {
    std::vector<std::string> ends;
    auto* top = new Owner("top", ends);
    auto* first = new Owner("first", ends);
    auto* second = new Owner("second", ends);
    auto* below = new Owner("below", ends);
    second->owned.emplace_back(below);
    top->owned.emplace_back(first);
    top->owned.emplace_back(second);
    for (Owner* o : {first, second, below}) o->release();
    top->release();
    EXPECT_EQ(std::vector<std::string>({"top", "second", "below", "first"}), ends);

    // Taken up again while it waits, by the end of what let go of it.
    ends.clear();
    bool freed = false;
    auto* owner = new Owner("owner", ends);
    auto* waiting = new Watched(freed);
    owner->owned.emplace_back(waiting);
    waiting->release();
    RefPtr<Watched> kept;
    unsigned int countWhileWaiting = 99;
    owner->onEnd = [&] {
        owner->owned.clear();
        countWhileWaiting = waiting->getReferenceCount();
        kept = waiting;
        // Let go and taken again while it waits: it still goes once.
        kept = nullptr;
        kept = waiting;
    };
    owner->release();
    EXPECT_EQ(0u, countWhileWaiting);
    EXPECT_FALSE(freed);
    EXPECT_EQ(1u, kept->getReferenceCount());
    kept = nullptr;
    EXPECT_TRUE(freed);
}

// The readers and pushers every binding calls allocate nothing on the C++
// heap once their out values have room: counted through a replaced global
// operator new (Lua's own allocations go through its allocator, not here).

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "conversions/LuaTestState.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/conversions/LuaConversions.h"
#include "runtime/tolua_fix.h"

// The replaced operators pair malloc with free; GCC cannot see that pairing
// through inlined library code and would warn at every delete of this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Sprite : veng::Ref {};

class HotPathAllocation : public convtest::LuaTest {
protected:
    // Runs f once to warm up (first uses may fill caches), then counts the
    // C++ allocations of a second run.
    template <class F>
    int allocations_of(F f) {
        f();
        allocations = 0;
        counting = true;
        f();
        counting = false;
        return allocations;
    }
};

TEST_F(HotPathAllocation, ScalarStructAndObjectConversionsAllocateNothing) {
    toluafix_open_tolua(L);
    toluafix_open_maps(L);
    tolua_usertype(L, "cc.Ref");
    tolua_usertype(L, "cc.Sprite");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
    tolua_cclass(L, "Sprite", "cc.Sprite", "cc.Ref", nullptr);
    tolua_endmodule(L);
    record_lua_type<Sprite>(L, "Sprite", "cc.Sprite");
    lua_settop(L, 0);

    Sprite* sprite = new Sprite;
    push("{x = 1, y = 2, width = 3, height = 4, r = 5, g = 6, b = 7, a = 8}");
    lua_pushnumber(L, 12.5);
    lua_pushstring(L, "a text of more than sixteen characters");
    std::string text;
    text.reserve(64);
    const int n = allocations_of([&] {
        veng::Vec2 v;
        veng::Rect r;
        veng::Color4B c;
        std::int32_t i;
        double d;
        EXPECT_TRUE(read_vec2_from_lua(L, 1, &v));
        EXPECT_TRUE(read_rect_from_lua(L, 1, &r));
        EXPECT_TRUE(read_color4b_from_lua(L, 1, &c));
        EXPECT_TRUE(read_int32_from_lua(L, 2, &i));
        EXPECT_TRUE(read_number_from_lua(L, 2, &d));
        EXPECT_TRUE(read_string_from_lua(L, 3, &text));
        push_vec2_to_lua(L, v);
        push_color4b_to_lua(L, c);
        push_object_to_lua(L, "cc.Ref", sprite);
        Sprite* back = nullptr;
        EXPECT_TRUE(read_usertype_from_lua(L, -1, "cc.Ref", &back));
        EXPECT_EQ(back, sprite);
        EXPECT_TRUE(check_lua_usertype(L, -1, "cc.Sprite", 0));
        lua_settop(L, 3);
    });
    EXPECT_EQ(n, 0);
    sprite->release();
}

}  // namespace

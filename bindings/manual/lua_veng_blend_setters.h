// "setBlendFunc" of the eight classes with a blend function, taking two
// numbers (source and destination factor) besides the generated binding's
// {src, dst} table. lua_veng_add_manual installs each in place of the
// generated one, to which any other count goes on. sp.SkeletonAnimation's
// two-number setBlendFunc is the same template.
#pragma once

#include <cstdint>

#include "runtime/HandWritten.h"
#include "runtime/conversions/ScalarConversions.h"

namespace blend_setters {

// With exactly two values after self: src, then dst (a src that does not
// read leaves dst unread), set with no result. Any other count is the
// generated binding's, which takes the table and returns self.
template <class T>
int setFactors(lua_State* L, const binding::Binding& b, lua_CFunction generated) {
    if (lua_gettop(L) != 3) return generated(L);
    T* self = binding::checked_self<T>(L, b);
    std::int32_t src = 0, dst = 0;
    if (!read_int32_from_lua(L, 2, &src, b.luaName) || !read_int32_from_lua(L, 3, &dst, b.luaName)) return 0;
    veng::BlendFunc blend;
    blend.src = static_cast<unsigned int>(src);
    blend.dst = static_cast<unsigned int>(dst);
    self->setBlendFunc(blend);
    return 0;
}

}  // namespace blend_setters

int lua_veng_AtlasNode_setBlendFunc_factors(lua_State* L);
int lua_veng_DrawNode_setBlendFunc_factors(lua_State* L);
int lua_veng_LayerColor_setBlendFunc_factors(lua_State* L);
int lua_veng_MotionStreak_setBlendFunc_factors(lua_State* L);
int lua_veng_ParticleBatchNode_setBlendFunc_factors(lua_State* L);
int lua_veng_ParticleSystem_setBlendFunc_factors(lua_State* L);
int lua_veng_Sprite_setBlendFunc_factors(lua_State* L);
int lua_veng_SpriteBatchNode_setBlendFunc_factors(lua_State* L);

#include "bindings/manual/lua_veng_blend_setters.h"

#include <cstdint>

#include "bindings/auto/core/draw_nodes.h"
#include "bindings/auto/core/layers.h"
#include "bindings/auto/core/particle_systems.h"
#include "bindings/auto/core/sprite.h"
#include "bindings/runtime/HandWritten.h"
#include "engine/2d/AtlasNode.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleBatchNode.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "script/conversions/ScalarConversions.h"

namespace {

// With exactly two values after self: src, then dst (a src that does not
// read leaves dst unread), set with no result. Any other count is the
// generated binding's, which takes the table and returns self.
template <class T>
int setBlendFunc(lua_State* L, const binding::Binding& b, lua_CFunction generated) {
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

}  // namespace

#define BLEND_SETTER(Class)                                                                                  \
    int lua_veng_##Class##_setBlendFunc_factors(lua_State* L) {                                              \
        static constexpr binding::Binding b{"cc." #Class ":setBlendFunc",                                    \
                                            "lua_veng_" #Class "_setBlendFunc", binding::Form::Method, true, \
                                            1};                                                              \
        return setBlendFunc<veng::Class>(L, b, lua_veng_##Class##_setBlendFunc);                             \
    }

BLEND_SETTER(AtlasNode)
BLEND_SETTER(DrawNode)
BLEND_SETTER(LayerColor)
BLEND_SETTER(MotionStreak)
BLEND_SETTER(ParticleBatchNode)
BLEND_SETTER(ParticleSystem)
BLEND_SETTER(Sprite)
BLEND_SETTER(SpriteBatchNode)

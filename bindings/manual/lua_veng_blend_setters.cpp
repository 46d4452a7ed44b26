/*
 * Builds a two-number setBlendFunc entry for eight node classes from one macro; each hands the
 * shared template its description and the class's generated binding, which serves the calls that
 * do not bring exactly two values.
 */
#include "bindings/manual/lua_veng_blend_setters.h"

#include "bindings/auto/core/draw_nodes.h"
#include "bindings/auto/core/layers.h"
#include "bindings/auto/core/particle_systems.h"
#include "bindings/auto/core/sprite.h"
#include "engine/2d/AtlasNode.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleBatchNode.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"

// `Class` is pasted into the Lua name, the engine type and both function names, so all four must
// share one spelling.
#define BLEND_SETTER(Class)                                                                                  \
    int lua_veng_##Class##_setBlendFunc_factors(lua_State* L) {                                              \
        static constexpr binding::Binding b{"cc." #Class ":setBlendFunc",                                    \
                                            "lua_veng_" #Class "_setBlendFunc", binding::Form::Method, true, \
                                            1};                                                              \
        return blend_setters::setFactors<veng::Class>(L, b, lua_veng_##Class##_setBlendFunc);                \
    }

// The generated setter of each class listed must be declared by an included header.
BLEND_SETTER(AtlasNode)
BLEND_SETTER(DrawNode)
BLEND_SETTER(LayerColor)
BLEND_SETTER(MotionStreak)
BLEND_SETTER(ParticleBatchNode)
BLEND_SETTER(ParticleSystem)
BLEND_SETTER(Sprite)
BLEND_SETTER(SpriteBatchNode)

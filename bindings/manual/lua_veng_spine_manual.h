// The hand-written methods of sp.SkeletonAnimation: create, the event
// handlers, the two-number setBlendFunc, addAnimation and setAnimation
// (declared in bindings/auto/spine/additions.h).
#pragma once

namespace spine {
class SkeletonAnimation;
struct Event;
}  // namespace spine

struct lua_State;
class LuaHandlerRef;

// Maps LuaSkeletonAnimation to sp.SkeletonAnimation, whose methods the
// module's generated additions entry (lua_veng_spine_add_manual) has set; 0
// at once for a null state.
int lua_veng_spine_record_types(lua_State* L);

// Delivers one notification of `type` (0 start, 1 end, 2 complete, 3 event)
// to `function`, through its own state, as one event table; answers what the
// call answers, 0 when nothing was called.
int lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(spine::SkeletonAnimation* skeleton,
                                                                        const LuaHandlerRef& function,
                                                                        int type, int trackIndex,
                                                                        int loopCount,
                                                                        const spine::Event* event);

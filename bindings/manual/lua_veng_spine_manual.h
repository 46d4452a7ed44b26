// The hand-written methods of sp.SkeletonAnimation: create, the event
// handlers, the two-number setBlendFunc, addAnimation and setAnimation.
#pragma once

namespace spine {
class SkeletonAnimation;
struct Event;
}  // namespace spine

struct lua_State;

// Adds the methods to sp.SkeletonAnimation (skipped when the class is not
// registered) and maps LuaSkeletonAnimation to it; 0 at once for a null
// state.
int lua_veng_spine_SkeletonAnimation_add_methods(lua_State* L);

// Delivers one notification of `type` (0 start, 1 end, 2 complete, 3 event)
// to the function `functionId` as one event table; answers what the call
// answers, 0 when nothing was called.
int lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(spine::SkeletonAnimation* skeleton,
                                                                        int functionId, int type,
                                                                        int trackIndex, int loopCount,
                                                                        const spine::Event* event);

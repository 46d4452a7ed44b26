// The hand-written half of the skeleton module "sp". A handler registered
// for a skeleton notification is filed under the skeleton with the kind of
// that notification, which releases the function when it is replaced,
// unregistered or the skeleton goes; the listener installed with it holds
// the function id and calls it with one event table.
#include "bindings/manual/lua_veng_spine_manual.h"

#include <tolua++.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "bindings/auto/spine/additions.h"
#include "bindings/auto/spine/skeletons.h"
#include "bindings/manual/LuaSkeletonAnimation.h"
#include "engine/spine/SkeletonAnimation.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/Messages.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"
#include "script/ScriptValue.h"

namespace {

constexpr const char* kLuaClass = "sp.SkeletonAnimation";

// The notification types scripts register, in the order of their kinds.
enum SpineEventType { kStart = 0, kEnd = 1, kComplete = 2, kEvent = 3 };

const char* typeText(int type) {
    switch (type) {
        case kStart:
            return "start";
        case kEnd:
            return "end";
        case kComplete:
            return "complete";
        case kEvent:
            return "event";
        default:
            return "";
    }
}

// A file name of create: a text (a number reads as its text); any other
// value is an empty name, so no null text reaches the skeleton.
const char* fileName(lua_State* L, int index) {
    const char* text = tolua_tostring(L, index, "");
    return text ? text : "";
}

void installListener(spine::SkeletonAnimation* skeleton, int functionId, int type) {
    switch (type) {
        case kStart:
            skeleton->setStartListener([skeleton, functionId](int trackIndex) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, functionId, kStart, trackIndex, 0, nullptr);
            });
            break;
        case kEnd:
            skeleton->setEndListener([skeleton, functionId](int trackIndex) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, functionId, kEnd, trackIndex, 0, nullptr);
            });
            break;
        case kComplete:
            skeleton->setCompleteListener([skeleton, functionId](int trackIndex, int loopCount) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, functionId, kComplete, trackIndex, loopCount, nullptr);
            });
            break;
        case kEvent:
            skeleton->setEventListener([skeleton, functionId](int trackIndex, spine::Event* event) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, functionId, kEvent, trackIndex, 0, event);
            });
            break;
        default:
            break;
    }
}

}  // namespace

int lua_veng_spine_SkeletonAnimation_create(lua_State* L) {
    binding::check_method_of_class_has_count(L, "createWithFile", "SkeletonAnimation", {2, 3}, 2);
    const char* dataFile = fileName(L, 2);
    const char* atlasFile = fileName(L, 3);
    const auto scale = static_cast<float>(tolua_tonumber(L, 4, 1));
    LuaSkeletonAnimation* skeleton = LuaSkeletonAnimation::createWithFile(dataFile, atlasFile, scale);
    push_object_to_lua(L, kLuaClass, skeleton);
    return 1;
}

int lua_veng_spine_SkeletonAnimation_registerSpineEventHandler(lua_State* L) {
    binding::ToluaArgs::method<spine::SkeletonAnimation>(L, "registerSpineEventHandler")
        .function()
        .number()
        .check();
    auto* skeleton = static_cast<spine::SkeletonAnimation*>(tolua_tousertype(L, 1, nullptr));
    if (!skeleton) return 0;
    LuaHandler handler = LuaHandler::store(L, 2);
    const std::int32_t type = binding::tolua_int32(L, 3);
    // Another type installs nothing, and its function is released with the
    // handler here rather than kept for the rest of the run.
    if (type < kStart || type > kEvent) return 0;
    // The listener calls the function by its id; the registry owns it.
    installListener(skeleton, handler.id(), type);
    ScriptHandlerMgr::of(L).setHandler(skeleton, std::move(handler), veng::HANDLER_SKELETON_START + type);
    return 0;
}

int lua_veng_spine_SkeletonAnimation_unregisterSpineEventHandler(lua_State* L) {
    binding::ToluaArgs::method<spine::SkeletonAnimation>(L, "unregisterScriptHandler").number().check();
    auto* skeleton = static_cast<spine::SkeletonAnimation*>(tolua_tousertype(L, 1, nullptr));
    if (!skeleton) return 0;
    const std::int32_t type = binding::tolua_int32(L, 2);
    const int kind = type >= kEnd && type <= kEvent ? veng::HANDLER_SKELETON_START + type
                                                    : static_cast<int>(veng::HANDLER_SKELETON_START);
    // The listener stays: it keeps the released id and calls nothing.
    ScriptHandlerMgr::of(L).dropHandler(skeleton, kind);
    return 0;
}

// The arguments of addAnimation and setAnimation; false when one does not
// read.
struct AnimationArguments {
    std::int32_t trackIndex = 0;
    std::string name;
    bool loop = false;
    double delay = 0;

    bool read(lua_State* L, const char* function, bool withDelay) {
        return read_int32_from_lua(L, 2, &trackIndex, function) &&
               read_string_from_lua(L, 3, &name, function) && read_bool_from_lua(L, 4, &loop, function) &&
               (!withDelay || read_number_from_lua(L, 5, &delay, function));
    }
};

int lua_veng_spine_SkeletonAnimation_addAnimation(lua_State* L) {
    static constexpr binding::Binding b{"addAnimation", "lua_veng_spine_SkeletonAnimation_addAnimation",
                                        binding::Form::Method, true, 3};
    auto* skeleton = binding::checked_self_and_count<spine::SkeletonAnimation>(L, b, 4);
    const int argc = binding::argument_count(L);
    {
        AnimationArguments args;
        if (!args.read(L, "sp.SkeletonAnimation:addAnimation", argc == 4)) return 0;
        skeleton->addAnimation(args.trackIndex, args.name, args.loop, static_cast<float>(args.delay));
    }
    return binding::self_result(L);
}

int lua_veng_spine_SkeletonAnimation_setAnimation(lua_State* L) {
    static constexpr binding::Binding b{"setAnimation", "lua_veng_spine_SkeletonAnimation_setAnimation",
                                        binding::Form::Method, true, 3};
    auto* skeleton = binding::checked_self_and_count<spine::SkeletonAnimation>(L, b);
    {
        AnimationArguments args;
        if (!args.read(L, "sp.SkeletonAnimation:setAnimation", false)) return 0;
        skeleton->setAnimation(args.trackIndex, args.name, args.loop);
    }
    return binding::self_result(L);
}

int lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(spine::SkeletonAnimation* skeleton,
                                                                        int functionId, int type,
                                                                        int trackIndex, int loopCount,
                                                                        const spine::Event* event) {
    if (!skeleton || !functionId) return 0;
    LuaEngine* engine = LuaEngine::instance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack || !stack->luaState()) return 0;

    const spine::TrackEntry* entry = skeleton->getState()->getCurrent(trackIndex);
    ScriptValueDict table;
    table["type"] = ScriptValue::makeString(typeText(type));
    table["trackIndex"] = ScriptValue::makeInt(trackIndex);
    table["animation"] = ScriptValue::makeString(entry && entry->animation ? entry->animation->name : "");
    table["loopCount"] = ScriptValue::makeInt(loopCount);
    if (event) {
        ScriptValueDict eventData;
        eventData["name"] = ScriptValue::makeString(event->data ? event->data->name : "");
        eventData["intValue"] = ScriptValue::makeInt(event->intValue);
        eventData["floatValue"] = ScriptValue::makeFloat(event->floatValue);
        eventData["stringValue"] = ScriptValue::makeString(event->stringValue);
        table["eventData"] = ScriptValue::makeDict(eventData);
    }
    stack->putValueDict(table);
    return stack->callHandler(functionId, 1);
}

int lua_veng_spine_record_types(lua_State* L) {
    if (!L) return 0;
    record_lua_type<LuaSkeletonAnimation>(L, "SkeletonAnimation", kLuaClass);
    return 0;
}

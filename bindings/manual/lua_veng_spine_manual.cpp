// The hand-written half of the skeleton module "sp". A handler registered
// for a skeleton notification is filed under the skeleton with the kind of
// that notification, which releases the function when it is replaced,
// unregistered or the skeleton goes; the listener installed with it borrows
// the function and calls it with one event table.
#include "bindings/manual/lua_veng_spine_manual.h"

#include <tolua++.h>

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>

#include "bindings/auto/spine/additions.h"
#include "bindings/auto/spine/skeletons.h"
#include "bindings/manual/LuaSkeletonAnimation.h"
#include "engine/spine/SkeletonAnimation.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/ToluaStyle.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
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

void installListener(spine::SkeletonAnimation* skeleton, const LuaHandlerRef& function, int type) {
    switch (type) {
        case kStart:
            skeleton->setStartListener([skeleton, function](int trackIndex) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, function, kStart, trackIndex, 0, nullptr);
            });
            break;
        case kEnd:
            skeleton->setEndListener([skeleton, function](int trackIndex) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(skeleton, function, kEnd,
                                                                                    trackIndex, 0, nullptr);
            });
            break;
        case kComplete:
            skeleton->setCompleteListener([skeleton, function](int trackIndex, int loopCount) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, function, kComplete, trackIndex, loopCount, nullptr);
            });
            break;
        case kEvent:
            skeleton->setEventListener([skeleton, function](int trackIndex, spine::Event* event) {
                lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(
                    skeleton, function, kEvent, trackIndex, 0, event);
            });
            break;
        default:
            break;
    }
}

}  // namespace

using binding::Binding;
using binding::Form;
using binding::Loose;

// (data file, atlas file[, scale = 1]): a file name is a text (a number
// reads as its text); any other value is an empty name, so no null text
// reaches the skeleton.
int lua_veng_spine_SkeletonAnimation_create(lua_State* L) {
    static constexpr Binding b{"sp.SkeletonAnimation:createWithFile",
                               "lua_veng_spine_SkeletonAnimation_create", Form::MethodOfClassHas, true, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Loose<const char*>, Loose<const char*>, std::optional<Loose<float>>>(
            [&](const char* dataFile, const char* atlasFile, std::optional<float> scale) {
                LuaSkeletonAnimation* skeleton = LuaSkeletonAnimation::createWithFile(
                    dataFile ? dataFile : "", atlasFile ? atlasFile : "", scale.value_or(1));
                push_object_to_lua(c.L, kLuaClass, skeleton);
                return binding::Pushed{1};
            });
    });
}

int lua_veng_spine_SkeletonAnimation_registerSpineEventHandler(lua_State* L) {
    auto* skeleton = binding::ToluaArgs::method<spine::SkeletonAnimation>(L, "registerSpineEventHandler")
                         .function()
                         .number()
                         .self_or_null<spine::SkeletonAnimation>();
    if (!skeleton) return 0;
    LuaHandler handler = binding::tolua_handler(L, 2);
    const std::int32_t type = binding::tolua_number<std::int32_t>(L, 3);
    // Another type installs nothing, and its function is released with the
    // handler here rather than kept for the rest of the run.
    if (type < kStart || type > kEvent) return 0;
    // The listener borrows the function; the registry owns it.
    installListener(skeleton, handler.borrow(), type);
    ScriptHandlerMgr::of(L).setHandler(skeleton, std::move(handler), veng::HANDLER_SKELETON_START + type);
    return 0;
}

int lua_veng_spine_SkeletonAnimation_unregisterSpineEventHandler(lua_State* L) {
    auto* skeleton = binding::ToluaArgs::method<spine::SkeletonAnimation>(L, "unregisterScriptHandler")
                         .number()
                         .self_or_null<spine::SkeletonAnimation>();
    if (!skeleton) return 0;
    const std::int32_t type = binding::tolua_number<std::int32_t>(L, 2);
    const int kind = type >= kEnd && type <= kEvent ? veng::HANDLER_SKELETON_START + type
                                                    : static_cast<int>(veng::HANDLER_SKELETON_START);
    // The listener stays: it keeps the released id and calls nothing.
    ScriptHandlerMgr::of(L).dropHandler(skeleton, kind);
    return 0;
}

// (track, name, loop[, delay]): a value that does not read gives no result.
int lua_veng_spine_SkeletonAnimation_addAnimation(lua_State* L) {
    static constexpr Binding b{"addAnimation", "lua_veng_spine_SkeletonAnimation_addAnimation", Form::Method,
                               true, 3};
    return binding::method<spine::SkeletonAnimation, binding::ChainedQuietCall>(
        L, b, [](binding::ChainedQuietCall& c, spine::SkeletonAnimation* self) {
            return c.list<std::int32_t, std::string, bool, std::optional<double>>(
                [self](std::int32_t track, const std::string& name, bool loop, std::optional<double> delay) {
                    self->addAnimation(track, name, loop, static_cast<float>(delay.value_or(0)));
                });
        });
}

// (track, name, loop): a value that does not read gives no result.
int lua_veng_spine_SkeletonAnimation_setAnimation(lua_State* L) {
    static constexpr Binding b{"setAnimation", "lua_veng_spine_SkeletonAnimation_setAnimation", Form::Method,
                               true, 3};
    return binding::method<spine::SkeletonAnimation, binding::ChainedQuietCall>(
        L, b, [](binding::ChainedQuietCall& c, spine::SkeletonAnimation* self) {
            return c.list<std::int32_t, std::string, bool>(
                [self](std::int32_t track, const std::string& name, bool loop) {
                    self->setAnimation(track, name, loop);
                });
        });
}

int lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(spine::SkeletonAnimation* skeleton,
                                                                        const LuaHandlerRef& function,
                                                                        int type, int trackIndex,
                                                                        int loopCount,
                                                                        const spine::Event* event) {
    if (!skeleton) return 0;
    LuaDelivery delivery(function);
    if (!delivery) return 0;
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
    push_script_value_dict(delivery.state(), table);
    return delivery.call(1);
}

int lua_veng_spine_record_types(lua_State* L) {
    if (!L) return 0;
    record_lua_type<LuaSkeletonAnimation>(L, "SkeletonAnimation", kLuaClass);
    return 0;
}

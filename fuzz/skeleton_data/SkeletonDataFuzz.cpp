// A skeleton file as the skeleton reader reads it: skins, event records and
// animations with their timed events, parsed from JSON and checked field by
// field. A file either loads or gives the reason it does not, never both.
// What loads is played: each animation looping on one track and once on
// another with a queued follower, through ordinary frames and frames of any
// size. Every step ends, having completed no more loops than its bound.
//
// Input: the file's text.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/JsonDocument.h"
#include "engine/spine/AnimationState.h"
#include "engine/spine/SkeletonData.h"

namespace {

// The loops one step may complete at most.
constexpr int kMostLoopsPerStep = 1000;
// Animations played at most: a file may hold thousands.
constexpr int kMostAnimationsPlayed = 8;

void play(const spine::SkeletonData& skeleton, const std::string& name) {
    const spine::Animation* animation = skeleton.findAnimation(name);
    if (!animation) __builtin_trap();  // the file loaded with it
    int completes = 0;
    spine::AnimationState state([&completes](int, spine::AnimationState::Notification kind, int loops,
                                             const spine::Event*) {
        if (kind != spine::AnimationState::Notification::Complete) return;
        if (loops < 1) __builtin_trap();
        ++completes;
    });
    state.setAnimation(0, animation, true);
    state.setAnimation(1, animation, false);
    state.addAnimation(1, animation, true, 0);
    static const float kDeltas[] = {1.0f / 60, 1.0f / 60, 0.5f, FLT_MAX, 1e-30f,
                                    FLT_MAX, std::numeric_limits<float>::quiet_NaN(), 1.0f / 60};
    for (float delta : kDeltas) {
        completes = 0;
        state.update(delta);
        // One track each: two tracks at most twice the bound.
        if (completes > 2 * kMostLoopsPerStep) __builtin_trap();
    }
    state.clearTracks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto skeleton = spine::SkeletonData::readJson(text, "fuzz.json", &error);
    if (!skeleton != !error.empty()) __builtin_trap();
    if (!skeleton) return 0;
    // The animations' names, from the text the skeleton was read from.
    rapidjson::Document document;
    if (!veng::parseJsonDocument(document, text) || !document.IsObject()) __builtin_trap();
    auto animations = document.FindMember("animations");
    if (animations == document.MemberEnd()) return 0;
    int played = 0;
    for (const auto& member : animations->value.GetObject()) {
        if (++played > kMostAnimationsPlayed) break;
        play(*skeleton, std::string(member.name.GetString(), member.name.GetStringLength()));
    }
    return 0;
}

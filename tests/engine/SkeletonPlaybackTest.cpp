// Skeleton animations played on tracks: however small, large or odd an
// animation's duration or a step's time, every step ends, reports a bounded
// number of loops and hands on loop counts an int holds; and the skeleton
// file's numbers are read as the reader accepts them, or the file refused.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/spine/AnimationState.h"
#include "engine/spine/SkeletonData.h"

namespace skeleton_playback {

using spine::AnimationState;

// What one track reports, step by step.
struct Heard {
    std::vector<int> completesPerStep;  // per update call
    std::vector<int> loopCounts;        // of every complete, in order
    int events = 0;
};

AnimationState hearing(Heard& heard) {
    return AnimationState([&heard](int, AnimationState::Notification kind, int loops, const spine::Event*) {
        if (kind == AnimationState::Notification::Event) ++heard.events;
        if (kind != AnimationState::Notification::Complete) return;
        ++heard.completesPerStep.back();
        heard.loopCounts.push_back(loops);
    });
}

void step(AnimationState& state, Heard& heard, float delta) {
    heard.completesPerStep.push_back(0);
    state.update(delta);
}

spine::EventData kTick{"tick", 0, 0, ""};

// An animation of the duration with an event at its start.
spine::Animation animationOf(float duration) {
    spine::Animation animation;
    animation.name = "a";
    animation.duration = duration;
    spine::Event event;
    event.data = &kTick;
    animation.events.push_back(event);
    return animation;
}

constexpr float kFrame = 1.0f / 60;
constexpr int kMostLoopsPerStep = 1000;

TEST(SkeletonPlaybackTest, EveryStepOfALoopEndsWithBoundedLoopsWhateverTheDuration) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float duration;
        bool loopsEveryFrame;  // else: `completes` in all
        int completes;
    } cases[] = {
        {1e-20f, true, 0}, {1e-11f, true, 0}, {FLT_TRUE_MIN, true, 0}, {0.5f, false, 2},
        {0, false, 1},     {-1, false, 1},    {nan, false, 0},         {inf, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration));
        Heard heard;
        AnimationState state = hearing(heard);
        const spine::Animation animation = animationOf(c.duration);
        ASSERT_NE(nullptr, state.setAnimation(0, &animation, true));
        for (int frame = 0; frame < 60; ++frame) step(state, heard, kFrame);
        for (int completes : heard.completesPerStep) {
            EXPECT_LE(completes, kMostLoopsPerStep);
            if (c.loopsEveryFrame) {
                EXPECT_GT(completes, 0);
            }
        }
        if (!c.loopsEveryFrame) {
            EXPECT_EQ(c.completes, static_cast<int>(heard.loopCounts.size()));
        }
        // Counted from 1, never going back, however many loops were passed.
        for (std::size_t i = 0; i < heard.loopCounts.size(); ++i) {
            EXPECT_GE(heard.loopCounts[i], 1);
            if (i > 0) {
                EXPECT_GE(heard.loopCounts[i], heard.loopCounts[i - 1]);
            }
        }
        // One event a loop: the loops completed and the one under way.
        EXPECT_LE(heard.events, 60 * (kMostLoopsPerStep + 1));
    }
}

TEST(SkeletonPlaybackTest, LoopNumbersPastAnIntAreHandedOnAsTheLargestInt) {
    Heard heard;
    AnimationState state = hearing(heard);
    const spine::Animation animation = animationOf(1e-20f);
    state.setAnimation(0, &animation, true);
    step(state, heard, kFrame);
    ASSERT_EQ(kMostLoopsPerStep, heard.completesPerStep.back());
    EXPECT_EQ(2147483647, heard.loopCounts.back());

    // 1e-11 s loops: a frame passes 1.7e9 of them, two frames more than an int holds.
    Heard small;
    AnimationState smallState = hearing(small);
    const spine::Animation smallAnimation = animationOf(1e-11f);
    smallState.setAnimation(0, &smallAnimation, true);
    step(smallState, small, kFrame);
    EXPECT_GT(small.loopCounts.back(), 1000000000);
    EXPECT_LT(small.loopCounts.back(), 2147483647);
    step(smallState, small, kFrame);
    EXPECT_EQ(2147483647, small.loopCounts.back());
}

TEST(SkeletonPlaybackTest, HugeStepsEndWithBoundedLoops) {
    Heard heard;
    AnimationState state = hearing(heard);
    const spine::Animation animation = animationOf(1);
    state.setAnimation(0, &animation, true);
    for (float delta : {FLT_MAX, FLT_MAX, 1e30f, kFrame, FLT_MAX}) step(state, heard, delta);
    for (int completes : heard.completesPerStep) EXPECT_LE(completes, kMostLoopsPerStep);
    ASSERT_FALSE(heard.loopCounts.empty());
    EXPECT_EQ(2147483647, heard.loopCounts.back());

    // Steps that are no time at all move nothing.
    const std::size_t before = heard.loopCounts.size();
    for (float delta : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()})
        step(state, heard, delta);
    EXPECT_EQ(before, heard.loopCounts.size());

    // A queued entry with a huge delay takes over once a step passes it.
    const spine::Animation next = animationOf(1);
    state.addAnimation(0, &next, false, 1e30f);
    step(state, heard, FLT_MAX);
    ASSERT_NE(nullptr, state.getCurrent(0));
    EXPECT_EQ(&next, state.getCurrent(0)->animation);
}

TEST(SkeletonPlaybackTest, TheFileGivesTheNumbersItsTypesHoldOrIsRefused) {
    struct Case {
        const char* animation;
        bool loads;
    } cases[] = {
        {R"({"duration": 1e-20})", true},
        {R"({"duration": 1e-11})", true},
        {R"({"duration": 0})", true},
        {R"({"duration": 3.4e38})", true},
        {R"({"duration": -1})", false},
        {R"({"duration": 1e39})", false},  // past a float
        {R"({"duration": NaN})", false},   // not JSON
        {R"({"duration": Infinity})", false},
        {R"({"duration": 1, "events": [{"time": 0.5, "name": "e", "int": 2147483647.5}]})", true},
        {R"({"duration": 1, "events": [{"time": 0.5, "name": "e", "int": -2147483648}]})", true},
        {R"({"duration": 1, "events": [{"time": 0.5, "name": "e", "int": 2147483648}]})", false},
        {R"({"duration": 1, "events": [{"time": 0.5, "name": "e", "int": -1e300}]})", false},
        {R"({"duration": 1, "events": [{"time": 0.5, "name": "e", "float": 1e39}]})", false},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({"events": {"e": {}}, "animations": {"a": )") + c.animation + "}}";
        std::string error;
        auto data = spine::SkeletonData::readJson(text, "case.json", &error);
        EXPECT_EQ(c.loads, data != nullptr) << text << ": " << error;
    }
    std::string error;
    auto data = spine::SkeletonData::readJson(
        R"({"events": {"e": {}}, "animations": {"a": {"duration": 1,
            "events": [{"time": 0.5, "name": "e", "int": 2147483647.5}]}}})",
        "case.json", &error);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(2147483647, data->findAnimation("a")->events.at(0).intValue);
}

}  // namespace skeleton_playback

// Timeline files whose numbers lie beyond the fields they set, and timeline
// actions played at speeds and frames at the ends of their types: each field
// takes its nearest value and every step lands on a frame an int holds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "engine/2d/Node.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "engine/studio/timeline/Frame.h"

namespace timeline_numbers {

using namespace veng;

class TimelineNumbersTest : public ::testing::Test {
protected:
    // The action a file's text describes, cached under a name of its own.
    ActionTimeline* load(const std::string& text) {
        return ActionTimelineCache::getInstance()->loadAnimationActionWithContent(
            "file" + std::to_string(++_files), text);
    }

private:
    int _files = 0;
};

// Duration, time speed, the range "run", then each timeline's tag and
// frames (index, and the value of an alpha, z-order or position frame).
std::string describe(const ActionTimeline* action) {
    std::ostringstream out;
    out << action->getDuration() << " " << action->getTimeSpeed();
    if (action->IsAnimationInfoExists("run")) {
        const AnimationInfo run = action->getAnimationInfo("run");
        out << " run " << run.startIndex << ".." << run.endIndex;
    }
    for (Timeline* timeline : action->getTimelines()) {
        out << " tag " << timeline->getActionTag();
        for (Frame* frame : timeline->getFrames()) {
            out << " @" << frame->getFrameIndex();
            if (auto* alpha = dynamic_cast<AlphaFrame*>(frame)) out << " alpha " << int(alpha->getAlpha());
            if (auto* z = dynamic_cast<ZOrderFrame*>(frame)) out << " z " << z->getZOrder();
            if (auto* position = dynamic_cast<PositionFrame*>(frame)) out << " x " << position->getX();
        }
    }
    return out.str();
}

TEST_F(TimelineNumbersTest, NumbersBeyondAFieldGiveItsNearestValue) {
    struct Case {
        const char* file;
        const char* read;
    } cases[] = {
        {R"({"duration": 1e20, "timeSpeed": 3e38})", "2147483647 3e+38"},
        {R"({"duration": -1e300, "timeSpeed": 1e300})", "-2147483648 3.40282e+38"},
        {R"({"duration": 2147483648, "timeSpeed": -1e300})", "2147483647 -3.40282e+38"},
        {R"({"duration": 2147483647.9, "timeSpeed": "fast"})", "2147483647 1"},
        {R"({"duration": -2147483649})", "-2147483648 1"},
        {R"({"duration": 18446744073709551616})", "2147483647 1"},
        {R"({"duration": -9223372036854775808})", "-2147483648 1"},
        {R"({"animations": [{"name": "run", "startIndex": 2147483647, "endIndex": 1e20}]})",
         "0 1 run 2147483647..2147483647"},
        {R"({"animations": [{"name": "run", "startIndex": -1e300, "endIndex": 2147483648}]})",
         "0 1 run -2147483648..2147483647"},
        {R"({"timelines": [{"actionTag": 2147483648}, {"actionTag": -1e300}, {"actionTag": 7.5}]})",
         "0 1 tag 2147483647 tag -2147483648 tag 7"},
        {R"({"timelines": [{"frames": [{"frame": "AlphaFrame", "frameIndex": -5, "alpha": 300},
                                       {"frame": "AlphaFrame", "frameIndex": 3e9, "alpha": -1},
                                       {"frame": "AlphaFrame", "frameIndex": 1e20, "alpha": 1e20}]}]})",
         "0 1 tag 0 @0 alpha 255 @3000000000 alpha 0 @4294967295 alpha 255"},
        {R"({"timelines": [{"frames": [{"frame": "ZOrderFrame", "frameIndex": 4294967296, "zorder": 1e20},
                                       {"frame": "ZOrderFrame", "zorder": -1e300},
                                       {"frame": "PositionFrame", "x": 1e300}]}]})",
         "0 1 tag 0 @0 z -2147483648 @0 x 3.40282e+38 @4294967295 z 2147483647"},
    };
    for (const Case& c : cases) {
        ActionTimeline* action = load(c.file);
        ASSERT_NE(nullptr, action) << c.file;
        EXPECT_EQ(c.read, describe(action)) << c.file;
    }
}

// Plays the action on a node through a few ordinary frames and a few that
// are anything but; returns the frame it is on and whether it still plays.
std::string play(ActionTimeline* action) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float delta : {0.0f, 1.0f / 60, 1.0f / 60, FLT_MAX, 1.0f / 60, nan, inf, 1.0f / 60})
        action->step(delta);
    return std::to_string(action->getCurrentFrame()) + (action->isPlaying() ? " playing" : " stopped");
}

TEST_F(TimelineNumbersTest, PlayingLandsOnFramesAnIntHolds) {
    struct Case {
        const char* file;
        const char* range;  // played by name when given, else from frame 0 to the duration
        bool loop;
        const char* played;
    } cases[] = {
        {R"({"duration": 10, "timeSpeed": 3e38})", nullptr, false, "10 stopped"},
        {R"({"duration": 10, "timeSpeed": 3e38})", nullptr, true, "0 playing"},
        {R"({"duration": 10, "timeSpeed": 1e300})", nullptr, true, "0 playing"},
        {R"({"duration": 1e20, "timeSpeed": 3e38})", nullptr, false, "2147483647 stopped"},
        {R"({"animations": [{"name": "run", "startIndex": 2147483647, "endIndex": 2147483647}]})", "run",
         false, "2147483647 stopped"},
        {R"({"animations": [{"name": "run", "startIndex": 2147483647, "endIndex": 2147483647}]})", "run",
         true, "2147483647 playing"},
        {R"({"animations": [{"name": "run", "startIndex": 2147483646, "endIndex": 1e20}],
             "timelines": [{"frames": [{"frame": "EventFrame", "frameIndex": 4294967295, "event": "e"},
                                       {"frame": "ZOrderFrame", "frameIndex": 2147483647, "zorder": 5}]}]})",
         "run", false, "2147483647 stopped"},
    };
    for (const Case& c : cases) {
        ActionTimeline* action = load(c.file);
        ASSERT_NE(nullptr, action) << c.file;
        action = action->clone();
        Node* node = Node::create();
        action->startWithTarget(node);
        if (c.range)
            action->play(c.range, c.loop);
        else
            action->gotoFrameAndPlay(0, c.loop);
        EXPECT_EQ(c.played, play(action)) << c.file << (c.loop ? " looping" : "");
    }

    // Speeds a script may set: none of them leaves the frames an int counts
    // (a negative one plays back past the start, down to the first of them).
    for (float speed : {FLT_MAX, -FLT_MAX, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        ActionTimeline* action = ActionTimeline::create();
        action->setDuration(2147483647);
        action->setTimeSpeed(speed);
        action->startWithTarget(Node::create());
        action->gotoFrameAndPlay(2147483000, false);
        play(action);
        const int frame = action->getCurrentFrame();
        EXPECT_TRUE(frame >= 2147482000 || frame == -2147483647 - 1) << "speed " << speed << ": frame " << frame;
    }
}

}  // namespace timeline_numbers

// A timeline file as the timeline cache reads it: the JSON of an action's
// duration, speed, named ranges and timelines of keyframes with their
// tweening, read with every number narrowed to the field it sets, then
// played on a node and on a small tree whose nodes carry the seeds' action
// tags: the whole duration and the ranges of a few names, looping and not,
// through ordinary frames and frames of any size. Every frame ends, on a
// frame an int counts.
//
// Input: the file's text.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/ActionTimelineCache.h"

namespace {

// A root of action tag 0 with a child of tag 7 (the seeds' tags).
veng::Node* taggedTree() {
    veng::Node* root = veng::Node::create();
    root->setUserObject(veng::ActionTimelineData::create(0));
    veng::Node* child = veng::Node::create();
    child->setUserObject(veng::ActionTimelineData::create(7));
    root->addChild(child);
    return root;
}

void playFrames(veng::ActionTimeline* action) {
    static const float kDeltas[] = {0.0f,
                                    1.0f / 60,
                                    1.0f / 60,
                                    0.5f,
                                    FLT_MAX,
                                    1.0f / 60,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    1.0f / 60};
    for (float delta : kDeltas) action->step(delta);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    veng::ActionTimelineCache* cache = veng::ActionTimelineCache::getInstance();
    veng::ActionTimeline* loaded = cache->loadAnimationActionWithContent("fuzz.json", text);
    if (loaded) {
        for (bool loop : {false, true}) {
            veng::ActionTimeline* action = loaded->clone();
            action->setFrameEventCallFunc([](veng::Frame*) {});
            // A plain node, and a tree whose nodes the timelines find by tag.
            action->startWithTarget(loop ? taggedTree() : veng::Node::create());
            action->gotoFrameAndPlay(0, loop);
            playFrames(action);
            // The ranges of the seeds' names (the fuzzer finds them there).
            for (const char* name : {"", "run", "walk", "a"}) {
                if (!action->IsAnimationInfoExists(name)) continue;
                action->play(name, loop);
                playFrames(action);
            }
            action->gotoFrameAndPause(loaded->getDuration());
        }
    }
    cache->purge();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

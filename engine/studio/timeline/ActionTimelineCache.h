// The loader and cache of timeline actions read from editor files. Not
// reference counted: one instance, destroyed by destroyInstance (scripts
// holding it are told, so their userdata is cut loose).
//
// The files are JSON of this library's own shape:
//     {"duration": 30, "timeSpeed": 1,
//      "animations": [{"name": "run", "startIndex": 0, "endIndex": 10}],
//      "timelines": [{"actionTag": 3, "frames": [
//          {"frame": "PositionFrame", "frameIndex": 0, "x": 1, "y": 2,
//           "tweenType": 3},
//          {"frame": "EventFrame", "frameIndex": 5, "event": "hit"}]}]}
// "frame" names a keyframe class; EventFrame, PositionFrame, VisibleFrame,
// RotationFrame, ScaleFrame, AlphaFrame and ZOrderFrame read their values,
// the other kinds are made with their defaults. Any frame may say how it
// tweens to the next: "tween" (false: it holds), "tweenType" (the TweenType
// enumeration's value) and "easingParams" (numbers; other items are
// skipped). A value that is not a number
// leaves its field's default; a number beyond the range of the field it sets
// (an int, a frame index, an alpha byte, a float) gives the field's nearest
// value. The binary editor format is not read: its loaders give null.
#pragma once

#include <string>

#include "engine/base/Map.h"
#include "engine/studio/timeline/ActionTimeline.h"

namespace veng {

template <class T>
class PlainSingleton;

class ActionTimelineCache {
public:
    static ActionTimelineCache* getInstance();
    static void destroyInstance();
    // A new action of the file, from the cache's copy.
    static ActionTimeline* createAction(const std::string& fileName);

    virtual ~ActionTimelineCache() = default;

    virtual void init();
    // Empties the cache.
    virtual void purge();
    virtual void removeAction(const std::string& fileName);

    // A clone of the cached action of the file (loading it first); null
    // when the file does not load.
    virtual ActionTimeline* createActionFromJson(const std::string& fileName);
    // The cached action of the file, loaded and cached on first use.
    virtual ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    // The cached action of the name, else the one the text describes (cached
    // under the name).
    virtual ActionTimeline* loadAnimationActionWithContent(const std::string& fileName,
                                                           const std::string& content);

    virtual ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);
    virtual ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
    virtual ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

private:
    friend class PlainSingleton<ActionTimelineCache>;
    ActionTimelineCache() = default;

    Map<std::string, ActionTimeline*> _animationActions;
};

}  // namespace veng

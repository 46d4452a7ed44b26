// The tracks of a skeleton animation. Each track holds a current entry and
// the entries queued after it. Setting an animation replaces the current
// entry and drops the queue; adding one queues it after a delay (a delay of
// zero or less counts from the end of the entry before it, plus the delay).
// Stepping moves the current entries on and reports, in time order, the
// events they pass and each completed loop; a queued entry takes over when
// its delay has run out.
//
// A notification may change the tracks (a listener sets another animation):
// the step then goes on with what the tracks hold afterwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/spine/SkeletonData.h"

namespace spine {

struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = false;
    float delay = 0;  // of a queued entry: how long after the entry before it starts
    double time = 0;  // since the entry started
};

class AnimationState {
public:
    enum class Notification { Start, End, Complete, Event };
    // (track index, notification, loop count for Complete, event for Event)
    using Listener = std::function<void(int, Notification, int, const Event*)>;

    explicit AnimationState(Listener listener) : _listener(std::move(listener)) {}

    // Null when the track has no current entry.
    TrackEntry* getCurrent(int trackIndex) const;
    // The entry now current on the track.
    TrackEntry* setAnimation(int trackIndex, const Animation* animation, bool loop);
    // The queued entry; it starts at once on an empty track.
    TrackEntry* addAnimation(int trackIndex, const Animation* animation, bool loop, float delay);
    void clearTrack(int trackIndex);
    void clearTracks();
    void update(float delta);

    void setMix(const std::string& from, const std::string& to, float duration);
    // The mix duration between two animations; 0 when none was set.
    float getMix(const std::string& from, const std::string& to) const;

private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::vector<std::shared_ptr<TrackEntry>> queue;
    };

    void start(int trackIndex, std::shared_ptr<TrackEntry> entry);
    void endCurrent(int trackIndex);
    void stepTrack(int trackIndex, float delta);
    void notify(int trackIndex, Notification kind, int loopCount = 0, const Event* event = nullptr);

    Listener _listener;
    std::map<int, Track> _tracks;
    std::map<std::pair<std::string, std::string>, float> _mixes;
};

}  // namespace spine

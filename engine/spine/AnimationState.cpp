#include "engine/spine/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CheckedNarrowing.h"

namespace spine {

namespace {

// Loops one step goes through at most: a tiny duration and a long frame must
// not stall the frame, and only the last loops a step reaches are reported.
constexpr int kMostLoopsPerStep = 1000;

}  // namespace

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    auto found = _tracks.find(trackIndex);
    return found == _tracks.end() ? nullptr : found->second.current.get();
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation* animation, bool loop) {
    if (!animation) return nullptr;
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    endCurrent(trackIndex);
    _tracks[trackIndex].queue.clear();
    start(trackIndex, entry);
    return entry.get();
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation* animation, bool loop, float delay) {
    if (!animation) return nullptr;
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->delay = std::isfinite(delay) ? delay : 0;
    Track& track = _tracks[trackIndex];
    if (!track.current && track.queue.empty()) {
        start(trackIndex, entry);
        return entry.get();
    }
    track.queue.push_back(entry);
    return entry.get();
}

void AnimationState::clearTrack(int trackIndex) {
    auto found = _tracks.find(trackIndex);
    if (found == _tracks.end()) return;
    found->second.queue.clear();
    endCurrent(trackIndex);
    found = _tracks.find(trackIndex);
    if (found != _tracks.end() && !found->second.current && found->second.queue.empty()) _tracks.erase(found);
}

void AnimationState::clearTracks() {
    std::vector<int> indexes;
    for (const auto& track : _tracks) indexes.push_back(track.first);
    for (int index : indexes) clearTrack(index);
}

void AnimationState::update(float delta) {
    if (!(delta > 0) || !std::isfinite(delta)) return;
    std::vector<int> indexes;
    for (const auto& track : _tracks) indexes.push_back(track.first);
    for (int index : indexes) stepTrack(index, delta);
}

void AnimationState::setMix(const std::string& from, const std::string& to, float duration) {
    _mixes[{from, to}] = duration;
}

float AnimationState::getMix(const std::string& from, const std::string& to) const {
    auto found = _mixes.find({from, to});
    return found == _mixes.end() ? 0.0f : found->second;
}

void AnimationState::start(int trackIndex, std::shared_ptr<TrackEntry> entry) {
    _tracks[trackIndex].current = std::move(entry);
    notify(trackIndex, Notification::Start);
}

// The end is reported while the entry is still current, so a listener
// still finds its animation on the track.
void AnimationState::endCurrent(int trackIndex) {
    auto found = _tracks.find(trackIndex);
    if (found == _tracks.end() || !found->second.current) return;
    std::shared_ptr<TrackEntry> ending = found->second.current;
    notify(trackIndex, Notification::End);
    found = _tracks.find(trackIndex);
    if (found != _tracks.end() && found->second.current == ending) found->second.current.reset();
}

void AnimationState::stepTrack(int trackIndex, float delta) {
    auto found = _tracks.find(trackIndex);
    if (found == _tracks.end() || !found->second.current) return;
    std::shared_ptr<TrackEntry> entry = found->second.current;
    const double from = entry->time;
    const double to = from + delta;
    entry->time = to;
    const double duration = entry->animation->duration;
    auto stillCurrent = [&] {
        auto track = _tracks.find(trackIndex);
        return track != _tracks.end() && track->second.current == entry;
    };

    // Events fire when their time lies in [from, to); a loop completes at
    // a time in (from, to]. A copy goes out: a listener may drop the data.
    auto fireEvents = [&](double loopStart) {
        for (const Event& event : entry->animation->events) {
            const double at = loopStart + event.time;
            if (at < from || at >= to) continue;
            Event copy = event;
            notify(trackIndex, Notification::Event, 0, &copy);
            if (!stillCurrent()) return false;
        }
        return true;
    };
    if (entry->loop && duration > 0 && std::isfinite(duration)) {
        // Loop n runs from n * duration to (n + 1) * duration. The step
        // completes the loops from the one under way at `from` to the one
        // before that under way at `to`, and goes through the last few of
        // them only. They are counted in an int: with a tiny duration the
        // loop numbers are too large for a double to tell apart, and too
        // large for the script's integer, where they saturate.
        const double underWayAtFrom = std::floor(from / duration);
        const double underWayAtTo = std::floor(to / duration);
        const int completed =
            std::clamp(veng::saturated<int>(underWayAtTo - underWayAtFrom), 0, kMostLoopsPerStep);
        for (int passed = 0; passed <= completed; ++passed) {
            const double loop = underWayAtTo - (completed - passed);
            if (!fireEvents(loop * duration)) return;
            if (passed == completed) break;
            notify(trackIndex, Notification::Complete, veng::saturated<int>(loop + 1));
            if (!stillCurrent()) return;
        }
    } else {
        if (!fireEvents(0)) return;
        if ((from < duration && duration <= to) || (duration <= 0 && from <= 0)) {
            notify(trackIndex, Notification::Complete, 1);
            if (!stillCurrent()) return;
        }
    }

    // The next queued entry takes over once its delay has run out.
    Track& track = _tracks[trackIndex];
    if (track.queue.empty()) return;
    const float delay = track.queue.front()->delay;
    const double startAt = delay > 0 ? delay : std::max(0.0, duration + delay);
    if (to < startAt) return;
    std::shared_ptr<TrackEntry> next = track.queue.front();
    track.queue.erase(track.queue.begin());
    endCurrent(trackIndex);
    // A listener that set another animation or cleared the track wins.
    auto after = _tracks.find(trackIndex);
    if (after == _tracks.end() || after->second.current) return;
    start(trackIndex, next);
}

void AnimationState::notify(int trackIndex, Notification kind, int loopCount, const Event* event) {
    if (_listener) _listener(trackIndex, kind, loopCount, event);
}

}  // namespace spine

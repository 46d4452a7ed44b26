// The step pass the engine's steppers share (every action manager and every
// scheduler), with its one policy: an entry joins the pass with the number
// of the update, not of the pass, and an update is one for all steppers.
// The outermost pass of any of them begins one, except within the
// director's frame, whose steps (its scheduler's and its action manager's)
// all belong to the one update the first of them begins; a pass of any
// stepper nested in a step (an action that steps another manager, a
// scheduled function that steps the actions) belongs to the update under
// way. So
//
// - what is added or re-added during an update (a fresh entry for an action
//   stopped and started again included, on this stepper or another) is
//   first stepped in the next update, however the passes nest, so a handler
//   that keeps adding (an action that runs itself again, an endless chain
//   of calls each starting the next, an action moved to a new manager that
//   it then steps) cannot keep an update going: the frame ends;
// - nothing is stepped twice in one update, and nothing inside its own step:
//   an entry is stamped with the update before it is stepped;
// - a nested pass (a handler that steps its stepper again) steps only what
//   the passes around it have not reached;
// - what is removed during a pass of its stepper stays in place, no longer
//   stepped, and is dropped once, when that stepper's outermost pass ends.
//
// StepPass keeps a stepper's depth; the number of the update, the depth of
// all passes and the frame are the main thread's, as every stepper is. A
// Scope marks one pass and a Frame the director's steps, so the depths are
// right again however they end. StepOrder is the order in which a stepper
// steps its entries: the order they were added, each entry added, left and
// rejoined in constant time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veng {

class StepPass {
public:
    // What a pass needs to know of an entry. Each entry keeps one: the update
    // in which it was last added, re-added or stepped. An entry is due in an
    // update later than that one.
    struct Stamp {
        uint64_t update = 0;
    };

    // One pass of the stepper, from its update() to its end. The outermost
    // one begins a new update.
    class Scope {
    public:
        explicit Scope(StepPass& steps) : _steps(steps) {
            if (s_allDepth++ == 0 && !(s_frameDepth > 0 && s_frameUpdateBegun)) {
                ++s_latestUpdate;
                s_frameUpdateBegun = s_frameDepth > 0;
            }
            ++steps._depth;
        }
        ~Scope() {
            --_steps._depth;
            --s_allDepth;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Whether this pass steps the entry: it joined before this update
        // began and was not stepped in it yet. Stamps it when it does, before
        // its step runs, so no pass nested in that step steps it again.
        bool take(Stamp& stamp) const {
            if (stamp.update == s_latestUpdate) return false;
            stamp.update = s_latestUpdate;
            return true;
        }

    private:
        StepPass& _steps;
    };

    // The director's steps in one frame: the passes within it belong to one
    // update, begun by the first of them.
    class Frame {
    public:
        Frame() {
            if (s_frameDepth++ == 0) s_frameUpdateBegun = false;
        }
        ~Frame() { --s_frameDepth; }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
    };

    // An entry added, or re-added (resumed), now: during an update it waits
    // for the next one; between updates the next one steps it.
    void join(Stamp& stamp) const { stamp.update = s_latestUpdate; }
    // Whether a pass of this stepper is under way: removed entries wait for
    // its end.
    bool running() const { return _depth > 0; }

private:
    int _depth = 0;  // this stepper's passes under way
    // Every stepper's passes under way, and the update under way or the
    // last one run.
    static inline int s_allDepth = 0;
    static inline uint64_t s_latestUpdate = 0;
    static inline int s_frameDepth = 0;
    static inline bool s_frameUpdateBegun = false;  // by a pass within the frame
};

// The entries a stepper steps, in the order they were added, or, for a
// stepper whose entries have priorities, by priority (lower first) and in
// the order they were added among equal ones. An entry that stops being
// stepped for a while (its target paused) leaves the order and takes its
// place again when it rejoins. Its slot turns into a hole, as a pass may be
// reading the order; between passes the holes are swept once they
// outnumber the entries, and before a pass entries rejoined or added out of
// order are put in their place. So a pass costs what it steps plus at most
// as many holes, and adding, leaving and rejoining cost the same at any size.
//
// Entry has `uint64_t rank` (given once, when it is first placed) and
// `size_t slot` (its index here, or kNoSlot while it is out); with
// kByPriority also `int64_t priority`, which stays while it is in the order.
template <class Entry, bool kByPriority = false>
class StepOrder {
public:
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);

    size_t size() const { return _slots.size(); }
    // The entry in slot i, null for a hole.
    Entry* at(size_t i) const { return _slots[i]; }

    // Ranks a new entry last, and places it when it is stepped from the
    // start (else it joins when it rejoins).
    void add(Entry* entry, bool stepped) {
        entry->rank = ++_lastRank;
        if (stepped) append(entry);
    }
    // The entry stops being stepped; it keeps its rank.
    void leave(Entry* entry) {
        if (entry->slot == kNoSlot) return;
        _slots[entry->slot] = nullptr;
        entry->slot = kNoSlot;
        --_live;
    }
    // The entry is stepped again, in its place once the order is prepared.
    void rejoin(Entry* entry) {
        if (entry->slot == kNoSlot) append(entry);
    }

    // Between passes only. Sweeps the holes once they outnumber the entries.
    void sweepIfSparse() {
        if (_slots.size() - _live > _live + kSlack) sweep(false);
    }
    // Before a pass only: also puts rejoined entries back in their place.
    void prepare() {
        if (_sortedEnd < _slots.size())
            sweep(true);
        else
            sweepIfSparse();
    }

    // Takes every entry out.
    void clear() {
        for (Entry* entry : _slots)
            if (entry) entry->slot = kNoSlot;
        _slots.clear();
        _live = 0;
        _sortedEnd = 0;
        _sortedLast = kBeforeAll;
    }

private:
    // Holes a pass may cross before they are swept, however few entries.
    static constexpr size_t kSlack = 32;

    // Where an entry comes in the order.
    struct Place {
        int64_t priority;
        uint64_t rank;
        bool operator<(const Place& other) const {
            return priority != other.priority ? priority < other.priority : rank < other.rank;
        }
    };
    static Place placeOf(const Entry* entry) {
        if constexpr (kByPriority)
            return {entry->priority, entry->rank};
        else
            return {0, entry->rank};
    }

    void append(Entry* entry) {
        // The slots stay in order as long as each comes after the last.
        const Place place = placeOf(entry);
        const bool inOrder = _sortedEnd == _slots.size() && _sortedLast < place;
        entry->slot = _slots.size();
        _slots.push_back(entry);
        ++_live;
        if (inOrder) {
            _sortedEnd = _slots.size();
            _sortedLast = place;
        }
    }

    void sweep(bool sort) {
        // The entries before the first hole keep their slots: only those
        // after it are moved and told their new slot.
        size_t kept = 0, sortedKept = 0, moved = _slots.size();
        for (size_t i = 0; i < _slots.size(); ++i) {
            if (i == _sortedEnd) sortedKept = kept;
            if (_slots[i])
                _slots[kept++] = _slots[i];
            else
                moved = std::min(moved, i);
        }
        if (_sortedEnd >= _slots.size()) sortedKept = kept;
        _slots.resize(kept);
        if (sort && sortedKept < kept) {
            const auto inOrder = [](const Entry* a, const Entry* b) { return placeOf(a) < placeOf(b); };
            const auto middle = _slots.begin() + static_cast<std::ptrdiff_t>(sortedKept);
            std::sort(middle, _slots.end(), inOrder);
            std::inplace_merge(_slots.begin(), middle, _slots.end(), inOrder);
            sortedKept = kept;
            moved = 0;
        }
        for (size_t i = moved; i < kept; ++i) _slots[i]->slot = i;
        _sortedEnd = sortedKept;
        if (_sortedEnd == kept) _sortedLast = kept ? placeOf(_slots[kept - 1]) : kBeforeAll;
    }

    std::vector<Entry*> _slots;
    size_t _live = 0;
    static constexpr Place kBeforeAll{INT64_MIN, 0};

    size_t _sortedEnd = 0;           // _slots[0, _sortedEnd) are in order
    Place _sortedLast = kBeforeAll;  // the place of the last of them
    uint64_t _lastRank = 0;
};

}  // namespace veng

// The order in which the main thread serves the WebSockets that have events
// waiting (WebSocketInbox): one event a turn, to the one whose reach is
// least, a reach being what the socket has been given so far, in bytes,
// and what its first event costs. So each socket gets about the same bytes
// whatever the size of its messages, and one that comes to have something
// waiting, starting from where the round is, goes ahead of those that have
// been given more.
//
// Finding the least reach among thousands of sockets for every message
// would cost in proportion to them. Here the reaches are kept in buckets of
// Width bytes: a ring of Buckets of them from the round's bucket (the round
// being what the socket served last had been given before its turn), and a
// bitmap of those that hold a place, two levels deep, so a place is taken or
// left and the next turn found in a few steps whatever the count. Within a
// bucket the places go in the order they came to it, one event each: sockets
// whose reaches lie within Width of each other take turns, and none gets
// ahead of the others' count by more than Width and its message.
//
// A place may be set aside for the rest of a frame (its first event came as
// the frame ran) and placed again at the frame's end. Not thread-safe: the
// inbox's lock guards it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace veng::network {

class WebSocketRound {
public:
    // What a socket is in the round; the inbox's share of a socket is one.
    struct Place {
        enum class In : uint8_t { None, Round, Aside };
        Place* previous = nullptr;
        Place* next = nullptr;
        uint64_t reach = 0;
        uint64_t bucket = 0;  // reach / Width, not its place on the ring
        In in = In::None;
    };

    // A bucket's bytes, and how many the ring holds. No reach lies in a
    // bucket behind the round's, and none ahead of the round by more than two
    // messages' cost and a bucket (the one that took it past the round, and
    // the one waiting): the ring covers four of the longest.
    static constexpr uint64_t Width = 16u << 10;
    static constexpr size_t Buckets = 4096;

    // Places one that is in neither the round nor aside, after those in its
    // bucket.
    void place(Place& place, uint64_t reach);
    // Takes it out of the round or from aside.
    void leave(Place& place);
    // The first of the least bucket; null when none is placed.
    Place* first() const;
    // The first was served, having been given `start` before its turn: the
    // round goes on from there.
    void served(uint64_t start);
    // What the socket served last had been given before its turn: where one
    // that comes to have something waiting starts from.
    uint64_t round() const { return _round; }
    // Moves one placed to aside, where first() does not see it.
    void setAside(Place& place);
    // One set aside, or null.
    Place* aside() const { return _aside; }
    // Whether any is placed or aside.
    bool empty() const { return _count == 0; }

private:
    static constexpr size_t kWords = Buckets / 64;
    static_assert(Buckets % 64 == 0 && kWords <= 64, "one summary word covers the bitmap");

    struct Bucket {
        Place* first = nullptr;
        Place* last = nullptr;
    };

    std::array<Bucket, Buckets> _buckets{};
    std::array<uint64_t, kWords> _words{};  // a bit per bucket that holds a place
    uint64_t _summary = 0;                  // a bit per word that holds a bit
    uint64_t _round = 0;
    uint64_t _base = 0;  // the round's bucket
    Place* _aside = nullptr;  // record: each place is taken out as its share leaves
    size_t _count = 0;
};

}  // namespace veng::network

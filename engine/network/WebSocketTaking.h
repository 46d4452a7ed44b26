// What a WebSocket's peer owes in taking what its connection sends: the one
// judgement of a peer that reads too slowly, while the bound of unsent bytes
// is full (WebSocketInbox) and while a close waits behind what was sent
// before it (WebSocketConnection).
//
// A peer owes FloorBytesPerSecond for each second counted, less what it has
// taken from the connection's socket. What it takes is what leaves the
// socket's send queue, and the kernel shows that only in steps, as the
// reader's receive window reopens: over loopback with the kernel's default
// buffers a reader's kernel takes 110 to 160 KiB at once as the connection
// starts (the first fill of its receive buffer), then 93 KiB each time the
// reader has emptied about half of it, every 6 s at the floor; a reader that
// reads in large quick pieces has its buffer grown, and its steps with it
// (500 KiB seen). What is owed rises between the steps and falls at each:
// its kernel has taken at least what the reader has read, so it never owes
// more than what the reader is behind the floor, plus what its kernel held
// unread as the count began (or as its credit last stood at MostCredit, less
// that credit). A peer is stalled once it owes more than MostOwed: a pause
// of LongestPause and the largest step, LargestStep. What it took ahead of
// the floor is credit, up to MostCredit, so a reader that went faster (or
// whose kernel took a step just now) can take a pause or a larger step,
// while a peer that stops taking is stalled within LongestStall, (MostCredit
// + MostOwed) / FloorBytesPerSecond of counted time, 32 s, from when its
// kernel stops taking.
//
// The slowest reader kept reads at least the floor in every stretch but for
// pauses of up to LongestPause, its kernel holding at most LargestStep that
// it has taken and not read (with the default buffers over loopback at most
// 160 KiB), on ws:// and wss:// alike: what the kernel takes is counted in
// the bytes on the wire, a TLS record's few bytes of framing included.
//
// A plain value, on the service thread (the inbox's under its lock).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace veng::network {

class WebSocketTaking {
public:
    using Duration = std::chrono::steady_clock::duration;

    // The least a reader that keeps its connection takes a second.
    static constexpr size_t FloorBytesPerSecond = 16u << 10;
    // The longest pause of such a reader.
    static constexpr std::chrono::seconds LongestPause{8};
    // The most the kernel shows taken at once of a reader with the default
    // buffers (160 KiB over loopback), and a fifth again.
    static constexpr size_t LargestStep = 192u << 10;
    // What a peer may owe: a pause and the largest step; and what it may
    // have in hand.
    static constexpr size_t MostOwed = LargestStep + FloorBytesPerSecond * LongestPause.count();
    static constexpr size_t MostCredit = LargestStep;
    // The longest a peer that stops taking lasts, in counted time.
    static constexpr std::chrono::seconds LongestStall{32};
    static_assert(LongestStall.count() * FloorBytesPerSecond == MostCredit + MostOwed);

    // Owes nothing, and the next count of what the peer has taken is where
    // it starts.
    void restart();
    // `counted`: the time to count since the last look; `taken`: what the
    // peer has taken in all.
    void look(Duration counted, uint64_t taken);
    // Whether it owes more than MostOwed.
    bool stalled() const { return _owed > static_cast<double>(MostOwed); }
    // The counted time after which it is stalled if it takes nothing more.
    Duration untilStalled() const { return timeFor(static_cast<double>(MostOwed) - _owed); }

private:
    static Duration timeFor(double bytes);

    double _owed = 0;  // bytes: less than 0 is credit
    uint64_t _taken = 0;
    bool _counting = false;  // _taken holds the last count
};

}  // namespace veng::network

// Where the WebSockets' received messages and their queues live: one memory
// shared by the service loop's thread and the main thread.
//
// A message is assembled on the service thread and let go on the main
// thread. Taken from the C library's heap, the service thread would grow a
// pool (an arena) of its own that the main thread's frees never shrink, and
// the client's memory would follow that pool's busiest moment rather than
// what the sockets hold together. Here every block comes from mappings of the
// memory's own, so the memory comes back where it was taken, whichever
// thread lets it go. Every block is rounded up to its size class: 16 to 128
// bytes in steps of 16, then four classes a doubling (at most a quarter more
// than asked).
//   - A block of up to LargestBlock bytes comes from a slab of its class
//     (SlabBytes). A slab whose blocks are all let go goes back to the
//     system, but for a few kept empty for whichever size comes next: what
//     is held for a size goes back once nothing of that size is held.
//   - A larger block is a mapping of its own. One let go is kept, pages and
//     all, for the next block of its class, a message announced to fit it
//     or one growing into it, up to KeptLargeBytes in all (larger ones
//     before smaller), while any large block is in use; once none is, the
//     kept ones go back too. Fresh
//     pages fault in one at a time and unmapped ones have every thread of the
//     process wait for its address translations to be flushed, which on a
//     busy machine costs far more than the bytes they hold: a flood's
//     messages reuse the same mappings. A kept block costs what it holds
//     whatever is written in it, so taking one adds to the account only what
//     the memory held already.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace veng::network {

// The one memory; any thread, never destroyed.
std::pmr::memory_resource& webSocketMemory();

namespace webSocketMemoryLayout {
constexpr std::size_t SlabBytes = 64u << 10;
constexpr std::size_t LargestBlock = 16u << 10;
constexpr std::size_t KeptLargeBytes = 8u << 20;
}  // namespace webSocketMemoryLayout

// What an allocation of `bytes` takes of the memory: its block, rounding
// included. Any thread.
std::size_t webSocketBlockSize(std::size_t bytes);

// What an element of `elementSize` bytes takes in a std::deque (libstdc++'s
// keeps its elements in blocks of 512 bytes' worth, at least one, and a
// pointer to each block): its part of its block, which takes
// `blockCost(bytes)` of its memory, and of the block's pointer. Any thread.
std::size_t dequeSlotCost(std::size_t elementSize, std::size_t (*blockCost)(std::size_t));

// The address space the memory's mappings take now: its slabs, in use or
// kept empty, and its large blocks, in use or kept. Any thread.
std::size_t webSocketMappedBytes();

// A received message's bytes, in the one memory. They grow as they arrive,
// so nothing new is taken for bytes a frame announces and has not sent: each
// time its block is full it takes a block of at least twice the room (at most
// twice that, where the memory keeps one). It is copied into a block the
// memory keeps, resident already, or else into a new one while small (a
// slab's block, LargestBlock at most); else a large one's mapping grows in
// place or has its pages moved (mremap), which copies nothing. Once
// complete it gives back what it took past its size, when that is at least
// half its block. Not thread-safe; it may be moved to another thread.
class WebSocketBytes {
public:
    WebSocketBytes() = default;
    WebSocketBytes(WebSocketBytes&& other) noexcept;
    WebSocketBytes& operator=(WebSocketBytes&& other) noexcept;
    WebSocketBytes(const WebSocketBytes&) = delete;
    WebSocketBytes& operator=(const WebSocketBytes&) = delete;
    ~WebSocketBytes() { clear(); }

    // Appends `length` bytes; throws std::bad_alloc, keeping what it held.
    void append(const char* bytes, std::size_t length);
    // Before its first bytes, for a message announced to be `total` bytes:
    // takes the block the memory keeps for that size, if it keeps one. That
    // costs no new memory, and spares the copies of growing.
    void expect(std::size_t total);
    // Takes the block of its size instead when that is half its block or
    // less: for a complete message, which grows no more. Keeps its block when
    // there is no memory.
    void fit();
    // Lets its memory go.
    void clear();

    // Never null, even when empty.
    const char* data() const { return _data ? _data : ""; }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // What it takes of the memory: its block.
    std::size_t cost() const { return _capacity; }

private:
    // Gives it a block of `capacity` bytes (a class's size), or more.
    void resize(std::size_t capacity);

    char* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
};

// For tests: the next `count` allocations of at least `fromBytes` bytes fail
// (std::bad_alloc), as they would when the address space runs out; growing a
// message's bytes to `fromBytes` or more counts as one.
void refuseWebSocketAllocations(std::size_t fromBytes, int count);

}  // namespace veng::network

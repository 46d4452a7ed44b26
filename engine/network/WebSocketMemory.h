// Where the WebSockets' received messages and their queues live: one memory
// shared by the service loop's thread and the main thread.
//
// A message is assembled on the service thread and let go on the main
// thread. Taken from the C library's heap, the service thread would grow a
// pool (an arena) of its own that the main thread's frees never shrink, and
// the client's memory would follow that pool's busiest moment rather than
// what the sockets hold together. Here every block comes from mappings of the
// memory's own, so the memory comes back where it was taken, whichever
// thread lets it go:
//   - a block of up to LargestBlock bytes comes from a slab of its size
//     class (SlabBytes, each block rounded up to its class: at most a
//     quarter more than asked); a slab whose blocks are all let go goes back
//     to the system, but for a few kept empty for whichever size comes next,
//     so what is held for a size goes back once nothing of that size is held;
//   - a larger block is a mapping of its own, unmapped as it is let go.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace veng::network {

// The one memory; any thread, never destroyed.
std::pmr::memory_resource& webSocketMemory();

namespace webSocketMemoryLayout {
constexpr std::size_t SlabBytes = 64u << 10;
constexpr std::size_t LargestBlock = 16u << 10;
}  // namespace webSocketMemoryLayout

// What an allocation of `bytes` takes of the memory: its block, rounding
// included. Any thread.
std::size_t webSocketBlockSize(std::size_t bytes);

// The address space the memory's mappings take now: its slabs, kept or in
// use, and its large blocks. Any thread.
std::size_t webSocketMappedBytes();

// A received message's bytes, in the one memory. They grow as they arrive, so
// nothing is taken for bytes a frame announces and has not sent: small ones
// move to a block of the next size up, twice their room at least, and a
// message past LargestBlock is a mapping that grows by an eighth at least,
// in place or by moving its pages (mremap), so its bytes are never copied
// again. Not thread-safe; it may be moved to another thread.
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
    // Gives back the room past its bytes (a small one moves to the block
    // of its size): for a complete message, which grows no more.
    void fit();
    // Lets its memory go.
    void clear();

    // Never null, even when empty.
    const char* data() const { return _data ? _data : ""; }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // What it takes of the memory: a small one its block; a large one the
    // pages its bytes are on, for a mapping's pages past them, never
    // written, cost nothing.
    std::size_t cost() const;

private:
    void grow(std::size_t needed);

    char* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
};

// For tests: the next `count` allocations of at least `fromBytes` bytes fail
// (std::bad_alloc), as they would when the address space runs out; growing a
// message's bytes to `fromBytes` or more counts as one.
void refuseWebSocketAllocations(std::size_t fromBytes, int count);

}  // namespace veng::network

// Where the WebSockets' received messages and their queue live: one memory
// shared by the service loop's thread and the main thread.
//
// A message is assembled on the service thread and let go on the main
// thread. Taken from the C library's heap, the service thread would grow a
// pool (an arena) of its own that the main thread's frees never shrink, and
// the client's memory would follow that pool's busiest moment rather than
// what the sockets hold together. Here a large buffer is a
// mapping of its own, given back to the system as it is let go, and small
// ones come from one locked pool of blocks that every thread shares, so the
// memory comes back where it was taken.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace veng::network {

// The one memory; any thread, never destroyed.
std::pmr::memory_resource& webSocketMemory();

// For tests: the next `count` allocations of at least `fromBytes` bytes fail
// (std::bad_alloc), as they would when the address space runs out.
void refuseWebSocketAllocations(std::size_t fromBytes, int count);

}  // namespace veng::network

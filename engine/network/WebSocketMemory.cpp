#include "engine/network/WebSocketMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace veng::network {

namespace {

// From this size on a buffer is a mapping of its own: a few system calls are
// little beside the copying of such a message, and the pages go back to the
// system the moment it is let go. Below it, the blocks are pooled.
constexpr std::size_t kMappedFrom = 64u << 10;

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundedToPages(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Mappings: what the pool grows by, and the large buffers. Untouched pages of
// a mapping cost no memory, so a buffer sized for a whole message holds only
// what has arrived.
class Mappings final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        const std::size_t size = roundedToPages(bytes ? bytes : 1);
        // The pool asks for its chunks aligned to their blocks, which may be
        // more than a page: a larger mapping is cut down to the aligned part.
        const std::size_t slack = alignment > pageSize() ? roundedToPages(alignment) : 0;
        void* mapped =
            mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        if (!slack) return mapped;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
        if (aligned > start) munmap(mapped, aligned - start);
        const std::uintptr_t end = aligned + size;
        if (start + size + slack > end) munmap(reinterpret_cast<void*>(end), start + size + slack - end);
        return reinterpret_cast<void*>(aligned);
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t /*alignment*/) override {
        munmap(block, roundedToPages(bytes ? bytes : 1));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

// Large buffers let go are kept for the next of their size, up to a few
// messages' worth: a flood's messages are alike, and mapping and unmapping
// each would have the service thread's page faults wait on the main
// thread's unmapping, and the other way round. A kept buffer's pages are
// given back as it is taken, so a message assembled in it costs what has
// arrived of it, however many sockets are assembling at once.
class LargeBuffers {
public:
    explicit LargeBuffers(Mappings& mappings) : _mappings(mappings) {}

    void* take(std::size_t bytes, std::size_t alignment) {
        const std::size_t size = roundedToPages(bytes);
        void* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (std::size_t i = _kept.size(); i-- > 0;) {
                if (_kept[i].size != size) continue;
                block = _kept[i].block;
                _keptBytes -= size;
                _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (!block) return _mappings.allocate(size, alignment);
        // Its pages go back to the system (by the thread that takes it, not
        // the main thread that let it go): the message assembled in it holds
        // only what has arrived of it, as in a fresh mapping.
        madvise(block, size, MADV_DONTNEED);
        return block;
    }

    void give(void* block, std::size_t bytes, std::size_t alignment) {
        const std::size_t size = roundedToPages(bytes);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_keptBytes + size <= kKeptBytes && _kept.size() < _kept.capacity()) {
                _kept.push_back({block, size});
                _keptBytes += size;
                return;
            }
        }
        _mappings.deallocate(block, size, alignment);
    }

private:
    // At most this much is kept: a few of the largest messages the frames
    // deliver at once.
    static constexpr std::size_t kKeptBytes = 8u << 20;
    static constexpr std::size_t kKeptBlocks = 64;
    struct Kept {
        void* block;
        std::size_t size;
    };
    Mappings& _mappings;
    std::mutex _mutex;
    // Reserved up front, so keeping a buffer allocates nothing.
    std::vector<Kept> _kept = [] {
        std::vector<Kept> kept;
        kept.reserve(kKeptBlocks);
        return kept;
    }();
    std::size_t _keptBytes = 0;
};

class SharedMemory final : public std::pmr::memory_resource {
public:
    SharedMemory() : _large(_mappings), _pool(poolOptions(), &_mappings) {}

private:
    static std::pmr::pool_options poolOptions() {
        std::pmr::pool_options options;
        options.largest_required_pool_block = kMappedFrom;
        return options;
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        refuseWhenAsked(bytes);
        if (bytes >= kMappedFrom) return _large.take(bytes, alignment);
        std::lock_guard<std::mutex> lock(_mutex);
        return _pool.allocate(bytes, alignment);
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        if (bytes >= kMappedFrom) return _large.give(block, bytes, alignment);
        std::lock_guard<std::mutex> lock(_mutex);
        _pool.deallocate(block, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    static void refuseWhenAsked(std::size_t bytes) {
        if (bytes < s_refusedFrom.load(std::memory_order_relaxed)) return;
        int left = s_refusals.load();
        while (left > 0)
            if (s_refusals.compare_exchange_weak(left, left - 1)) throw std::bad_alloc();
    }

public:
    static std::atomic<std::size_t> s_refusedFrom;
    static std::atomic<int> s_refusals;

private:
    Mappings _mappings;
    LargeBuffers _large;
    std::mutex _mutex;
    std::pmr::unsynchronized_pool_resource _pool;  // guarded by _mutex
};

std::atomic<std::size_t> SharedMemory::s_refusedFrom{SIZE_MAX};
std::atomic<int> SharedMemory::s_refusals{0};

}  // namespace

void refuseWebSocketAllocations(std::size_t fromBytes, int count) {
    SharedMemory::s_refusals = 0;
    SharedMemory::s_refusedFrom = fromBytes;
    SharedMemory::s_refusals = count;
}

// Never destroyed: messages may still be let go as the process ends.
std::pmr::memory_resource& webSocketMemory() {
    static auto* memory = new SharedMemory();
    return *memory;
}

}  // namespace veng::network

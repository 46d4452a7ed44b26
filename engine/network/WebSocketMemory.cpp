#include "engine/network/WebSocketMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace veng::network {

namespace {

using webSocketMemoryLayout::KeptLargeBytes;
using webSocketMemoryLayout::LargestBlock;
using webSocketMemoryLayout::SlabBytes;

// Empty slabs kept for the next block of any size: a flood whose queue
// empties and fills again does not map and unmap a slab each time.
constexpr std::size_t kKeptSlabs = 4;
// The most large blocks kept (within KeptLargeBytes).
constexpr std::size_t kKeptLargeBlocks = 512;
// Every block is aligned to this much (and no pmr container asks for more).
constexpr std::size_t kBlockAlignment = 16;

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The size classes: 16 to 128 bytes in steps of 16, then four a doubling
// (160, 192, 224, 256, 320, ...); from 16 KiB on each is whole pages.
constexpr int kSmallClasses = 8;

constexpr int classOf(std::size_t bytes) {
    if (bytes <= 128) return bytes == 0 ? 0 : static_cast<int>((bytes + 15) / 16) - 1;
    int doubling = 7;  // bytes lies in (2^doubling, 2^(doubling+1)]
    while ((std::size_t{2} << doubling) < bytes) ++doubling;
    const std::size_t step = std::size_t{1} << (doubling - 2);
    const std::size_t quarter = (bytes - (std::size_t{1} << doubling) + step - 1) / step;  // 1..4
    return kSmallClasses + (doubling - 7) * 4 + static_cast<int>(quarter) - 1;
}

std::size_t classSize(int sizeClass) {
    if (sizeClass < kSmallClasses) return static_cast<std::size_t>(sizeClass + 1) * 16;
    const int doubling = 7 + (sizeClass - kSmallClasses) / 4;
    const std::size_t quarter = static_cast<std::size_t>((sizeClass - kSmallClasses) % 4) + 1;
    return (std::size_t{1} << doubling) + quarter * (std::size_t{1} << (doubling - 2));
}

std::atomic<std::size_t> s_mappedBytes{0};
std::atomic<std::size_t> s_refusedFrom{SIZE_MAX};
std::atomic<int> s_refusals{0};

// Throws std::bad_alloc for an allocation of `bytes` when a test asked.
void refuseWhenAsked(std::size_t bytes) {
    if (bytes < s_refusedFrom.load(std::memory_order_relaxed)) return;
    int left = s_refusals.load();
    while (left > 0)
        if (s_refusals.compare_exchange_weak(left, left - 1)) throw std::bad_alloc();
}

// A mapping of `size` bytes (whole pages) aligned to `alignment` (a power of
// two); its pages cost memory only once written.
void* map(std::size_t size, std::size_t alignment) {
    const std::size_t slack = alignment > pageSize() ? alignment : 0;
    void* mapped = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    s_mappedBytes += size;

    if (!slack) return mapped;
    // Cut down to the aligned part.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + size;
    if (start + size + slack > end) munmap(reinterpret_cast<void*>(end), start + size + slack - end);
    return reinterpret_cast<void*>(aligned);
}

void unmap(void* block, std::size_t size) {
    munmap(block, size);

    s_mappedBytes -= size;
}

// A slab: its header, then blocks of one size class. Slabs are aligned to
// their size, so a block finds its slab by its address.
struct Slab {
    Slab* previous = nullptr;  // among its class's slabs with free blocks
    Slab* next = nullptr;
    void* freeBlocks = nullptr;  // let go; each holds the next
    char* untouched = nullptr;   // the first block never handed out
    char* end = nullptr;         // past the last whole block
    std::size_t used = 0;
    int sizeClass = 0;
};

constexpr int kSlabClasses = classOf(LargestBlock) + 1;

constexpr std::size_t kFirstBlock = (sizeof(Slab) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;

class SharedMemory final : public std::pmr::memory_resource {
public:
    // A block for `bytes`, of classSize(classOf(bytes)) bytes.
    void* takeBlock(std::size_t bytes) {
        refuseWhenAsked(bytes);
        const int sizeClass = classOf(bytes);
        if (bytes > LargestBlock) return takeLarge(sizeClass);
        std::lock_guard<std::mutex> lock(_mutex);
        Slab* slab = _withRoom[sizeClass];
        if (!slab) slab = newSlabLocked(sizeClass);
        void* block = nullptr;
        if (slab->freeBlocks) {
            block = slab->freeBlocks;
            slab->freeBlocks = *static_cast<void**>(block);
        } else {
            block = slab->untouched;
            slab->untouched += classSize(sizeClass);
        }
        ++slab->used;
        if (!slab->freeBlocks && slab->untouched == slab->end) leaveRoomLocked(*slab);
        return block;
    }

    // Lets go of a block taken for `bytes`.
    void giveBlock(void* block, std::size_t bytes) {
        if (!block) return;
        if (bytes > LargestBlock) return giveLarge(block, classOf(bytes));
        auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(SlabBytes - 1));
        std::lock_guard<std::mutex> lock(_mutex);
        const bool wasFull = !slab->freeBlocks && slab->untouched == slab->end;
        *static_cast<void**>(block) = slab->freeBlocks;
        slab->freeBlocks = block;
        if (--slab->used > 0) {
            if (wasFull) joinRoomLocked(*slab);
            return;
        }
        // Nothing of its size is held here any more.
        if (!wasFull) leaveRoomLocked(*slab);
        if (_keptSlabCount < kKeptSlabs) {
            _keptSlabs[_keptSlabCount++] = slab;
            return;
        }
        unmap(slab, SlabBytes);
    }

    // The smallest kept large block for `bytes` with at most twice the
    // room, or null; `capacity` gets its size.
    void* takeKept(std::size_t bytes, std::size_t& capacity) {
        if (bytes <= LargestBlock) return nullptr;
        const int sizeClass = classOf(bytes);
        std::lock_guard<std::mutex> lock(_mutex);
        return takeKeptLocked(sizeClass, sizeClass + 4, capacity);
    }

    // A large block of `from` bytes made `to` bytes (both whole pages): in
    // place where it can, else its pages move, which copies nothing.
    void* resizeLarge(void* block, std::size_t from, std::size_t to) {
        if (to > from) refuseWhenAsked(to);
        void* resized = mremap(block, from, to, MREMAP_MAYMOVE);
        if (resized == MAP_FAILED) throw std::bad_alloc();
        s_mappedBytes += to - from;
        return resized;
    }

private:
    struct KeptLarge {
        void* block;
        int sizeClass;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (alignment > pageSize()) throw std::bad_alloc();
        // A block asking for more alignment than a slab gives is a mapping.
        if (alignment > kBlockAlignment && bytes <= LargestBlock) bytes = LargestBlock + 1;
        return takeBlock(bytes);
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        if (alignment > kBlockAlignment && bytes <= LargestBlock) bytes = LargestBlock + 1;
        giveBlock(block, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    // The smallest kept block of a class from `from` to `to`, or null.
    void* takeKeptLocked(int from, int to, std::size_t& capacity) {
        std::size_t best = _keptLargeCount;
        for (std::size_t i = 0; i < _keptLargeCount; ++i) {
            const int sizeClass = _keptLarge[i].sizeClass;
            if (sizeClass >= from && sizeClass <= to &&
                (best == _keptLargeCount || sizeClass < _keptLarge[best].sizeClass))
                best = i;
        }
        if (best == _keptLargeCount) return nullptr;
        const KeptLarge kept = _keptLarge[best];
        _keptLarge[best] = _keptLarge[--_keptLargeCount];
        capacity = classSize(kept.sizeClass);
        _keptLargeBytes -= capacity;
        ++_largeInUse;
        return kept.block;
    }

    void* takeLarge(int sizeClass) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            std::size_t capacity = 0;
            if (void* kept = takeKeptLocked(sizeClass, sizeClass, capacity)) return kept;
            ++_largeInUse;
        }
        try {
            return map(classSize(sizeClass), pageSize());
        } catch (const std::bad_alloc&) {
            std::lock_guard<std::mutex> lock(_mutex);
            --_largeInUse;
            throw;
        }
    }

    void giveLarge(void* block, int sizeClass) {
        // Unmapped after the lock: the block unless kept, the kept ones it
        // takes the room of, or every kept one once none is in use.
        KeptLarge released[kKeptLargeBlocks + 1];
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_largeInUse;
            if (_largeInUse == 0) {
                for (std::size_t i = 0; i < _keptLargeCount; ++i) released[count++] = _keptLarge[i];
                _keptLargeCount = 0;
                _keptLargeBytes = 0;
            } else if (keepLocked(block, sizeClass, released, count)) {
                block = nullptr;
            }
        }
        if (block) released[count++] = {block, sizeClass};
        for (std::size_t i = 0; i < count; ++i) unmap(released[i].block, classSize(released[i].sizeClass));
    }

    // Keeps the block if it fits, smaller kept ones making room for it (a
    // larger one spares more); those go to `released`.
    bool keepLocked(void* block, int sizeClass, KeptLarge* released, std::size_t& count) {
        const std::size_t size = classSize(sizeClass);
        if (size > KeptLargeBytes) return false;
        while (_keptLargeCount > 0 &&
               (_keptLargeCount == kKeptLargeBlocks || _keptLargeBytes + size > KeptLargeBytes)) {
            std::size_t smallest = 0;
            for (std::size_t i = 1; i < _keptLargeCount; ++i)
                if (_keptLarge[i].sizeClass < _keptLarge[smallest].sizeClass) smallest = i;
            if (_keptLarge[smallest].sizeClass >= sizeClass) return false;
            released[count++] = _keptLarge[smallest];
            _keptLargeBytes -= classSize(_keptLarge[smallest].sizeClass);
            _keptLarge[smallest] = _keptLarge[--_keptLargeCount];
        }
        _keptLarge[_keptLargeCount++] = {block, sizeClass};
        _keptLargeBytes += size;
        return true;
    }

    Slab* newSlabLocked(int sizeClass) {
        void* memory = _keptSlabCount ? _keptSlabs[--_keptSlabCount] : map(SlabBytes, SlabBytes);
        auto* slab = new (memory) Slab();
        slab->sizeClass = sizeClass;
        char* const base = static_cast<char*>(memory);
        const std::size_t size = classSize(sizeClass);
        slab->untouched = base + kFirstBlock;
        slab->end = slab->untouched + (SlabBytes - kFirstBlock) / size * size;
        joinRoomLocked(*slab);
        return slab;
    }
    void joinRoomLocked(Slab& slab) {
        Slab*& first = _withRoom[slab.sizeClass];
        slab.previous = nullptr;
        slab.next = first;
        if (first) first->previous = &slab;
        first = &slab;
    }
    void leaveRoomLocked(Slab& slab) {
        (slab.previous ? slab.previous->next : _withRoom[slab.sizeClass]) = slab.next;
        if (slab.next) slab.next->previous = slab.previous;
        slab.previous = slab.next = nullptr;
    }

    std::mutex _mutex;
    // Guarded by _mutex.
    Slab* _withRoom[kSlabClasses] = {};
    Slab* _keptSlabs[kKeptSlabs] = {};
    std::size_t _keptSlabCount = 0;
    KeptLarge _keptLarge[kKeptLargeBlocks] = {};
    std::size_t _keptLargeCount = 0;
    std::size_t _keptLargeBytes = 0;
    std::size_t _largeInUse = 0;
};

// Never destroyed: messages may still be let go as the process ends.
SharedMemory& sharedMemory() {
    static auto* memory = new SharedMemory();
    return *memory;
}

}  // namespace

std::pmr::memory_resource& webSocketMemory() { return sharedMemory(); }

std::size_t webSocketBlockSize(std::size_t bytes) { return classSize(classOf(bytes)); }

std::size_t dequeSlotCost(std::size_t elementSize, std::size_t (*blockCost)(std::size_t)) {
    const std::size_t perBlock = elementSize < 512 ? 512 / elementSize : 1;
    return (blockCost(perBlock * elementSize) + sizeof(void*) + perBlock - 1) / perBlock;
}

std::size_t webSocketMappedBytes() { return s_mappedBytes.load(); }

WebSocketBytes::WebSocketBytes(WebSocketBytes&& other) noexcept
    : _data(other._data), _size(other._size), _capacity(other._capacity) {
    other._data = nullptr;
    other._size = other._capacity = 0;
}

WebSocketBytes& WebSocketBytes::operator=(WebSocketBytes&& other) noexcept {
    if (this == &other) return *this;
    clear();
    _data = other._data;
    _size = other._size;
    _capacity = other._capacity;
    other._data = nullptr;
    other._size = other._capacity = 0;
    return *this;
}

void WebSocketBytes::clear() {
    sharedMemory().giveBlock(_data, _capacity);
    _data = nullptr;
    _size = _capacity = 0;
}

void WebSocketBytes::append(const char* bytes, std::size_t length) {
    if (length == 0) return;
    if (length > SIZE_MAX / 4 - _size) throw std::bad_alloc();
    if (_size + length > _capacity) resize(webSocketBlockSize(std::max(_size + length, 2 * _capacity)));
    std::memcpy(_data + _size, bytes, length);
    _size += length;
}

void WebSocketBytes::expect(std::size_t total) {
    if (_data || total > SIZE_MAX / 4) return;
    std::size_t capacity = 0;
    if (void* kept = sharedMemory().takeKept(total, capacity)) {
        _data = static_cast<char*>(kept);
        _capacity = capacity;
    }
}

void WebSocketBytes::fit() {
    const std::size_t fitting = webSocketBlockSize(_size);
    if (!_data || fitting > _capacity / 2) return;
    try {
        resize(fitting);
    } catch (const std::bad_alloc&) {
        // It keeps its block.
    }
}

void WebSocketBytes::resize(std::size_t capacity) {
    SharedMemory& memory = sharedMemory();
    // A large one resident already, where the memory keeps one: copying into
    // it costs less than moving pages or faulting fresh ones in.
    std::size_t taken = capacity;
    void* moved = capacity < _capacity ? nullptr : memory.takeKept(capacity, taken);
    if (!moved && _capacity > LargestBlock && capacity > LargestBlock) {
        _data = static_cast<char*>(memory.resizeLarge(_data, _capacity, capacity));
        _capacity = capacity;
        return;
    }
    if (!moved) moved = memory.takeBlock(capacity);
    if (_size) std::memcpy(moved, _data, _size);
    memory.giveBlock(_data, _capacity);
    _data = static_cast<char*>(moved);
    _capacity = taken;
}

void refuseWebSocketAllocations(std::size_t fromBytes, int count) {
    s_refusals = 0;
    s_refusedFrom = fromBytes;
    s_refusals = count;
}

}  // namespace veng::network

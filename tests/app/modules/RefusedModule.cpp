// Module files a client may find beside it and must not use: built with
// REFUSED_FOREIGN_VERSION, one whose table is of another version; without, one
// of the engine's version that leaves an entry of its table empty. Each
// exports the entries of both engine modules, so one file stands for either.
#include "engine/navmesh/NavMeshModule.h"
#include "engine/physics3d/BulletModule.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void neverCalled() {}

// Sets the first `count` entries of a table of function pointers.
template <class Table>
void fillEntries(Table* table, std::size_t count) {
    void (*entry)() = neverCalled;
    auto* bytes = reinterpret_cast<unsigned char*>(table);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(bytes + i * sizeof entry, &entry, sizeof entry);
}

template <class Table>
constexpr std::size_t kEntries = sizeof(Table) / sizeof(void (*)());

#ifdef REFUSED_FOREIGN_VERSION
constexpr std::uint32_t kVersionOffset = 1;
template <class Table>
void fill(Table* table) {
    fillEntries(table, kEntries<Table>);
}
#else
constexpr std::uint32_t kVersionOffset = 0;
template <class Table>
void fill(Table* table) {
    fillEntries(table, kEntries<Table> - 1);
}
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) const veng::ModuleEntry<veng::bullet::Functions>
    veng_bullet_module = {veng::bullet::kFunctionsVersion + kVersionOffset, sizeof(veng::bullet::Functions),
                          fill<veng::bullet::Functions>};

extern "C" __attribute__((visibility("default"))) const veng::ModuleEntry<veng::navmesh::RecastFunctions>
    veng_recast_module = {veng::navmesh::kRecastFunctionsVersion + kVersionOffset,
                          sizeof(veng::navmesh::RecastFunctions), fill<veng::navmesh::RecastFunctions>};

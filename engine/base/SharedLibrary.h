// A C library that a subsystem opens when a script first uses it, instead of
// the dynamic linker mapping it at every launch, and the table of the
// library's functions the subsystem calls through.
//
// A library's table is a struct of function pointers typed from the
// library's own header, listed once with an X-macro:
//
//   #define VENG_FOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct FooFunctions { VENG_FOO_FUNCTIONS(VENG_LIBRARY_FUNCTION) };
//
// and filled by loadLibraryFunctions on first use, with the soname CMake read
// from the library it found (engine/LibrarySonames.h). The library stays
// loaded until the process ends: the subsystem's objects may outlive any
// owner that could close it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veng {

// One member of a library's table, typed as the header declares the function.
#define VENG_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// Resolves one member of `table` from `library` (inside loadLibraryFunctions' resolver).
#define VENG_RESOLVE_LIBRARY_FUNCTION(name) library.resolve(#name, table.name);

class SharedLibrary {
public:
    // Opens the library by its soname; a library that does not open resolves
    // nothing.
    explicit SharedLibrary(const char* soname);

    // A module of our own, by its file name: the first file of that name in
    // the program's library search path (its run path first) is opened, and
    // only when it holds every byte its ELF headers name, since the loader
    // faults on a file cut short instead of refusing it.
    static SharedLibrary module(const char* fileName);

    // Sets `slot` to the named function; a missing function leaves it null
    // and marks the library incomplete.
    template <class Function>
    void resolve(const char* name, Function*& slot) {
        slot = reinterpret_cast<Function*>(address(name));
    }

    // The named data object, when the library exports one of exactly `size`
    // bytes; null otherwise, which marks the library incomplete.
    const void* object(const char* name, std::size_t size);

    // Whether the library opened and everything asked for resolved; when
    // not, logs one line naming the library and what is missing.
    bool complete() const;

private:
    SharedLibrary(const char* name, void* handle) : _soname(name), _handle(handle) {}
    void* address(const char* name);

    const char* _soname;
    void* _handle = nullptr;
    const char* _missing = nullptr;  // the first name not found
};

// Opens `soname` and fills `table` with `resolveAll(library, table)`; false
// (logged) when the library or one of its functions is missing. The caller
// keeps the answer (typically in a function-local static), so the library is
// opened on first use only.
template <class Table, class ResolveAll>
bool loadLibraryFunctions(const char* soname, Table& table, ResolveAll resolveAll) {
    SharedLibrary library(soname);
    resolveAll(library, table);
    return library.complete();
}

// What a module of our own exports under its entry's name: the version of
// the table it fills and the table's size, which must both be the engine's
// own, and the function that fills it.
template <class Table>
struct ModuleEntry {
    std::uint32_t version;
    std::uint32_t tableSize;
    void (*fill)(Table* table);
};

// Whether a module's entry is of the engine's version and size (logged when
// not), and whether the table it filled has every entry set (logged when not).
bool moduleEntryFits(const char* module, std::uint32_t version, std::uint32_t tableSize,
                     std::uint32_t expectedVersion, std::size_t expectedSize);
bool moduleTableFilled(const char* module, const void* table, std::size_t size);

// Opens `fileName`, a module of our own that links a C++ library, and has
// its entry (`entry`, a ModuleEntry<Table>) fill `table`, a struct of
// function pointers only. False (logged once) when the module or its entry
// is missing, is of another version or table size than `version` and
// Table, or leaves any entry empty; `table` is then left empty. As above,
// the caller keeps the answer.
template <class Table>
bool loadModuleFunctions(const char* fileName, const char* entry, std::uint32_t version, Table& table) {
    static_assert(sizeof(Table) % sizeof(void (*)()) == 0, "a module's table holds function pointers only");
    SharedLibrary module = SharedLibrary::module(fileName);
    const auto* found = static_cast<const ModuleEntry<Table>*>(module.object(entry, sizeof(ModuleEntry<Table>)));
    if (!module.complete() ||
        !moduleEntryFits(fileName, found->version, found->tableSize, version, sizeof(Table)))
        return false;
    Table filled{};
    if (found->fill) found->fill(&filled);
    if (!moduleTableFilled(fileName, &filled, sizeof filled)) return false;
    table = filled;
    return true;
}

}  // namespace veng

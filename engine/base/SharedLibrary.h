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

    // Sets `slot` to the named function; a missing function leaves it null
    // and marks the library incomplete.
    template <class Function>
    void resolve(const char* name, Function*& slot) {
        slot = reinterpret_cast<Function*>(address(name));
    }

    // Whether the library opened and every function resolved; when not, logs
    // one line naming the library and what is missing.
    bool complete() const;

private:
    void* address(const char* name);

    const char* _soname;
    void* _handle = nullptr;
    const char* _missing = nullptr;  // the first function not found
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

// Opens `fileName`, a module of our own that links a C++ library, and has its
// one export `entry` (a C function taking the table) fill `table`; false
// (logged) when the module or its entry is missing. As above, the caller
// keeps the answer.
template <class Table>
bool loadModuleFunctions(const char* fileName, const char* entry, Table& table) {
    SharedLibrary module(fileName);
    void (*fill)(Table*) = nullptr;
    module.resolve(entry, fill);
    if (!module.complete()) return false;
    fill(&table);
    return true;
}

}  // namespace veng

#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace veng {

namespace {

// Local: the library's symbols stay out of the global namespace, so a
// library opened later never binds to them by accident.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The directories the dynamic linker searches for the program's libraries,
// in its order: run path, LD_LIBRARY_PATH, the system's (only those that exist).
std::vector<std::string> librarySearchPath() {
    std::vector<std::string> directories;
    void* program = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return directories;
    std::vector<unsigned char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) != 0 || dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return directories;
    for (unsigned i = 0; i < info->dls_cnt; ++i) directories.emplace_back(info->dls_serpath[i].dls_name);
    return directories;
}

bool readAt(int fd, void* into, std::size_t size, off_t offset) {
    return ::pread(fd, into, size, offset) == static_cast<ssize_t>(size);
}

// `offset` + `length` lies within `size`, without overflowing.
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Whether a file of this program's ELF class holds every byte its headers
// name: the program headers, every loaded segment's bytes and the section
// headers. Other files (not ELF, another class) are left to the loader,
// which refuses them without mapping anything.
bool holdsWholeElf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // the loader reports what it cannot open
    struct stat info;
    ElfW(Ehdr) header;
    bool whole = true;
    if (::fstat(fd, &info) == 0 && readAt(fd, &header, sizeof header, 0) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == kNativeClass) {
        const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
        whole = header.e_phentsize == sizeof(ElfW(Phdr)) &&
                within(header.e_phoff, std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)), size) &&
                within(header.e_shoff, std::uint64_t(header.e_shnum) * header.e_shentsize, size);
        for (unsigned i = 0; whole && i < header.e_phnum; ++i) {
            ElfW(Phdr) segment;
            whole = readAt(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment)) &&
                    (segment.p_type != PT_LOAD || within(segment.p_offset, segment.p_filesz, size));
        }
    }
    ::close(fd);
    return whole;
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) : _soname(soname) {
    _handle = dlopen(soname, kOpenFlags);
    if (!_handle) log("library not loaded: %s", dlerror());  // dlerror names the library
}

SharedLibrary SharedLibrary::module(const char* fileName) {
    for (const std::string& directory : librarySearchPath()) {
        const std::string path = directory + "/" + fileName;
        if (::access(path.c_str(), F_OK) != 0) continue;
        if (!holdsWholeElf(path)) {
            log("library not loaded: %s: %s is shorter than its ELF headers say", fileName, path.c_str());
            return SharedLibrary(fileName, nullptr);
        }
        void* handle = dlopen(path.c_str(), kOpenFlags);
        if (!handle) log("library not loaded: %s: %s", fileName, dlerror());  // dlerror names the path
        return SharedLibrary(fileName, handle);
    }
    // Not in any directory searched: the loader says so in its own words.
    return SharedLibrary(fileName);
}

void* SharedLibrary::address(const char* name) {
    if (!_handle) return nullptr;
    void* found = dlsym(_handle, name);
    if (!found && !_missing) _missing = name;
    return found;
}

const void* SharedLibrary::object(const char* name, std::size_t size) {
    void* found = address(name);
    if (!found) return nullptr;
    // A function or an object of another size under that name is not the
    // entry (a symbol's type reads the same in both ELF classes).
    Dl_info where;
    void* entry = nullptr;
    const bool described = dladdr1(found, &where, &entry, RTLD_DL_SYMENT) != 0;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    if (!described || !symbol ||
        ELF64_ST_TYPE(symbol->st_info) != STT_OBJECT || symbol->st_size != size) {
        if (!_missing) _missing = name;
        return nullptr;
    }
    return found;
}

bool SharedLibrary::complete() const {
    if (!_handle) return false;
    if (_missing) {
        log("library not loaded: %s has no %s", _soname, _missing);
        return false;
    }
    return true;
}

bool moduleEntryFits(const char* module, std::uint32_t version, std::uint32_t tableSize,
                     std::uint32_t expectedVersion, std::size_t expectedSize) {
    if (version == expectedVersion && tableSize == expectedSize) return true;
    log("library not loaded: %s fills a table of version %u and %u bytes, not version %u and %zu bytes", module,
        unsigned(version), unsigned(tableSize), unsigned(expectedVersion), expectedSize);
    return false;
}

bool moduleTableFilled(const char* module, const void* table, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(table);
    for (std::size_t at = 0; at + sizeof(void (*)()) <= size; at += sizeof(void (*)())) {
        void (*entry)() = nullptr;
        std::memcpy(&entry, bytes + at, sizeof entry);
        if (!entry) {
            log("library not loaded: %s leaves entry %zu of its table empty", module, at / sizeof entry);
            return false;
        }
    }
    return true;
}

}  // namespace veng

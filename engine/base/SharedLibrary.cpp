#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

#include "engine/base/Log.h"

namespace veng {

SharedLibrary::SharedLibrary(const char* soname) : _soname(soname) {
    // Local: the library's symbols stay out of the global namespace, so a
    // library opened later never binds to them by accident.
    _handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!_handle) log("library not loaded: %s", dlerror());  // dlerror names the library
}

void* SharedLibrary::address(const char* name) {
    if (!_handle) return nullptr;
    void* found = dlsym(_handle, name);
    if (!found && !_missing) _missing = name;
    return found;
}

bool SharedLibrary::complete() const {
    if (!_handle) return false;
    if (_missing) {
        log("library not loaded: %s has no function %s", _soname, _missing);
        return false;
    }
    return true;
}

}  // namespace veng

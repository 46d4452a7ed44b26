#include "runtime/ConstClassNames.h"

#include <cstring>

namespace binding {

void push_const_class_name(lua_State* L, const char* luaClass) {
    // Made in a buffer: formatting it costs more than interning it.
    static const char kPrefix[] = "const ";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    char name[256];
    const std::size_t length = std::strlen(luaClass);
    if (length > sizeof name - kPrefixLength) {
        lua_pushfstring(L, "%s%s", kPrefix, luaClass);
        return;
    }
    std::memcpy(name, kPrefix, kPrefixLength);
    std::memcpy(name + kPrefixLength, luaClass, length);
    lua_pushlstring(L, name, kPrefixLength + length);
}

}  // namespace binding

// c-ares, the asynchronous resolver the WebSocket client looks host names up
// with, opened when the first name is to be looked up rather than at launch.
// The resolver (WebSocketResolver.h) calls the library only through this
// table, and only once loadNameLookupLibrary has succeeded.
#pragma once

#include <ares.h>

#include "engine/base/SharedLibrary.h"

namespace veng::network {

// clang-format off
#define VENG_NAME_LOOKUP_FUNCTIONS(X)                                                     \
    X(ares_library_init) X(ares_init) X(ares_destroy) X(ares_set_servers_ports_csv)       \
    X(ares_getaddrinfo) X(ares_freeaddrinfo) X(ares_cancel) X(ares_getsock)               \
    X(ares_timeout) X(ares_process_fd)
// clang-format on

struct NameLookupFunctions {
    VENG_NAME_LOOKUP_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

// Opens the library and starts it on the first call; false (with a log line)
// when it, one of the functions above or its start is missing, on this call
// and every later one. Any thread.
bool loadNameLookupLibrary();

// The table loadNameLookupLibrary filled.
const NameLookupFunctions& nameLookups();

}  // namespace veng::network

// The two-line log some hand-written bindings write when an argument they
// need is missing and go on regardless (the 2-D physics point lists): where
// the check stands, then what was wrong. Through the engine's log, so tests
// can catch it.
#pragma once

namespace binding {

void log_precondition(const char* file, int line, const char* function, const char* message);

}  // namespace binding

// At the check's own place in the caller's source.
#define BINDING_LOG_PRECONDITION(function, message) \
    ::binding::log_precondition(__FILE__, __LINE__, function, message)

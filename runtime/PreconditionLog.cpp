/*
 * Logs where a check failed, then its message; null texts become empty because %s needs a string.
 */
#include "runtime/PreconditionLog.h"

#include "engine/base/Log.h"

namespace binding {

void log_precondition(const char* file, int line, const char* function, const char* message) {
    veng::log("lua: ERROR: File %s: Line: %d, Function: %s", file ? file : "", line,
              function ? function : "");
    veng::log("%s", message ? message : "");
}

}  // namespace binding

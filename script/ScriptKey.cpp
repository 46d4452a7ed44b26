/*
 * Reads the environment anew on each call, keeping no copy.
 */
#include "script/ScriptKey.h"

#include <cstdlib>

std::string scriptKey() {
    const char* fromEnvironment = std::getenv("VELTRINE_SCRIPT_KEY");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return "Qm7vRp";
}

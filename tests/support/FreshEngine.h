// What a test case leaves of the engine and the script host ends with it:
// the next case that asks for a service, a cache or the Lua state gets a new
// one, and sees no object, global, class or handler of the case before.
#pragma once

#include <string>

namespace test_support {

// Releases the objects autoreleased so far, as the end of a frame does.
void drainPool();

// Ends the script host: the script engine with its Lua state (and so that
// state's runtime record and handler registry).
void endScriptHost();

// Ends the engine's singletons: sound, the director with its scene, view,
// scheduler and caches, the objects waiting in the autorelease pool, the
// editor and builder services, the packages, the user defaults and the file
// utilities, and the script host with them. Every test program runs this
// after each case.
void endEngine();

// Points the engine's work directory at `dir` (VELTRINE_WORKDIR): the file
// utilities are made anew on their next use.
void useWorkDirectory(const std::string& dir);

}  // namespace test_support

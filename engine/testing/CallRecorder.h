// The calls the stand-in engine noted (engine/base/CallObserver.h), written
// down for tests that check what a binding passed on ("passes -1 and -1 to
// the engine"). Test programs only: the shipped program links no recorder,
// and the engine's notes go nowhere there. Off until a test turns it on.
//
// Each call is noted as one line: "Node::addChild(<Node>, 1, 5)". Numbers
// print as numbers (floats with %g), booleans as true/false, texts quoted,
// engine objects as <Class> with the class's type name, null as null.
#pragma once

#include <string>
#include <vector>

namespace veng {

class CallRecorder {
public:
    // On: the recorder observes the engine's calls; off: nobody does.
    static void enable(bool on);
    static bool enabled();
    static void clear();
    static const std::vector<std::string>& calls();
    // The last call noted, or "" when there is none.
    static std::string last();
};

}  // namespace veng

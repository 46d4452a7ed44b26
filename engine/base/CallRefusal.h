// A refusal the script that asked must hear as an error, not only as a log
// line. The engine notes it where it refuses; the binding whose engine call
// was under way raises the Lua error for it once that call has returned.
// Each binding clears the note as its engine call starts, so a note names
// the innermost call under way: one left by engine work that no script
// asked for is cleared before any binding could raise it. Main thread only,
// as the counts.
#pragma once

namespace veng {

enum class CallRefusal : unsigned char {
    None,
    // A child whose subtree would make a chain of nodes, from its tree's
    // root down, longer than kMaxTreeDepth.
    TreeTooDeep,
};

// The most nodes a chain of children may hold: the walks over the tree
// recurse once per node (Node.h).
constexpr int kMaxTreeDepth = 1000;

namespace detail {
inline CallRefusal g_callRefusal = CallRefusal::None;
}  // namespace detail

inline void refuseCall(CallRefusal why) { detail::g_callRefusal = why; }

// For the bindings: cleared before each engine call, read after it.
inline void clearCallRefusal() { detail::g_callRefusal = CallRefusal::None; }
inline CallRefusal callRefusal() { return detail::g_callRefusal; }

}  // namespace veng

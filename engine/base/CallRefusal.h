// A refusal the script that asked must hear as an error, not only as a log
// line. The engine notes it where it refuses; the binding whose engine call
// was under way raises the Lua error for it once that call has returned.
// Each binding clears the note as it starts, so the note falls to the
// innermost binding call under way when the engine refuses: one left by
// engine work outside any call is cleared before a binding could raise it,
// and one that a binding called meanwhile cleared is only logged. Main
// thread only, as the counts.
#pragma once

namespace veng {

enum class CallRefusal : unsigned char {
    None,
    // A child whose subtree would make a chain of nodes, from its tree's
    // root down, longer than kMaxTreeDepth.
    TreeTooDeep,
    // Parts that would make a chain of actions, from an action down through
    // the actions it runs, longer than kMaxActionDepth (or make an action
    // one of its own parts).
    ActionsTooDeep,
    // Parts that would make a chain through an action that is a part of
    // others, from the actions that hold it down, longer than
    // kMaxActionDepth, or make it hold itself through them.
    PartDeepened,
};

// The most nodes a chain of children may hold: the walks over the tree
// recurse once per node (Node.h).
constexpr int kMaxTreeDepth = 1000;

// The most actions a chain of parts may hold: the walks over an action's
// parts recurse once per action (Action.h).
constexpr int kMaxActionDepth = 1000;

namespace detail {
inline CallRefusal g_callRefusal = CallRefusal::None;
}  // namespace detail

inline void refuseCall(CallRefusal why) { detail::g_callRefusal = why; }

// For the bindings: cleared as each starts, read once its body has run.
inline void clearCallRefusal() { detail::g_callRefusal = CallRefusal::None; }
inline CallRefusal callRefusal() { return detail::g_callRefusal; }

}  // namespace veng

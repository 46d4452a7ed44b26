// Small engine services the scripts reach through "cc.utils": finding a
// node's children by name and capturing the screen to a PNG file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veng {

class ChildSearch;
class Node;

namespace utils {

// The nodes under `node` that the search pattern `name` finds, in the
// walk's order: what Node::enumerateChildren calls back with (ChildSearch.h).
std::vector<Node*> findChildren(const Node& node, const std::string& name);
std::vector<Node*> findChildren(const Node& node, const ChildSearch& search);

// After the next frame is drawn, writes the window's pixels as a PNG to
// `filename` under the work directory and calls `afterCaptured` once with
// (true, full path); (false, full path) without a window or when writing
// fails. A name that would leave the work directory (absolute, or with a
// ".." part) is refused: (false, name).
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);

}  // namespace utils
}  // namespace veng

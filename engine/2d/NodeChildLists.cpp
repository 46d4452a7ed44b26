// The child lists: listing and unlisting a child in constant time, the
// holes its leaving makes and their sweep, the walks that draw over a
// list as it changes, and the sort by local z.
#include "engine/2d/Node.h"

#include <algorithm>

namespace veng {

void Node::listChild(ChildList& list, Node* child) {
    list.pushBack(child);
    child->_entryList = &list;
    child->_entryIndex = list.size() - 1;
    raiseLevelsBelow(list.owner, child->_levelsBelow + 1);
}

void Node::unlistChild(Node* child) {
    ChildList* list = child->_entryList;
    if (!list) return;
    const ssize_t index = child->_entryIndex;
    child->_entryList = nullptr;
    child->_entryIndex = -1;
    if (list->at(index) != child) return;
    // A walk of the list under way that met it already does not meet it
    // again should it come back.
    for (ChildWalk* walk = ChildWalk::_innermost; walk; walk = walk->_outer)
        if (&walk->_list == list && static_cast<size_t>(index) < walk->_place)
            walk->_metThenLeft.pushBack(child);
    // The last entry simply goes; any other leaves a hole in its place.
    if (index == list->size() - 1) {
        list->popBack();
    } else {
        ++list->holes;
        list->replace(index, hole());  // may release the child's last reference
    }
    // Swept once they outnumber the children: each sweep follows as many
    // removals as it moves entries, so a removal costs the same at any size.
    if (list->holes > list->size() - list->holes) withoutHoles(*list);
}

Node::ChildList& Node::withoutHoles(const ChildList& constList) {
    // The holes are no part of what the list holds: taking them out
    // changes nothing a reader sees.
    auto& list = const_cast<ChildList&>(constList);
    if (list.holes == 0) return list;
    Node* const placeholder = hole();
    auto& entries = const_cast<std::vector<Node*>&>(list.data());
    // The walks of the list under way keep their place among the entries
    // that stay.
    for (ChildWalk* walk = ChildWalk::_innermost; walk; walk = walk->_outer) {
        if (&walk->_list != &list) continue;
        const auto end = entries.begin() + static_cast<ssize_t>(std::min(walk->_place, entries.size()));
        walk->_place = static_cast<size_t>(
            std::count_if(entries.begin(), end, [&](Node* entry) { return entry != placeholder; }));
    }
    size_t kept = 0;
    for (Node* entry : entries) {
        if (entry == placeholder) continue;
        if (entry->_entryList == &list) entry->_entryIndex = static_cast<ssize_t>(kept);
        entries[kept++] = entry;
    }
    for (size_t i = kept; i < entries.size(); ++i) placeholder->release();
    entries.resize(kept);
    // A list that was once long gives back its room as it empties.
    if (entries.capacity() > 4 * kept + 16) entries.shrink_to_fit();
    list.holes = 0;
    return list;
}

Node::ChildWalk* Node::ChildWalk::_innermost = nullptr;

bool Node::ChildWalk::metBefore(Node* child) const { return _metThenLeft.contains(child); }

bool Node::ChildWalk::isUnderWay(const ChildList& list) {
    for (const ChildWalk* walk = _innermost; walk; walk = walk->_outer)
        if (&walk->_list == &list) return true;
    return false;
}

void Node::sortChildList(ChildList& list) {
    auto& entries = const_cast<std::vector<Node*>&>(withoutHoles(list).data());
    if (std::is_sorted(entries.begin(), entries.end(), drawsBefore)) return;
    std::stable_sort(entries.begin(), entries.end(), drawsBefore);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->_entryList == &list) entries[i]->_entryIndex = static_cast<ssize_t>(i);
}

}  // namespace veng

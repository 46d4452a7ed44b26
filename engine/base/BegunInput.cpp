/*
 * Keeps one record per open stroke, matched by type, code and touch. begin has to come before
 * addHearer, which does nothing for a stroke without a record. end hands the hearers over as it
 * drops the record.
 */
#include "engine/base/BegunInput.h"

#include <algorithm>

namespace veng {

BegunInput::Record* BegunInput::find(const Stroke& stroke) {
    for (Record& r : _records)
        if (r.type == stroke.type && r.code == stroke.code && r.touch.get() == stroke.touch) return &r;
    return nullptr;
}

void BegunInput::begin(const Stroke& stroke) {
    if (find(stroke)) return;
    if (_records.size() >= kMostRecords) _records.erase(_records.begin());
    _records.push_back({stroke.type, stroke.code, RefPtr<Touch>(const_cast<Touch*>(stroke.touch)), {}});
}

void BegunInput::addHearer(const Stroke& stroke, EventListener* listener) {
    Record* record = find(stroke);
    if (record && std::find(record->heard.begin(), record->heard.end(), listener) == record->heard.end())
        record->heard.push_back(listener);
}

bool BegunInput::end(const Stroke& stroke, std::vector<RefPtr<EventListener>>& heard) {
    Record* record = find(stroke);
    if (!record) return false;
    // Copied before the erase below, which destroys the record and its list of plain pointers.
    heard.assign(record->heard.begin(), record->heard.end());
    _records.erase(_records.begin() + (record - _records.data()));
    return true;
}

void BegunInput::forget(const EventListener* listener) {
    // A record left with no hearers stays, so end still returns true for its stroke.
    for (Record& r : _records)
        r.heard.erase(std::remove(r.heard.begin(), r.heard.end(), listener), r.heard.end());
}

}  // namespace veng

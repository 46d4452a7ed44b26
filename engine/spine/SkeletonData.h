// The skeleton data the stand-in's skeletons play: skins, animations with
// their durations and the timed events of each animation, read from a small
// JSON file of this stand-in's own:
//
//     {
//       "skins": ["default", "red"],
//       "events": {"step": {"int": 1, "float": 0.5, "string": "dust"}},
//       "animations": {
//         "walk": {"duration": 1.0,
//                  "events": [{"time": 0.25, "name": "step", "int": 7, "string": "left"}]}
//       }
//     }
//
// An event of an animation names a record of "events"; each of its values
// that it leaves out is the record's.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace spine {

// A named event and its default values.
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One firing of an event: its record and its own values.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Event> events;  // ordered by time
};

class SkeletonData {
public:
    // The data of a JSON file as above; null, with the reason in `error`,
    // when the file cannot be read or does not have that shape.
    static std::shared_ptr<const SkeletonData> readJsonFile(const std::string& path, std::string* error);
    // The same from the text of that file; `path` only names it in the reason.
    static std::shared_ptr<const SkeletonData> readJson(const std::string& text, const std::string& path,
                                                        std::string* error);

    const Animation* findAnimation(const std::string& name) const;
    bool hasSkin(const std::string& name) const;

private:
    std::vector<std::string> _skins;
    std::map<std::string, EventData> _events;
    std::map<std::string, Animation> _animations;
};

}  // namespace spine

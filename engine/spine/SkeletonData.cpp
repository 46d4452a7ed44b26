/*
 * Turns the JSON text of a skeleton file into data that is handed out as const. Skins are read
 * first, then the event records, then the animations, whose timed events are resolved against
 * those records. The first entry that does not fit ends the read with null and a reason, so a
 * caller never gets half a skeleton. The number and text helpers treat a missing key as success
 * and leave the target alone, which is how defaults carry through.
 */
#include "engine/spine/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>

#include "engine/base/CheckedNarrowing.h"
#include "engine/base/JsonDocument.h"
#include "engine/platform/FileUtils.h"

namespace spine {

namespace {

// Returns true for a missing key, with `*out` as the caller set it; false means that the value is
// there but is no number or not finite. Callers must therefore put the default in `*out`
// beforehand.
bool readNumber(const rapidjson::Value& object, const char* key, double* out) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return true;
    if (!found->value.IsNumber()) return false;
    *out = found->value.GetDouble();
    return std::isfinite(*out);
}

// Follows the rule of `readNumber` for a missing key. The length is passed along so that a text
// with a zero character inside is not cut short.
bool readText(const rapidjson::Value& object, const char* key, std::string* out) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return true;
    if (!found->value.IsString()) return false;
    out->assign(found->value.GetString(), found->value.GetStringLength());
    return true;
}

// A number that a 32-bit int holds (its fraction dropped).
bool readInt(const rapidjson::Value& object, const char* key, int* out) {
    // Starting from the current value lets a missing key hand the default back unchanged. A value
    // of 7.9 becomes 7 and -7.9 becomes -7; the range check comes first because casting a double
    // that does not fit is undefined.
    double value = *out;
    if (!readNumber(object, key, &value) || !veng::fitsIn<int>(value)) return false;
    *out = static_cast<int>(value);
    return true;
}

// A number within a float's range.
bool readFloat(const rapidjson::Value& object, const char* key, float* out) {
    // The default survives the trip through double exactly, as every finite float has an exact
    // double.
    double value = *out;
    if (!readNumber(object, key, &value) || !veng::fitsIn<float>(value)) return false;
    *out = static_cast<float>(value);
    return true;
}

}  // namespace

// `error` may be null, here and in `readJson`; the reason is then dropped and only the null result
// tells of the failure.
std::shared_ptr<const SkeletonData> SkeletonData::readJsonFile(const std::string& path, std::string* error) {
    veng::FileUtils* files = veng::FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) {
        if (error) *error = "no skeleton file " + path;
        return nullptr;
    }
    return readJson(files->getStringFromFile(path), path, error);
}

std::shared_ptr<const SkeletonData> SkeletonData::readJson(const std::string& text, const std::string& path,
                                                           std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error) *error = reason;
        return std::shared_ptr<const SkeletonData>();
    };
    // Its nesting is not bounded: nothing here recurses.
    rapidjson::Document document;
    if (!veng::parseJsonDocument(document, text) || !document.IsObject())
        return fail("not a skeleton file: " + path);

    auto data = std::make_shared<SkeletonData>();
    auto skins = document.FindMember("skins");
    if (skins != document.MemberEnd()) {
        if (!skins->value.IsArray()) return fail("skins are not a list in " + path);
        for (const auto& skin : skins->value.GetArray()) {
            if (!skin.IsString()) return fail("a skin name is not a text in " + path);
            data->_skins.emplace_back(skin.GetString(), skin.GetStringLength());
        }
    }
    // Records must all be in the map before animations are read, because timed events look them up
    // and keep pointers to them. Members are found by key, so their order in the file does not
    // matter.
    auto events = document.FindMember("events");
    if (events != document.MemberEnd()) {
        if (!events->value.IsObject()) return fail("events are not an object in " + path);
        for (const auto& member : events->value.GetObject()) {
            EventData record;
            record.name.assign(member.name.GetString(), member.name.GetStringLength());
            if (!member.value.IsObject() || !readInt(member.value, "int", &record.intValue) ||
                !readFloat(member.value, "float", &record.floatValue) ||
                !readText(member.value, "string", &record.stringValue))
                return fail("bad event " + record.name + " in " + path);
            // A name that occurs twice keeps the later record.
            data->_events[record.name] = record;
        }
    }
    auto animations = document.FindMember("animations");
    if (animations != document.MemberEnd()) {
        if (!animations->value.IsObject()) return fail("animations are not an object in " + path);
        for (const auto& member : animations->value.GetObject()) {
            Animation animation;
            animation.name.assign(member.name.GetString(), member.name.GetStringLength());
            const auto& body = member.value;
            // A missing duration stays 0 and is accepted; the time check below then lets events
            // sit only at time 0.
            if (!body.IsObject() || !readFloat(body, "duration", &animation.duration) ||
                animation.duration < 0)
                return fail("bad animation " + animation.name + " in " + path);
            auto timed = body.FindMember("events");
            if (timed != body.MemberEnd()) {
                if (!timed->value.IsArray()) return fail("bad events of " + animation.name + " in " + path);
                for (const auto& entry : timed->value.GetArray()) {
                    std::string name;
                    if (!entry.IsObject() || !readText(entry, "name", &name))
                        return fail("bad event of " + animation.name + " in " + path);
                    auto record = data->_events.find(name);
                    if (record == data->_events.end())
                        return fail("unknown event " + name + " in " + animation.name + " of " + path);
                    Event event;
                    // Map nodes stay where they are, so this pointer holds as long as the data
                    // object does. A copy of the data object would still point into the original's
                    // records.
                    event.data = &record->second;
                    // The record's values go in first and the entry's own overwrite them. With a
                    // record of 1, 0.5 and "dust", an entry that gives int 7 and string "left"
                    // ends up with 7, 0.5 and "left".
                    event.intValue = record->second.intValue;
                    event.floatValue = record->second.floatValue;
                    event.stringValue = record->second.stringValue;
                    // Both ends are allowed: in an animation of 1.0 s a time of 1.0 passes and
                    // 1.25 fails the whole file. A missing time means 0.
                    if (!readFloat(entry, "time", &event.time) || event.time < 0 ||
                        event.time > animation.duration || !readInt(entry, "int", &event.intValue) ||
                        !readFloat(entry, "float", &event.floatValue) ||
                        !readText(entry, "string", &event.stringValue))
                        return fail("bad event " + name + " in " + animation.name + " of " + path);
                    animation.events.push_back(event);
                }
                // Playback fires events in list order, so the list has to be sorted by time. The
                // stable sort keeps events of equal time in file order.
                std::stable_sort(animation.events.begin(), animation.events.end(),
                                 [](const Event& a, const Event& b) { return a.time < b.time; });
            }
            // `std::move` is only a cast; the contents move in the assignment, after the name has
            // served as the key. A repeated animation name keeps the later one.
            data->_animations[animation.name] = std::move(animation);
        }
    }
    return data;
}

// The pointer leads into this object's map, so the caller has to keep the data alive while using
// it.
const Animation* SkeletonData::findAnimation(const std::string& name) const {
    auto found = _animations.find(name);
    return found == _animations.end() ? nullptr : &found->second;
}

bool SkeletonData::hasSkin(const std::string& name) const {
    return std::find(_skins.begin(), _skins.end(), name) != _skins.end();
}

}  // namespace spine

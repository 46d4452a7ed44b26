/*
 * Parses JSON timeline files into actions and keeps one parsed action per file name, from which
 * createAction hands out clones. A request passes from the file loader to the content loader,
 * which parses the text and stores the result under the name it was given, not under the resolved
 * path. Parsing works inward, from the action to its ranges and timelines, then to frames and
 * their values. A broken structure, such as an unknown frame kind, fails the whole file and leaves
 * nothing cached, while a number field of the wrong type just takes a default. The load functions
 * return the shared cached object itself, so changes to its timelines reach later clones.
 */
#include "engine/studio/timeline/ActionTimelineCache.h"

#include <functional>
#include <map>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/CheckedNarrowing.h"
#include "engine/base/JsonDocument.h"
#include "engine/base/PlainSingleton.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/timeline/Frame.h"

namespace veng {

namespace {

using Json = rapidjson::Value;

// A number field as the value type that keeps it: a number beyond that
// type's range gives its nearest end, a missing field or one that is not a
// number gives `fallback`.
template <class Number>
Number numberField(const Json& object, const char* name, Number fallback) {
    // FindMember needs a JSON object, so callers check IsObject before they read fields.
    auto found = object.FindMember(name);
    // The end test comes first because the end iterator must not be dereferenced. For an alpha
    // byte, 300 gives 255 and -5 gives 0, while the string "300" gives the fallback.
    return found != object.MemberEnd() && found->value.IsNumber() ? saturated<Number>(found->value.GetDouble())
                                                                  : fallback;
}

// The fallback's type picks Number, so the value is held to the range of an int here and of a
// float below.
int intField(const Json& object, const char* name, int fallback = 0) {
    return numberField(object, name, fallback);
}

float floatField(const Json& object, const char* name, float fallback = 0) {
    return numberField(object, name, fallback);
}

// How the frame tweens to the next keyframe, where the entry says.
void readTweening(const Json& entry, Frame& frame) {
    auto tween = entry.FindMember("tween");
    if (tween != entry.MemberEnd() && tween->value.IsBool()) frame.setTween(tween->value.GetBool());
    // The frame's own type is the fallback, so an entry without the field leaves it unchanged.
    frame.setTweenType(static_cast<TweenType>(intField(entry, "tweenType", frame.getTweenType())));
    auto easing = entry.FindMember("easingParams");
    if (easing == entry.MemberEnd() || !easing->value.IsArray()) return;
    std::vector<float> params;
    // Skipped items close the gap: [0, "a", 1] becomes 0, 1, which shifts the later values to
    // other places in the curve's parameters. The count is not checked here; tweenProgress does
    // that when it uses them.
    for (const Json& value : easing->value.GetArray())
        if (value.IsNumber()) params.push_back(saturated<float>(value.GetDouble()));
    frame.setEasingParams(params);
}

// A keyframe of the class the entry names, with the values it reads; null
// for an unknown class.
Frame* readFrame(const Json& entry) {
    using Reader = std::function<Frame*(const Json&)>;
    // Built once, on the first call. A new kind of frame needs an entry here, or files that name
    // it are refused as a whole.
    static const std::map<std::string, Reader> kinds = {
        {"EventFrame",
         [](const Json& e) {
             EventFrame* frame = EventFrame::create();
             auto event = e.FindMember("event");
             if (event != e.MemberEnd() && event->value.IsString()) frame->setEvent(event->value.GetString());
             return frame;
         }},
        {"PositionFrame",
         [](const Json& e) {
             PositionFrame* frame = PositionFrame::create();
             frame->setPosition(Vec2(floatField(e, "x"), floatField(e, "y")));
             return frame;
         }},
        {"VisibleFrame",
         [](const Json& e) {
             VisibleFrame* frame = VisibleFrame::create();
             auto visible = e.FindMember("visible");
             if (visible != e.MemberEnd() && visible->value.IsBool())
                 frame->setVisible(visible->value.GetBool());
             return frame;
         }},
        {"RotationFrame",
         [](const Json& e) {
             RotationFrame* frame = RotationFrame::create();
             frame->setRotation(floatField(e, "rotation"));
             return frame;
         }},
        {"ScaleFrame",
         [](const Json& e) {
             ScaleFrame* frame = ScaleFrame::create();
             // A missing scale counts as 1, so an entry that gives only scaleX does not flatten
             // the node to nothing in y.
             frame->setScaleX(floatField(e, "scaleX", 1));
             frame->setScaleY(floatField(e, "scaleY", 1));
             return frame;
         }},
        {"AlphaFrame",
         [](const Json& e) {
             AlphaFrame* frame = AlphaFrame::create();
             // The type is spelled out because the literal 255 would make Number an int, and the
             // value would then be held to the range of an int instead of a byte.
             frame->setAlpha(numberField<unsigned char>(e, "alpha", 255));
             return frame;
         }},
        {"ZOrderFrame",
         [](const Json& e) {
             ZOrderFrame* frame = ZOrderFrame::create();
             frame->setZOrder(intField(e, "zorder"));
             return frame;
         }},
        {"AnchorPointFrame", [](const Json&) { return AnchorPointFrame::create(); }},
        {"BlendFuncFrame", [](const Json&) { return BlendFuncFrame::create(); }},
        {"ColorFrame", [](const Json&) { return ColorFrame::create(); }},
        {"InnerActionFrame", [](const Json&) { return InnerActionFrame::create(); }},
        {"RotationSkewFrame", [](const Json&) { return RotationSkewFrame::create(); }},
        {"SkewFrame", [](const Json&) { return SkewFrame::create(); }},
        {"TextureFrame", [](const Json&) { return TextureFrame::create(); }},
    };
    if (!entry.IsObject()) return nullptr;
    auto kind = entry.FindMember("frame");
    if (kind == entry.MemberEnd() || !kind->value.IsString()) return nullptr;
    auto reader = kinds.find(kind->value.GetString());
    if (reader == kinds.end()) return nullptr;
    Frame* frame = reader->second(entry);
    // The unsigned fallback makes this an unsigned read, so a frameIndex of -3 becomes 0.
    frame->setFrameIndex(numberField(entry, "frameIndex", 0u));
    readTweening(entry, *frame);
    return frame;
}

// A timeline without "frames" is valid and stays empty, but a "frames" that is not an array, or
// one frame that cannot be read, gives null, and the caller then drops the whole action.
Timeline* readTimeline(const Json& entry) {
    if (!entry.IsObject()) return nullptr;
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(intField(entry, "actionTag"));
    auto frames = entry.FindMember("frames");
    if (frames == entry.MemberEnd()) return timeline;
    if (!frames->value.IsArray()) return nullptr;
    for (const Json& item : frames->value.GetArray()) {
        Frame* frame = readFrame(item);
        if (!frame) return nullptr;
        timeline->addFrame(frame);
    }
    return timeline;
}

// The action the text describes, autoreleased; null when the text is not a
// timeline file. Its nesting is not bounded: nothing here recurses.
ActionTimeline* readActionTimeline(const std::string& content) {
    rapidjson::Document document;
    // Valid JSON whose root is an array or a plain value is refused too, since the fields below
    // are looked up by name.
    if (!parseJsonDocument(document, content) || !document.IsObject()) return nullptr;
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(intField(document, "duration"));
    action->setTimeSpeed(floatField(document, "timeSpeed", 1));
    auto animations = document.FindMember("animations");
    if (animations != document.MemberEnd()) {
        // Returning halfway drops the partly filled action; it is autoreleased, so nothing has to
        // be freed here.
        if (!animations->value.IsArray()) return nullptr;
        for (const Json& item : animations->value.GetArray()) {
            if (!item.IsObject()) return nullptr;
            auto name = item.FindMember("name");
            if (name == item.MemberEnd() || !name->value.IsString()) return nullptr;
            // AnimationInfo holds the name as its own string, which matters because the text
            // returned by GetString goes away with the document. Missing indices count as 0.
            action->addAnimationInfo(AnimationInfo(name->value.GetString(), intField(item, "startIndex"),
                                                   intField(item, "endIndex")));
        }
    }
    auto timelines = document.FindMember("timelines");
    if (timelines != document.MemberEnd()) {
        if (!timelines->value.IsArray()) return nullptr;
        for (const Json& item : timelines->value.GetArray()) {
            Timeline* timeline = readTimeline(item);
            if (!timeline) return nullptr;
            action->addTimeline(timeline);
        }
    }
    return action;
}

// The size test keeps the subtraction from wrapping: for "a.c", 3 - 4 would be a huge position and
// compare would throw. The match is case-sensitive, so "x.CSB" is taken for JSON.
bool isBinaryFile(const std::string& fileName) {
    return fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".csb") == 0;
}

}  // namespace

ActionTimelineCache* ActionTimelineCache::getInstance() { return PlainSingleton<ActionTimelineCache>::get(); }

void ActionTimelineCache::destroyInstance() { PlainSingleton<ActionTimelineCache>::destroy(); }

ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName) {
    ActionTimelineCache* cache = getInstance();
    return isBinaryFile(fileName) ? cache->createActionWithFlatBuffersFile(fileName)
                                  : cache->createActionFromJson(fileName);
}

void ActionTimelineCache::init() { _animationActions.clear(); }

void ActionTimelineCache::purge() { _animationActions.clear(); }

// The next load of this name reads the file again. Without a removal or a purge, a file changed on
// disk keeps giving the old action.
void ActionTimelineCache::removeAction(const std::string& fileName) { _animationActions.erase(fileName); }

// Each caller gets its own clone, so one node's play does not move the frames of another's.
ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName) {
    ActionTimeline* action = loadAnimationActionWithFile(fileName);
    return action ? action->clone() : nullptr;
}

// The cache is asked first, so a cached name costs no path search or file read. Two spellings of
// one path are cached as two actions.
ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName) {
    if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    if (path.empty()) return nullptr;
    return loadAnimationActionWithContent(fileName, files->getStringFromFile(path));
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content) {
    // Looked up again because this method can be called directly. When the name is already cached,
    // `content` is ignored, even if it differs from the text first loaded.
    if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
    ActionTimeline* action = readActionTimeline(content);
    // Only a successful parse is stored, so a failed name is tried again on the next call.
    if (action) _animationActions.insert(fileName, action);
    return action;
}

// createAction sends names ending in ".csb" here, so its callers must be ready for null.
ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string&) { return nullptr; }

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string&) {
    return nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string&) {
    return nullptr;
}

}  // namespace veng

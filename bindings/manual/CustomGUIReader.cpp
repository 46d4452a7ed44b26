/*
 * Lets Lua functions build and fill custom widgets while a UI file is read. Creating a reader
 * stores its two functions and registers it under the class name in two places: the object factory
 * calls newInstance for a widget, and the GUI reader calls applyCustomProperties with a widget and
 * its options. Both registrations hold the reader's address, so a reader has to outlive them.
 */
#include "bindings/manual/CustomGUIReader.h"

#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bindings/auto/customguireader/reader.h"
#include "engine/studio/ObjectFactory.h"
#include "engine/studio/reader/EditorReaders.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/tolua_fix.h"

namespace studio {

namespace {

// Every reader made: kept (and reachable) to the end of the run.
std::vector<CustomGUIReader*>& readers() {
    // The vector is allocated once and not deleted, so no destructor empties it at program exit.
    static auto* all = new std::vector<CustomGUIReader*>();
    return *all;
}

}  // namespace

CustomGUIReader* CustomGUIReader::create(const std::string& className, LuaHandler createFunction,
                                         LuaHandler propertiesFunction) {
    auto* reader = new CustomGUIReader();
    reader->setup(className, std::move(createFunction), std::move(propertiesFunction));
    readers().push_back(reader);
    return reader;
}

void CustomGUIReader::setup(const std::string& className, LuaHandler createFunction,
                            LuaHandler propertiesFunction) {
    _className = className;
    _createFunction = std::move(createFunction);
    _propertiesFunction = std::move(propertiesFunction);
    // Both functions are stored before this point, so a call that comes through either
    // registration finds them in place. The lambda captures the bare this, which takes no
    // reference.
    veng::ObjectFactory::getInstance()->registerType({_className, [this] { return newInstance(); }});
    veng::GUIReader::getInstance()->registerCustomClass(
        _className, this,
        static_cast<veng::GUIReader::ParseCallback>(&CustomGUIReader::applyCustomProperties));
}

veng::Ref* CustomGUIReader::newInstance() {
    LuaDelivery delivery(_createFunction.borrow());
    if (!delivery.callForResults(0, 1)) return nullptr;
    lua_State* L = delivery.state();
    const int top = lua_gettop(L);
    // Nil is turned away on its own, ahead of the type test, so a create function that returns nil
    // yields a null widget.
    if (lua_isnil(L, top) || !check_lua_usertype(L, top, "cc.Ref", 0)) return nullptr;
    return static_cast<veng::Ref*>(tolua_tousertype(L, top, nullptr));
}

void CustomGUIReader::applyCustomProperties(const std::string& className, veng::Ref* widget,
                                            const rapidjson::Value& options) {
    // Without a live state there is nothing to call, so the options are not serialized.
    lua_State* L = _propertiesFunction.state();
    if (!L) return;
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    options.Accept(writer);
    // The push order is the Lua function's parameter order, and the 3 given to call must equal the
    // number of values pushed.
    lua_pushlstring(L, className.data(), className.size());
    push_object_to_lua(L, "cc.Ref", widget);
    lua_pushlstring(L, text.GetString(), text.GetSize());
    _propertiesFunction.call(3);
}

}  // namespace studio

// ccs.CustomGUIReader:create(className, createFunction, propertiesFunction):
// a class name that does not read is the wrong count.
int lua_veng_studio_CustomGUIReader_create(lua_State* L) {
    static constexpr binding::Binding b{"ccs.CustomGUIReader:create",
                                        "lua_veng_studio_CustomGUIReader_create",
                                        binding::Form::StaticOverloaded, false, 3};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::string, LuaHandler, LuaHandler>(
            [&](const std::string& className, LuaHandler& createFunction, LuaHandler& propertiesFunction) {
                auto* reader = studio::CustomGUIReader::create(className, std::move(createFunction),
                                                               std::move(propertiesFunction));
                // The lambda pushes the result itself, so it reports one pushed value instead of
                // returning the reader.
                push_object_to_lua(c.L, "ccs.CustomGUIReader", reader);
                return binding::Pushed{1};
            });
    });
}

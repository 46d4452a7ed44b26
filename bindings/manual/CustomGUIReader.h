// A reader of one custom widget class of UI files whose widgets come from
// Lua: the object factory makes the class's widgets by calling a Lua create
// function, and the GUI reader hands each widget's options, as compact JSON
// text, to a Lua properties function. Readers live to the end of the run:
// the factory and the GUI reader keep plain pointers to them.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"
#include "runtime/LuaHandler.h"

namespace studio {

class CustomGUIReader : public veng::Ref {
public:
    // A reader of the class with the two functions, registered with the
    // object factory and the GUI reader in place of any earlier reader of
    // the class.
    static CustomGUIReader* create(const std::string& className, LuaHandler createFunction,
                                   LuaHandler propertiesFunction);

    ~CustomGUIReader() override = default;

    // The widget the create function returns; null unless it returns a live
    // engine object.
    veng::Ref* newInstance();
    // (class name, widget, options as JSON text) to the properties function.
    void applyCustomProperties(const std::string& className, veng::Ref* widget,
                               const rapidjson::Value& options);

private:
    CustomGUIReader() = default;
    void setup(const std::string& className, LuaHandler createFunction, LuaHandler propertiesFunction);

    std::string _className;
    LuaHandler _createFunction;
    LuaHandler _propertiesFunction;
};

}  // namespace studio

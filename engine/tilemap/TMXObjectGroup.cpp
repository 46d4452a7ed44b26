/*
 * Finds a group's properties by key and its objects by their "name" field, returning each result
 * by value.
 */
#include "engine/tilemap/TMXObjectGroup.h"

namespace veng {

Value TMXObjectGroup::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const {
    for (const Value& object : _objects) {
        if (object.getType() != Value::Type::MAP) continue;
        const ValueMap& fields = object.asValueMap();
        auto name = fields.find("name");
        // The type is tested before the text is read, so an object whose name is not a string is
        // passed over.
        if (name != fields.end() && name->second.getType() == Value::Type::STRING &&
            name->second.asString() == objectName)
            return fields;
    }
    return ValueMap();
}

}  // namespace veng

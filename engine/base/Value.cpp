/*
 * Implements a value whose tag, _type, says which member of the union _field is in use. Scalars
 * sit in the union itself; texts and containers are heap objects that the value owns alone, so a
 * copy is deep and a move hands over the pointer. Constructors set tag and field together, clear()
 * frees by the tag, and reset() switches to an empty container. Readings convert by the tag and
 * fall back to zero, false or something empty, while getDescription() walks nested containers
 * recursively.
 */
#include "engine/base/Value.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/CheckedNarrowing.h"

namespace veng {

const Value Value::Null;

namespace {
// The const container readings return references, so a value of another type needs a lasting empty
// object to refer to.
const ValueVector s_emptyVector;
const ValueMap s_emptyMap;
const ValueMapIntKey s_emptyIntKeyMap;
}  // namespace

Value::Value(unsigned char v) : _type(Type::BYTE) { _field.byteVal = v; }
Value::Value(int v) : _type(Type::INTEGER) { _field.intVal = v; }
Value::Value(float v) : _type(Type::FLOAT) { _field.floatVal = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _field.doubleVal = v; }
Value::Value(bool v) : _type(Type::BOOLEAN) { _field.boolVal = v; }
// A null pointer becomes the empty text, since building a std::string from null is undefined.
Value::Value(const char* v) : _type(Type::STRING) { _field.strVal = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : _type(Type::STRING) { _field.strVal = new std::string(v); }
Value::Value(std::string&& v) : _type(Type::STRING) { _field.strVal = new std::string(std::move(v)); }
Value::Value(const ValueVector& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(v); }
Value::Value(ValueVector&& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : _type(Type::MAP) { _field.mapVal = new ValueMap(v); }
Value::Value(ValueMap&& v) : _type(Type::MAP) { _field.mapVal = new ValueMap(std::move(v)); }
Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(v);
}
Value::Value(ValueMapIntKey&& v) : _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(std::move(v));
}

Value::Value(const Value& other) { copyFrom(other); }

// Takes the pointer over and leaves the source as NONE; otherwise both destructors would delete
// the same object.
Value::Value(Value&& other) noexcept : _field(other._field), _type(other._type) {
    other._type = Type::NONE;
    other._field = {};
}

Value::~Value() { clear(); }

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying first matters when other lies inside this value's own container, as in v =
        // v.asValueVector()[0]: clearing first would destroy the source. It also leaves the old
        // content in place if the copy throws.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    // Without this test, moving a value onto itself would free the content it is about to take.
    if (this != &other) {
        clear();
        _field = other._field;
        _type = other._type;
        other._type = Type::NONE;
        other._field = {};
    }
    return *this;
}

// Overwrites _field without freeing it, so it may only run on a value that owns nothing, as in the
// copy constructor. Copying a container copies its elements through that constructor, so nested
// values are duplicated all the way down.
void Value::copyFrom(const Value& other) {
    _type = other._type;
    switch (other._type) {
        case Type::STRING:
            _field.strVal = new std::string(*other._field.strVal);
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector(*other._field.vectorVal);
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap(*other._field.mapVal);
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal);
            break;
        default:
            _field = other._field;
            break;
    }
}

// The union cannot destroy its own content, so the tag picks the delete. Ending as NONE makes a
// second call, or the destructor after it, do nothing.
void Value::clear() {
    switch (_type) {
        case Type::STRING:
            delete _field.strVal;
            break;
        case Type::VECTOR:
            delete _field.vectorVal;
            break;
        case Type::MAP:
            delete _field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    _type = Type::NONE;
    _field = {};
}

void Value::reset(Type type) {
    // A value already of this type keeps its content; any other loses it. An integer 5 read
    // through the non-const asValueMap() becomes an empty map and the 5 is gone.
    if (_type == type) return;
    clear();
    _type = type;
    switch (type) {
        case Type::STRING:
            _field.strVal = new std::string();
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap();
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey();
            break;
        default:
            break;
    }
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place: the integer 1 and the double 1.0 differ, although asDouble()
    // gives the same for both. Containers compare their elements through this same operator.
    if (_type != o._type) return false;
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::BYTE:
            return _field.byteVal == o._field.byteVal;
        case Type::INTEGER:
            return _field.intVal == o._field.intVal;
        case Type::FLOAT:
            return _field.floatVal == o._field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal == o._field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal == o._field.boolVal;
        case Type::STRING:
            return *_field.strVal == *o._field.strVal;
        case Type::VECTOR:
            return *_field.vectorVal == *o._field.vectorVal;
        case Type::MAP:
            return *_field.mapVal == *o._field.mapVal;
        case Type::INT_KEY_MAP:
            return *_field.intKeyMapVal == *o._field.intKeyMapVal;
    }
    return false;
}

// Keeps the low eight bits of the integer reading: 300 gives 44 and -1 gives 255.
unsigned char Value::asByte() const { return static_cast<unsigned char>(asInt()); }

int Value::asInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::FLOAT:
            return saturated<int>(_field.floatVal);
        case Type::DOUBLE:
            return saturated<int>(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            // Reads the leading decimal number and ignores the rest: "12px" gives 12, "abc" gives
            // 0, and "3.9" gives 3.
            return saturated<int>(std::strtol(_field.strVal->c_str(), nullptr, 10));
        default:
            return 0;
    }
}

// Goes through double, so large integers round to what a float can hold: 16777217 gives 16777216.
float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            // Unlike strtol in base 10, strtod also accepts hexadecimal: "0x10" is 16 here but 0
            // in asInt().
            return std::strtod(_field.strVal->c_str(), nullptr);
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal != 0;
        case Type::INTEGER:
            return _field.intVal != 0;
        case Type::FLOAT:
            return _field.floatVal != 0.0f;
        case Type::DOUBLE:
            return _field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // Only these three texts are false, matched exactly: "0.0" and "False" are true,
            // although asDouble() gives zero for both.
            return !(*_field.strVal == "0" || *_field.strVal == "false" || _field.strVal->empty());
        default:
            return false;
    }
}

std::string Value::asString() const {
    if (_type == Type::STRING) return *_field.strVal;
    std::ostringstream out;
    switch (_type) {
        case Type::BYTE:
            // Without the cast the stream would write the byte as a character: 65 would come out
            // as "A".
            out << static_cast<int>(_field.byteVal);
            break;
        case Type::INTEGER:
            out << _field.intVal;
            break;
        case Type::FLOAT:
            out.precision(7);
            out << _field.floatVal;
            break;
        case Type::DOUBLE:
            // Seventeen digits are enough to read the same double back, at the price of longer
            // texts: 0.1 is written as 0.10000000000000001.
            out.precision(17);
            out << _field.doubleVal;
            break;
        case Type::BOOLEAN:
            out << (_field.boolVal ? "true" : "false");
            break;
        // NONE and the containers give the empty text; getDescription() is what spells them out.
        default:
            break;
    }
    return out.str();
}

// Overload choice follows the object's constness, not the use: even a mere look through a
// non-const Value lands here and replaces content of another type. Read through a const reference
// to leave the value alone.
ValueVector& Value::asValueVector() {
    reset(Type::VECTOR);
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const {
    return _type == Type::VECTOR ? *_field.vectorVal : s_emptyVector;
}

ValueMap& Value::asValueMap() {
    reset(Type::MAP);
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : s_emptyMap; }

ValueMapIntKey& Value::asIntKeyMap() {
    reset(Type::INT_KEY_MAP);
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : s_emptyIntKeyMap;
}

namespace {
// Declared first because describe() and describeEntries() call each other for nested maps.
void describe(const Value& v, std::ostringstream& out, int depth);

// Both map kinds read the same, one "key: value" line per entry.
template <class Map>
void describeEntries(const Map& map, std::ostringstream& out, int depth, const std::string& indent) {
    out << "{\n";
    // The maps are unordered, so the order of the lines is unspecified and equal maps may print
    // differently.
    for (const auto& kv : map) {
        out << indent << "  " << kv.first << ": ";
        describe(kv.second, out, depth + 1);
        out << "\n";
    }
    out << indent << "}";
}

void describe(const Value& v, std::ostringstream& out, int depth) {
    // Two spaces per level, used for entries and closing brackets. An opening bracket takes none,
    // as it follows the caller's indent or key on the same line.
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    switch (v.getType()) {
        case Value::Type::NONE:
            out << "null";
            break;
        case Value::Type::VECTOR:
            out << "[\n";
            // v is const, so this picks the const reading, which never changes the value.
            for (const Value& item : v.asValueVector()) {
                out << indent << "  ";
                describe(item, out, depth + 1);
                out << "\n";
            }
            out << indent << "]";
            break;
        case Value::Type::MAP:
            describeEntries(v.asValueMap(), out, depth, indent);
            break;
        case Value::Type::INT_KEY_MAP:
            describeEntries(v.asIntKeyMap(), out, depth, indent);
            break;
        default:
            out << v.asString();
            break;
    }
}
}  // namespace

std::string Value::getDescription() const {
    std::ostringstream out;
    describe(*this, out, 0);
    return out.str();
}

}  // namespace veng

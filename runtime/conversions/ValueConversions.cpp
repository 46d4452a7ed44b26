/*
 * Turns engine Value trees and plain vectors into Lua tables and reads them back. On the way out,
 * push_value_at and the three container pushers call each other, carrying a count of open tables
 * that bounds the nesting. On the way in, value_of calls itself through the item and entry loops,
 * and a TablePath shared down the recursion stops cycles and excess depth. Flat vectors skip that
 * machinery and use the simple loops of read_items and push_items. The public functions at the end
 * test their pointers, resolve the slot and then hand over to these helpers.
 */
#include "runtime/conversions/ValueConversions.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/actions/ParameterActions.h"
#include "runtime/conversions/LuaSlots.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/StructConversions.h"

using veng::Value;
using veng::ValueMap;
using veng::ValueMapIntKey;
using veng::ValueVector;

namespace {

// ---- pushing --------------------------------------------------------------

bool has_lua_form(const Value& v) {
    return v.getType() != Value::Type::NONE && v.getType() != Value::Type::BYTE;
}

// In these three, depth already includes the table being built, while push_value_at gets the count
// without the value it pushes.
void push_vector_at(lua_State* L, const ValueVector& vec, int depth);
void push_map_at(lua_State* L, const ValueMap& map, int depth);
void push_int_map_at(lua_State* L, const ValueMapIntKey& map, int depth);

bool is_container(Value::Type t) {
    return t == Value::Type::VECTOR || t == Value::Type::MAP || t == Value::Type::INT_KEY_MAP;
}

// Whether the value gets a slot at this depth: containers past the bound are
// left out like values without a form.
bool pushable(const Value& v, int depth) {
    // With the bound at 64, a container inside the 63rd open table is still pushed as the 64th,
    // and one inside the 64th is left out.
    return has_lua_form(v) && (!is_container(v.getType()) || depth < luaconv::kMaxValueTreeDepth);
}

// Pushes exactly one value; `depth` counts the containers already open.
void push_value_at(lua_State* L, const Value& v, int depth) {
    // The depth is not tested here: the container pushers ask pushable first, and a value pushed
    // alone starts at 0.
    switch (v.getType()) {
        case Value::Type::INTEGER:
            lua_pushnumber(L, v.asInt());
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            lua_pushnumber(L, v.asDouble());
            break;
        case Value::Type::BOOLEAN:
            lua_pushboolean(L, v.asBool() ? 1 : 0);
            break;
        case Value::Type::STRING:
            lua_pushstring(L, v.asString().c_str());
            break;
        case Value::Type::VECTOR:
            push_vector_at(L, v.asValueVector(), depth + 1);
            break;
        case Value::Type::MAP:
            push_map_at(L, v.asValueMap(), depth + 1);
            break;
        case Value::Type::INT_KEY_MAP:
            push_int_map_at(L, v.asIntKeyMap(), depth + 1);
            break;
        default:
            // Reached only for a value pushed alone, since the container loops filter out values
            // without a form. The nil keeps the promise of one pushed value.
            lua_pushnil(L);
            break;
    }
}

void push_vector_at(lua_State* L, const ValueVector& vec, int depth) {
    lua_createtable(L, static_cast<int>(vec.size()), 0);
    // The table is pushed before this test, so when the stack cannot grow the caller still finds
    // exactly one value, an empty table.
    if (!lua_checkstack(L, 2)) return;
    int next = 1;
    for (const Value& item : vec) {
        if (!pushable(item, depth)) continue;
        push_value_at(L, item, depth);
        // The index advances only for items that were stored, so the sequence has no holes: 5,
        // NONE, 7 becomes t[1] = 5 and t[2] = 7.
        lua_rawseti(L, -2, next++);
    }
}

void push_map_at(lua_State* L, const ValueMap& map, int depth) {
    lua_createtable(L, 0, static_cast<int>(map.size()));
    // Room for a key and its value with one slot to spare; a nested container asks for its own
    // room in turn.
    if (!lua_checkstack(L, 3)) return;
    for (const auto& entry : map) {
        if (!pushable(entry.second, depth)) continue;
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        push_value_at(L, entry.second, depth);
        lua_rawset(L, -3);
    }
}

void push_int_map_at(lua_State* L, const ValueMapIntKey& map, int depth) {
    lua_createtable(L, 0, static_cast<int>(map.size()));
    if (!lua_checkstack(L, 3)) return;
    // The longest text, "-2147483648", takes 11 characters and a terminator, so snprintf cannot
    // truncate and its result is the exact length.
    char key[16];
    for (const auto& entry : map) {
        if (!pushable(entry.second, depth)) continue;
        const int len = std::snprintf(key, sizeof key, "%d", entry.first);
        // The key goes in as a string, so a script finds the entry for 12 under t["12"] and not
        // under t[12].
        lua_pushlstring(L, key, static_cast<size_t>(len));
        push_value_at(L, entry.second, depth);
        lua_rawset(L, -3);
    }
}

// ---- reading --------------------------------------------------------------

// The tables being read, outermost first: a table found again among them
// contains itself and is refused, as is one nested past the depth bound.
// Fixed storage, so reading a tree allocates only for the Values it builds.
class TablePath {
public:
    // A refusal leaves the path as it was, so the caller must call leave() only after a true
    // result.
    bool enter(const void* table) {
        if (_depth >= luaconv::kMaxValueTreeDepth) return false;
        for (int i = 0; i < _depth; ++i)
            if (_tables[i] == table) return false;
        _tables[_depth++] = table;
        return true;
    }
    // Because a finished table is taken off the path, one table referenced twice side by side is
    // read twice; only a table inside itself is refused.
    void leave() { --_depth; }

private:
    // Left uninitialised: only the first _depth entries are ever compared.
    const void* _tables[luaconv::kMaxValueTreeDepth];
    int _depth = 0;
};

bool value_of(lua_State* L, int idx, Value* out, TablePath& path);

// Appends items 1 to #t of the table at absolute index t.
void read_vector_items(lua_State* L, int t, ValueVector* out, TablePath& path) {
    // The length is the raw one, while the items are read with lua_gettable and so honour __index.
    const int n = static_cast<int>(lua_objlen(L, t));
    for (int i = 1; i <= n; ++i) {
        lua_pushinteger(L, i);
        lua_gettable(L, t);
        if (!lua_isnil(L, -1)) {
            Value item;
            // Passing lua_gettop gives value_of the absolute index it needs, as it pushes more
            // values before using the index again.
            if (value_of(L, lua_gettop(L), &item, path)) out->push_back(std::move(item));
        }
        lua_pop(L, 1);
    }
}

// Calls store(keyText, value) for every entry of the table at absolute index
// t whose key is a string or a number and whose value has a form.
template <class Store>
void read_map_entries(lua_State* L, int t, TablePath& path, Store store) {
    // A nil key starts the traversal. Each round must leave only the current key above the earlier
    // stack, because lua_next takes it to find the following entry.
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        const int keyType = lua_type(L, -2);
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
            Value item;
            if (value_of(L, lua_gettop(L), &item, path)) {
                // A number key becomes its text on a copy: converting the
                // key itself in place would break the traversal.
                lua_pushvalue(L, -2);
                // The text belongs to the copied key and is sure to live only until the pop below,
                // so store must copy or parse it at once.
                store(lua_tostring(L, -1), std::move(item));
                lua_pop(L, 1);
            }
        }
        // Removes the value and keeps the key for the next lua_next.
        lua_pop(L, 1);
    }
}

void read_map_into(lua_State* L, int t, ValueMap* out, TablePath& path) {
    // Entries already in the target stay unless a key matches. When 3 and "3" both occur, the one
    // the traversal meets last wins, and that order is not defined.
    read_map_entries(L, t, path, [out](const char* key, Value&& v) { (*out)[key] = std::move(v); });
}

// atoi's reading of a key text: leading white space, an optional sign, the
// leading digits; no digits give 0. Saturates instead of overflowing.
int key_text_to_int(const char* s) {
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    std::int64_t n = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        n = n * 10 + (*s - '0');
        // The cap is one above the largest int so that "-2147483648" comes out exact. "3000000000"
        // stops here at 2147483648 and returns 2147483647; with a minus sign it returns
        // -2147483648.
        if (n > 2147483648LL) {
            n = 2147483648LL;
            break;
        }
    }
    if (negative) return static_cast<int>(-n);
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// idx must be absolute, and a false result leaves both *out and the path unchanged.
bool value_of(lua_State* L, int idx, Value* out, TablePath& path) {
    switch (lua_type(L, idx)) {
        case LUA_TTABLE: {
            // The stack test comes first, so when it fails the table was never entered and no
            // leave() is owed.
            if (!lua_checkstack(L, 4) || !path.enter(lua_topointer(L, idx))) return false;
            lua_pushinteger(L, 1);
            lua_gettable(L, idx);
            // Item 1 alone decides: {10, x = 5} becomes a vector holding 10 and loses x, {nil, 2}
            // becomes a map with the key "2", and {} becomes an empty map.
            const bool isArray = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (isArray) {
                ValueVector items;
                read_vector_items(L, idx, &items, path);
                *out = Value(std::move(items));
            } else {
                ValueMap entries;
                read_map_into(L, idx, &entries, path);
                *out = Value(std::move(entries));
            }
            // Balances the enter above, so that siblings of this table may refer to it again.
            path.leave();
            return true;
        }
        case LUA_TSTRING:
            *out = Value(lua_tostring(L, idx));
            return true;
        case LUA_TBOOLEAN:
            *out = Value(lua_toboolean(L, idx) != 0);
            return true;
        case LUA_TNUMBER:
            *out = Value(static_cast<double>(lua_tonumber(L, idx)));
            return true;
        default:
            return false;
    }
}

// The tree readers' shared frame: the table slot entered on a fresh path,
// then read(t, path) when the stack has room for the walk.
template <class Read>
bool read_tree(lua_State* L, int lo, Read read) {
    TablePath path;
    const int t = luaconv::table_slot(L, lo);
    if (t == 0) return false;
    // The result needs no test: a new path has room and holds nothing to match.
    path.enter(lua_topointer(L, t));
    // Without stack room the target is left as it was, yet the result is still true, as the slot
    // did hold a table.
    if (lua_checkstack(L, 4)) read(t, path);
    return true;
}

// The scalar-vector readers' shared loop over items 1 to #t.
template <class Append>
bool read_items(lua_State* L, int lo, Append append) {
    const int t = luaconv::table_slot(L, lo);
    if (t == 0) return false;
    const int n = static_cast<int>(lua_objlen(L, t));
    for (int i = 1; i <= n; ++i) {
        lua_pushinteger(L, i);
        lua_gettable(L, t);
        // append gets the item's absolute index, nil items included, and must leave the stack as
        // it found it, since the pop below removes one value.
        append(lua_gettop(L));
        lua_pop(L, 1);
    }
    return true;
}

// The number-vector readers: each item that is a number or numeric text,
// narrowed; other items are skipped.
template <class T, class Narrow>
bool read_number_items(lua_State* L, int lo, std::vector<T>* out, Narrow narrow) {
    return read_items(L, lo, [L, out, narrow](int item) {
        int isnum = 0;
        // isnum tells a real 0 from a failed conversion: {1, "2.5", "x"} read as floats appends 1
        // and 2.5.
        const lua_Number n = lua_tonumberx(L, item, &isnum);
        if (isnum) out->push_back(narrow(n));
    });
}

// The list pushers' shared loop: a fresh sequence holding push(item) for
// each item, in order.
template <class Items, class Push>
void push_items(lua_State* L, const Items& items, Push push) {
    lua_createtable(L, static_cast<int>(items.size()), 0);
    int i = 1;
    for (const auto& item : items) {
        // push must leave exactly one value on the stack, which lua_rawseti then takes.
        push(item);
        lua_rawseti(L, -2, i++);
    }
}

}  // namespace

// ---- public pushers -------------------------------------------------------

void push_value_to_lua(lua_State* L, const Value& inValue) {
    if (L) push_value_at(L, inValue, 0);
}

void push_value_vector_to_lua(lua_State* L, const ValueVector& inValue) {
    // Starts at 1 because the vector's own table counts as the first open one, giving the same
    // limit as a vector reached through push_value_to_lua.
    if (L) push_vector_at(L, inValue, 1);
}

void push_value_map_to_lua(lua_State* L, const ValueMap& inValue) {
    if (L) push_map_at(L, inValue, 1);
}

void push_int_key_map_to_lua(lua_State* L, const ValueMapIntKey& inValue) {
    if (L) push_int_map_at(L, inValue, 1);
}

void push_float_vector_to_lua(lua_State* L, const std::vector<float>& inValue) {
    if (L) push_items(L, inValue, [L](float f) { lua_pushnumber(L, f); });
}

void push_string_vector_to_lua(lua_State* L, const std::vector<std::string>& inValue) {
    if (L) push_items(L, inValue, [L](const std::string& s) { lua_pushstring(L, s.c_str()); });
}

void push_vec3_vector_to_lua(lua_State* L, const std::vector<veng::Vec3>& inValue) {
    if (L) push_items(L, inValue, [L](const veng::Vec3& v) { push_vec3_to_lua(L, v); });
}

void push_vec2_array_to_lua(lua_State* L, const veng::Vec2* points, int count) {
    if (!L) return;
    if (!points || count < 0) count = 0;
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        push_vec2_to_lua(L, points[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

void push_byte_array_to_lua(lua_State* L, const unsigned char* bytes, std::size_t length) {
    if (!L) return;
    lua_createtable(L, length <= INT_MAX ? static_cast<int>(length) : 0, 0);
    for (std::size_t i = 0; i < length; ++i) {
        lua_pushinteger(L, bytes[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// ---- public readers -------------------------------------------------------

bool read_value_from_lua(lua_State* L, int lo, Value* outValue, const char*) {
    if (!L || !outValue) return false;
    const int idx = luaconv::absolute_slot(L, lo);
    if (idx == 0) return true;  // nothing there: no Value, target unchanged
    TablePath path;
    // The result is not passed on: a value without a form only leaves the target unchanged.
    value_of(L, idx, outValue, path);
    return true;
}

bool read_value_vector_from_lua(lua_State* L, int lo, ValueVector* outValue, const char*) {
    if (!L || !outValue) return false;
    return read_tree(L, lo,
                     [L, outValue](int t, TablePath& path) { read_vector_items(L, t, outValue, path); });
}

bool read_value_map_from_lua(lua_State* L, int lo, ValueMap* outValue, const char*) {
    if (!L || !outValue) return false;
    // The outer table is read as a map without the item 1 test, so {10, 20} gives the entries "1"
    // and "2"; tables nested in it do get that test.
    return read_tree(L, lo, [L, outValue](int t, TablePath& path) { read_map_into(L, t, outValue, path); });
}

bool read_int_key_map_from_lua(lua_State* L, int lo, ValueMapIntKey* outValue, const char*) {
    if (!L || !outValue) return false;
    return read_tree(L, lo, [L, outValue](int t, TablePath& path) {
        // Different keys can meet in one integer: 1, "1" and 1.5 all go to entry 1, and the last
        // one visited stays.
        read_map_entries(L, t, path, [outValue](const char* key, Value&& v) {
            (*outValue)[key_text_to_int(key)] = std::move(v);
        });
    });
}

bool read_args_as_value_vector(lua_State* L, int argc, ValueVector* outValue) {
    if (!L || !outValue || argc == 0) return false;
    // Capped at the stack top, so an argc larger than the arguments present reads no empty slots:
    // argc 3 with a top of 3 reads slots 2 and 3.
    const int last = argc + 1 < lua_gettop(L) ? argc + 1 : lua_gettop(L);
    for (int i = 2; i <= last; ++i) {
        TablePath path;
        Value item;
        // Arguments without a form are dropped, so positions can shift: nil and 5 in slots 2 and 3
        // give a single item, 5.
        if (value_of(L, i, &item, path)) outValue->push_back(std::move(item));
    }
    return true;
}

bool read_float_vector_from_lua(lua_State* L, int lo, std::vector<float>* outValue, const char*) {
    if (!L || !outValue) return false;
    return read_number_items(L, lo, outValue, luaconv::to_float);
}

bool read_int_vector_from_lua(lua_State* L, int lo, std::vector<int>* outValue, const char*) {
    if (!L || !outValue) return false;
    return read_number_items(L, lo, outValue, luaconv::to_int32);
}

bool read_string_vector_from_lua(lua_State* L, int lo, std::vector<std::string>* outValue, const char*) {
    if (!L || !outValue) return false;
    return read_items(L, lo, [L, outValue](int item) {
        const int type = lua_type(L, item);
        // lua_tostring converts a number within its stack slot; that slot holds a copy, so the
        // table keeps its number.
        if (type == LUA_TSTRING || type == LUA_TNUMBER) outValue->emplace_back(lua_tostring(L, item));
    });
}

bool read_vec3_vector_from_lua(lua_State* L, int lo, std::vector<veng::Vec3>* outValue, const char*) {
    if (!L || !outValue) return false;
    return read_items(L, lo, [L, outValue](int item) {
        // A new vector for each item, so fields from one table never carry over to the next.
        veng::Vec3 v;
        if (read_vec3_from_lua(L, item, &v)) outValue->push_back(v);
    });
}

bool read_vec2_array_from_lua(lua_State* L, int lo, veng::Vec2** points, int* count, const char*) {
    if (!L || !points || !count) return false;
    const int t = luaconv::table_slot(L, lo);
    if (t == 0) return false;
    const size_t n = lua_objlen(L, t);
    // The outputs stay untouched here, so a caller must set them beforehand, as
    // point_array_from_lua does.
    if (n == 0) return true;
    if (n > static_cast<size_t>(INT32_MAX)) return false;
    // Owns the points until all are read, so the early return below frees them.
    std::unique_ptr<veng::Vec2[]> array(new veng::Vec2[n]);
    for (size_t i = 0; i < n; ++i) {
        lua_pushinteger(L, static_cast<lua_Integer>(i + 1));
        lua_gettable(L, t);
        const bool ok = read_vec2_from_lua(L, lua_gettop(L), &array[i]);
        // Popped before the result is tested, so that both outcomes leave the stack balanced.
        lua_pop(L, 1);
        if (!ok) return false;
    }
    *points = array.release();
    *count = static_cast<int>(n);
    return true;
}

veng::PointArray* point_array_from_lua(lua_State* L, int lo) {
    veng::Vec2* points = nullptr;
    int count = 0;
    if (!read_vec2_array_from_lua(L, lo, &points, &count)) return nullptr;
    // Takes over the array from the reader and frees it on return, also when no point array could
    // be made. For an empty table it holds null and the loop below does not run.
    const std::unique_ptr<veng::Vec2[]> owned(points);
    veng::PointArray* array = veng::PointArray::create(count);
    if (array) {
        for (int i = 0; i < count; ++i) array->addControlPoint(points[i]);
    }
    return array;
}

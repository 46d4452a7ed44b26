/*
 * Converts terrain settings between a Lua table with named fields and the engine's TerrainData, in
 * both directions. Reading fetches one field at a time and pops it again, so the stack ends as it
 * began; pushing leaves one new table on top. An absent number keeps what the struct already held,
 * while an absent text becomes empty. The alpha map name is a bare pointer in the struct, so its
 * characters live in a string the caller supplies.
 */
#include "bindings/manual/lua_veng_3d_TerrainData.h"

#include <tolua++.h>

#include "runtime/conversions/StructConversions.h"

namespace {

constexpr int kDetailMaps = 4;

// The field `key` of the table at `table` on top of the stack.
void pushField(lua_State* L, int table, const char* key) {
    lua_pushstring(L, key);
    // The key pushed above shifts relative indices, so `table` has to be absolute.
    lua_gettable(L, table);
}

// A string, or a number as its text; anything else the empty string.
std::string textOnTop(lua_State* L) {
    // lua_tolstring turns a number into a string in place; this changes only the stack's copy, not
    // the table's field.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        return std::string(text, length);
    }
    return std::string();
}

void readNumber(lua_State* L, int table, const char* key, float* out) {
    pushField(L, table, key);
    if (!lua_isnil(L, -1)) *out = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
}

// Truncated toward zero; beyond the int range it stops at the range's ends.
void readNumber(lua_State* L, int table, const char* key, int* out) {
    pushField(L, table, key);
    if (!lua_isnil(L, -1)) {
        // The range is tested before the cast because casting a double beyond int is undefined.
        // NaN, unequal to itself, gives 0; -2.7 gives -2.
        const lua_Number v = lua_tonumber(L, -1);
        *out = v != v               ? 0
               : v >= 2147483647.0  ? 2147483647
               : v <= -2147483648.0 ? -2147483647 - 1
                                    : static_cast<int>(v);
    }
    lua_pop(L, 1);
}

}  // namespace

bool read_terrain_data_from_lua(lua_State* L, int lo, veng::Terrain::TerrainData* outValue, const char*,
                                std::string* alphaMapText) {
    if (!L || !outValue || !alphaMapText) return false;
    // Made absolute because every push moves the top: with 5 values on the stack, -1 becomes 5.
    // Pseudo-indices stay as they are.
    const int table = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;

    pushField(L, table, "_chunkSize");
    if (!lua_isnil(L, -1)) read_size_from_lua(L, -1, &outValue->_chunkSize);
    lua_pop(L, 1);

    pushField(L, table, "_heightMapSrc");
    outValue->_heightMapSrc = textOnTop(L);
    lua_pop(L, 1);

    pushField(L, table, "_alphaMapSrc");
    *alphaMapText = textOnTop(L);
    // Valid only while the caller's string lives unchanged. An absent field gives a pointer to
    // empty text, not null.
    outValue->_alphaMapSrc = alphaMapText->c_str();
    lua_pop(L, 1);

    pushField(L, table, "_detailMaps");
    if (lua_istable(L, -1)) {
        const int maps = lua_gettop(L);
        const int n = static_cast<int>(lua_objlen(L, maps));
        // Lua entry 1 fills slot 0; entries past the fourth are ignored, and one that is not a
        // table leaves its slot untouched.
        for (int i = 1; i <= n && i <= kDetailMaps; ++i) {
            lua_rawgeti(L, maps, i);
            if (lua_istable(L, -1)) {
                const int item = lua_gettop(L);
                veng::Terrain::DetailMap& map = outValue->_detailMaps[i - 1];
                pushField(L, item, "_detailMapSrc");
                map._detailMapSrc = textOnTop(L);
                lua_pop(L, 1);
                pushField(L, item, "_detailMapSize");
                // Unlike the numbers read below, an absent size is stored as 0.
                map._detailMapSize = static_cast<float>(lua_tonumber(L, -1));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);

    readNumber(L, table, "_mapHeight", &outValue->_mapHeight);
    readNumber(L, table, "_mapScale", &outValue->_mapScale);
    readNumber(L, table, "_detailMapAmount", &outValue->_detailMapAmount);
    readNumber(L, table, "_skirtHeightRatio", &outValue->_skirtHeightRatio);
    return true;
}

void push_terrain_data_to_lua(lua_State* L, const veng::Terrain::TerrainData& inValue) {
    if (!L) return;
    lua_newtable(L);
    lua_pushstring(L, "_chunkSize");
    push_size_to_lua(L, inValue._chunkSize);
    lua_rawset(L, -3);
    if (!inValue._heightMapSrc.empty()) {
        lua_pushstring(L, "_heightMapSrc");
        lua_pushstring(L, inValue._heightMapSrc.c_str());
        lua_rawset(L, -3);
    }
    // A null pointer leaves the key out, whereas empty text is still written.
    if (inValue._alphaMapSrc) {
        lua_pushstring(L, "_alphaMapSrc");
        lua_pushstring(L, inValue._alphaMapSrc);
        lua_rawset(L, -3);
    }
    lua_pushstring(L, "_detailMaps");
    lua_createtable(L, kDetailMaps, 0);
    for (int i = 0; i < kDetailMaps; ++i) {
        lua_createtable(L, 0, 2);
        lua_pushstring(L, "_detailMapSrc");
        lua_pushstring(L, inValue._detailMaps[i]._detailMapSrc.c_str());
        lua_rawset(L, -3);
        lua_pushstring(L, "_detailMapSize");
        lua_pushnumber(L, inValue._detailMaps[i]._detailMapSize);
        lua_rawset(L, -3);
        // Pops the finished entry into the list beneath it, slot 0 at index 1; all four are
        // written, even those without a name.
        lua_rawseti(L, -2, i + 1);
    }
    lua_rawset(L, -3);
    const struct {
        const char* key;
        lua_Number value;
    } numbers[] = {{"_mapHeight", inValue._mapHeight},
                   {"_mapScale", inValue._mapScale},
                   {"_detailMapAmount", static_cast<lua_Number>(inValue._detailMapAmount)},
                   {"_skirtHeightRatio", inValue._skirtHeightRatio}};
    for (const auto& n : numbers) {
        lua_pushstring(L, n.key);
        lua_pushnumber(L, n.value);
        lua_rawset(L, -3);
    }
}

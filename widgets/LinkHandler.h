#pragma once

#include <string>

namespace veng {
class Label;
class Ref;
}

// The pieces every hyperlink widget shares: calling a Lua click handler with
// its binding data, giving a handler id back, and the link cursor.

// Calls the Lua function with id handler (when non-zero) with one argument,
// the binding data as a Lua string of exactly its length. Results are
// dropped; a Lua error is swallowed by the stack.
void callLuaClickHandler(int handler, const std::string& bindingData);

// Releases a stored Lua function id (0 is none).
void releaseLuaHandler(int handler);

// Cursor kinds of the GL view: 2 over a link, 0 for the normal pointer.
enum LinkCursor : int { LINK_CURSOR_NORMAL = 0, LINK_CURSOR_HAND = 2 };
void setLinkCursor(int kind);

// Gives a label its font the way every link label does: a font naming an
// existing file becomes a TTF configuration of the truncated size (false when
// the engine rejects the file); any other name is a system font of the size
// as given.
bool setLinkLabelFont(veng::Label* label, const std::string& font, float fontSize);

// Holds a reference for a scope: a handler that may run Lua keeps the objects
// it still touches afterwards alive.
template <class T>
class ScopedRetain {
public:
    explicit ScopedRetain(T* object) : _object(object) { if (_object) _object->retain(); }
    ~ScopedRetain() { if (_object) _object->release(); }
    ScopedRetain(const ScopedRetain&) = delete;
    ScopedRetain& operator=(const ScopedRetain&) = delete;

private:
    T* _object;
};

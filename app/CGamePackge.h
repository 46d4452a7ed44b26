#pragma once
// Loads resource packages through the engine's package manager, always
// decoding against the current work directory.
#include <string>

class CGamePackge {
public:
    static CGamePackge* getInstance();
    static void destroyInstance();

    // -1 for a null name; otherwise the package manager's answer for `name`
    // and the upper-cased `text` (a null text counts as empty).
    int LoadPackge(const char* name, const char* text);

    // The text as the package manager receives it: a to z upper-cased, every
    // other byte (UTF-8 included) unchanged, whatever the locale.
    static std::string upperCased(std::string text);

private:
    CGamePackge() = default;
};

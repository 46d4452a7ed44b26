#pragma once
// Small system tools for scripts and widgets: the machine's MAC address, the
// standard cursor of the GL view, and a web view that exists only on phones.
#include <string>

class CTools {
public:
    virtual ~CTools() = default;  // polymorphic: registered by run-time type name

    // The first wired Ethernet adapter's address ("00-1A-2B-3C-4D-5E"), read
    // once and cached; "" when there is none, and then the next call reads again.
    static const std::string& getMacAddress();
    // Cursor kind for the director's GL view: 0 normal pointer, 2 link pointer.
    static void setSystemCursor(int kind);
    // Nothing on a desktop.
    static void openAndroidWebView() {}
    // Forgets the cached address (at exit, and for tests).
    static void clearCache();
};

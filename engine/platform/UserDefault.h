// The client's persistent settings: keyed booleans, integers, floats,
// doubles and texts, kept in UserDefault.xml under the writable path of the
// moment the store opens, which it keeps for its life. The file is read on
// first use and rewritten (a temporary file renamed over it) by every set,
// so nothing set is lost. Keys are stored as attribute values, never as
// element names, so any text is a key; keys and texts read back byte for
// byte, up to a first zero byte, which the file cannot hold.
#pragma once

#include <map>
#include <string>

#include "engine/base/PlainSingleton.h"

namespace veng {

class UserDefault {
public:
    static UserDefault* getInstance() { return PlainSingleton<UserDefault>::get(); }
    static void destroyInstance() { PlainSingleton<UserDefault>::destroy(); }
    // The file the open store reads and writes; with no store open, the one
    // the next store opens (UserDefault.xml under the writable path).
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

    virtual ~UserDefault() = default;

    bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
    virtual int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
    virtual float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
    virtual double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key) { return getStringForKey(key, ""); }
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);

    // Writes the file; answers nothing, as the engine's does (a failed
    // write keeps the old file).
    virtual void flush();

private:
    friend class PlainSingleton<UserDefault>;
    UserDefault();

    const std::string* find(const char* key) const;
    void set(const char* key, std::string value);

    std::string _path;
    std::map<std::string, std::string> _values;
};

}  // namespace veng

// The programs by name, with the process-wide instance. The cache holds a
// reference to every program it keeps. The default programs are the ones
// the drawing code asks for by name; they can be built only while a GL
// context is current.
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace veng {

class GLProgram;

class GLProgramCache : public Ref {
public:
    static const char* const SHADER_NAME_POSITION_COLOR;          // "ShaderPositionColor"
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;  // "ShaderPositionTextureColor"

    static GLProgramCache* getInstance();
    // Releases the instance; the next getInstance makes a new one.
    static void destroyInstance();

    GLProgramCache();
    ~GLProgramCache() override;

    // Replaces what was kept under `key`; a null program removes it.
    void addGLProgram(GLProgram* program, const std::string& key);
    GLProgram* getGLProgram(const std::string& key) const;
    void loadDefaultGLPrograms();
    // Rebuilds the default programs already kept, in place, after the
    // context that held them was lost.
    void reloadDefaultGLPrograms();

private:
    std::map<std::string, RefPtr<GLProgram>> _programs;
};

}  // namespace veng

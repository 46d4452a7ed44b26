/*
 * Keeps GL programs in a map from name to counted reference and builds the default ones from the
 * shader sources embedded here. A table pairs each default name with its two sources, and loading
 * and reloading both walk it through one build helper. Loading makes new program objects and puts
 * them in the map, while reloading finds the kept objects and builds them again, so pointers held
 * elsewhere still refer to the same program. Both need a current GL context and otherwise log and
 * return.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"

namespace veng {

const char* const GLProgramCache::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";

namespace {

GLProgramCache* s_instance = nullptr;

const char* const kPositionColorVertex =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "varying vec4 v_fragmentColor;\n"
    "void main() {\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";
const char* const kPositionColorFragment =
    "varying vec4 v_fragmentColor;\n"
    "void main() {\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";
const char* const kPositionTextureColorVertex =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";
// The texel is tinted by the vertex colour, component by component: a colour of (1, 0, 0, 1) over
// a texel of (0.5, 0.5, 0.5, 1) gives (0.5, 0, 0, 1). The varyings must match the vertex source in
// type, or linking fails.
const char* const kPositionTextureColorFragment =
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "void main() {\n"
    "    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

struct DefaultProgram {
    const char* name;
    const char* vertex;
    const char* fragment;
};

const DefaultProgram kDefaults[] = {
    {GLProgramCache::SHADER_NAME_POSITION_COLOR, kPositionColorVertex, kPositionColorFragment},
    {GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR, kPositionTextureColorVertex,
     kPositionTextureColorFragment},
};

// Each step runs only if the one before it succeeded, so updateUniforms is reached only with a
// linked program.
bool build(GLProgram* program, const DefaultProgram& d) {
    if (program->initWithByteArrays(d.vertex, d.fragment) && program->link()) {
        program->updateUniforms();
        return true;
    }
    log("GLProgramCache: the default program %s cannot be built: %s", d.name,
        program->getProgramLog().c_str());
    return false;
}

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_instance) s_instance = new GLProgramCache();
    return s_instance;
}

void GLProgramCache::destroyInstance() {
    GLProgramCache* instance = s_instance;
    // Cleared before the release, so a getInstance call made during destruction does not return
    // the dying object.
    s_instance = nullptr;
    if (instance) instance->release();
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() = default;

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (program)
        _programs[key] = program;
    else
        _programs.erase(key);
}

// Uses find, so asking for an unknown name adds no entry. The returned pointer carries no
// reference of its own.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto found = _programs.find(key);
    return found == _programs.end() ? nullptr : found->second.get();
}

void GLProgramCache::loadDefaultGLPrograms() {
    if (!GLProgram::contextCurrent()) {
        log("GLProgramCache: no OpenGL context is current, the default programs are not built");
        return;
    }
    for (const DefaultProgram& d : kDefaults) {
        const auto program = RefPtr<GLProgram>::adopt(new GLProgram());
        // After a failed build the name keeps whatever the cache held under it before.
        if (build(program, d)) addGLProgram(program, d.name);
    }
}

void GLProgramCache::reloadDefaultGLPrograms() {
    if (!GLProgram::contextCurrent()) {
        log("GLProgramCache: no OpenGL context is current, the default programs are not rebuilt");
        return;
    }
    for (const DefaultProgram& d : kDefaults) {
        // A default that is missing from the cache is skipped here, not created.
        GLProgram* program = getGLProgram(d.name);
        if (program) build(program, d);
    }
}

}  // namespace veng

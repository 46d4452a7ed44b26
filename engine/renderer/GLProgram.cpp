/*
 * Turns two shader texts into a linked program and sets its uniforms. Control runs from the
 * factories through initWithByteArrays, which compiles both shaders and attaches them, to link,
 * which reads back the active attributes and uniforms, and then to updateUniforms. The program
 * name and the linked flag are the shared state: the uniform setters and location queries do
 * nothing useful until link has succeeded. A later init or reset drops the GL objects and
 * everything read from them. Where a method both records and draws on GL, the recording comes
 * before the guards, so a call without a context is noted too.
 */
#include "engine/renderer/GLProgram.h"

#include <GL/glew.h>

#include <type_traits>
#include <vector>

#include "engine/base/CallObserver.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"

namespace veng {

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";

namespace {

const char* const kNoContext = "no OpenGL context is current";

// The definitions go after a leading #version line, which must stay first.
std::string withDefines(const std::string& source, const std::string& defines) {
    // Without definitions the text goes to the driver unchanged, so line numbers in its log match
    // the source. A block in front shifts them by its own line count.
    if (defines.empty()) return source;
    std::string block = defines + "\n";
    size_t start = source.find_first_not_of(" \t\r\n");
    // Blanks and line breaks before the directive are skipped. With "#define LIGHTS 2", the source
    // "#version 120\nvoid main(){}" becomes "#version 120\n#define LIGHTS 2\nvoid main(){}".
    if (start != std::string::npos && source.compare(start, 8, "#version") == 0) {
        size_t end = source.find('\n', start);
        // A source that ends on its #version line has no line break to insert after, so one is
        // added; otherwise the first definition would run on in the same line.
        if (end == std::string::npos) return source + "\n" + block;
        return source.substr(0, end + 1) + block + source.substr(end + 1);
    }
    return block + source;
}

// Shaders and programs have separate query functions in GL, so the caller must say which kind the
// name is. An object without a log gives an empty string.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    // The zero-filled buffer has one spare byte, so the text is terminated even if the driver
    // writes less than it announced.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

// The active attributes (or uniforms) of a linked program, by name.
template <class Record>
std::map<std::string, Record> activeRecords(GLuint program) {
    constexpr bool attributes = std::is_same<Record, VertexAttrib>::value;
    std::map<std::string, Record> out;
    GLint count = 0, longest = 0;
    glGetProgramiv(program, attributes ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, attributes ? GL_ACTIVE_ATTRIBUTE_MAX_LENGTH : GL_ACTIVE_UNIFORM_MAX_LENGTH,
                   &longest);
    // GL reports the longest name with its terminator, and 0 when nothing is active; the buffer
    // then still has two bytes, so its pointer and size stay valid.
    std::vector<char> name(static_cast<size_t>(longest > 0 ? longest : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        if (attributes)
            glGetActiveAttrib(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr,
                              &size, &type, name.data());
        else
            glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr,
                               &size, &type, name.data());
        std::string text = name.data();
        // Array uniforms are reported as "name[0]"; scripts use "name".
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0) text.resize(text.size() - 3);
        Record record;
        record.size = size;
        record.type = type;
        record.name = text;
        // The compile-time branch is required because the two record types have different members,
        // index and location. The lookup uses the name as GL reported it, while the key is the
        // shortened one: "lights[0]" is asked for and stored under "lights". Built-in inputs such
        // as gl_VertexID and uniforms inside a named block have no location, so -1 is stored for
        // them.
        if constexpr (attributes)
            record.index = static_cast<unsigned int>(glGetAttribLocation(program, name.data()));
        else
            record.location = glGetUniformLocation(program, name.data());
        out[text] = record;
    }
    return out;
}

// Reduces the records to plain numbers for the name-to-location maps. An attribute index that came
// from -1 as unsigned turns back into -1 here.
template <class Record>
std::map<std::string, int> locations(const std::map<std::string, Record>& records) {
    std::map<std::string, int> out;
    for (const auto& entry : records) {
        if constexpr (std::is_same<Record, VertexAttrib>::value)
            out[entry.first] = static_cast<int>(entry.second.index);
        else
            out[entry.first] = entry.second.location;
    }
    return out;
}

// Shared by all the factories. On success the new program goes to the autorelease pool, so a
// caller that wants to keep it must retain it.
template <class... Init>
GLProgram* created(Init&&... init) {
    auto* program = new GLProgram();
    // Linking is tried only after both shaders compiled, and the samplers are set only after the
    // link, because uniforms have no locations before it.
    if (program->initWithByteArrays(init...) && program->link()) {
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    // The logs live in the program, so they are written out before the release that may destroy
    // it. A stage that was not reached or had nothing to say prints as an empty string.
    log("GLProgram: cannot build the program: %s %s %s", program->getVertexShaderLog().c_str(),
        program->getFragmentShaderLog().c_str(), program->getProgramLog().c_str());
    program->release();
    return nullptr;
}

}  // namespace

// GLEW keeps glCreateShader as a function pointer that is null until its initialisation loads it.
// Testing it keeps a context without loaded functions from leading to a call through null.
bool GLProgram::contextCurrent() { return GLViewImpl::contextCurrent() && glCreateShader != nullptr; }

GLProgram* GLProgram::createWithByteArrays(const char* vShader, const char* fShader) {
    return created(vShader, fShader, std::string());
}

GLProgram* GLProgram::createWithByteArrays(const char* vShader, const char* fShader,
                                           const std::string& compileTimeDefines) {
    return created(vShader, fShader, compileTimeDefines);
}

GLProgram* GLProgram::createWithFilenames(const std::string& vFile, const std::string& fFile) {
    return createWithFilenames(vFile, fFile, std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vFile, const std::string& fFile,
                                          const std::string& compileTimeDefines) {
    FileUtils* files = FileUtils::getInstance();
    // Both c_str pointers stay valid because any temporary strings live until the end of this full
    // expression, and the sources are copied inside it. Keeping the pointers in locals first would
    // leave them dangling.
    return created(files->getStringFromFile(vFile).c_str(), files->getStringFromFile(fFile).c_str(),
                   compileTimeDefines);
}

GLProgram::~GLProgram() { reset(); }

bool GLProgram::initWithByteArrays(const char* vShader, const char* fShader) {
    return initWithByteArrays(vShader, fShader, std::string());
}

bool GLProgram::initWithByteArrays(const char* vShader, const char* fShader,
                                   const std::string& compileTimeDefines) {
    // An object may be initialised again: the former program and shaders are let go before their
    // names are overwritten.
    reset();
    // A null text is kept as an empty source, since a std::string cannot be assigned from a null
    // pointer.
    _vertexSource = vShader ? vShader : "";
    _fragmentSource = fShader ? fShader : "";
    _defines = compileTimeDefines;
    _vertexLog.clear();
    _fragmentLog.clear();
    _programLog.clear();
    if (!contextCurrent()) {
        _vertexLog = _fragmentLog = _programLog = kNoContext;
        return false;
    }
    _program = glCreateProgram();
    // Both shaders are compiled before either result is looked at, so one attempt fills both logs
    // even when the vertex shader fails.
    bool vertexOk =
        compile(GL_VERTEX_SHADER, withDefines(_vertexSource, _defines), &_vertexShader, &_vertexLog);
    bool fragmentOk =
        compile(GL_FRAGMENT_SHADER, withDefines(_fragmentSource, _defines), &_fragmentShader, &_fragmentLog);
    if (!vertexOk || !fragmentOk) {
        if (!vertexOk) log("GLProgram: the vertex shader does not compile: %s", _vertexLog.c_str());
        if (!fragmentOk) log("GLProgram: the fragment shader does not compile: %s", _fragmentLog.c_str());
        // A shader object exists even when its compilation failed, so both are deleted along with
        // the program. The zeroed name makes a following link answer false with "no shaders
        // compiled", while the compile logs stay readable.
        glDeleteProgram(_program);
        _program = 0;
        deleteShaders();
        return false;
    }
    glAttachShader(_program, _vertexShader);
    glAttachShader(_program, _fragmentShader);
    // GL applies these bindings at the next link, so they have to come before it. Binding a name
    // that the shader does not use is no error.
    glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, ATTRIBUTE_NAME_POSITION);
    glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, ATTRIBUTE_NAME_COLOR);
    glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, ATTRIBUTE_NAME_TEX_COORD);
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vFile, const std::string& fFile) {
    return initWithFilenames(vFile, fFile, std::string());
}

bool GLProgram::initWithFilenames(const std::string& vFile, const std::string& fFile,
                                  const std::string& compileTimeDefines) {
    FileUtils* files = FileUtils::getInstance();
    return initWithByteArrays(files->getStringFromFile(vFile).c_str(),
                              files->getStringFromFile(fFile).c_str(), compileTimeDefines);
}

// The new shader name is stored through the pointer whatever the result, which leaves its deletion
// to the caller. The log is kept on success as well, since drivers may put warnings there.
bool GLProgram::compile(unsigned int type, const std::string& source, unsigned int* shader,
                        std::string* log) {
    *shader = glCreateShader(type);
    const GLchar* text = source.c_str();
    // A null length array tells GL that the text ends at its terminator.
    glShaderSource(*shader, 1, &text, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    *log = infoLog(*shader, false);
    // A driver may fail without writing a log; the fallback text ensures that a failure still has
    // a reason to show.
    if (status != GL_TRUE && log->empty()) *log = "the shader does not compile";
    return status == GL_TRUE;
}

bool GLProgram::link() {
    // The old results are dropped before anything can fail, so after a failed relink the maps are
    // empty and the setters stay inactive. Pointers handed out by getUniform and getVertexAttrib
    // end here too.
    _linked = false;
    _attributes.clear();
    _uniforms.clear();
    _attributeRecords.clear();
    _uniformRecords.clear();
    if (!contextCurrent()) {
        _programLog = kNoContext;
        return false;
    }
    if (_program == 0) {
        _programLog = "no shaders compiled";
        return false;
    }
    glLinkProgram(_program);
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    _programLog = infoLog(_program, true);
    if (status != GL_TRUE) {
        log("GLProgram: the program does not link: %s", _programLog.c_str());
        return false;
    }
    // Locations are settled by the link, so they are read only now. The records are filled first,
    // as the two plain maps are derived from them.
    _linked = true;
    _attributeRecords = activeRecords<VertexAttrib>(_program);
    _uniformRecords = activeRecords<Uniform>(_program);
    _attributes = locations(_attributeRecords);
    _uniforms = locations(_uniformRecords);
    return true;
}

void GLProgram::use() {
    noteCall("GLProgram::use");
    if (_linked && contextCurrent()) glUseProgram(_program);
}

void GLProgram::bindAttribLocation(const std::string& name, unsigned int index) {
    noteCall("GLProgram::bindAttribLocation", name, index);
    // The test is for a program, not for a finished link, because the binding is meant for the
    // time before it. On a linked program it changes nothing until link runs again.
    if (_program != 0 && contextCurrent()) glBindAttribLocation(_program, index, name.c_str());
}

int GLProgram::getAttribLocation(const std::string& name) const {
    // The answer -1 is also what GL gives for an unknown name, so callers see one value for both
    // cases.
    if (!_linked || !contextCurrent()) return -1;
    return glGetAttribLocation(_program, name.c_str());
}

int GLProgram::getUniformLocation(const std::string& name) const {
    // The setters ignore negative locations, so the result can be passed on to them unchecked,
    // even for a uniform the driver has optimised away.
    if (!_linked || !contextCurrent()) return -1;
    return glGetUniformLocation(_program, name.c_str());
}

void GLProgram::setUniformLocationWith1i(int location, int value) {
    noteCall("GLProgram::setUniformLocationWith1i", location, value);
    if (_linked && location >= 0 && contextCurrent()) {
        // glUniform calls write to the program in use, so this one is made current first. It stays
        // current afterwards, which code drawing with another program must allow for.
        glUseProgram(_program);
        glUniform1i(location, value);
    }
}

bool GLProgram::usable(int location) const { return _linked && location >= 0 && contextCurrent(); }

void GLProgram::setUniformLocationWith1f(int location, float f1) {
    noteCall("GLProgram::setUniformLocationWith1f", location, f1);
    if (!usable(location)) return;
    glUseProgram(_program);
    glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(int location, float f1, float f2) {
    noteCall("GLProgram::setUniformLocationWith2f", location, f1, f2);
    if (!usable(location)) return;
    glUseProgram(_program);
    glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(int location, float f1, float f2, float f3) {
    noteCall("GLProgram::setUniformLocationWith3f", location, f1, f2, f3);
    if (!usable(location)) return;
    glUseProgram(_program);
    glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4) {
    noteCall("GLProgram::setUniformLocationWith4f", location, f1, f2, f3, f4);
    if (!usable(location)) return;
    glUseProgram(_program);
    glUniform4f(location, f1, f2, f3, f4);
}

namespace {

// A count GL takes as a GLsizei, or 0 when it does not fit.
GLsizei arrayCount(unsigned int count) { return count <= 0x7fffffffu ? static_cast<GLsizei>(count) : 0; }

}  // namespace

// The last argument is pasted into the body and relies on the names location, n and values there.
// The count is in vectors or matrices, not numbers: a count of 2 reads 6 ints for 3iv and 32
// floats for Matrix4fv, and the array must hold that many. A count above 2147483647, such as
// 3000000000, becomes 0 and sets nothing instead of turning negative.
#define VENG_UNIFORM_ARRAY_SETTER(method, recorded, Element, glCall)           \
    void GLProgram::method(int location, Element values, unsigned int count) { \
        noteCall("GLProgram::" recorded, location, values, count);             \
        const GLsizei n = arrayCount(count);                                   \
        if (!usable(location) || !values || n < 1) return;                     \
        glUseProgram(_program);                                                \
        glCall;                                                                \
    }

// The matrix forms pass GL_FALSE for transposition, so GL reads the values column by column.
VENG_UNIFORM_ARRAY_SETTER(setUniformLocationWith2iv, "setUniformLocationWith2iv", int*,
                          glUniform2iv(location, n, values))
VENG_UNIFORM_ARRAY_SETTER(setUniformLocationWith3iv, "setUniformLocationWith3iv", int*,
                          glUniform3iv(location, n, values))
VENG_UNIFORM_ARRAY_SETTER(setUniformLocationWith4iv, "setUniformLocationWith4iv", int*,
                          glUniform4iv(location, n, values))
VENG_UNIFORM_ARRAY_SETTER(setUniformLocationWithMatrix2fv, "setUniformLocationWithMatrix2fv", const float*,
                          glUniformMatrix2fv(location, n, GL_FALSE, values))
VENG_UNIFORM_ARRAY_SETTER(setUniformLocationWithMatrix3fv, "setUniformLocationWithMatrix3fv", const float*,
                          glUniformMatrix3fv(location, n, GL_FALSE, values))
VENG_UNIFORM_ARRAY_SETTER(setUniformLocationWithMatrix4fv, "setUniformLocationWithMatrix4fv", const float*,
                          glUniformMatrix4fv(location, n, GL_FALSE, values))

#undef VENG_UNIFORM_ARRAY_SETTER

Uniform* GLProgram::getUniform(const std::string& name) {
    // Array uniforms are found without their suffix: "lights" matches and "lights[0]" does not.
    // The pointer leads into the map and is valid until the next link, init or reset.
    auto found = _uniformRecords.find(name);
    return found == _uniformRecords.end() ? nullptr : &found->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto found = _attributeRecords.find(name);
    return found == _attributeRecords.end() ? nullptr : &found->second;
}

void GLProgram::setUniformsForBuiltins() {
    noteCall("GLProgram::setUniformsForBuiltins");
    // Both overloads go to the shared helper and not to each other, so one call leaves one entry
    // in the recorder.
    applyBuiltins(Mat4::IDENTITY);
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    noteCall("GLProgram::setUniformsForBuiltins", modelView);
    applyBuiltins(modelView);
}

void GLProgram::applyBuiltins(const Mat4& modelView) {
    if (!_linked || !contextCurrent()) return;
    // The stand-in has no projection stack: the projection is the identity,
    // so the model-view-projection matrix is the model-view matrix.
    glUseProgram(_program);
    const Mat4& projection = Mat4::IDENTITY;
    const struct {
        const char* name;
        const Mat4& value;
    } builtins[] = {{"CC_PMatrix", projection}, {"CC_MVMatrix", modelView}, {"CC_MVPMatrix", modelView}};
    for (const auto& b : builtins) {
        // The locations are looked up at each call, so they cannot be out of date after a relink.
        // A matrix the shader does not use gives -1 and is passed over.
        GLint location = glGetUniformLocation(_program, b.name);
        if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, b.value.m);
    }
}

// Linking sets uniforms back to zero, which would make every sampler read texture unit 0. Code
// that calls link itself therefore has to call this after each successful link; the factories do
// so already.
void GLProgram::updateUniforms() {
    noteCall("GLProgram::updateUniforms");
    if (!_linked || !contextCurrent()) return;
    glUseProgram(_program);
    const char* samplers[] = {"CC_Texture0", "CC_Texture1", "CC_Texture2", "CC_Texture3"};
    for (int unit = 0; unit < 4; ++unit) {
        GLint location = glGetUniformLocation(_program, samplers[unit]);
        // The sampler's position in the list is its unit, so CC_Texture2 receives 2.
        if (location >= 0) glUniform1i(location, unit);
    }
}

// There is no context check in here: callers must have made it. Names are zeroed afterwards, so a
// second call deletes nothing.
void GLProgram::deleteShaders() {
    if (_vertexShader) glDeleteShader(_vertexShader);
    if (_fragmentShader) glDeleteShader(_fragmentShader);
    _vertexShader = _fragmentShader = 0;
}

void GLProgram::reset() {
    // GL names belong to the context that made them; with none current they
    // are gone with it and must not be deleted.
    if (contextCurrent()) {
        // GL only marks an attached shader for deletion and frees it once it is detached, which
        // deleting the program brings about.
        deleteShaders();
        if (_program) glDeleteProgram(_program);
    }
    // The names are cleared with or without a context, so a later reset or the destructor cannot
    // delete them again. The logs are left as they were; a new init clears them.
    _vertexShader = _fragmentShader = _program = 0;
    _linked = false;
    _attributes.clear();
    _uniforms.clear();
    _attributeRecords.clear();
    _uniformRecords.clear();
}

}  // namespace veng

// Shader compilation and uniform setting.
#include "engine/gl/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>
#include <string_view>
#include <utility>

#include "engine/gl/Gl.h"

namespace engine::gl {

namespace {

// Whether the driver's compiler has built something since it was last told it may let go of
// its tables. A software driver keeps its library of built-in functions and its type tables
// (several MiB) from the first compile to the end unless told: it is told at the first draw
// after a run of builds, so the programs' own first-draw code reuses that memory.
bool gCompilerHeld = false;

// Compiles a vertex and a fragment source, links them into one GL program and sets its uniforms by
// name. compile() returns 0 and fills the error text on failure, and build() then gives up after
// freeing what it had made. A new program replaces the old one only once it has linked, so a
// failed rebuild leaves the earlier one usable. The setters write to whichever program GL has in
// use, so use() must come before them.
GLuint compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error =
            std::string(stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (mProgram) glDeleteProgram(mProgram);
}

bool GlProgram::build(const std::string& version, const std::string& vertex,
                      const std::string& fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, version + vertex, error);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, version + fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    static constexpr std::pair<Attribute, const char*> kNames[] = {
        {Attribute::Position, "aPosition"}, {Attribute::Uv, "aUv"},
        {Attribute::Color, "aColor"},       {Attribute::Extra, "aExtra"},
        {Attribute::Params, "aParams"},     {Attribute::Model, "aModel"},
        {Attribute::Tint, "aTint"}};
    for (const auto& [attribute, name] : kNames) glBindAttribLocation(p, slot(attribute), name);
    glLinkProgram(p);
    gCompilerHeld = true;
    // Detached, so that deleting them frees them now and not with the program.
    glDetachShader(p, vs);
    glDetachShader(p, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return false;
    }
    if (mProgram) glDeleteProgram(mProgram);
    mProgram = p;
    mLocations.clear();
    return true;
}

void GlProgram::use() const {
    if (gCompilerHeld) {
        gCompilerHeld = false;
        glReleaseShaderCompiler();
    }
    glUseProgram(mProgram);
}

int GlProgram::location(const char* name) {
    auto it = mLocations.find(std::string_view(name));
    if (it != mLocations.end()) return it->second;
    const int loc = glGetUniformLocation(mProgram, name);
    // A missing name is stored as -1 too, so GL is asked about it once per build.
    mLocations.emplace(name, loc);
    return loc;
}

void GlProgram::set(const char* name, float v) {
    if (const int l = location(name); l >= 0) glUniform1f(l, v);
}
void GlProgram::set(const char* name, int v) {
    if (const int l = location(name); l >= 0) glUniform1i(l, v);
}
void GlProgram::set(const char* name, const Vec2& v) {
    if (const int l = location(name); l >= 0) glUniform2fv(l, 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const Vec3& v) {
    if (const int l = location(name); l >= 0) glUniform3fv(l, 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const Vec4& v) {
    if (const int l = location(name); l >= 0) glUniform4fv(l, 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const Mat4& m) {
    if (const int l = location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine::gl

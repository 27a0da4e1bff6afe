// A linked shader program with its uniform locations looked up by name once.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Math.h"

namespace engine::gl {

// The vertex attribute slots every program is linked with; the shaders name them "aPosition",
// "aUv", "aColor", "aExtra", "aParams", "aModel" and "aTint".
enum class Attribute : unsigned {
    Position = 0,
    Uv = 1,
    Color = 2,
    Extra = 3,
    Params = 4,
    Model = 4,  // a matrix: slots 4 to 7
    Tint = 8,
};
constexpr unsigned slot(Attribute a, unsigned column = 0) { return unsigned(a) + column; }

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles both stages behind `version` (see GlWindow::shaderVersion) and links them with the
    // attribute slots of Attribute. False with the message.
    bool build(const std::string& version, const std::string& vertex, const std::string& fragment,
               std::string& error);
    bool valid() const { return mProgram != 0; }
    void use() const;

    // Setters for the program in use; a name the program does not have is ignored.
    void set(const char* name, float v);
    void set(const char* name, int v);
    void set(const char* name, const Vec2& v);
    void set(const char* name, const Vec3& v);
    void set(const char* name, const Vec4& v);
    void set(const char* name, const Mat4& m);

private:
    int location(const char* name);
    unsigned mProgram = 0;
    // Looked up by the caller's C string as it is: a std::string key made per call would
    // allocate for every name longer than the short-string buffer, several times a draw.
    std::map<std::string, int, std::less<>> mLocations;
};

}  // namespace engine::gl

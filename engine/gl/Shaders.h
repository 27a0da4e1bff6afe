// Shader programs as data: shaders/NAME.json in the assets names a program's two sources.
//
//   shaders/glossy.json  {"vertex": "world.vert", "fragment": "glossy.frag"}
//   shaders/glossy.frag  #include "surface.glsl"   (pulled in from the same folder)
//
// A material picks its program by name (Material::shader); the renderer adds only the version
// line of the context, so one set of sources serves GLSL 3.30 core and GLSL ES 3.00 alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

// The programs the renderer itself draws with, besides those the materials name.
inline constexpr const char* kSkyProgram = "sky";
inline constexpr const char* kBillboardProgram = "billboard";
inline constexpr const char* kUiProgram = "ui";
inline constexpr const char* kPresentProgram = "present";
// One of the four above: built by the renderer itself, never named by a material.
bool isRendererProgram(std::string_view name);

// A part of a program built in only when a global shader value asks for it: the fragment
// source gets `#define NAME 1` while component `component` of global vector `global` is not
// zero (or, with `whenUnset`, while the scene never set that vector). A software rasteriser
// shades both sides of a branch, so what a scene does not show must be left out at build time.
//   "switches": [{"define": "WATER_CAPS", "global": "_WaterPattern", "component": 2}]
struct ProgramSwitch {
    std::string define;
    std::string global;
    int component = 0;
    bool whenUnset = false;
};

struct ProgramSource {
    std::string vertex;
    std::string fragment;
    std::vector<ProgramSwitch> switches;
};

class ShaderLibrary {
public:
    // Includes nest at most this deep (an include that reaches itself stops here too).
    static constexpr int kMaxIncludeDepth = 8;

    ShaderLibrary() = default;
    explicit ShaderLibrary(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    const std::filesystem::path& folder() const { return mFolder; }

    // Both sources of program `name`, includes expanded. False with the file (and field or
    // line) at fault in `error`.
    bool load(std::string_view name, ProgramSource& out, std::string& error) const;
    // The names of every program in the folder (its NAME.json files), sorted.
    std::vector<std::string> programNames() const;
    // One source file of the folder with its includes expanded.
    bool readSource(std::string_view file, std::string& out, std::string& error) const;

private:
    bool expand(std::string_view file, int depth, std::string& out, std::string& error) const;
    std::filesystem::path mFolder;
};

}  // namespace engine::gl

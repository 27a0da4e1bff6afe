// Reading program descriptions and shader sources from the assets' shaders folder.
#include "engine/gl/Shaders.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene/Resources.h"

namespace engine::gl {

namespace {

// Shader sources are small; anything bigger is not one.
constexpr std::uintmax_t kMaxSourceBytes = 1u << 20;

// Builds shader programs from text files in one folder. load parses a program's JSON description,
// has readSource fetch the vertex and fragment files, and then checks the optional switches.
// readSource clears its output and hands over to expand, which copies a file line by line and
// calls itself at each include. Errors travel back up as text, each level putting its own file and
// line or field in front, so a message reads as the path to the fault. Nothing is cached: each
// call reads the files again.
bool readFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The size means something only when `ec` is clear, so this test has to come before the limit
    // is checked.
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": cannot be read";
        return false;
    }
    if (size > kMaxSourceBytes) {
        error = file.string() + ": larger than a shader source can be";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file passes with an empty string, because
    // inserting nothing sets the fail bit on `text`, not on `in`.
    if (!in && !in.eof()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    out = text.str();
    return true;
}

// The quoted file of an `#include "file"` line, or false when the line is no include.
bool includeOf(std::string_view line, std::string_view& file, bool& malformed) {
    std::size_t i = line.find_first_not_of(" \t");
    // Only the unspaced spelling counts: a line with "# include" is copied through as ordinary
    // source.
    if (i == std::string_view::npos || line.substr(i, 8) != "#include") return false;
    i = line.find_first_not_of(" \t", i + 8);
    const std::size_t close = i == std::string_view::npos ? i : line.find('"', i + 1);
    // The position is tested before line[i] is read, since an include with nothing after it has no
    // such character.
    malformed = i == std::string_view::npos || line[i] != '"' || close == std::string_view::npos;
    // In `#include "surface.glsl"` the quotes sit at 9 and 22, so 12 characters are taken from 10.
    // The result is a view into `line` and lasts only as long as that text; anything after the
    // closing quote is ignored.
    if (!malformed) file = line.substr(i + 1, close - i - 1);
    return true;
}

}  // namespace

// Appends to `out`, so an included file lands exactly where its include line stood. Conditionals
// are not evaluated: an include inside an `#if 0` block is still expanded, and a file included
// twice appears twice. On failure `out` keeps what was appended so far.
bool ShaderLibrary::expand(std::string_view file, int depth, std::string& out,
                           std::string& error) const {
    if (!isValidAssetName(file)) {
        error = (mFolder / std::string(file)).string() + ": not a valid shader file name";
        return false;
    }
    const std::filesystem::path path = mFolder / std::string(file);
    std::string text;
    if (!readFile(path, text, error)) return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string_view inner;
        bool malformed = false;
        if (!includeOf(line, inner, malformed)) {
            out += line;
            // getline removes the line break. Putting one back even after an unterminated last
            // line keeps an included file from running into the line that follows it.
            out += '\n';
            continue;
        }
        const std::string where = path.string() + ":" + std::to_string(number);
        if (malformed) {
            error = where + ": expected #include \"file\"";
            return false;
        }
        // The file asked for is depth 0, so a chain may reach depth 8, nine files in all; an
        // include line in the ninth is refused.
        if (depth >= kMaxIncludeDepth) {
            error = where + ": includes nest deeper than " + std::to_string(kMaxIncludeDepth) +
                    " (does a file include itself?)";
            return false;
        }
        std::string nested;
        if (!expand(inner, depth + 1, out, nested)) {
            error = where + ": " + nested;
            return false;
        }
    }
    return true;
}

bool isRendererProgram(std::string_view name) {
    for (const char* own : {kSkyProgram, kBillboardProgram, kUiProgram, kPresentProgram})
        if (name == own) return true;
    return false;
}

std::vector<std::string> ShaderLibrary::programNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw on file system errors: a missing folder gives an empty
    // list, and a failure midway gives the names found until then.
    for (std::filesystem::directory_iterator it(mFolder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool ShaderLibrary::readSource(std::string_view file, std::string& out, std::string& error) const {
    out.clear();
    return expand(file, 0, out, error);
}

// Fills `out` as it goes, so after a false return it may mix new and old parts and should not be
// used.
bool ShaderLibrary::load(std::string_view name, ProgramSource& out, std::string& error) const {
    const std::string file = std::string(name) + ".json";
    const std::filesystem::path path = mFolder / file;
    if (!isValidAssetName(name)) {
        error = path.string() + ": not a valid program name";
        return false;
    }
    std::string text;
    if (!readFile(path, text, error)) return false;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = path.string() + ": not a JSON object";
        return false;
    }
    for (const char* field : {"vertex", "fragment"}) {
        const auto it = doc.find(field);
        if (it == doc.end() || !it->is_string()) {
            error = path.string() + ": field \"" + field + "\" must name a source file";
            return false;
        }
        std::string& into = std::string_view(field) == "vertex" ? out.vertex : out.fragment;
        std::string nested;
        if (!readSource(it->get<std::string>(), into, nested)) {
            error = path.string() + ": field \"" + field + "\": " + nested;
            return false;
        }
    }
    // Clearing first keeps a reused `out` from carrying over another program's switches. The field
    // is optional, and without it the list stays empty.
    out.switches.clear();
    if (const auto it = doc.find("switches"); it != doc.end()) {
        const auto bad = [&](const std::string& why) {
            error = path.string() + ": field \"switches\": " + why;
            return false;
        };
        if (!it->is_array()) return bad("must be a list");
        for (const auto& entry : *it) {
            const auto define = entry.is_object() ? entry.find("define") : entry.end();
            const auto global = entry.is_object() ? entry.find("global") : entry.end();
            // The object test comes first, so the placeholder iterators of a non-object entry are
            // never dereferenced.
            if (!entry.is_object() || define == entry.end() || !define->is_string() ||
                global == entry.end() || !global->is_string())
                return bad("each entry needs \"define\" and \"global\" names");
            ProgramSwitch sw;
            sw.define = define->get<std::string>();
            sw.global = global->get<std::string>();
            const bool name =
                !sw.define.empty() && std::all_of(sw.define.begin(), sw.define.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                });
            // WATER_CAPS passes, Caps fails on its small letters and 2D_CAPS on its leading digit.
            // define[0] is read only once `name` has shown the string is not empty.
            if (!name || (sw.define[0] >= '0' && sw.define[0] <= '9'))
                return bad("\"" + sw.define + "\" is no macro name (capitals, digits, _)");
            // Without this field the component stays 0. The range covers the four components of a
            // vector.
            if (const auto c = entry.find("component"); c != entry.end()) {
                if (!c->is_number_integer() || c->get<int>() < 0 || c->get<int>() > 3)
                    return bad("\"component\" must be 0 to 3");
                sw.component = c->get<int>();
            }
            if (const auto u = entry.find("whenUnset"); u != entry.end()) {
                if (!u->is_boolean()) return bad("\"whenUnset\" must be true or false");
                sw.whenUnset = u->get<bool>();
            }
            out.switches.push_back(std::move(sw));
        }
        // Counted after the whole list is read: 16 switches pass, 17 fail.
        if (out.switches.size() > 16) return bad("at most 16");
    }
    return true;
}

}  // namespace engine::gl

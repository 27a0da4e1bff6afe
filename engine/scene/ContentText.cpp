// Content text layout.
#include "ContentText.h"

namespace engine {

namespace {

// Writes JSON as text, trying the one-line form first and opening a container only when that is
// not wanted. layout recurses two columns deeper each time and takes oneLine's result for whatever
// stays flat; contentText starts it at indent 0.
constexpr size_t kLineWidth = 96;

std::string oneLine(const nlohmann::ordered_json& v) {
    if (v.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + oneLine(v[i]);
        return out + "]";
    }
    if (v.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, item] : v.items()) {
            out += (first ? "" : ", ") + nlohmann::ordered_json(k).dump(-1, ' ', true) + ": " +
                   oneLine(item);
            first = false;
        }
        return out + "}";
    }
    return v.dump(-1, ' ', true);
}

std::string layout(const nlohmann::ordered_json& v, size_t indent) {
    std::string flat = oneLine(v);
    const bool holdsTree = v.is_object() && (v.contains("children") || v.contains("components"));
    // Neither the key in front nor the comma behind is counted: at indent 4, up to 92 characters
    // stay flat.
    if (flat.size() + indent <= kLineWidth && !holdsTree) return flat;
    // Only containers can be opened, so a long string stays on one line past the width.
    if (!v.is_array() && !v.is_object()) return flat;
    const std::string pad(indent + 2, ' ');
    std::string out = v.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (const auto& [k, item] : v.items()) {
        out += first ? "" : ",\n";
        out += pad;
        if (v.is_object()) out += nlohmann::ordered_json(k).dump(-1, ' ', true) + ": ";
        out += layout(item, indent + 2);
        first = false;
    }
    return out + "\n" + std::string(indent, ' ') + (v.is_array() ? "]" : "}");
}

}  // namespace

std::string contentText(const nlohmann::ordered_json& value) { return layout(value, 0) + "\n"; }

}  // namespace engine

// Content text layout and whole-file writes.
#include "ContentText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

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
    if (flat.size() + indent <= kLineWidth && !holdsTree) return flat;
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

std::string errnoText() { return std::strerror(errno); }

}  // namespace

std::string contentText(const nlohmann::ordered_json& value) { return layout(value, 0) + "\n"; }

bool writeFileWhole(const std::filesystem::path& file, const std::string& text,
                    std::string& error) {
    namespace fs = std::filesystem;
    const fs::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = tmp.string() + ": cannot be created (" + errnoText() + ")";
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok) error = tmp.string() + ": cannot be written (" + errnoText() + ")";
    if (::close(fd) != 0 && ok) {
        error = tmp.string() + ": cannot be written (" + errnoText() + ")";
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        fs::rename(tmp, file, ec);
        if (ec) {
            error = file.string() + ": cannot be replaced (" + ec.message() + ")";
            ok = false;
        }
    }
    if (!ok) fs::remove(tmp, ec);
    return ok;
}

}  // namespace engine

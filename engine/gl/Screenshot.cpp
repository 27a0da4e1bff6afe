// PNG output through stb_image_write, made atomic with a rename.
#include "engine/gl/Screenshot.h"

#include <stb/stb_image_write.h>

#include <system_error>
#include <vector>

namespace engine::gl {

bool writePng(const Picture& image, const std::filesystem::path& file, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < std::size_t(image.width) * std::size_t(image.height) * 4) {
        error = "screenshot " + file.string() + ": nothing was drawn";
        return false;
    }
    std::vector<unsigned char> rgb(std::size_t(image.width) * std::size_t(image.height) * 3);
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
        rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = file;
    tmp += ".part";
    // The image is already top row first, so no vertical flip is asked of the writer.
    if (!stbi_write_png(tmp.string().c_str(), image.width, image.height, 3, rgb.data(),
                        image.width * 3)) {
        std::filesystem::remove(tmp, ec);
        error = "screenshot " + file.string() + ": cannot write the file";
        return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = "screenshot " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace engine::gl

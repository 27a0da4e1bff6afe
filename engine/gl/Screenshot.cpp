// PNG output: encoded in memory, then handed to the atomic writer like every other file.
#include "engine/gl/Screenshot.h"

#include <stb/stb_image_write.h>

#include <string_view>
#include <vector>

#include "engine/core/AtomicFile.h"

namespace engine::gl {

namespace {

// stb hands the encoded file over in pieces; they are gathered into one string.
void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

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
    std::string png;
    // The image is already top row first, so no vertical flip is asked of the encoder.
    if (!stbi_write_png_to_func(appendTo, &png, image.width, image.height, 3, rgb.data(),
                                image.width * 3)) {
        error = "screenshot " + file.string() + ": cannot encode the picture";
        return false;
    }
    std::string why;
    if (!writeFileAtomically(file, png, why)) {
        error = "screenshot " + file.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace engine::gl

// Decoding image files into RGBA pixels, on demand.
#include "TexturePixels.h"

#include <stb_image.h>

#include "engine/core/FileRead.h"

namespace engine {

namespace {

// 4096 x 4096: far above any sprite of the game, far below what would exhaust memory.
constexpr long long kMaxTexturePixels = 4096LL * 4096LL;

// A zero or negative size counts as having no pixels. Four bytes go to each pixel, so 64 x 32
// needs 8192; the sides are widened before multiplying so the product is not limited to int.
bool hasAllPixels(const Texture& t) {
    return t.width > 0 && t.height > 0 &&
           t.rgba.size() >= std::size_t(t.width) * std::size_t(t.height) * 4;
}

}  // namespace

namespace imagefile {

bool readSize(const std::filesystem::path& file, const std::string& bytes, int& width, int& height,
              std::string& error) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // Receives the channel count, which the call reports but nothing here uses.
    int n = 0;
    if (!stbi_info_from_memory(data, int(bytes.size()), &width, &height, &n)) {
        const char* why = stbi_failure_reason();
        error = file.string() + ": not a readable image (" + (why ? why : "unknown fault") + ")";
        return false;
    }
    // A few bytes of header may claim any size: looked at before anything is decoded.
    if (static_cast<long long>(width) * height > kMaxTexturePixels) {
        error = file.string() + ": an image of " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels is larger than the " +
                std::to_string(kMaxTexturePixels) + " pixels allowed";
        return false;
    }
    return true;
}

}  // namespace imagefile

bool needPixels(Texture& texture, std::string& error) {
    if (hasAllPixels(texture)) return true;
    // Only a texture with a file behind it can be decoded again; any other without its pixels is
    // an error.
    auto* fromFile = dynamic_cast<FileTexture*>(&texture);
    if (!fromFile) {
        error = "a texture of " + std::to_string(texture.width) + " x " +
                std::to_string(texture.height) + " without its pixels";
        return false;
    }
    const std::filesystem::path& file = fromFile->file;
    const FileText read = readFileLimited(file, kContentFileLimit);
    if (!read.ok()) {
        error = read.message(file);
        return false;
    }
    int w = 0, h = 0, n = 0;
    // Runs before the decoder, so an oversized image is refused before memory for its pixels is
    // allocated.
    if (!imagefile::readSize(file, read.text, w, h, error)) return false;
    // The final 4 asks for RGBA whatever the file holds; n still reports the file's own channel
    // count.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(read.text.data()),
                                            int(read.text.size()), &w, &h, &n, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = file.string() + ": not a readable image (" + (why ? why : "unknown fault") + ")";
        return false;
    }
    // The size stored in the texture is not adjusted to the file: a mismatch fails and leaves the
    // texture as it was. The decoder's buffer has to be freed on this path too.
    if (w != texture.width || h != texture.height) {
        stbi_image_free(pixels);
        error = file.string() + ": the image changed size since it was read";
        return false;
    }
    texture.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

void releasePixels(Texture& texture) {
    if (!dynamic_cast<FileTexture*>(&texture)) return;
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity. hasAllPixels then fails, so the next needPixels decodes afresh.
    std::vector<std::uint8_t>().swap(texture.rgba);
}

}  // namespace engine

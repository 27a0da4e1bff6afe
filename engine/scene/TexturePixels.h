// The pixels of images read from files: decoded when a drawer first needs them, let go of once
// the drawer holds its own copy. A run without a drawer (headless) never decodes an image.
#pragma once

#include <filesystem>
#include <string>

#include "engine/render/Material.h"

namespace engine {

// A texture read from an image file. Its size is read with it; its pixels are decoded from the
// file when asked for (see needPixels), so they can always be had again.
class FileTexture : public Texture {
public:
    std::filesystem::path file;
};

namespace imagefile {
// The size of the image `bytes` (read from `file`) from its header alone; false with the reason
// for bytes that are no image or an image too large to hold.
bool readSize(const std::filesystem::path& file, const std::string& bytes, int& width, int& height,
              std::string& error);
}  // namespace imagefile

// Makes sure `texture.rgba` holds its width x height pixels, decoding them from its file if it
// has one and they are not there. False with the reason when they cannot be had.
bool needPixels(Texture& texture, std::string& error);
// Frees the pixels of a texture that can decode them again; any other texture keeps its own.
void releasePixels(Texture& texture);

}  // namespace engine

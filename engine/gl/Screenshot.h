// Writing a captured frame to a PNG file.
#pragma once

#include <filesystem>
#include <string>

#include "engine/gl/FrameRenderer.h"

namespace engine::gl {

// Writes `image` as an RGB PNG. The file appears complete or not at all (written beside it
// first, then renamed). False with the reason in `error`.
bool writePng(const Picture& image, const std::filesystem::path& file, std::string& error);

}  // namespace engine::gl

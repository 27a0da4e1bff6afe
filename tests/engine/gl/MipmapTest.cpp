// Textures on the GPU. Mipmap levels made on the CPU: the sizes GL expects, and on a software
// rasteriser the same texels as glGenerateMipmap, so textured pictures do not change. Images
// from files: decoded for the upload and not held after it.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/desktop/GlWindow.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/Gl.h"
#include "engine/gl/GpuCache.h"
#include "engine/scene/AssetReaders.h"
#include "engine/scene/TexturePixels.h"

namespace engine::test {
namespace {

// Fills w by h RGBA texels from a linear congruential generator that wraps at 32 bits, so one seed
// gives the same bytes on every run. The top byte is taken because the low bits of such a
// generator repeat after short cycles.
std::vector<std::uint8_t> noise(int w, int h, std::uint32_t seed) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (auto& v : px) {
        seed = seed * 1664525u + 1013904223u;
        v = std::uint8_t(seed >> 24);
    }
    return px;
}

// A hidden window for its GL context.
auto hiddenWindow(std::string& error) {
    desktop::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    return desktop::GlWindow::open(o, error);
}

struct Size {
    int w, h;
};

// Odd sizes sample between texels rather than averaging pairs; 1 stays 1.
const Size kSizes[] = {{2, 2}, {64, 40}, {270, 480}, {135, 240}, {5, 3}, {1, 7}, {33, 1}};

TEST(Mipmaps, HalveEachSideDownToOne) {
    for (const Size& s : kSizes) {
        std::vector<std::uint8_t> out;
        gl::halveRgba(noise(s.w, s.h, 1).data(), s.w, s.h, out);
        // Sides round down but stop at 1: 5x3 gives 2x1, and 33x1 gives 16x1.
        const std::size_t w = std::size_t(std::max(1, s.w / 2)),
                          h = std::size_t(std::max(1, s.h / 2));
        EXPECT_EQ(out.size(), w * h * 4) << s.w << "x" << s.h;
    }
    // A flat colour stays that colour at every level.
    std::vector<std::uint8_t> flat(6 * 4 * 4);
    // The channels hold 40, 90, 140 and 190, all different, so mixing up two channels would show
    // as well as a wrong average.
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = std::uint8_t(40 + 50 * (i % 4));
    std::vector<std::uint8_t> out;
    gl::halveRgba(flat.data(), 6, 4, out);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], flat[i % 4]) << i;
}

TEST(Mipmaps, MatchTheSoftwareRasterisersOwnLevels) {
    std::string error;
    auto window = hiddenWindow(error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (gl::FrameRenderer::defaultSamples(renderer) != 0 || window->isGles())
        GTEST_SKIP() << "a GPU filters in its own way: " << renderer;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const Size& s : kSizes) {
        std::vector<std::uint8_t> level = noise(s.w, s.h, std::uint32_t(s.w * 31 + s.h));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.w, s.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int w = s.w, h = s.h;
        for (int i = 1; w > 1 || h > 1; ++i) {
            std::vector<std::uint8_t> mine;
            gl::halveRgba(level.data(), w, h, mine);
            w = std::max(1, w / 2), h = std::max(1, h / 2);
            std::vector<std::uint8_t> driver(mine.size());
            glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            EXPECT_EQ(mine, driver) << s.w << "x" << s.h << " level " << i;
            level = driver;
        }
    }
    glDeleteTextures(1, &tex);
}

// Images read from files reach the GPU from their files: decoded at the upload, let go of after
// it, decoded again for another upload, and drawn white once the file can no longer be read.
std::vector<std::uint8_t> levelZero(unsigned id, int w, int h) {
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST(TextureUpload, AFileImageIsDecodedForEachUploadAndNotHeld) {
    std::string error;
    auto window = hiddenWindow(error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    if (window->isGles()) GTEST_SKIP() << "no glGetTexImage on GLES";

    const auto dir =
        std::filesystem::temp_directory_path() /
        ("swell-upload-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    std::vector<std::uint8_t> pixels(3 * 2 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(17 * i + 3);
    const auto file = dir / "tile.png";
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), 3, 2, 4, pixels.data(), 3 * 4));
    std::shared_ptr<Texture> texture = assetfiles::readTexture(file, error);
    ASSERT_TRUE(texture) << error;
    ASSERT_TRUE(texture->rgba.empty());

    gl::GpuCache gpu;
    for (const bool repeat : {false, true}) {  // two uploads: the second decodes again
        const unsigned id = gpu.texture(texture, repeat);
        ASSERT_NE(id, gpu.whiteTexture()) << repeat;
        EXPECT_EQ(levelZero(id, 3, 2), pixels) << repeat;
        EXPECT_TRUE(texture->rgba.empty()) << "held after the upload, repeat " << repeat;
    }
    EXPECT_FALSE(gpu.ink(texture).cells.empty());

    // The same header, no image data behind it: white, once and for all.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto cut = dir / "cut.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 40);
    std::shared_ptr<Texture> spoilt = assetfiles::readTexture(cut, error);
    ASSERT_TRUE(spoilt) << error;
    EXPECT_EQ(gpu.texture(spoilt, false), gpu.whiteTexture());
    const std::vector<std::string> told = gpu.takeProblems();
    ASSERT_EQ(told.size(), 1u) << "the lost image is told of, once";
    EXPECT_NE(told[0].find("cut.png"), std::string::npos) << told[0];
    std::filesystem::copy_file(file, cut, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(gpu.texture(spoilt, false), gpu.whiteTexture()) << "tried again";
    EXPECT_TRUE(gpu.takeProblems().empty()) << "told again";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::test

// Mipmap levels made on the CPU: the sizes GL expects, and on a software rasteriser the same
// texels as glGenerateMipmap, so textured pictures do not change.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/desktop/GlWindow.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/Gl.h"
#include "engine/gl/GpuCache.h"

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
    desktop::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    auto window = desktop::GlWindow::open(o, error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The comparison runs only where defaultSamples is 0. OpenGL ES is left out too, as it has no
    // glGetTexImage to read the levels back with.
    if (gl::FrameRenderer::defaultSamples(renderer) != 0 || window->isGles())
        GTEST_SKIP() << "a GPU filters in its own way: " << renderer;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows lie in the vectors without padding, so GL must neither expect nor write any.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const Size& s : kSizes) {
        std::vector<std::uint8_t> level = noise(s.w, s.h, std::uint32_t(s.w * 31 + s.h));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.w, s.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int w = s.w, h = s.h;
        // Runs until both sides are 1, a side already at 1 staying there: 5x3 goes to 2x1 at level
        // 1 and 1x1 at level 2.
        for (int i = 1; w > 1 || h > 1; ++i) {
            std::vector<std::uint8_t> mine;
            gl::halveRgba(level.data(), w, h, mine);
            w = std::max(1, w / 2), h = std::max(1, h / 2);
            std::vector<std::uint8_t> driver(mine.size());
            glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            EXPECT_EQ(mine, driver) << s.w << "x" << s.h << " level " << i;
            // The next level is made from the driver's texels, not ours, so a mismatch is reported
            // at the level where it arises and does not carry on down the chain.
            level = driver;
        }
    }
    glDeleteTextures(1, &tex);
}

}  // namespace
}  // namespace engine::test

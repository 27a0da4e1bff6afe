// The renderer in the engine's drawing step.
#include "engine/gl/DrawStage.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/Gl.h"

namespace engine::gl {

namespace {
// Owns the frame renderer as an engine module and runs it in the engine's drawing step. The order
// of calls matters: open() begins with close(), which also forgets the surface, so setSurface()
// has to come after open(). Until both a renderer and a surface are set, onDraw() does nothing.
std::string glText(GLenum what) {
    const auto* text = reinterpret_cast<const char*>(glGetString(what));
    return text ? text : "?";
}
}  // namespace

DrawStage& DrawStage::of(Engine& engine) {
    if (auto* stage = engine.findModule<DrawStage>()) return *stage;
    return engine.addModule(std::make_unique<DrawStage>());
}

// Defined here, where FrameRenderer is a complete type, because the unique_ptr in the header
// cannot delete a forward-declared one.
DrawStage::~DrawStage() = default;

bool DrawStage::open(Engine& engine, const DrawStageOptions& options) {
    close();
    const ShaderLibrary shaders(options.shaderFolder.empty() ? FrameRenderer::shaderFolder(engine)
                                                             : options.shaderFolder);
    const std::string rendererName = glText(GL_RENDERER);
    // Zero is a request like any other count; a negative one leaves the choice to the renderer's
    // name.
    const int samples = options.msaaSamples >= 0 ? options.msaaSamples
                                                 : FrameRenderer::defaultSamples(rendererName);
    // Built in a local, so that after a failure mRenderer stays null and onDraw() skips its work.
    auto renderer = std::make_unique<FrameRenderer>(shaders, options.shaderHeader, samples);
    if (!renderer->ok()) {
        engine.log().error("renderer: " + renderer->error());
        return false;
    }
    if (!renderer->fonts().available(FontFace::Regular))
        engine.log().warn("interface text is not drawn: " + renderer->fonts().missingReason());
    engine.log().info("drawing with " + glText(GL_VERSION) + " on " + rendererName +
                      ", antialiasing " + std::to_string(samples) + "x");
    mRenderer = std::move(renderer);
    return true;
}

void DrawStage::close() {
    mRenderer.reset();
    mSurface = nullptr;
}

void DrawStage::onDraw(Engine& engine) {
    if (!mRenderer || !mSurface) return;
    mSurface->beforeDraw();
    int w = 0, h = 0;
    mSurface->drawableSize(w, h);
    mRenderer->draw(engine, w, h);
    // Read after draw(), so the listener follows the camera of this very frame. With no camera
    // found it stays where it was.
    if (auto* audio = engine.findModule<AudioSystem>(); audio && mRenderer->camera().found)
        audio->setListener(mRenderer->camera().position, mRenderer->camera().rotation);
    mSurface->afterDraw(*mRenderer);
}

}  // namespace engine::gl

// The share of the window's width and height the 3D world is drawn at, chosen from measured
// frame times so that frames keep within a budget, without flicker.
//
//   RenderScaleChooser chooser;              // 16.7 ms, scales 0.5 to 1.0
//   renderer.setRenderScale(chooser.scale());
//   ... each frame: chooser.addFrame(ms);    // the frame's own time, as measured
#pragma once

#include <vector>

namespace engine::gl {

// The scales the world can be drawn at; a scale outside them is clamped.
constexpr float kMinRenderScale = 0.5f;
constexpr float kMaxRenderScale = 1.0f;

float clampRenderScale(float scale);

class RenderScaleChooser {
public:
    struct Options {
        double budgetMs = 1000.0 / 60.0;
        float minScale = kMinRenderScale;
        float maxScale = kMaxRenderScale;
        float step = 0.05f;  // scales are whole steps below maxScale
    };
    RenderScaleChooser() : RenderScaleChooser(Options{}) {}
    // Starts at `startScale` (by default the largest), taken down to a whole step.
    explicit RenderScaleChooser(const Options& options, float startScale = kMaxRenderScale);

    // One frame's time, drawn at the scale in force; returns the scale for the next frame.
    float addFrame(double frameMs);
    float scale() const { return mScale; }
    // How often the scale has moved so far.
    int changes() const { return mChanges; }

private:
    // The frame time most frames since the last change stayed under, over the latest `count`.
    double typicalMs(int count) const;
    void setScale(float scale);

    Options mOptions;
    float mScale;
    int mChanges = 0;
    std::vector<double> mSinceChange;  // frame times at the scale in force, oldest first
};

}  // namespace engine::gl

// Render scale by frame times: quick to step down when frames run over, slow and cautious to
// step back up, with a gap between the two so that the choice settles instead of flickering.
//
// A frame's cost is taken to grow with the world's pixels, the square of the scale. The part
// that does not (the interface, the copy to the window, the simulation) makes that estimate
// pessimistic when stepping up, which is the side it should err on.
#include "engine/gl/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

namespace {
// The first frames after a change still pay for the old size (buffers made anew); unread.
constexpr int kSettleFrames = 5;
// Frames looked at before stepping down, and before stepping up.
constexpr int kDownFrames = 20;
constexpr int kUpFrames = 90;
// Down when the typical frame passes this share of the budget, aiming below `kDownTarget`;
// up only when the larger scale is expected to stay under `kUpLimit`.
constexpr double kDownAbove = 0.9;
constexpr double kDownTarget = 0.75;
constexpr double kUpLimit = 0.7;
// A frame time most frames stay under: a few slow frames (a spike) do not count.
constexpr double kTypicalShare = 0.8;
}  // namespace

float clampRenderScale(float scale) {
    if (!(scale == scale)) return kMaxRenderScale;  // NaN
    return std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

RenderScaleChooser::RenderScaleChooser(const Options& options, float startScale)
    : mOptions(options), mScale(options.maxScale) {
    if (startScale == startScale && startScale < options.maxScale) {
        const float steps = std::ceil((options.maxScale - startScale) / options.step - 1e-4f);
        mScale = std::max(options.minScale, options.maxScale - steps * options.step);
    }
    mSinceChange.reserve(kSettleFrames + kUpFrames);
}

double RenderScaleChooser::typicalMs(int count) const {
    std::vector<double> latest(mSinceChange.end() - count, mSinceChange.end());
    const auto at = latest.begin() + static_cast<long>(kTypicalShare * (count - 1) + 0.5);
    std::nth_element(latest.begin(), at, latest.end());
    return *at;
}

void RenderScaleChooser::setScale(float scale) {
    mScale = scale;
    ++mChanges;
    mSinceChange.clear();
}

float RenderScaleChooser::addFrame(double frameMs) {
    if (!(frameMs >= 0.0)) return mScale;  // not a time
    mSinceChange.push_back(frameMs);
    const int measured = static_cast<int>(mSinceChange.size()) - kSettleFrames;
    const double budget = mOptions.budgetMs;
    const float step = mOptions.step;
    if (measured >= kDownFrames && mScale > mOptions.minScale) {
        const double typical = typicalMs(kDownFrames);
        if (typical > kDownAbove * budget) {
            // The largest whole step whose pixels should bring the frame under the target.
            const double wanted = mScale * std::sqrt(kDownTarget * budget / typical);
            const float steps = std::ceil((mOptions.maxScale - float(wanted)) / step - 1e-4f);
            const float next = std::min(mOptions.maxScale - steps * step, mScale - step);
            setScale(std::max(next, mOptions.minScale));
            return mScale;
        }
    }
    if (measured >= kUpFrames && mScale < mOptions.maxScale) {
        const float next = std::min(mScale + step, mOptions.maxScale);
        const double grow = double(next) * next / (double(mScale) * mScale);
        if (typicalMs(kUpFrames) * grow < kUpLimit * budget) {
            setScale(next);
            return mScale;
        }
    }
    // Only the latest frames are ever read.
    if (static_cast<int>(mSinceChange.size()) >= kSettleFrames + 4 * kUpFrames)
        mSinceChange.erase(mSinceChange.begin() + kSettleFrames, mSinceChange.end() - kUpFrames);
    return mScale;
}

}  // namespace engine::gl

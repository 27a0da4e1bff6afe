#include "engine/render/LabelStack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

// Closer than `gap` in height, with a hair's slack so that a box placed exactly `gap` away
// counts as clear.
bool overlaps(const LabelBox& a, float da, const LabelBox& b, float db, float gap) {
    const float g = gap - 1e-5f;
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 + da < b.y1 + db + g && b.y0 + db < a.y1 + da + g;
}

}  // namespace

std::vector<float> stackLabels(const std::vector<LabelBox>& boxes, float gap, float limit) {
    std::vector<float> shift;
    LabelStackWork work;
    stackLabels(boxes, shift, work, gap, limit);
    return shift;
}

void stackLabels(const std::vector<LabelBox>& boxes, std::vector<float>& shift,
                 LabelStackWork& work, float gap, float limit) {
    shift.assign(boxes.size(), 0.0f);
    std::vector<std::size_t>& order = work.order;
    order.resize(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (boxes[a].onTop != boxes[b].onTop) return boxes[a].onTop;
        return boxes[a].depth < boxes[b].depth;
    });
    std::vector<std::size_t>& placed = work.placed;
    std::vector<float>& tries = work.tries;
    placed.clear();
    for (const std::size_t i : order) {
        const LabelBox& box = boxes[i];
        const auto clear = [&](float d) {
            if (box.y0 + d < -limit - 1e-6f || box.y1 + d > limit + 1e-6f) return false;
            for (const std::size_t p : placed)
                if (overlaps(box, d, boxes[p], shift[p], gap)) return false;
            return true;
        };
        // A box that crosses the top or bottom edge while its middle is on the screen comes
        // wholly inside first (a racer below the camera would show its rank without its name).
        const float middle = 0.5f * (box.y0 + box.y1);
        float inside = 0.0f;
        if (middle > -1.0f && middle < 1.0f && box.y1 - box.y0 <= 2.0f * limit) {
            if (box.y0 < -limit) inside = -limit - box.y0;
            if (box.y1 > limit) inside = limit - box.y1;
        }
        shift[i] = inside;
        if (!box.onTop) {
            tries.assign(1, inside);
            for (const std::size_t p : placed) {
                const LabelBox& q = boxes[p];
                if (!(box.x0 < q.x1 && q.x0 < box.x1)) continue;
                tries.push_back(q.y1 + shift[p] + gap - box.y0);  // just above it
                tries.push_back(q.y0 + shift[p] - gap - box.y1);  // just below it
            }
            std::stable_sort(tries.begin(), tries.end(), [&](float a, float b) {
                return std::fabs(a - inside) < std::fabs(b - inside);
            });
            for (const float d : tries)
                if (clear(d)) {
                    shift[i] = d;
                    break;
                }
        }
        placed.push_back(i);
    }
}

}  // namespace engine

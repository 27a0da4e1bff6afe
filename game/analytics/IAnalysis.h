// An analytics back-end that Analysis registers and starts.
#pragma once

namespace game {

class IAnalysis {
public:
    virtual ~IAnalysis() = default;
    virtual void Init() = 0;
};

}  // namespace game

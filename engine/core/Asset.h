// Base of loadable assets (clips, sprites, materials, templates, configuration records).
#pragma once

#include <memory>
#include <string>

#include "Reflected.h"

namespace engine {

class Asset : public Reflected {
public:
    const std::string& assetName() const { return mAssetName; }
    // False once the asset was unloaded or destroyed; holders keep valid memory but must reload.
    bool alive() const { return mAlive; }
    void markGone() { mAlive = false; }
    void setAssetName(std::string n) { mAssetName = std::move(n); }

private:
    std::string mAssetName;
    bool mAlive = true;
};

// True when `a` refers to an asset that still exists.
inline bool assetExists(const std::shared_ptr<Asset>& a) { return a && a->alive(); }
template <class T>
bool assetExists(const std::shared_ptr<T>& a) {
    return a && a->alive();
}

}  // namespace engine

// The device's rumble motor through SDL, where there is one.
#pragma once

struct _SDL_Haptic;

namespace engine::desktop {

class SdlHaptics {
public:
    // Opens the first haptic device that can rumble; with none, rumble() does nothing.
    SdlHaptics();
    ~SdlHaptics();
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool available() const { return mHaptic != nullptr; }
    void rumble();  // one short default vibration

private:
    _SDL_Haptic* mHaptic = nullptr;
    bool mSubsystem = false;
};

}  // namespace engine::desktop

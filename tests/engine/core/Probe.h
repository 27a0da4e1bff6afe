// A behaviour that writes every engine step it receives into a journal, with optional actions.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace probe {

// Lines like "a.frame" in the order the steps ran.
struct Journal {
    std::vector<std::string> lines;

    void add(std::string line) { lines.push_back(std::move(line)); }
    // Returns what was written since the last take and starts afresh.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Position of the first `line`, or -1.
    int indexOf(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
};

class Probe : public engine::Behaviour {
public:
    using Action = std::function<void(Probe&)>;

    std::string label;
    Journal* journal = nullptr;
    Action createDo, enableDo, disableDo, destroyDo, firstDo, physicsDo, frameDo, afterDo;

    void onCreate() override { step("create", createDo); }
    void onEnable() override { step("enable", enableDo); }
    void onDisable() override { step("disable", disableDo); }
    void onDestroy() override { step("destroy", destroyDo); }
    void onFirstActive() override { step("first", firstDo); }
    void onPhysicsStep() override { step("physics", physicsDo); }
    void onFrame() override { step("frame", frameDo); }
    void onAfterFrame() override { step("after", afterDo); }

    // Named so that delayed calls can reach it.
    void ping() { journal->add(label + ".ping"); }
    // Never registered: a delayed call cannot reach it.
    void pong() { journal->add(label + ".pong"); }

    void note(const std::string& what) { journal->add(label + "." + what); }

private:
    void step(const char* name, const Action& action) {
        journal->add(label + "." + name);
        if (action) action(*this);
    }
};

inline void registerProbe(engine::Engine& e) {
    e.types().component<Probe>("Probe").operation("ping", &Probe::ping);
}

// Makes a live object carrying a Probe. `configure` runs before the object comes to life, so
// that actions and the enabled flag are in place for the creation steps.
inline Probe& addProbe(engine::Engine& e, Journal& journal, const std::string& label,
                       engine::GameObject* parent = nullptr,
                       const std::function<void(Probe&)>& configure = {}) {
    engine::GameObject& o = e.createUnborn(label, parent, -1);
    Probe& p = o.addComponent<Probe>();
    p.label = label;
    p.journal = &journal;
    if (configure) configure(p);
    e.bringToLife(o);
    return p;
}

}  // namespace probe

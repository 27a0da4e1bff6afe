// Listing objects with their placement, components and field values.
#include "SceneDump.h"

#include <cmath>
#include <sstream>

#include "FieldValues.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {

// Euler angles read back from a quaternion carry rounding dust (89.99999); authors wrote 90.
std::string vecText(const Vec3& v, bool angles) {
    std::ostringstream s;
    s << "[";
    for (int i = 0; i < 3; ++i) {
        float x = v[i];
        // Anything within 0.001 of a whole number prints as whole, in positions and scales too:
        // 89.9999 becomes 90, while 89.99 stays.
        if (std::fabs(x - std::round(x)) < 1e-3f) x = std::round(x);
        // Has to follow the rounding: 359.9999 first becomes 360 and then prints as 0.
        if (angles && x >= 360.0f) x -= 360.0f;
        if (x == 0.0f) x = 0.0f;  // no "-0"
        s << (i ? ", " : "") << x;
    }
    s << "]";
    return s.str();
}

}  // namespace

// Calls itself for the children, indenting two spaces per level. It does not test whether o itself
// is destroyed; the callers here skip such objects beforehand.
std::string dumpObject(Engine& engine, GameObject& o, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    std::string out = pad + "- " + o.name() + "  tag=" + o.tag() +
                      " layer=" + std::to_string(o.layer()) +
                      " position=" + vecText(o.localPosition(), false) +
                      " rotation=" + vecText(o.localEulerAngles(), true) +
                      " scale=" + vecText(o.localScale(), false);
    if (!o.activeSelf()) out += "  (inactive)";
    out += "\n";
    for (const auto& c : o.components()) {
        if (c->isDestroyed()) continue;
        const TypeInfo* t = engine.types().typeOf(*c);
        out += pad + "    " + (t ? t->name : std::string("(unregistered component)"));
        if (!c->isEnabledSelf()) out += "  (disabled)";
        out += "\n";
        // Without type information there is no field list to walk, so the entry ends with its
        // heading line.
        if (!t) continue;
        for (const auto& f : t->fields)
            out += pad + "      " + f.name + " = " + fieldText(*c, f) + "\n";
    }
    for (GameObject* child : o.children())
        if (!child->isDestroyed()) out += dumpObject(engine, *child, depth + 1);
    return out;
}

// An unknown scene id yields a line of text saying so, not an empty string, so a caller cannot
// tell failure from the type of the result.
std::string dumpScene(Engine& engine, SceneId scene) {
    const SceneRecord* s = engine.scene(scene);
    if (!s) return "no scene with id " + std::to_string(scene) + "\n";
    std::string out = "scene \"" + s->name + "\"\n";
    for (GameObject* r : s->roots)
        if (!r->isDestroyed()) out += dumpObject(engine, *r, 0);
    return out;
}

}  // namespace engine

// The type listing, with component references resolved against every registered component.
#include "app/TypeDump.h"

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace swell {

namespace {

using Ordered = nlohmann::ordered_json;

// Which component types a reference field takes, found by offering it one of each: the field's
// own setter knows the C++ type it holds.
Ordered accepted(const engine::TypeRegistry& types, const engine::TypeInfo& owner,
                 const engine::FieldInfo& f) {
    // Stays empty when the owner has neither factory, since there is then no object whose setter
    // could be tried.
    Ordered out = Ordered::array();
    std::shared_ptr<engine::Reflected> holder;
    if (owner.makeComponent)
        holder = owner.makeComponent();
    else if (owner.makeRecord)
        holder = owner.makeRecord();
    if (!holder) return out;
    // A fresh list may hold no element, so it gets one and index 0 is there for the trials below;
    // a single field is set through index 0 as well.
    if (f.isList) f.resize(*holder, 1);
    for (const auto& [name, t] : types.all()) {
        if (!t.isComponent || !t.makeComponent) continue;
        const auto candidate = t.makeComponent();
        // The setter's result is the answer: true means the field took this candidate, so its type
        // name joins the list.
        if (f.setComponent(*holder, 0, candidate.get())) out.push_back(name);
        // The candidate dies at the end of this pass, so the slot is emptied first and the holder
        // keeps no pointer to it.
        f.setComponent(*holder, 0, nullptr);
    }
    return out;
}

Ordered fields(const engine::TypeRegistry& types, const engine::TypeInfo& t) {
    Ordered out = Ordered::object();
    for (const auto& f : t.fields) {
        Ordered d = {{"kind", engine::fieldTypeName(f.type)}, {"list", f.isList}};
        if (f.type == engine::FieldType::Component || f.type == engine::FieldType::Asset)
            d["target"] = f.targetType;
        if (f.type == engine::FieldType::Component) d["accepts"] = accepted(types, t, f);
        // The ordered JSON type keeps insertion order, so the fields come out in the order of the
        // type's own field list.
        out[f.name] = std::move(d);
    }
    return out;
}

}  // namespace

Ordered dumpTypes(const engine::TypeRegistry& types) {
    Ordered components = Ordered::object();
    Ordered records = Ordered::object();
    for (const auto& [name, t] : types.all()) {
        // A component type without a factory falls through to the next branch and is listed only
        // if it can be made as a record.
        if (t.isComponent && t.makeComponent) {
            // Made only for the cast below, which tells from a live object whether the type
            // derives from Behaviour.
            const auto sample = t.makeComponent();
            Ordered ops = Ordered::array();
            for (const auto& [op, fn] : t.operations) ops.push_back(op);
            components[name] = {
                {"behaviour", dynamic_cast<engine::Behaviour*>(sample.get()) != nullptr},
                {"operations", ops},
                {"fields", fields(types, t)}};
        } else if (t.makeRecord) {
            records[name] = {{"fields", fields(types, t)}};
        }
    }
    return {{"components", components}, {"records", records}};
}

}  // namespace swell

// Content values into registered fields (checked, one message per fault) and back out as text.
#include "FieldValues.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/GameObject.h"

namespace engine {

using nlohmann::json;

// Turns JSON values into fields of reflected objects, and fields back into text. readField takes
// lists apart and passes each item to readOne, which switches on the field's type and writes
// through its address or setters. Assets are fetched at once through the AssetSource, while
// references to scene objects are queued as PendingRef entries for the caller. A failure returns
// false with the reason in `error`, to which callers add a place such as the one describe()
// builds. fieldText and oneText follow the same types the other way.
std::string FieldSite::describe() const {
    std::string s = file;
    if (!objectPath.empty()) s += ": object \"" + objectPath + "\"";
    if (!component.empty()) s += ", component " + component;
    if (!field.empty()) s += (objectPath.empty() && component.empty() ? ": " : ", ");
    if (!field.empty()) s += "field \"" + field + "\"";
    return s;
}

// Words for the "got ..." part of messages. Signed and unsigned integers read alike, as the
// difference means nothing in a content file.
std::string jsonKind(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        default: return "an unreadable value";
    }
}

// Needs room for `count` floats at `out`. Items are written as they are checked, so a fault in
// item 2 leaves items 0 and 1 already overwritten.
bool readFloats(const json& v, float* out, int count, std::string& error) {
    if (!v.is_array() || v.size() != static_cast<size_t>(count)) {
        error = "expected an array of " + std::to_string(count) + " numbers, got ";
        error += v.is_array() ? "an array of " + std::to_string(v.size()) : jsonKind(v);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const json& e = v[static_cast<size_t>(i)];
        if (!e.is_number()) {
            error = "expected an array of " + std::to_string(count) + " numbers, item " +
                    std::to_string(i) + " is " + jsonKind(e);
            return false;
        }
        out[i] = e.get<float>();
    }
    return true;
}

namespace {

// Takes integers, and floats with a whole value: 3 and 3.0 both give 3, 3.5 is refused, and
// 3000000000 is out of range. `out` is written only on success.
bool readInt(const json& v, int& out, std::string& error) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            error = "integer " + v.dump() + " is out of range";
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_unsigned()) {
        error = "integer " + v.dump() + " is out of range";
        return false;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Writers that print every number with a point (3.0) still mean an integer.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483648.0) {
            // The bound tested above must come first, since casting a double outside the range of
            // int is undefined.
            out = static_cast<int>(d);
            return true;
        }
        error = "expected an integer, got " + v.dump();
        return false;
    }
    error = "expected an integer, got " + jsonKind(v);
    return false;
}

const char* referenceShape(FieldType t) {
    return t == FieldType::Object ? "an object reference {\"object\": PATH} or null"
                                  : "a component reference {\"object\": PATH, \"component\": "
                                    "TYPE} or null";
}

// Checks the shape of a reference and queues it; only a null is applied to the field at once. The
// test of `refs` comes first, so without a queue even null is refused.
bool readReference(Reflected& target, const FieldInfo& f, size_t i, const json& v,
                   std::vector<PendingRef>* refs, const PendingRef& proto, std::string& error) {
    if (!refs) {
        error = "a configuration record cannot refer to scene objects";
        return false;
    }
    if (v.is_null()) {
        if (f.type == FieldType::Object)
            f.setObject(target, i, nullptr);
        else
            f.setComponent(target, i, nullptr);
        return true;
    }
    if (!v.is_object() || !v.contains("object") || !v["object"].is_string()) {
        error = std::string("expected ") + referenceShape(f.type) + ", got " + jsonKind(v);
        return false;
    }
    // Starts from `proto` to keep what the caller filled in. The entry holds the addresses of
    // `target` and `f`, so both must outlive the queue.
    PendingRef r = proto;
    r.owner = &target;
    r.field = &f;
    r.index = i;
    r.path = v["object"].get<std::string>();
    // Leftover keys are faults, so a misspelt one is reported. "component" counts as unknown on an
    // Object field; on a Component field it may be absent, and componentType then stays as `proto`
    // had it.
    for (const auto& [key, val] : v.items()) {
        if (key == "object") continue;
        if (key == "component" && f.type == FieldType::Component) {
            if (!val.is_string()) {
                error = "\"component\" must be a type name, got " + jsonKind(val);
                return false;
            }
            r.componentType = val.get<std::string>();
            continue;
        }
        error = "unknown key \"" + key + "\" in " + referenceShape(f.type);
        return false;
    }
    // Reached only once all keys have passed, so a faulty reference leaves nothing in the queue.
    refs->push_back(std::move(r));
    return true;
}

// Null clears the field. A name is looked up under the asset type the field declares, so a field
// registered without one can only take null.
bool readAsset(Reflected& target, const FieldInfo& f, size_t i, const json& v,
               const AssetSource& assets, std::string& error) {
    if (v.is_null()) {
        f.setAsset(target, i, nullptr);
        return true;
    }
    if (!v.is_string()) {
        error = "expected an asset name (a string) or null, got " + jsonKind(v);
        return false;
    }
    if (f.targetType.empty()) {
        error = "the field does not say which asset type it holds";
        return false;
    }
    const std::string name = v.get<std::string>();
    std::string why;
    // With no source set, the asset counts as not found.
    std::shared_ptr<Asset> a = assets ? assets(f.targetType, name, why) : nullptr;
    if (!a) {
        // The source's own reason is preferred, since it can name the fault inside the asset's
        // file.
        error = why.empty() ? f.targetType + " \"" + name + "\" not found" : why;
        return false;
    }
    if (!f.setAsset(target, i, a)) {
        error = "asset \"" + name + "\" is not a " + f.targetType;
        return false;
    }
    return true;
}

// Reads one value: a plain field with `i` 0, or item `i` of a list that already has that size.
// Simple types are checked before they are written, so a fault keeps the old value; a vector may
// be left partly written.
bool readOne(Reflected& target, const FieldInfo& f, size_t i, const json& v,
             const AssetSource& assets, std::vector<PendingRef>* refs, const PendingRef& proto,
             std::string& error) {
    switch (f.type) {
        case FieldType::Bool:
            if (!v.is_boolean()) {
                error = "expected true or false, got " + jsonKind(v);
                return false;
            }
            *static_cast<bool*>(f.address(target, i)) = v.get<bool>();
            return true;
        case FieldType::Int: return readInt(v, *static_cast<int*>(f.address(target, i)), error);
        case FieldType::Float:
            // Integers count as numbers, so 3 is as good as 3.0 here.
            if (!v.is_number()) {
                error = "expected a number, got " + jsonKind(v);
                return false;
            }
            *static_cast<float*>(f.address(target, i)) = v.get<float>();
            return true;
        case FieldType::String:
            if (!v.is_string()) {
                error = "expected a string, got " + jsonKind(v);
                return false;
            }
            *static_cast<std::string*>(f.address(target, i)) = v.get<std::string>();
            return true;
        case FieldType::Vec2:
            return readFloats(v, &(*static_cast<Vec2*>(f.address(target, i)))[0], 2, error);
        case FieldType::Vec3:
            return readFloats(v, &(*static_cast<Vec3*>(f.address(target, i)))[0], 3, error);
        case FieldType::Vec4:
            return readFloats(v, &(*static_cast<Vec4*>(f.address(target, i)))[0], 4, error);
        case FieldType::Object:
        case FieldType::Component: return readReference(target, f, i, v, refs, proto, error);
        case FieldType::Asset: return readAsset(target, f, i, v, assets, error);
    }
    error = "unsupported field type";
    return false;
}

// Uses the stream's default of six significant digits: 0.1 prints as 0.1 and 1234567 as
// 1.23457e+06. This is for reading and does not always give back the exact value.
std::string floatText(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

// Text of one value. Strings, paths and names go through dump(), which quotes them and escapes
// quotes and control characters.
std::string oneText(Reflected& target, const FieldInfo& f, size_t i) {
    switch (f.type) {
        case FieldType::Bool: return *static_cast<bool*>(f.address(target, i)) ? "true" : "false";
        case FieldType::Int: return std::to_string(*static_cast<int*>(f.address(target, i)));
        case FieldType::Float: return floatText(*static_cast<float*>(f.address(target, i)));
        case FieldType::String:
            return json(*static_cast<std::string*>(f.address(target, i))).dump();
        case FieldType::Vec2:
        case FieldType::Vec3:
        case FieldType::Vec4: {
            const int n = f.type == FieldType::Vec2 ? 2 : f.type == FieldType::Vec3 ? 3 : 4;
            // Reads the components as consecutive floats, the same layout readOne relies on when
            // it writes them.
            const float* p = static_cast<const float*>(f.address(target, i));
            std::string s = "[";
            for (int k = 0; k < n; ++k) s += (k ? ", " : "") + floatText(p[k]);
            return s + "]";
        }
        case FieldType::Object: {
            GameObject* o = f.getObject(target, i);
            return o ? "{\"object\": " + json(hierarchyPath(*o)).dump() + "}" : "null";
        }
        case FieldType::Component: {
            Component* c = f.getComponent(target, i);
            if (!c) return "null";
            return "{\"object\": " + json(hierarchyPath(c->gameObject())).dump() +
                   ", \"component\": " + json(c->typeName()).dump() + "}";
        }
        case FieldType::Asset: {
            auto a = f.getAsset(target, i);
            if (!a) return "null";
            // An asset that is no longer alive still shows its name, with the mark outside the
            // quotes.
            return json(a->assetName()).dump() + (a->alive() ? "" : " (gone)");
        }
    }
    return "?";
}

}  // namespace

// A list is resized to the array's length before its items are read, so that each has an address
// to write to. A failure does not undo this: [1, "x"] for a list of ints leaves two items, the
// first set to 1, and the message "item 1: expected an integer, got a string".
bool readField(Reflected& target, const FieldInfo& f, const json& value, const AssetSource& assets,
               std::vector<PendingRef>* refs, const PendingRef& proto, std::string& error) {
    if (!f.isList) return readOne(target, f, 0, value, assets, refs, proto, error);
    if (!value.is_array()) {
        error = "expected a list (an array), got " + jsonKind(value);
        return false;
    }
    f.resize(target, value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        std::string why;
        if (!readOne(target, f, i, value[i], assets, refs, proto, why)) {
            error = "item " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    return true;
}

// A list comes out as its items in brackets, an empty one as [].
std::string fieldText(Reflected& target, const FieldInfo& f) {
    if (!f.isList) return oneText(target, f, 0);
    const size_t n = f.size(target);
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) s += (i ? ", " : "") + oneText(target, f, i);
    return s + "]";
}

// Walks up to the root, putting each parent's name in front: Hand below Arm below Body gives
// Body/Arm/Hand. Siblings of the same name share one path.
std::string hierarchyPath(const GameObject& o) {
    std::string p = o.name();
    for (const GameObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

}  // namespace engine

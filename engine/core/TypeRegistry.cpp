// Names of the field kinds, as tools and messages show them.
#include "TypeRegistry.h"

namespace engine {

const char* fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::Bool: return "bool";
        case FieldType::Int: return "int";
        case FieldType::Float: return "float";
        case FieldType::String: return "string";
        case FieldType::Vec2: return "vec2";
        case FieldType::Vec3: return "vec3";
        case FieldType::Vec4: return "vec4";
        case FieldType::Object: return "object";
        case FieldType::Component: return "component";
        case FieldType::Asset: return "asset";
    }
    return "unknown";
}

}  // namespace engine

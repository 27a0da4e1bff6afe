// Registration of the interface widgets' serialisable fields.
#pragma once

namespace engine {

class TypeRegistry;

// RectTransform, Text, Image, InputField, Button and PointerSurface.
void registerUiTypes(TypeRegistry& types);

}  // namespace engine

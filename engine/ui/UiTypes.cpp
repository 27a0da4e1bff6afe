// Registration of the interface widgets' serialisable fields.
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/ui/Widgets.h"

namespace engine {

// Binds content names to the public members of the widget types through member pointers. The
// fields shared by Text and Image are gathered once, before either inherits them. No setter is
// named here, so rules such as clamping fall to the widgets' own onCreate.
void registerUiTypes(TypeRegistry& types) {
    types.component<RectTransform>(RectTransform::kTypeName)
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);

    // Graphic is no type of its own in content; its fields come with each widget.
    TypeInfo graphic;
    TypeBuilder<Graphic>(graphic)
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget);

    types.component<Text>(Text::kTypeName)
        .inherit(graphic)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor);

    // fillAmount is bound raw: a loaded 1.5 stays 1.5 until Image::onCreate brings it down to 1.
    types.component<Image>(Image::kTypeName)
        .inherit(graphic)
        .field("sprite", &Image::sprite)
        .field("filled", &Image::filled)
        .field("fillAmount", &Image::fillAmount)
        .field("cornerRadius", &Image::cornerRadius);

    // The accepts filter is a function pointer and is not registered, so code has to set it.
    // Typing checks characterLimit; showing loaded text does not.
    types.component<InputField>(InputField::kTypeName)
        .field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .field("placeholder", &InputField::placeholder)
        .field("textComponent", &InputField::textComponent);

    // The operation is stored as a plain name; Button::press looks it up on the target's type at
    // each press.
    types.component<Button>(Button::kTypeName)
        .field("target", &Button::target)
        .field("operation", &Button::operation)
        .field("interactable", &Button::interactable);

    types.component<PointerSurface>(PointerSurface::kTypeName);
}

}  // namespace engine

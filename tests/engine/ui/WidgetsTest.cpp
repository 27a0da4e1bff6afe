// Image fill clamping and the widgets' registered fields.
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// Checks two things that content loading relies on: that Image keeps its fill amount between 0 and
// 1, and that the type registry reaches the widgets' fields by name. The fill is tested both
// through the setter and through a direct write followed by bringToLife. The registry tests must
// call registerUiTypes first, then look up a type, take a field from it and write through that
// field into a component.
TEST(ImageFill, IsKeptWithinZeroAndOne) {
    struct Case {
        float in, out;
    };
    // NAN compares false with every number, so a clamp built only on comparisons could let it
    // through; it has to come out as 0.
    for (const Case c : {Case{-0.5f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f},
                         Case{3.0f, 1.0f}, Case{NAN, 0.0f}, Case{INFINITY, 1.0f}}) {
        SCOPED_TRACE(c.in);
        UiWorld w;
        auto& image = w.engine.createObject("bar").addComponent<Image>();
        image.setFillAmount(c.in);
        EXPECT_EQ(image.fillAmount, c.out);

        // A value from a content file is clamped when the object comes to life.
        GameObject& loaded = w.engine.createUnborn("loaded", nullptr, -1);
        auto& img = loaded.addComponent<Image>();
        // Writes the field directly, past the setter, so only bringToLife can correct it.
        img.fillAmount = c.in;
        w.engine.bringToLife(loaded);
        EXPECT_EQ(img.fillAmount, c.out);
    }
}

// The loader writes fields through the registry; Graphic's fields must land on the widget.
TEST(WidgetTypes, GraphicFieldsAreInheritedByEachWidget) {
    UiWorld w;
    registerUiTypes(w.engine.types());
    for (const char* type : {"Text", "Image"}) {
        SCOPED_TRACE(type);
        const TypeInfo* info = w.engine.types().find(type);
        ASSERT_NE(info, nullptr);
        auto c = info->makeComponent();
        const FieldInfo* color = info->field("color");
        const FieldInfo* raycast = info->field("raycastTarget");
        ASSERT_NE(color, nullptr);
        ASSERT_NE(raycast, nullptr);
        *static_cast<Vec4*>(color->address(*c, 0)) = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
        *static_cast<bool*>(raycast->address(*c, 0)) = true;
        // The writes above went through untyped addresses, so reading them back through Graphic
        // shows that they hit the right members of this object.
        auto* g = dynamic_cast<Graphic*>(c.get());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->color, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_TRUE(g->raycastTarget);
    }
    for (const char* type : {"RectTransform", "InputField", "Button", "PointerSurface"})
        EXPECT_NE(w.engine.types().find(type), nullptr) << type;
}

TEST(WidgetTypes, ButtonTargetRefusesNothingButBehaviours) {
    UiWorld w;
    registerUiTypes(w.engine.types());
    const FieldInfo* target = w.engine.types().find("Button")->field("target");
    ASSERT_NE(target, nullptr);
    GameObject& o = w.engine.createObject("o");
    auto& rt = o.addComponent<RectTransform>();
    auto& text = o.addComponent<Text>();
    // A bare Button with no object is enough, as setComponent only needs an instance to write
    // into.
    Button b;
    // Both candidates sit on the same object, so only their type decides which one is refused.
    EXPECT_FALSE(target->setComponent(b, 0, &rt)) << "a RectTransform has no operations";
    EXPECT_TRUE(target->setComponent(b, 0, &text));
    EXPECT_EQ(b.target.get(), &text);
}

}  // namespace

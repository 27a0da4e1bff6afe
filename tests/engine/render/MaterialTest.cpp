// Per-object material copies and property copying.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Renderers.h"

using namespace engine;

namespace {

// Gloss is preset to 0.5 so that a later write to a copy's float map can be told from a write to
// the original's.
std::shared_ptr<Material> makeMaterial(const std::string& name, const Vec4& color) {
    auto m = std::make_shared<Material>();
    m->setAssetName(name);
    m->color = color;
    m->floats["gloss"] = 0.5f;
    return m;
}

TEST(Materials, OwnCopyChangesNoOtherRenderer) {
    Engine e;
    auto body = makeMaterial("body", Vec4(1, 0, 0, 1));
    auto& a = e.createObject("a").addComponent<SkinnedMeshRenderer>();
    auto& b = e.createObject("b").addComponent<SkinnedMeshRenderer>();
    // Six slots share one pointer. A write that leaked out of slot 1 of a would therefore show in
    // body itself, in a's slots 0 and 2 and in b.
    a.sharedMaterials = {body, body, body};
    b.sharedMaterials = {body, body, body};

    // Asking for the material is what makes the copy: the call puts it into sharedMaterials[1] and
    // marks that slot as owned, as the checks further down show.
    auto own = a.material(1);
    ASSERT_TRUE(own);
    EXPECT_NE(own, body);
    EXPECT_EQ(own->color, body->color) << "the copy starts as the shared one";
    own->color = Vec4(0, 1, 0, 1);
    own->floats["gloss"] = 0.9f;

    EXPECT_EQ(body->color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(body->floats["gloss"], 0.5f);
    EXPECT_EQ(b.sharedMaterials[1], body);
    EXPECT_EQ(a.sharedMaterials[0], body) << "other slots keep the shared material";
    EXPECT_EQ(a.sharedMaterials[1], own) << "the copy is what the slot now draws with";
    EXPECT_EQ(a.material(1), own) << "made once, then reused";
    EXPECT_TRUE(a.ownsMaterial(1));
    EXPECT_FALSE(a.ownsMaterial(0));
}

TEST(Materials, CopyPropertiesFromTakesEverythingButTheName) {
    auto from = makeMaterial("hair_red", Vec4(0.8f, 0.2f, 0.1f, 1));
    from->shader = "unlit";
    from->transparent = true;
    from->texture = std::make_shared<Texture>();
    from->vectors["tint"] = Vec4(1, 2, 3, 4);
    auto to = makeMaterial("hair (own)", Vec4(0));
    // This key exists only in the target. The floats must compare equal afterwards, so the map has
    // to be replaced, not merged: {gloss, old} becomes {gloss}.
    to->floats["old"] = 1.0f;
    to->copyPropertiesFrom(*from);
    EXPECT_EQ(to->assetName(), "hair (own)");
    EXPECT_EQ(to->shader, "unlit");
    EXPECT_EQ(to->color, from->color);
    // Compared by pointer: the two materials share one Texture and no pixels are copied.
    EXPECT_EQ(to->texture, from->texture);
    EXPECT_TRUE(to->transparent);
    EXPECT_EQ(to->floats, from->floats);
    EXPECT_EQ(to->vectors, from->vectors);
}

TEST(Materials, SettingASharedMaterialReplacesTheOwnCopy) {
    Engine e;
    auto board = makeMaterial("board", Vec4(1));
    auto other = makeMaterial("other", Vec4(0.5f));
    auto& r = e.createObject("Board").addComponent<MeshRenderer>();
    r.sharedMaterials = {board};
    // Holding the first copy keeps its memory in use, so the second copy cannot land at the same
    // address and the EXPECT_NE below proves a new object.
    auto own = r.material(0);
    r.setSharedMaterial(0, other);
    EXPECT_EQ(r.sharedMaterials[0], other);
    EXPECT_FALSE(r.ownsMaterial(0));
    auto second = r.material(0);
    EXPECT_NE(second, own);
    EXPECT_NE(second, other) << "a fresh copy of the new shared material";
    EXPECT_EQ(second->color, other->color);

    r.setSharedMaterial(2, board);  // grows the slots
    EXPECT_EQ(r.materialCount(), 3);
    EXPECT_EQ(r.sharedMaterials[1], nullptr);
    // Index 5 lies past the three slots and -1 before them. Both give null, unlike the empty slot
    // 1, which lies within the list.
    EXPECT_EQ(r.material(5), nullptr);
    EXPECT_EQ(r.material(-1), nullptr);
    EXPECT_TRUE(r.material(1)) << "an empty slot gets a default material of its own";
}

}  // namespace

// Scene and template files into live objects: values, references, templates and load errors.
#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneLoader.h"

using namespace scenetest;

namespace {

// Allows a small error because Euler angles and world positions may pass through rotations, which
// do not give back exact floats.
void expectVec(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

}  // namespace

// Walks one scene that holds a value of each supported kind. The asserts guard pointers and list
// sizes before they are used, so a failed load ends the test instead of crashing it.
TEST(SceneFile, LoadsObjectsComponentsAndEveryKindOfValue) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("roundtrip")) << testing::PrintToString(w.errors());
    EXPECT_TRUE(w.errors().empty());
    const SceneHandle active = w.scenes->activeScene();
    EXPECT_EQ(active.name, "roundtrip");

    const auto roots = w.scenes->rootObjects(active.id);
    // Roots come back in file order, which is why the checks below can address them by index.
    ASSERT_EQ(roots.size(), 3u);
    GameObject& root = *roots[0];
    EXPECT_EQ(root.name(), "Root");
    EXPECT_EQ(root.tag(), "Player");
    EXPECT_EQ(root.layer(), 4);
    EXPECT_TRUE(root.isLive());
    expectVec(root.localPosition(), {1, 2, 3});
    expectVec(root.localEulerAngles(), {0, 90, 0});
    expectVec(root.localScale(), {2, 2, 2});
    GameObject* child = root.find("Child");
    ASSERT_NE(child, nullptr);
    // Inactive objects are still built and can be found by path; they differ only in having had no
    // creation step yet.
    EXPECT_FALSE(child->activeSelf());
    GameObject* leaf = root.find("Child/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getComponent<Target>()->value, 5);
    EXPECT_EQ(roots[1]->name(), "Second");
    // A component can be disabled while its object is active, so this flag is kept apart from
    // activeSelf.
    EXPECT_FALSE(roots[1]->getComponent<Target>()->enabled());

    auto* e = root.getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 1.5f);
    EXPECT_EQ(e->label, "hello");
    EXPECT_EQ(e->v2, Vec2(1, 2));
    EXPECT_EQ(e->v3, Vec3(1, 2, 3));
    EXPECT_EQ(e->v4, Vec4(1, 2, 3, 4));
    // Object references in the file are paths. After loading they must point to the very objects
    // of this scene, so pointers are compared and not names.
    EXPECT_EQ(e->other.get(), child);
    EXPECT_EQ(e->target.get(), leaf->getComponent<Target>());
    ASSERT_TRUE(e->prefab);
    EXPECT_EQ(e->prefab->assetName(), "Crate");
    ASSERT_TRUE(e->text);
    EXPECT_EQ(e->text->text, "hello world\n");
    ASSERT_TRUE(e->material);
    EXPECT_EQ(e->material->shader, "unlit");
    EXPECT_EQ(e->material->color, Vec4(1, 0, 0, 1));
    EXPECT_TRUE(e->material->transparent);
    EXPECT_FLOAT_EQ(e->material->floats.at("gloss"), 0.5f);
    EXPECT_EQ(e->material->vectors.at("tint"), Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(e->counts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(e->objects.size(), 3u);
    // A null entry keeps its place: three items are in the file, and the middle one stays empty
    // instead of moving the last one up.
    EXPECT_EQ(e->objects[0].get(), roots[1]);
    EXPECT_FALSE(e->objects[1]);
    EXPECT_EQ(e->objects[2].get(), &root);
    ASSERT_EQ(e->targets.size(), 2u);
    EXPECT_EQ(e->targets[0].get(), roots[1]->getComponent<Target>());
    EXPECT_EQ(e->targets[1].get(), leaf->getComponent<Target>());
    ASSERT_EQ(e->materials.size(), 3u);
    EXPECT_EQ(e->materials[0], e->material);  // one asset, shared
    EXPECT_FALSE(e->materials[1]);
    EXPECT_EQ(e->materials[2], e->material);

    // The template instance: the template's tree with the instance's overrides on its root,
    // and its own references pointing inside this instance.
    GameObject& crate = *roots[2];
    EXPECT_EQ(crate.name(), "CrateA");
    // Name, tag and position are given by the instance. Rotation and scale are the ones the Crate
    // template itself has, so an override of one value must leave the others alone.
    EXPECT_EQ(crate.tag(), "gold");
    expectVec(crate.localPosition(), {5, 0, 0});
    expectVec(crate.localEulerAngles(), {0, 45, 0});
    expectVec(crate.localScale(), {3, 3, 3});
    auto* ce = crate.getComponent<Everything>();
    ASSERT_NE(ce, nullptr);
    // The reference is written once in the template but must lead to the Lid below this very
    // instance.
    EXPECT_EQ(ce->other.get(), crate.find("Lid"));
    EXPECT_EQ(ce->target.get(), crate.getComponent<Target>());
}

// References are set on the whole tree before the first creation step runs, so a component can use
// them at once, even if they point to an object further down the file.
TEST(SceneFile, CreationStepsSeeTheirReferencesSet) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("roundtrip"));
    // Collects only the steps that recorded a detail, which are those of the two Everything
    // components; the others are counted at the end.
    std::vector<std::string> seen;
    for (const auto& en : w.hooks->entries)
        if (en.hook == "create" && !en.detail.empty()) seen.push_back(en.object + " " + en.detail);
    // Root's Everything refers to the inactive Child (which gets no creation step itself yet).
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Root other=Child target=5", "CrateA other=Lid target=1"}));
    // Inactive objects are created when they first become active.
    EXPECT_EQ(w.hooks->count("create"), 5);  // Root, Second, CrateA x2 (Target + Everything), Lid
}

// Looks for single lines within the dump, not the whole text. The leading spaces and closing line
// breaks are part of each piece, so nesting depth and line ends are checked too.
TEST(SceneFile, DumpListsObjectsComponentsAndValues) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("roundtrip"));
    const std::string dump = dumpScene(w.engine, w.scenes->activeScene().id);
    for (const char* line :
         {"scene \"roundtrip\"\n",
          "- Root  tag=Player layer=4 position=[1, 2, 3] rotation=[0, 90, 0] scale=[2, 2, 2]\n",
          "  - Child  tag=Untagged layer=0 position=[0, 0, 0] rotation=[0, 0, 0] "
          "scale=[1, 1, 1]  (inactive)\n",
          "      count = 7\n", "      v4 = [1, 2, 3, 4]\n", "      label = \"hello\"\n",
          "      other = {\"object\": \"Root/Child\"}\n",
          "      target = {\"object\": \"Root/Child/Leaf\", \"component\": \"Target\"}\n",
          "      objects = [{\"object\": \"Second\"}, null, {\"object\": \"Root\"}]\n",
          "      materials = [\"red\", null, \"red\"]\n", "    Target  (disabled)\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << dump;
}

// ---------------------------------------------------------------- load errors

struct BadContent {
    // Also serves as the test's name, so it must be unique and consist of letters and digits.
    const char* label;
    const char* scene;                  // the scene file "bad.json"
    const char* template_;              // prefabs/Broken.json, when the case needs one
    std::vector<std::string> expected;  // pieces of the one error message
};

// Only carries the BadContent parameter; each case builds its own folder and World in the test
// body.
class SceneLoadErrors : public ::testing::TestWithParam<BadContent> {};

// Every valid object that comes before the fault carries a behaviour: none may run a hook.
#define EARLY R"({"name": "Early", "components": [{"type": "Target"}]}, )"

// Objects nested `levels` deep, one child each.
std::string nestedScene(int levels) {
    // EARLY is a string literal, so it joins the one before it at compile time and the valid
    // object comes first in the list.
    std::string s = R"({"objects": [)" EARLY;
    // Each round opens an object and its child list, and the second loop closes them with "]}"
    // once per level. With one level the result is Early and an N that holds the Leaf.
    for (int i = 0; i < levels; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s + "]}";
}
// Must stay above the table: globals in one file are initialised from top to bottom, and the table
// takes this string's c_str(). Being a constant, it keeps that pointer valid for the whole run.
// Its 100 levels are well beyond the 64 allowed.
const std::string kTooDeep = nestedScene(100);

const BadContent kBadContent[] = {
    {"UnknownComponentType",
     R"({"objects": [)" EARLY R"({"name": "A", "children": [{"name": "B", "components": [
        {"type": "Target"}, {"type": "Nope"}]}]}]})",
     nullptr,
     {"bad.json: object \"A/B\"", "field \"type\"", "unknown component type \"Nope\""}},
    {"FieldOfTheWrongType",
     R"({"objects": [)" EARLY R"({"name": "A", "children": [{"name": "B", "components": [
        {"type": "Everything", "count": "seven"}]}]}]})",
     nullptr,
     {"bad.json: object \"A/B\", component Everything, field \"count\": expected an integer, "
      "got a string"}},
    {"VectorOfTheWrongSize",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "v3": [1, 2]}]}]})",
     nullptr,
     {"object \"A\", component Everything, field \"v3\"", "array of 3 numbers"}},
    {"ListItemOfTheWrongType",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "names": ["x", 3]}]}]})",
     nullptr,
     {"object \"A\", component Everything, field \"names\": item 1: expected a string"}},
    {"ReferenceToAMissingObject",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "other": {"object": "A/Missing"}}]}]})",
     nullptr,
     {"bad.json: object \"A\", component Everything, field \"other\"", "no object \"A/Missing\""}},
    {"ComponentReferenceOfTheWrongType",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "target": {"object": "A", "component": "Everything"}}]}]})",
     nullptr,
     {"object \"A\", component Everything, field \"target\"", "is not a Target"}},
    {"ComponentReferenceToAnObjectWithout",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "targets": [{"object": "Early"}, {"object": "A"}]}]}]})",
     nullptr,
     {"field \"targets\": item 1: object \"A\" has no Target component"}},
    {"TemplateThatDoesNotExist",
     R"({"objects": [)" EARLY R"({"name": "Stage", "children": [{"prefab": "Nope",
        "name": "Robot"}]}]})",
     nullptr,
     {"bad.json: object \"Stage/Robot\", field \"prefab\"", "Prefab \"Nope\" not found",
      "Nope.json"}},
    {"FaultInsideATemplate",
     R"({"objects": [)" EARLY R"({"name": "Stage", "children": [{"prefab": "Broken",
        "name": "Robot"}]}]})",
     R"({"name": "Broken", "children": [{"name": "Body", "components": [
        {"type": "Target", "value": 1.5}]}]})",
     {"Broken.json: object \"Broken/Body\", component Target, field \"value\"",
      "expected an integer", "template instance \"Stage/Robot\" of ", "bad.json"}},
    {"TemplateThatContainsItself",
     R"({"objects": [)" EARLY R"({"prefab": "Broken"}]})",
     R"({"name": "Broken", "children": [{"prefab": "Broken", "name": "Again"}]})",
     {"Broken.json: object \"Broken/Again\", field \"prefab\"", "contains itself"}},
    {"AssetThatDoesNotExist",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "text": "missing"}]}]})",
     nullptr,
     {"object \"A\", component Everything, field \"text\"", "TextAsset \"missing\""}},
    {"MalformedJson",
     R"({"objects": [)" EARLY "\n"
     R"({"name": "A",, }]})",
     nullptr,
     {"bad.json: malformed JSON at line 2"}},
    {"NumberBeyondADouble",
     R"({"objects": [)" EARLY R"({"name": "A", "position": [1e400, 0, 0]}]})",
     nullptr,
     {"bad.json: unreadable JSON"}},
    {"NestingTooDeep",
     kTooDeep.c_str(),
     nullptr,
     {"bad.json: object \"N/N/N/", "nest deeper than 64 levels"}},
    {"UnknownComponentField",
     R"({"objects": [)" EARLY R"({"name": "A", "components": [{"type": "Everything",
        "speeed": 1}]}]})",
     nullptr,
     {"object \"A\", component Everything, field \"speeed\": unknown field"}},
    {"UnknownObjectField",
     R"({"objects": [)" EARLY R"({"name": "A", "colour": [1, 1, 1]}]})",
     nullptr,
     {"object \"A\", field \"colour\": unknown field"}},
    {"LayerOutOfRange",
     R"({"objects": [)" EARLY R"({"name": "A", "layer": 40}]})",
     nullptr,
     {"object \"A\", field \"layer\"", "not within 0..31"}},
    {"ObjectWithoutAName",
     R"({"objects": [)" EARLY R"({"name": "A", "children": [{"tag": "x"}]}]})",
     nullptr,
     {"object \"A/#0\", field \"name\""}},
};

TEST_P(SceneLoadErrors, OneMessageWithFileObjectAndFieldAndNothingLeftBehind) {
    const BadContent& c = GetParam();
    const auto dir = scratchDir();
    writeFile(dir / "scenes" / "bad.json", c.scene);
    // Null means that the case needs no template, so the file is left out.
    if (c.template_) writeFile(dir / "prefabs" / "Broken.json", c.template_);
    World w(dir);
    // The counts are taken from the fresh World instead of assuming that it starts empty.
    const size_t objectsBefore = w.engine.objectCount();
    const int scenesBefore = w.scenes->sceneCount();

    EXPECT_FALSE(w.scenes->loadScene("bad"));

    const auto errors = w.errors();
    // Exactly one message: a fault must not set off further errors as the load is given up. The
    // assert also guards errors[0] below.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    for (const auto& piece : c.expected)
        EXPECT_NE(errors[0].find(piece), std::string::npos)
            << "expected \"" << piece << "\" in: " << errors[0];
    // The valid "Early" object must be gone as well, so the object count is back to where it was
    // and no hook was recorded.
    EXPECT_EQ(w.engine.objectCount(), objectsBefore);
    EXPECT_EQ(w.scenes->sceneCount(), scenesBefore);
    EXPECT_TRUE(w.hooks->entries.empty());
    w.frames(2);  // nothing half-built comes alive later either
    EXPECT_TRUE(w.hooks->entries.empty());
    EXPECT_EQ(w.engine.objectCount(), objectsBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneLoadErrors, ::testing::ValuesIn(kBadContent),
                         [](const auto& info) { return std::string(info.param.label); });

// A failed additive load must undo only itself: scene count, object count and active scene stay as
// "main" left them.
TEST(SceneFile, AdditiveLoadOfBadContentLeavesTheOpenScenesAlone) {
    const auto dir = scratchDir();
    writeFile(dir / "scenes" / "main.json", R"({"objects": [{"name": "Keep"}]})");
    writeFile(dir / "scenes" / "level-bad.json",
              R"({"objects": [{"name": "Stage", "components": [{"type": "Target",
                  "value": false}]}]})");
    World w(dir);
    ASSERT_TRUE(w.scenes->loadScene("main"));
    const size_t before = w.engine.objectCount();
    // The outcome is read from the log and the scene list once a frame has passed, not from this
    // call.
    w.scenes->loadSceneAdditive("level-bad");
    w.frames(1);
    EXPECT_EQ(w.scenes->sceneCount(), 1);
    EXPECT_EQ(w.engine.objectCount(), before);
    EXPECT_EQ(w.scenes->activeScene().name, "main");
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_NE(w.errors()[0].find("level-bad.json: object \"Stage\", component Target, "
                                 "field \"value\": expected an integer, got a boolean"),
              std::string::npos)
        << w.errors()[0];
}

// ---------------------------------------------------------------- templates at run time

TEST(Instantiate, AsChildKeepsTheTemplatesLocalPlacement) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    GameObject& parent = w.engine.createObject("Racer");
    // The parent is moved, turned and scaled, so a template placed by world values instead of
    // local ones would fail the checks below.
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    auto prefab = w.resources->load<Prefab>("Crate");
    ASSERT_TRUE(prefab);

    // Clears what was recorded before, so the count further down covers this instantiate call
    // alone.
    w.hooks->entries.clear();
    GameObject* a = instantiate(w.engine, *prefab, &parent);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent(), &parent);
    EXPECT_EQ(a->scene(), parent.scene());
    EXPECT_TRUE(a->isLive());
    // These are the template's own values, untouched by the parent's; the parent shows only in the
    // world position.
    expectVec(a->localPosition(), {0, 1, 0});
    expectVec(a->localEulerAngles(), {0, 45, 0});
    expectVec(a->localScale(), {3, 3, 3});
    // The world placement follows the parent: (0, 1, 0) under scale 2 lifts it by 2.
    expectVec(a->position(), {10, 2, 0});
    // Live at once: the creation steps ran inside the call, with references set.
    EXPECT_EQ(w.hooks->count("create"), 3);
    // Entries without a detail add nothing, so this text proves that exactly one step reported its
    // references and that they were already set.
    std::string seen;
    for (const auto& en : w.hooks->entries) seen += en.detail;
    EXPECT_EQ(seen, "other=Lid target=1");

    // A second copy refers to its own parts, not to the first copy's.
    GameObject* b = instantiate(w.engine, *prefab, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parent(), nullptr);
    // Without a parent the copy becomes a root of the active scene.
    EXPECT_EQ(b->scene(), w.engine.activeScene());
    expectVec(b->localPosition(), {0, 1, 0});
    // Checked on both copies after the second was made: making b must not turn a's reference
    // towards b's Lid.
    EXPECT_EQ(b->getComponent<Everything>()->other.get(), b->find("Lid"));
    EXPECT_EQ(a->getComponent<Everything>()->other.get(), a->find("Lid"));
    const auto roots = w.scenes->rootObjects(w.engine.activeScene());
    EXPECT_NE(std::find(roots.begin(), roots.end(), b), roots.end());
}

// X and its Target are valid and the fault lies in its child, so the test shows that the part
// above the fault is not left behind either.
TEST(Instantiate, BadTemplateLogsOnceAndCreatesNothing) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    Prefab bad;
    bad.file = "inline.json";
    bad.root = nlohmann::json::parse(
        R"({"name": "X", "components": [{"type": "Target"}],
            "children": [{"name": "Y", "components": [{"type": "Everything",
            "other": {"object": "Z"}}]}]})");
    const size_t before = w.engine.objectCount();
    // Loading "main" may have recorded steps of its own, so the log is cleared before the call
    // under test.
    w.hooks->entries.clear();
    EXPECT_EQ(instantiate(w.engine, bad, nullptr), nullptr);
    EXPECT_EQ(w.engine.objectCount(), before);
    EXPECT_TRUE(w.hooks->entries.empty());
    ASSERT_EQ(w.errors().size(), 1u);
    // References inside a template are searched for below its root, so the message names that root
    // and not a scene.
    EXPECT_NE(w.errors()[0].find("inline.json: object \"X/Y\", component Everything, field "
                                 "\"other\": no object \"Z\" below the template's root"),
              std::string::npos)
        << w.errors()[0];
}

// "Pair" holds two instances of another template, so names such as "Lid" occur twice and each
// reference must be resolved within the template that wrote it.
TEST(Instantiate, TemplatesInsideTemplatesResolveTheirOwnReferences) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    auto pair = w.resources->load<Prefab>("Pair");
    ASSERT_TRUE(pair);
    GameObject* p = instantiate(w.engine, *pair, nullptr);
    ASSERT_NE(p, nullptr) << testing::PrintToString(w.errors());
    GameObject* left = p->find("Left");
    GameObject* right = p->find("Right");
    ASSERT_TRUE(left && right);
    expectVec(left->localPosition(), {-1, 0, 0});  // the instance's override
    expectVec(right->localPosition(), {0, 1, 0});  // the inner template's own
    auto* outer = p->getComponent<Everything>();
    // The outer template may reach into an inner instance, here to the Lid of the right one, so
    // the inner trees must exist before the outer references are resolved.
    EXPECT_EQ(outer->other.get(), right->find("Lid"));
    ASSERT_EQ(outer->objects.size(), 2u);
    // The root itself is a valid target, not only the objects below it.
    EXPECT_EQ(outer->objects[0].get(), p);
    EXPECT_EQ(outer->objects[1].get(), left);
    // Each inner copy keeps to its own Lid, even though its sibling has one of the same name.
    EXPECT_EQ(left->getComponent<Everything>()->other.get(), left->find("Lid"));
    EXPECT_EQ(right->getComponent<Everything>()->other.get(), right->find("Lid"));
}

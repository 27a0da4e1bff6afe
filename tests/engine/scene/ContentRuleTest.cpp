// Rules that span a component's fields: checked once the tree is built, before any hook runs,
// with the file, the object, the component and the field in the one message.
#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "engine/scene/SceneLoader.h"

namespace {

using namespace scenetest;

// A span whose end may not come before its start.
struct Span : Behaviour {
    static constexpr const char* kTypeName = "Span";
    int from = 0;
    int to = 0;
    // Leaves a trace in the hook log. An empty log after a failed load proves that no creation
    // step ran.
    void onCreate() override { record(*this, "create"); }
};

struct RuleWorld : World {
    // The type, its fields and its rule are registered on construction, so they are known before a
    // test loads anything.
    RuleWorld() : World(fixtureAssets()) {
        engine.types()
            .component<Span>("Span")
            .field("from", &Span::from)
            .field("to", &Span::to)
            .check([](const Span& s, std::string& field, std::string& why) {
                // Equal ends are allowed: from 2 to 2 passes, from 5 to 3 does not.
                if (s.to >= s.from) return true;
                // Filled in only on failure. The loader puts both strings into its message, here
                // as: field "to": ends before it starts.
                field = "to";
                why = "ends before it starts";
                return false;
            });
    }
    // The text is parsed here, and "spans.json" serves as the file name that messages show. Rule
    // failures come back through error; malformed text would make parse throw instead.
    bool load(const std::string& text, std::string& error) {
        SceneLoader loader(engine);
        return loader.loadDocument(nlohmann::json::parse(text), "spans.json", 0, error);
    }
};

TEST(ContentRule, ABrokenRuleFailsTheLoadNamingTheFieldAndNothingIsBuilt) {
    RuleWorld w;
    const size_t before = w.engine.objectCount();
    std::string error;
    EXPECT_FALSE(w.load(R"({"objects": [
        {"name": "Fine", "components": [{"type": "Span", "from": 1, "to": 2}]},
        {"name": "Pier", "children": [
            {"name": "Deck", "components": [{"type": "Span", "from": 5, "to": 3}]}]}]})",
                        error));
    EXPECT_EQ(error,
              "spans.json: object \"Pier/Deck\", component Span, field \"to\": ends before it "
              "starts");
    // "Fine" is valid and stands before the fault, but it must not remain either: one broken rule
    // rejects the whole document.
    EXPECT_EQ(w.engine.objectCount(), before);
    EXPECT_TRUE(w.hooks->entries.empty());
}

TEST(ContentRule, AKeptRuleLoads) {
    RuleWorld w;
    std::string error;
    // Covers the boundary case where the end equals the start.
    EXPECT_TRUE(w.load(R"({"objects": [{"name": "Fine",
        "components": [{"type": "Span", "from": 2, "to": 2}]}]})",
                       error))
        << error;
    EXPECT_EQ(w.hooks->count("create"), 1);
}

TEST(ContentRule, InsideATemplateTheMessageSaysWhereItWasUsed) {
    RuleWorld w;
    Prefab bad;
    bad.file = "pier.json";
    bad.root = nlohmann::json::parse(
        R"({"name": "Pier", "components": [{"type": "Span", "from": 9, "to": 0}]})");
    // Unlike loadDocument, instantiate has no error string: it returns null and the reason goes to
    // the log, where the checks below read it.
    EXPECT_EQ(instantiate(w.engine, bad, nullptr), nullptr);
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_NE(w.errors()[0].find("pier.json: object \"Pier\", component Span, field \"to\": "
                                 "ends before it starts"),
              std::string::npos)
        << w.errors()[0];
    EXPECT_TRUE(w.hooks->entries.empty());
}

}  // namespace

// The name typed last comes back at the next launch; a bad name file is ignored once.
#include <gtest/gtest.h>

#include <fstream>

#include "ComfortsWorld.h"
#include "engine/core/DataDirLock.h"
#include "game/flow/NameMemory.h"

using namespace testing_world;

namespace {

// The second launch can learn the name only from the directory both share. The inner scope ends
// the first launch before the file is read and the second one starts.
TEST(NameMemory, ATypedNameIsInTheFieldAtTheNextLaunch) {
    const std::filesystem::path dir = testing_files::freshTestDir();
    {
        Launch first(dir);
        EXPECT_EQ(first.play().NameField->text, "") << "a fresh data directory has no name";
        first.play().NameField->focus();
        first.ui().typeText("Märta");
        // This frame runs while the field still has the focus, before blur() takes it away.
        first.frame();
        first.play().NameField->blur();
        first.startRace();
        EXPECT_EQ(first.player().getName(), "Märta");
        EXPECT_EQ(first.warnings(), 0);
    }
    // The whole file must equal the name, so even a trailing newline would fail here. In UTF-8 the
    // ä takes two bytes: five letters, six bytes.
    EXPECT_EQ(testing_files::readFile(dir / game::NameMemory::kFileName), "Märta");
    Launch second(dir);
    EXPECT_EQ(second.play().NameField->text, "Märta");
    ASSERT_TRUE(second.play().NameField->textComponent);
    // The field's own text and the text component that shows it are separate strings, so both are
    // checked.
    EXPECT_EQ(second.play().NameField->textComponent->text, "Märta");
    EXPECT_EQ(second.warnings(), 0);
}

// While another game holds the data directory, the name typed here is used but not kept.
TEST(NameMemory, ASecondGameOnTheFolderKeepsTheNameInMemoryOnly) {
    const std::filesystem::path dir = testing_files::freshTestDir();
    {
        // Declared before the launch, so it is there when the launch opens the folder and, as
        // locals die in reverse order, outlives it.
        const engine::DataDirLock other(dir);
        Launch second(dir);
        second.play().NameField->focus();
        second.ui().typeText("Intruder");
        second.frame();
        second.play().NameField->blur();
        second.startRace();
        EXPECT_EQ(second.player().getName(), "Intruder");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / game::NameMemory::kFileName));
}

TEST(NameMemory, ABadNameFileIsIgnoredWithOneWarning) {
    struct Bad {
        const char* what;
        std::string contents;
    };
    // Each entry breaks a different rule; the last is one byte past kFileLimit.
    const Bad cases[] = {
        {"not UTF-8", std::string("Al\xff\xfe")},
        {"a control character", std::string("Al\nBo")},
        {"longer than the field", std::string(13, 'x')},
        {"oversized", std::string(game::NameMemory::kFileLimit + 1, 'x')},
    };
    for (const Bad& bad : cases) {
        const std::filesystem::path dir = testing_files::freshTestDir();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the launch. Binary mode keeps the "\n" case a single byte on every platform.
        std::ofstream(dir / game::NameMemory::kFileName, std::ios::binary) << bad.contents;
        Launch l(dir);
        EXPECT_EQ(l.play().NameField->text, "") << bad.what;
        EXPECT_EQ(l.warnings(), 1) << bad.what;
        // The bad file stays until a name replaces it; an empty field races as Guest.
        l.startRace();
        EXPECT_EQ(l.player().getName(), "Guest") << bad.what;
    }
}

}  // namespace

namespace {

// Throws on a missing path, which fails the test with that path in the message; ASSERT macros
// can't be used in a function that returns a value.
engine::Rect rectOf(engine::Engine& e, const char* path) {
    engine::GameObject* o = e.find(path);
    if (!o) throw std::runtime_error(std::string("no ") + path);
    return engine::elementRect(*o);
}

TEST(GuidePanel, OnTheFirstLaunchTheNameFieldSitsInTheCardAboveItsButton) {
    const std::filesystem::path dir = testing_files::freshTestDir();
    // Outlives the first launch so the second one's field can be compared with it.
    engine::Rect home;
    {
        Launch first(dir);
        const engine::Rect field = rectOf(first.e(), "Canvas/NameField");
        const engine::Rect card = rectOf(first.e(), "Canvas/Logo/Guide/Card");
        const engine::Rect go = rectOf(first.e(), "Canvas/Logo/Guide/GuideStartButton");
        EXPECT_TRUE(card.contains(field.center()));
        // y grows downwards: the field's bottom edge must lie above the button's top edge.
        EXPECT_LT(field.y + field.h, go.y) << "above the guide's button";
        // The field is the topmost element there: a press on it focuses it.
        EXPECT_EQ(first.ui().elementAt(field.center()), &first.play().NameField->gameObject());
        // Stops the test if the click fails, as home would then be measured with the guide still
        // open.
        ASSERT_TRUE(first.ui().click("GuideStartButton"));
        first.frame();
        home = engine::elementRect(first.play().NameField->gameObject());
        EXPECT_FALSE(card.contains(home.center())) << "back in its own place once dismissed";
    }
    Launch second(dir);
    EXPECT_FALSE(second.play().Guide->activeSelf());
    const engine::Rect field = rectOf(second.e(), "Canvas/NameField");
    EXPECT_FLOAT_EQ(field.y, home.y);
    EXPECT_FLOAT_EQ(field.x, home.x);
}

}  // namespace

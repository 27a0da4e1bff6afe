// Key states, typed text into input fields, and button presses by pointer and by name.
#include <gtest/gtest.h>

#include <stdexcept>

#include "UiFixture.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8.h"
#include "engine/ui/FontCharacters.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiWorld;

namespace {

// ---------------------------------------------------------------- keys

TEST(Keys, HeldBetweenDownAndUpWentDownInOneFrameOnly) {
    UiWorld w;
    // keyDown just queues the press. keyHeld and keyWentDown answer from the state that the last
    // frame's input step left, so a test has to run a frame between sending a key and asking about
    // it.
    w.ui->keyDown("A");  // names are case-blind
    EXPECT_FALSE(w.ui->keyHeld("a")) << "input waits for the frame's input step";
    w.frame();
    EXPECT_TRUE(w.ui->keyHeld("a"));
    EXPECT_TRUE(w.ui->keyWentDown("a"));
    w.ui->keyDown("a");  // a repeat while held is no new press
    w.frame();
    EXPECT_TRUE(w.ui->keyHeld("a"));
    EXPECT_FALSE(w.ui->keyWentDown("a"));
    // A release clears held and raises no went-down of its own, so both queries are false after
    // the next frame.
    w.ui->keyUp("a");
    w.frame();
    EXPECT_FALSE(w.ui->keyHeld("a"));
    EXPECT_FALSE(w.ui->keyWentDown("a"));
}

TEST(Keys, TapWithinOneFrameWentDownButIsNotHeld) {
    UiWorld w;
    // Both changes are taken in by one input step. The press is recorded apart from the held
    // state, so code that polls once a frame still learns of a tap that was over before it looked.
    w.ui->keyDown("r");
    w.ui->keyUp("r");
    w.frame();
    EXPECT_TRUE(w.ui->keyWentDown("r"));
    EXPECT_FALSE(w.ui->keyHeld("r"));
    // A key that was not pressed at all answers false.
    EXPECT_FALSE(w.ui->keyHeld("a"));
}

// Behaviours see this frame's keys in their frame step.
TEST(Keys, FrameStepSeesKeysOfItsFrame) {
    struct Watcher : Behaviour {
        // Set right after addComponent and before the first frame, because onFrame dereferences it
        // without a check.
        UiSystem* ui = nullptr;
        int heldFrames = 0;
        void onFrame() override { heldFrames += ui->keyHeld("a") ? 1 : 0; }
    };
    UiWorld w;
    auto& watcher = w.engine.createObject("w").addComponent<Watcher>();
    watcher.ui = w.ui;
    w.ui->keyDown("a");
    // The press is queued before these three frames and the release before the next two, so 3 of
    // the 5 onFrame calls find the key held.
    w.frames(3);
    w.ui->keyUp("a");
    w.frames(2);
    EXPECT_EQ(watcher.heldFrames, 3);
}

// ---------------------------------------------------------------- input field

struct FieldWorld : UiWorld {
    // Builds a field covering x 100 to 700 and y 100 to 200, which is why the tests tap (150, 150)
    // to focus it. The Image gives the pointer something to hit; the Text laid over it takes no
    // pointer by default, so it does not get in the way.
    FieldWorld() {
        GameObject& o = element("NameField", {100, 100, 600, 100});
        o.addComponent<Image>();
        field = &o.addComponent<InputField>();
        shown = &element("Text", {0, 0, 600, 100}, &o).addComponent<Text>();
        field->textComponent = shown->ref<Text>();
    }
    // Runs a frame after sending the text, so the field has already received it when this returns
    // and the caller can check at once.
    void type(const std::string& s) {
        ui->typeText(s);
        frame();
    }
    // Both pointers are filled in by the constructor and refer to components that belong to the
    // world's objects, so they are good only while those objects exist.
    InputField* field = nullptr;
    Text* shown = nullptr;
};

TEST(InputFieldTyping, GoesToFieldFocusedByPointerDown) {
    FieldWorld w;
    w.type("ignored");
    EXPECT_EQ(w.field->text, "") << "no field has the focus yet";
    w.tap({150, 150});
    EXPECT_TRUE(w.field->focused());
    w.type("Kai");
    w.type(" 7");
    // The exact match also shows that "ignored" was dropped for good and not saved up for the
    // field that got the focus later.
    EXPECT_EQ(w.field->text, "Kai 7");
    EXPECT_EQ(w.shown->text, "Kai 7");
}

TEST(InputFieldTyping, LimitCountsCharactersNotBytes) {
    struct Case {
        std::string typed;
        // Zero means no limit, as the last three cases show.
        int limit;
        std::string kept;
    };
    // Two-, three- and four-byte characters count one each; controls and malformed bytes drop.
    const std::string e2 = "\xC3\xA9", e3 = "\xE6\xB5\xAA", e4 = "\xF0\x9F\x8C\x8A";
    for (const Case& c : {
             // With limit 2, three two-byte characters keep two of them, 4 bytes in all. "a", the
             // four-byte character and "b" fill a limit of 3 with 6 bytes. In the last case
             // neither stray byte begins a complete character, so both go and the "b" after them
             // stays. That literal is split because "b" is a hex digit and would otherwise be read
             // as part of the escape.
             Case{"abcdef", 4, "abcd"},
             Case{e2 + e2 + e2, 2, e2 + e2},
             Case{e3 + e3 + e3, 2, e3 + e3},
             Case{"a" + e4 + "bc", 3, "a" + e4 + "b"},
             Case{"abc", 0, "abc"},
             Case{"a\nb\tc", 0, "abc"},
             Case{"a\xFF\xC3"
                  "b",
                  0, "ab"},
         }) {
        SCOPED_TRACE(c.typed);
        // A new world for each case, so no text or focus carries over from the one before.
        FieldWorld w;
        w.field->characterLimit = c.limit;
        w.tap({150, 150});
        w.type(c.typed);
        EXPECT_EQ(w.field->text, c.kept);
        EXPECT_EQ(w.shown->text, c.kept);
    }
}

// A field given the fonts' characters keeps Latin, Greek and Cyrillic and drops what the
// fonts cannot draw, with no gap left where a dropped character was.
TEST(InputFieldTyping, FontsFilterKeepsOnlyWhatTheFontsDraw) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::string wave = "\xF0\x9F\x8C\x8A", sea = "\xE6\xB5\xB7", arrow = "\xE2\x86\x92";
    // Literals are split wherever a letter after an escape could be read as another hex digit.
    for (const Case& c : {
             Case{"Zo\xC3\xAB Sof\xC3\xAD"
                  "a",
                  "Zo\xC3\xAB Sof\xC3\xAD"
                  "a"},
             Case{"\xCE\xA8\xCF\x89 \xD0\x96\xD1\x83\xD0\xBA \xC8\x98",
                  "\xCE\xA8\xCF\x89 \xD0\x96\xD1\x83\xD0\xBA \xC8\x98"},
             Case{"a" + wave + "b" + sea + "c" + arrow, "abc"},
             Case{"\xCD\xB8x", "x"},  // a gap in the Greek block: no glyph for it
             Case{"\xC2\xA0~\x7F", "\xC2\xA0~"},
         }) {
        SCOPED_TRACE(c.typed);
        FieldWorld w;
        // The filter is opt-in: the limit test sets none, and there the same four-byte character
        // is kept. It is set before typing so that the typed characters pass through it.
        w.field->accepts = fontDraws;
        w.tap({150, 150});
        w.type(c.typed);
        EXPECT_EQ(w.field->text, c.kept);
    }
}

TEST(InputFieldTyping, LimitHoldsAcrossSeveralTypings) {
    FieldWorld w;
    w.field->characterLimit = 3;
    w.tap({150, 150});
    w.type(
        "\xC3\xA9"
        "a");
    // The field already holds two characters in three bytes, so there is room for one more: "b"
    // goes in, "c" and "d" are dropped. Text that is too long is cut to fit, not refused whole.
    w.type("bcd");
    EXPECT_EQ(w.field->text,
              "\xC3\xA9"
              "ab");
    // length() counts characters; the text itself is 4 bytes long here.
    EXPECT_EQ(w.field->length(), 3);
}

TEST(InputFieldTyping, BackspaceRemovesOneWholeCharacter) {
    FieldWorld w;
    w.tap({150, 150});
    w.type("a\xE6\xB5\xAA");
    // One backspace must take all three bytes of the last character. Taking a single byte would
    // leave a broken sequence behind.
    w.ui->keyDown("backspace");
    w.frame();
    EXPECT_EQ(w.field->text, "a");
    EXPECT_EQ(w.shown->text, "a");
    // No keyUp has been sent since the first backspace, so these are repeats. A repeat is no new
    // press for keyWentDown, yet it still deletes. The first one empties the field and the second
    // finds nothing to remove, which must do no harm.
    w.ui->keyDown("backspace");  // held and repeated
    w.ui->keyDown("backspace");
    w.frame();
    EXPECT_EQ(w.field->text, "");
}

TEST(InputFieldTyping, BackspaceOnBrokenTextRemovesWhatOneMarkDrew) {
    FieldWorld w;
    // Drawn as a, one mark for the cut-short E6 B5, b, then two marks for an overlong C0 AF.
    w.field->setText(
        "a\xE6\xB5"
        "b\xC0\xAF");
    // The text after each backspace, from the end: AF goes, then C0, then "b", then E6 and B5
    // together because they drew a single mark, then "a".
    const std::string after[] = {
        "a\xE6\xB5"
        "b\xC0",
        "a\xE6\xB5"
        "b",
        "a\xE6\xB5", "a", ""};
    EXPECT_EQ(w.field->length(), 5);
    for (const std::string& expected : after) {
        w.field->backspace();
        EXPECT_EQ(w.field->text, expected);
        // The count must agree with what is drawn after every step, so that one backspace always
        // matches one visible mark.
        EXPECT_EQ(w.field->length(), int(utf8::decode(w.shown->text).size()));
    }
}

TEST(InputFieldTyping, LoadedOrSetTextIsShown) {
    UiWorld w;
    GameObject& o = w.engine.createUnborn("NameField", nullptr, -1);
    auto& field = o.addComponent<InputField>();
    auto& shown = w.engine.createUnborn("Text", &o, -1).addComponent<Text>();
    // Text and target are written as plain members while the object is not yet alive, so nothing
    // is shown yet. Coming to life is what copies the text to the Text component.
    field.text = "Kai";
    field.textComponent = shown.ref<Text>();
    w.engine.bringToLife(o);
    EXPECT_EQ(shown.text, "Kai");
    // On a living field setText updates the shown text at once, with no frame needed.
    field.setText("Mo");
    EXPECT_EQ(shown.text, "Mo");
}

TEST(InputFieldTyping, KeysTypedIntoAFocusedFieldAreNotHeldKeys) {
    FieldWorld w;
    // A place to tap outside the field: it spans y 1000 to 1900, while the field ends at y 200.
    w.element("pad", {0, 1000, 1080, 900}).addComponent<Recorder>();
    w.tap({150, 150});
    // As a window sends a letter: its key goes down, its text comes, the key comes up later.
    w.ui->keyDown("a");
    w.type("a");
    EXPECT_FALSE(w.ui->keyHeld("a"));
    EXPECT_FALSE(w.ui->keyWentDown("a"));
    // This release belongs to a press that was not recorded as held, and it must pass without
    // effect.
    w.ui->keyUp("a");
    w.ui->keyDown("backspace");
    w.frame();
    EXPECT_EQ(w.field->text, "") << "backspace still deletes";
    EXPECT_FALSE(w.ui->keyHeld("backspace"));

    w.tap({500, 1500});  // the field loses the focus: keys are keys again
    w.ui->keyDown("a");
    w.frame();
    EXPECT_TRUE(w.ui->keyHeld("a"));
    EXPECT_TRUE(w.ui->keyWentDown("a"));
}

TEST(InputFieldTyping, PressElsewhereOrDisablingTakesFocusAway) {
    FieldWorld w;
    w.element("pad", {0, 1000, 1080, 900}).addComponent<Recorder>();
    w.tap({150, 150});
    w.tap({500, 1500});
    EXPECT_FALSE(w.field->focused());
    w.type("x");
    EXPECT_EQ(w.field->text, "");

    w.tap({150, 150});
    // The focus is lost as soon as the object goes inactive; no frame runs before the check.
    w.field->gameObject().setActive(false);
    EXPECT_FALSE(w.field->focused());
}

// ---------------------------------------------------------------- buttons

struct Controller : Behaviour {
    static constexpr const char* kTypeName = "Controller";
    int starts = 0;
    bool fail = false;
    void onStartClicked() {
        // Counted before the throw, so starts is the number of calls, failed ones included.
        ++starts;
        if (fail) throw std::runtime_error("start went wrong");
    }
};

struct ButtonWorld : UiWorld {
    ButtonWorld() {
        // The button knows its operation just by name, so the name has to be registered with the
        // type before a press can find it.
        engine.types()
            .component<Controller>("Controller")
            .operation("onStartClicked", &Controller::onStartClicked);
        controller = &engine.createObject("Play").addComponent<Controller>();
        GameObject& canvas = engine.createObject("Canvas");
        // Spans x 100 to 500 and y 1500 to 1700, so the taps at (300, 1600) land in its middle.
        GameObject& b = element("StartButton", {100, 1500, 400, 200}, &canvas);
        b.addComponent<Image>();
        button = &b.addComponent<Button>();
        // Held as a Behaviour, not as a Controller: the button needs no knowledge of the concrete
        // type, since the registry resolves the operation.
        button->target = controller->ref<Behaviour>();
        button->operation = "onStartClicked";
        element("Label", {0, 0, 400, 200}, &b).addComponent<Text>().text = "START";
    }
    Controller* controller = nullptr;
    Button* button = nullptr;
};

TEST(ButtonPress, DownThenUpInsideCallsTheOperation) {
    ButtonWorld w;
    w.tap({300, 1600});
    EXPECT_EQ(w.controller->starts, 1);

    w.ui->pointerDown(0, {300, 1600});
    // The pointer leaves upwards, to y 1000 where the button starts at 1500, and is released
    // there. The count stays at the 1 from the first tap.
    w.ui->pointerMove(0, {300, 1000});
    w.ui->pointerUp(0, {300, 1000});  // let go outside: no press
    w.frame();
    EXPECT_EQ(w.controller->starts, 1);

    w.button->interactable = false;
    w.tap({300, 1600});
    EXPECT_EQ(w.controller->starts, 1);
}

TEST(ButtonPress, ClickByNamePressesThroughThePointer) {
    ButtonWorld w;
    // True means that the press was sent, not that the operation ran or succeeded; a button with
    // an unknown operation gives true as well.
    EXPECT_TRUE(w.ui->click("StartButton"));
    EXPECT_EQ(w.controller->starts, 0) << "the press is delivered in the input step";
    w.frame();
    EXPECT_EQ(w.controller->starts, 1);
    EXPECT_FALSE(w.ui->click("NoSuchButton"));
    // Label is a child of the button, so the lookup does not climb to a parent that has one.
    EXPECT_FALSE(w.ui->click("Label")) << "an object without a button is no button";
    // Runs the input step to show that the refused clicks queued nothing.
    w.frame();
    EXPECT_EQ(w.controller->starts, 1);
}

TEST(ButtonPress, CoveredHiddenOrDisabledButtonIsNotClicked) {
    enum class Case { Covered, Hidden, Disabled, NotInteractable };
    for (Case c : {Case::Covered, Case::Hidden, Case::Disabled, Case::NotInteractable}) {
        SCOPED_TRACE(static_cast<int>(c));
        ButtonWorld w;
        // Guide is a later root than Canvas and covers the button, so a real pointer would hit
        // Guide. click must refuse for that reason too, not just for the state of the button
        // itself.
        if (c == Case::Covered) w.element("Guide", {0, 0, 1080, 1920}).addComponent<Image>();
        if (c == Case::Hidden) w.button->gameObject().setActive(false);
        if (c == Case::Disabled) w.button->setEnabled(false);
        if (c == Case::NotInteractable) w.button->interactable = false;
        EXPECT_FALSE(w.ui->click("StartButton"));
        w.frame();
        EXPECT_EQ(w.controller->starts, 0);
    }
}

TEST(ButtonPress, UnknownOperationIsLoggedWithTheButtonName) {
    ButtonWorld w;
    // The name is looked up when the press is delivered, not when it is assigned, so the mistake
    // shows up in the log and click still returns true.
    w.button->operation = "onStartClickd";
    EXPECT_TRUE(w.ui->click("StartButton"));
    w.frame();
    EXPECT_EQ(w.controller->starts, 0);
    EXPECT_EQ(w.engine.log().count(LogLevel::Error), 1);
    EXPECT_TRUE(w.engine.log().contains("\"StartButton\""));
    EXPECT_TRUE(w.engine.log().contains("\"onStartClickd\""));
}

TEST(ButtonPress, AnOperationThatThrowsIsLoggedAndTheButtonWorksAgain) {
    ButtonWorld w;
    w.controller->fail = true;
    w.tap({300, 1600});
    EXPECT_EQ(w.controller->starts, 1);
    EXPECT_TRUE(w.engine.log().contains("start went wrong"));
    EXPECT_TRUE(w.engine.log().contains("\"StartButton\""));
    w.controller->fail = false;
    // The exception stayed inside the first press: the frame finished, and the same button can
    // call its operation again.
    w.tap({300, 1600});
    EXPECT_EQ(w.controller->starts, 2);
}

TEST(ButtonPress, MissingTargetIsLoggedWithTheButtonName) {
    ButtonWorld w;
    // The frame after destroy lets the controller go before the click. The button holds a ref to
    // it, so the press finds the target gone and logs that instead of calling into a dead object.
    w.engine.destroy(w.controller->gameObject());
    w.frame();
    w.ui->click("StartButton");
    w.frame();
    EXPECT_EQ(w.engine.log().count(LogLevel::Error), 1);
    EXPECT_TRUE(w.engine.log().contains("\"StartButton\""));
}

}  // namespace

// The event bus: handlers made from declarations, listeners of registered objects, delivery.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"

namespace {

using game::EventManager;
using game::Payload;

std::vector<std::string> calls;  // what handlers and listeners did, in order

// --- handlers of the test's own event names ---

class ThrowingHandler : public game::AEvent<> {
protected:
    // The text of the exception matters: the bus has to catch it and put "boom" into its error
    // line.
    void Run() override {
        calls.push_back("throwing");
        throw std::runtime_error("boom");
    }
};
class QuietHandler : public game::AEvent<> {
protected:
    void Run() override { calls.push_back("quiet"); }
};
class RechargeHandler : public game::AEvent<game::RechargeEventData> {
protected:
    // A payload that holds a null pointer still reaches Run, as a null argument. A send with no
    // payload at all does not get this far.
    void Run(game::RechargeEventData* a) override {
        calls.push_back(a ? "recharge " + a->identifier : "recharge none");
    }
};
// Asks for the base class, so a RechargeEventData is accepted too, while a payload of an unrelated
// type is refused before Run.
class AnyDataHandler : public game::AEvent<game::EventData> {
protected:
    void Run(game::EventData* a) override { calls.push_back(a ? "data" : "data none"); }
};
class TextHandler : public game::AEvent<std::string> {
protected:
    void Run(std::string* a) override { calls.push_back(a ? "text " + *a : "text none"); }
};
class DerivedFromDeclared : public QuietHandler {};  // no declaration of its own
// Gets declared as a handler although it does not derive from AEvent; Init has to turn it away.
class NotAHandler {};

// --- listeners ---

class Listener {
public:
    void onPlain() { calls.push_back("plain"); }
    // "data:none" would show that the bus passed on an empty payload. A plain send is expected to
    // fail for this method instead, so that word must not turn up.
    void onData(const Payload& a) { calls.push_back(a.empty() ? "data:none" : "data:some"); }
    // Two parameters fit neither kind of listener, so registering skips this method and it adds
    // nothing to the count of "Both".
    void onTwo(int, int) { calls.push_back("two"); }
    void onFails() { calls.push_back("listener"); }
    std::function<void()> whilePlain;  // run from inside onHook
    void onHook() {
        calls.push_back("hook");
        if (whilePlain) whilePlain();
    }

    static void declare() {
        using A = game::GEventMethodAttribute;
        A::declare<&Listener::onPlain>("Listener", "onPlain", "Both");
        A::declare<&Listener::onData>("Listener", "onData", "Both");
        A::declare<&Listener::onTwo>("Listener", "onTwo", "Both");
        A::declare<&Listener::onHook>("Listener", "onHook", "Hook");
        A::declare<&Listener::onFails>("Listener", "onFails", "Fails");
    }
};

// The virtual destructor makes the class polymorphic, so the real class of an object can be told
// from a pointer to Base.
class Base {
public:
    virtual ~Base() = default;
    void onOpen() { calls.push_back("base open"); }
    // Not virtual: a call made through Base's declaration would record "base shadowed" even on a
    // Derived. The recorded word therefore tells which declaration was used.
    void onShadowed() { calls.push_back("base shadowed"); }

    static void declare() {
        using A = game::GEventMethodAttribute;
        A::declare<&Base::onOpen>("Base", "onOpen", "Inherit");
        A::declare<&Base::onShadowed>("Base", "onShadowed", "Inherit");
        // Private declarations count for an object of this very class but are not passed on to
        // derived ones.
        A::declare<&Base::onSecret>("Base", "onSecret", "Inherit", game::Visibility::Private);
    }

private:
    void onSecret() { calls.push_back("base secret"); }
};

class Derived : public Base {
public:
    void onShadowed() { calls.push_back("derived shadowed"); }
    static void declare() {
        game::GEventMethodAttribute::declare<&Derived::onShadowed>("Derived", "onShadowed",
                                                                   "Inherit");
        // Without this link the bus would know only Derived's own declaration, and onOpen would
        // not be heard on a Derived.
        game::GEventMethodAttribute::inherits<Derived, Base>();
    }
};

struct Bus : ::testing::Test {
    // Declared before the bus, so it is destroyed after it. Capturing is switched on because
    // errors() and the log checks read the captured lines.
    engine::Engine e{[] {
        engine::EngineOptions o;
        o.captureLog = true;
        o.consoleLevel = engine::LogLevel::Error;
        return o;
    }()};
    std::shared_ptr<EventManager> bus;

    // Runs before each test of the fixture. A class that is already declared is refused, so
    // repeating the handler declarations in one process does not double them.
    void SetUp() override {
        using H = game::GEventAttribute;
        // Declared ahead of QuietHandler for the same event, because handlers run in this order
        // and the failing one has to come first.
        H::declare<ThrowingHandler>("ThrowingHandler", "Fails");
        H::declare<QuietHandler>("QuietHandler", "Fails");
        H::declare<RechargeHandler>("RechargeHandler", "Recharge");
        H::declare<AnyDataHandler>("AnyDataHandler", "Data");
        H::declare<TextHandler>("TextHandler", "Text");
        Listener::declare();
        Base::declare();
        Derived::declare();
        bus = game::MyGame::EventManager(e);
        // Init builds the handler lists from the declarations, so it has to follow them.
        bus->Init();
        // Init itself may log an error, for instance when an earlier test in the process has
        // declared NotAHandler. Clearing here keeps errors() to what the test causes.
        e.log().clearCaptured();
        calls.clear();
    }
    int errors() {
        int n = 0;
        // The comparison adds 1 or 0. Only lines captured since the last clearCaptured() are seen.
        for (const auto& l : e.log().captured()) n += l.level == engine::LogLevel::Error;
        return n;
    }
};

TEST_F(Bus, TestLogsTestOnceAndRefusesAPayload) {
    bus->Send(game::EventName::Test);
    EXPECT_EQ(e.log().countOf("test"), 1);
    EXPECT_EQ(errors(), 0);
    e.log().clearCaptured();
    bus->Send(game::EventName::Test, Payload(std::make_shared<game::EventData>()));
    EXPECT_EQ(e.log().countOf("test"), 0);
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(e.log().contains("not implemented"));
}

TEST_F(Bus, AnUnknownNameDeliversNothingAndLogsNothing) {
    bus->Send("Nobody");
    bus->Send("Nobody", Payload(std::make_shared<int>(3)));
    EXPECT_TRUE(e.log().captured().empty());
    EXPECT_TRUE(calls.empty());
    // Sending must not create an empty list for the name as a side effect.
    EXPECT_FALSE(bus->hasListenerList("Nobody"));
}

TEST_F(Bus, PayloadHandlersConvertOrFail) {
    // One row is one send: the calls it must record and the error lines it must add. A refused
    // conversion shows as no call and one error.
    struct Case {
        const char* event;
        Payload payload;
        std::vector<std::string> calls;
        int errors;
    };
    auto recharge = std::make_shared<game::RechargeEventData>();
    recharge->identifier = "gems";
    const Case cases[] = {
        {"Recharge", Payload(recharge), {"recharge gems"}, 0},
        {"Recharge", Payload(nullptr), {"recharge none"}, 0},
        {"Recharge", Payload(std::make_shared<game::EventData>()), {}, 1},  // not a Recharge
        {"Data", Payload(recharge), {"data"}, 0},                           // a derived class
        {"Data", Payload(std::make_shared<std::string>("x")), {}, 1},
        // A payload held as const converts as its own class.
        {"Text",
         Payload(std::make_shared<const std::string>("held const")),
         {"text held const"},
         0},
        {"Text", Payload(std::make_shared<std::string>("plain")), {"text plain"}, 0},
        {"Text", Payload(std::make_shared<const int>(3)), {}, 1},
    };
    for (const auto& c : cases) {
        calls.clear();
        e.log().clearCaptured();
        bus->Send(c.event, c.payload);
        EXPECT_EQ(calls, c.calls) << c.event;
        EXPECT_EQ(errors(), c.errors) << c.event;
    }
    // Sent without a payload, a payload handler fails as not implemented.
    bus->Send("Recharge");
    EXPECT_TRUE(e.log().contains("handler RechargeHandler failed: not implemented"));
}

// Handlers go first in declaration order, then listeners. The exception from the first costs one
// error line and neither the second handler nor the listener.
TEST_F(Bus, AFailingHandlerDoesNotStopTheRest) {
    auto listener = std::make_shared<Listener>();
    bus->Register(listener);
    bus->Send("Fails");
    EXPECT_EQ(calls, (std::vector<std::string>{"throwing", "quiet", "listener"}));
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(e.log().contains("event \"Fails\": handler ThrowingHandler failed: boom"));
}

TEST_F(Bus, RegisteringTwiceAddsOneRecordAndTwoObjectsTwo) {
    auto a = std::make_shared<Listener>();
    auto b = std::make_shared<Listener>();
    bus->Register(a);
    // The bus recognises the object, so its two records stay two instead of becoming four.
    bus->Register(a);
    EXPECT_EQ(bus->listenerCount("Both"), 2u);  // onPlain and onData; onTwo is skipped
    bus->Register(b);
    EXPECT_EQ(bus->listenerCount("Both"), 4u);
    // Unregistering an object that never registered changes nothing; an emptied list stays.
    bus->Unregister(std::make_shared<Listener>());
    EXPECT_EQ(bus->listenerCount("Both"), 4u);
    // Removes only the two records of this object; the two of the other stay until the next line.
    bus->Unregister(a);
    bus->Unregister(b);
    EXPECT_EQ(bus->listenerCount("Both"), 0u);
    EXPECT_TRUE(bus->hasListenerList("Both"));
}

TEST_F(Bus, EachListenerKindHearsItsOwnSendAndTheOtherFails) {
    auto listener = std::make_shared<Listener>();
    bus->Register(listener);
    bus->Send("Both");
    EXPECT_EQ(calls, (std::vector<std::string>{"plain"}));  // never "two"
    // The send without a payload reaches onPlain, and onData fails for lack of one. With a payload
    // the roles are swapped, and as the log is not cleared in between, the count goes on to 2.
    EXPECT_EQ(errors(), 1);
    calls.clear();
    bus->Send("Both", Payload(std::make_shared<int>(1)));
    EXPECT_EQ(calls, (std::vector<std::string>{"data:some"}));
    EXPECT_EQ(errors(), 2);
    EXPECT_TRUE(e.log().contains("listener Listener::onPlain failed"));
    EXPECT_TRUE(e.log().contains("listener Listener::onData failed"));
}

TEST_F(Bus, InitAgainDropsListenersAndReplacesHandlers) {
    auto listener = std::make_shared<Listener>();
    bus->Register(listener);
    bus->Init();
    EXPECT_EQ(bus->listenerCount("Both"), 0u);
    EXPECT_FALSE(bus->hasListenerList("Both"));
    EXPECT_EQ(bus->handlerCount(game::EventName::Test), 1u);
    // The records are gone, so neither onPlain runs nor onData fails; the object itself is still
    // alive and can be registered again.
    bus->Send("Both");
    EXPECT_TRUE(calls.empty());
    // Another manager's Init clears the shared listener records too; this one keeps its
    // handlers.
    bus->Register(listener);
    game::Singleton<EventManager>::Create();
    EXPECT_EQ(bus->listenerCount("Both"), 0u);
    bus->Send(game::EventName::Test);
    EXPECT_EQ(e.log().countOf("test"), 1);
}

// Each case changes the records from inside the first listener's call. A listener removed before
// its turn is not called, and one added during the send waits for the next: the newcomer case
// gives two hooks, not three.
TEST_F(Bus, ChangesDuringSendAreSafe) {
    struct Case {
        const char* what;
        std::function<void(Listener& self, std::shared_ptr<Listener>& self_,
                           std::shared_ptr<Listener>& other)>
            act;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"unregisters itself",
         [&](Listener&, auto& self, auto&) { bus->Unregister(self); },
         {"hook", "hook"}},
        {"unregisters the next one",
         [&](Listener&, auto&, auto& other) { bus->Unregister(other); },
         {"hook"}},
        {"registers a newcomer",
         [&](Listener&, auto&, auto&) { bus->Register(std::make_shared<Listener>()); },
         {"hook", "hook"}},
        {"runs Init", [&](Listener&, auto&, auto&) { bus->Init(); }, {"hook"}},
        {"frees the next one", [&](Listener&, auto&, auto& other) { other.reset(); }, {"hook"}},
    };
    for (const auto& c : cases) {
        bus->Init();
        calls.clear();
        auto first = std::make_shared<Listener>();
        auto second = std::make_shared<Listener>();
        // The order of registering is the order of delivery, so the object named first is the one
        // that acts while the second still waits.
        bus->Register(first);
        bus->Register(second);
        // Both listeners carry a copy of the same function and share this flag by reference, so
        // the change is made once, by whichever is called first.
        bool done = false;
        first->whilePlain = [&, raw = first.get()] {
            if (done) return;
            done = true;
            c.act(*raw, first, second);
        };
        second->whilePlain = first->whilePlain;
        bus->Send("Hook");
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

TEST_F(Bus, AListenerWhoseObjectIsGoneIsSkippedWithOneError) {
    auto listener = std::make_shared<Listener>();
    bus->Register(listener);
    // This was the last owner: registering does not keep an object alive. The first send reports
    // the dead record and the second stays silent, hence one error for two sends.
    listener.reset();
    bus->Send("Hook");
    bus->Send("Hook");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(e.log().contains("listener Listener::onHook skipped"));
}

TEST_F(Bus, InheritedListenersFollowTheDeclarationRules) {
    auto derived = std::make_shared<Derived>();
    bus->Register(std::shared_ptr<Base>(derived));  // found by the object's own class
    bus->Send("Inherit");
    // Own declaration first; the base's public one; the private one and the shadowed base
    // declaration are not listeners of a Derived.
    EXPECT_EQ(calls, (std::vector<std::string>{"derived shadowed", "base open"}));
    calls.clear();
    auto base = std::make_shared<Base>();
    bus->Register(base);
    bus->Send("Inherit");
    // The Derived was registered earlier, so its two calls come first. The plain Base then adds
    // all three of its own, the private one and the one hidden in Derived included.
    EXPECT_EQ(calls, (std::vector<std::string>{"derived shadowed", "base open", "base open",
                                               "base shadowed", "base secret"}));
}

TEST_F(Bus, HandlerDeclarationsFollowTheRules) {
    // A second declaration of a class is refused; a derived class declared on its own counts
    // once; a class that is no IEvent gets the error line and no handler.
    EXPECT_FALSE(game::GEventAttribute::declare<QuietHandler>("QuietHandler", "Other"));
    // The declaration itself is accepted; the class is turned away only when Init builds the
    // handlers.
    EXPECT_TRUE(game::GEventAttribute::declare<NotAHandler>("NotAHandler", "Odd"));
    bus->Init();
    EXPECT_EQ(e.log().countOf("NotAHandler 没有继承IEvent"), 1);
    EXPECT_EQ(bus->handlerCount("Odd"), 0u);
    EXPECT_EQ(bus->handlerCount("Other"), 0u);
    EXPECT_EQ(bus->handlerCount("Fails"), 2u);  // not DerivedFromDeclared
    (void)sizeof(DerivedFromDeclared);
}

// The accessor keeps its own pointer. Replacing or destroying what the singleton holds must not
// change the bus the game already uses, or its registered listeners would be lost.
TEST(EventManagerAccess, IsMadeOnceAndKeptWhateverSingletonHoldsLater) {
    engine::Engine e;
    auto first = game::MyGame::EventManager(e);
    ASSERT_TRUE(first);
    game::Singleton<EventManager>::Create();
    EXPECT_NE(game::Singleton<EventManager>::Instance(), first);
    EXPECT_EQ(game::MyGame::EventManager(e), first);
    game::Singleton<EventManager>::Destroy();
    EXPECT_EQ(game::MyGame::EventManager(e), first);
}

TEST(EventManagerAccess, LinesWaitForALogAndStopWhenItsEngineGoes) {
    game::Singleton<EventManager>::Create();
    auto bus = game::Singleton<EventManager>::Instance();
    bus->Send(game::EventName::Test);  // no log yet: the line is held
    {
        engine::EngineOptions o;
        o.captureLog = true;
        engine::Engine e(o);
        bus->attachLog(e);
        // Attaching the log writes out the held line, once.
        EXPECT_EQ(e.log().countOf("test"), 1);
    }
    bus->Send(game::EventName::Test);  // the engine is gone: nothing reaches its freed log
    engine::EngineOptions o;
    o.captureLog = true;
    engine::Engine later(o);
    bus->attachLog(later);
    // The line sent between the two engines was held for this one. A count of 2 would mean that
    // the line already given to the first engine was kept as well.
    EXPECT_EQ(later.log().countOf("test"), 1);
}

}  // namespace

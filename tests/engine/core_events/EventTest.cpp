/*
 * Exercises events and the delegates they hold: the order of calls, removal by equality or by
 * token, changes to the list during a raise, and connections that end with their scope. The
 * handlers log short strings through Record into the fixture's vector, which they reach by a
 * global pointer set before each test and cleared after it. Take returns the log and empties it,
 * so an expectation covers only the raises since the previous Take. Plain functions can log this
 * way too, although they have no object to carry the vector.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Event;

// Points at the running test's log and is null outside a test; Record does not check it, so
// handlers may only run between SetUp and TearDown.
std::vector<std::string>* g_Calls = nullptr;

void Record(const std::string& text) {
    g_Calls->push_back(text);
}

// The text shows which object and which method ran: for name "a" and value 7, On logs "a7", Other
// "ao7" and Peek "ac7".
struct Listener {
    std::string name;
    void On(int v) { Record(name + std::to_string(v)); }
    void Other(int v) { Record(name + "o" + std::to_string(v)); }
    void Peek(int v) const { Record(name + "c" + std::to_string(v)); }
};

void FreeA(int v) {
    Record("fa" + std::to_string(v));
}
void FreeB(int v) {
    Record("fb" + std::to_string(v));
}

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { g_Calls = &calls; }
    void TearDown() override { g_Calls = nullptr; }
    // The exchange swaps the contents, not the vector object, so g_Calls stays valid afterwards.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

// Mixes methods, a const method, a free function, a lambda and a ready-made delegate in one event;
// all share a single order. The b listener goes in first, so sorting by name or by kind would
// show.
TEST_F(EventTest, RaiseCallsEveryKindOfHandlerInOrderOfAddition) {
    Event<int> event;
    EXPECT_TRUE(event.IsEmpty());
    event.Raise(0);  // nothing to call
    Listener a{"a"}, b{"b"};
    event.Add(&b, &Listener::On);
    event.Add(FreeA);
    event.AddCallback([](int v) { Record("cb" + std::to_string(v)); });
    event.Add(Event<int>::Delegate::Bind<&Listener::On>(&a));
    event.Add(&a, &Listener::Peek);
    EXPECT_EQ(event.Count(), 5u);
    EXPECT_FALSE(event.IsEmpty());

    event.Raise(7);
    EXPECT_EQ(Take(), (Strings{"b7", "fa7", "cb7", "a7", "ac7"}));

    event.Clear();
    EXPECT_TRUE(event.IsEmpty());
    EXPECT_EQ(event.Count(), 0u);
    event.Raise(8);
    EXPECT_TRUE(Take().empty());
}

struct Sink {
    std::vector<std::string> kept;
    void Take(std::string s) { kept.push_back(std::move(s)); }  // moves from its own copy
};

// Two handlers move the string out of their parameter. Had Raise forwarded its own argument, the
// later handlers would get an emptied string, so each by-value handler needs its own copy.
TEST_F(EventTest, ByValueArgumentsReachEveryHandlerIntact) {
    Event<std::string> event;
    Sink a, b;
    std::string seen;
    event.Add(&a, &Sink::Take);
    event.AddCallback([](std::string s) { std::string stolen = std::move(s); });
    event.Add(&b, &Sink::Take);
    // This one comes last and takes a reference, so it sees the argument as the earlier handlers
    // left it.
    event.AddCallback([&](const std::string& s) { seen = s; });
    const std::string text = "a string long enough to live on the heap";
    event.Raise(text);
    EXPECT_EQ(a.kept, Strings{text});
    EXPECT_EQ(b.kept, Strings{text});
    EXPECT_EQ(seen, text);

    // An event without arguments must work as well.
    Event<> bare;
    int count = 0;
    bare.AddCallback([&] { ++count; });
    bare.Raise();
    EXPECT_EQ(count, 1);
}

struct First {
    int first = 0;
    void F(int v) { first += v; }
};
struct Second {
    int second = 0;
    void G(int v) { second += v; }
};
// The two bases lie at different addresses inside the object, so a pointer to Both has to be
// adjusted before a method of Second can be called on it.
struct Both : First, Second {};

struct Base {
    virtual ~Base() = default;
    virtual void V(int) { Record("base"); }
};
struct Derived : Base {
    void V(int) override { Record("derived"); }
};

// Equality decides what Remove takes out, so the same target must compare equal however it was
// bound: by template or argument, through a derived or a base pointer.
TEST_F(EventTest, DelegatesAreEqualWhenTheyNameTheSameObjectAndFunction) {
    using D = engine::Delegate<int>;
    Listener a{"a"}, b{"b"};
    Both both;
    Derived derived;
    struct Case {
        const char* what;
        D x, y;
        bool equal;
    };
    // A delegate bound to a null object equals an empty one, so it never names a target. The rows
    // with two bases check that the adjusted object pointer, not the one passed in, is compared.
    const Case cases[] = {
        {"same object and method", D::Bind(&a, &Listener::On), D::Bind(&a, &Listener::On), true},
        {"compile-time and run-time binding", D::Bind<&Listener::On>(&a),
         D::Bind(&a, &Listener::On), true},
        {"deduced binding", engine::Bind<&Listener::On>(&a), D::Bind(&a, &Listener::On), true},
        {"same method, other object", D::Bind(&a, &Listener::On), D::Bind(&b, &Listener::On),
         false},
        {"same object, other method", D::Bind(&a, &Listener::On), D::Bind(&a, &Listener::Other),
         false},
        {"const method", D::Bind(&a, &Listener::Peek),
         D::Bind(static_cast<const Listener*>(&a), &Listener::Peek), true},
        {"same free function", D::Bind(FreeA), D::Bind(&FreeA), true},
        {"other free function", D::Bind(FreeA), D::Bind(FreeB), false},
        {"free function and method", D::Bind(FreeA), D::Bind(&a, &Listener::On), false},
        {"empty", D{}, D{}, true},
        {"empty and bound", D{}, D::Bind(FreeA), false},
        {"null object binds nothing", D::Bind(static_cast<Listener*>(nullptr), &Listener::On), D{},
         true},
        {"second base through derived or base pointer", D::Bind(&both, &Second::G),
         D::Bind(static_cast<Second*>(&both), &Second::G), true},
        {"methods of two bases of one object", D::Bind(&both, &First::F),
         D::Bind(&both, &Second::G), false},
        {"virtual through derived or base pointer", D::Bind(&derived, &Base::V),
         D::Bind(static_cast<Base*>(&derived), &Base::V), true},
    };
    for (const Case& c : cases) {
        // Both orders are tried, so the comparison must be symmetric.
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
        EXPECT_EQ(c.y == c.x, c.equal) << c.what;
    }
}

// Each method must reach its own base: with 3 raised, both fields read 3. With an unadjusted
// pointer, G would add to the wrong int.
TEST_F(EventTest, DelegatesCallTheRightSubobjectAndOverride) {
    Both both;
    Derived derived;
    Event<int> event;
    event.Add(&both, &Second::G);
    event.Add(&both, &First::F);
    event.Add(static_cast<Base*>(&derived), &Base::V);
    event.Raise(3);
    EXPECT_EQ(both.first, 3);
    EXPECT_EQ(both.second, 3);
    EXPECT_EQ(Take(), (Strings{"derived"}));

    // Removal is by equality, so the handler can be named through either pointer.
    EXPECT_TRUE(event.Remove(static_cast<Second*>(&both), &Second::G));
    // Added through a Base pointer and removed through a Derived one; the two name the same
    // handler.
    EXPECT_TRUE(event.Remove(&derived, &Base::V));
    EXPECT_EQ(event.Count(), 1u);
}

// Adding a handler twice makes it run twice, and each Remove takes out one entry, searching from
// the end.
TEST_F(EventTest, RemoveTakesTheLastMatchingOccurrenceOnly) {
    Event<int> event;
    Listener a{"a"}, b{"b"};
    event.Add(&a, &Listener::On);
    event.Add(&b, &Listener::On);
    event.Add(&a, &Listener::On);
    event.Raise(1);
    EXPECT_EQ(Take(), (Strings{"a1", "b1", "a1"}));

    EXPECT_TRUE(event.Remove(&a, &Listener::On));
    event.Raise(2);
    EXPECT_EQ(Take(), (Strings{"a2", "b2"}));  // the first "a" stayed in front of "b"

    // Three near misses: right object with another method, right method with another object, and a
    // free function never added. None of them may change the list.
    EXPECT_FALSE(event.Remove(&a, &Listener::Other));
    Listener c{"c"};
    EXPECT_FALSE(event.Remove(&c, &Listener::On));
    EXPECT_FALSE(event.Remove(FreeA));
    EXPECT_EQ(event.Count(), 2u);

    EXPECT_TRUE(event.Remove(&a, &Listener::On));
    EXPECT_FALSE(event.Remove(&a, &Listener::On));
    EXPECT_TRUE(event.Remove(&b, &Listener::On));
    EXPECT_TRUE(event.IsEmpty());
    EXPECT_FALSE(event.Remove(&b, &Listener::On));
}

// Two copies of one lambda cannot be told apart by comparison, so each addition gets its own
// token, which also differs from tokens of another event.
TEST_F(EventTest, CallbacksAreKnownByTheirTokens) {
    Event<int> event, other;
    const auto lambda = [](int v) { Record("x" + std::to_string(v)); };
    const Event<int>::Token t1 = event.AddCallback(lambda);
    const Event<int>::Token t2 = event.AddCallback(lambda);
    const Event<int>::Token foreign = other.AddCallback(lambda);
    EXPECT_TRUE(t1.IsValid());
    EXPECT_NE(t1, t2);
    EXPECT_NE(t1, foreign);
    // A null callback is not stored: the token is invalid and the count stays at 2.
    EXPECT_FALSE(event.AddCallback(nullptr).IsValid());
    EXPECT_EQ(event.Count(), 2u);

    // Neither a token of another event nor a default one removes anything here.
    EXPECT_FALSE(event.Remove(foreign));
    EXPECT_FALSE(event.Remove(Event<int>::Token{}));
    EXPECT_TRUE(event.Contains(t2));
    EXPECT_TRUE(event.Remove(t2));
    EXPECT_FALSE(event.Remove(t2));
    EXPECT_FALSE(event.Contains(t2));
    EXPECT_TRUE(event.Contains(t1));
    EXPECT_TRUE(other.Contains(foreign));

    // Only the entry of t1 is left, so the shared lambda runs once.
    event.Raise(5);
    EXPECT_EQ(Take(), (Strings{"x5"}));
}

// A raise calls the handlers that were present when it began. Removing victim or clearing the list
// does not stop the current round, and adding late does not join it.
TEST_F(EventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<int> event;
    Listener late{"late"}, victim{"victim"};
    // Declared before the callback that captures it by reference; it holds the real token by the
    // time the event is raised.
    engine::EventToken self;
    self = event.AddCallback([&](int v) {
        Record("self" + std::to_string(v));
        event.Remove(self);  // destroys this callback's list entry, not the callback itself
        event.Remove(&victim, &Listener::On);
        event.Add(&late, &Listener::On);
    });
    event.Add(&victim, &Listener::On);
    event.AddCallback([&](int v) {
        Record("clear" + std::to_string(v));
        // Clear also drops the late listener added earlier in the same round. FreeA comes after it
        // and is the only handler left, so the second raise logs just "fa2".
        event.Clear();
        event.Add(FreeA);
    });
    event.AddCallback([](int v) { Record("last" + std::to_string(v)); });

    event.Raise(1);
    EXPECT_EQ(Take(), (Strings{"self1", "victim1", "clear1", "last1"}));
    event.Raise(2);
    EXPECT_EQ(Take(), (Strings{"fa2"}));
}

TEST_F(EventTest, ScopedConnectionRemovesItsHandlerOnce) {
    Event<int> event;
    Listener a{"a"};
    {
        engine::ScopedConnection outer;
        {
            engine::ScopedConnection inner = event.AddScoped(&a, &Listener::On);
            engine::ScopedConnection cb =
                event.AddScopedCallback([](int v) { Record("cb" + std::to_string(v)); });
            EXPECT_EQ(event.Count(), 2u);
            // Ownership moves to outer, so the end of the inner scope removes only the callback
            // and the count goes from 2 to 1. The listener goes when outer ends.
            outer = std::move(inner);
            EXPECT_FALSE(inner.IsConnected());  // NOLINT(bugprone-use-after-move)
        }
        EXPECT_EQ(event.Count(), 1u);
        event.Raise(1);
        EXPECT_EQ(Take(), (Strings{"a1"}));
    }
    EXPECT_TRUE(event.IsEmpty());

    engine::ScopedConnection kept = event.AddScoped(&a, &Listener::On);
    // Release gives up the connection without removing the handler, so the Disconnect after it has
    // nothing to do and the count stays at 1.
    kept.Release();
    kept.Disconnect();
    EXPECT_EQ(event.Count(), 1u);
}

}  // namespace

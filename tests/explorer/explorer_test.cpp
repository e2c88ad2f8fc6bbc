/*
 * Builds small models from text or fixture files, explores them and checks verdicts, state counts,
 * path lengths and refusal messages. one_component and two_components wrap a body in a full
 * package with its target line, so that a case spells out only the parts under test.
 * Model::from_text or Model::from_file makes the model, explore enumerates its states, and replay
 * follows a given list of steps on it. Expected counts cover the whole state space, not just the
 * part before the first target, except where a state limit cuts the enumeration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/explorer/bip_explorer.h"

namespace {

using namespace tarnwick::explorer;

// The macro must expand to a string literal, since it is joined with the next literal at compile
// time.
const std::string models_dir = TARNWICK_TEST_DATA "/src/models";

// Component w of type W with the given body, its port p alone on connector go.
std::string one_component(const std::string& body, const std::string& target) {
    // The body has to declare port p itself, because connector go refers to w.p, and each of its
    // lines must end with a newline. Three lines stand before the body; the line number expected
    // in RefusesWhatItCannotInterpret counts them. The target may be a list such as "w.t, w.s".
    return "package T\n"
           "  port type Value_t(int v)\n"
           "  atom type W()\n" +
           body +
           "  end\n"
           "  connector type Solo_t(Value_t p)\n"
           "    define p\n"
           "  end\n"
           "  compound type Top()\n"
           "    component W w()\n"
           "    connector Solo_t go(w.p)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (" +
           target + ")\n";
}

// Sender a (place s0, value x = 1) and receiver b (place r0, value y = 0) on connector k.
std::string two_components(const std::string& sender, const std::string& receiver,
                           const std::string& interaction, const std::string& target) {
    // Port p carries x and port q carries y, so in the interaction text s.v means the sender's x
    // and r.v the receiver's y. An empty interaction leaves the connector with neither guard nor
    // transfer.
    return "package T\n"
           "  port type Value_t(int v)\n"
           "  atom type S()\n"
           "    data int x\n"
           "    export port Value_t p(x)\n" +
           sender +
           "  end\n"
           "  atom type R()\n"
           "    data int y\n"
           "    export port Value_t q(y)\n" +
           receiver +
           "  end\n"
           "  connector type Pass_t(Value_t s, Value_t r)\n"
           "    define s r\n" +
           interaction +
           "  end\n"
           "  compound type Top()\n"
           "    component S a()\n"
           "    component R b()\n"
           "    connector Pass_t k(a.p, b.q)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (" +
           target + ")\n";
}

// Alone this gives four states at s, with x from 0 to 3, because the guard stops the loop at 3.
// The edge on p is left out so that each case can append one with its own guard.
const std::string counter_body = "    data int x\n"
                                 "    export port Value_t p(x)\n"
                                 "    place s, t\n"
                                 "    initial to s do { x = 0; }\n"
                                 "    internal from s to s provided (x < 3) do { x = x + 1; }\n";

// x is 1 when the connector looks at it and 10 once the sender's action has run, so a guard or
// transfer shows by its result which of the two it read.
const std::string transfer_sender = "    place s0, s1\n"
                                    "    initial to s0 do { x = 1; }\n"
                                    "    on p from s0 to s1 do { x = x * 10; }\n";
// The receiver's guard reads y before the transfer; its action reads y after it.
const std::string transfer_receiver = "    place r0, r1, four, two\n"
                                      "    initial to r0 do { y = 0; }\n"
                                      "    on q from r0 to r1 provided (y == 0) do { y = y * 2; }\n"
                                      "    internal from r1 to four provided (y == 4)\n"
                                      "    internal from r1 to two provided (y == 2)\n";
// Read from the state before the step, s.v is 1 and y becomes 2; the receiver's action then
// doubles it to 4, which opens the edge to four. Were the actions run first, y would be 0 * 2 = 0
// and then 2, or 11 with the sender's new x, and four would stay out of reach.
const std::string transfer_interaction = "    on s r provided (s.v == 1) down { r.v = s.v + 1; }\n";

struct Case {
    const char* name;
    std::string text;
    // Reachable means that a target place is met in at least one state found.
    Verdict verdict;
    // Counts distinct combinations of places and values. Finding a target does not end the count:
    // with w.s as target the initial state already matches, yet all 5 states are expected.
    std::size_t states;
    // Number of steps after the initial action, so it is 0 when the initial state is a target. It
    // is also 0 when no target is found and the path is empty.
    std::size_t path_length;
};

TEST(Explorer, CountsStatesAndFindsShortestPaths) {
    // The counter visits (s,0) to (s,3) and then (t,3): 5 states, and 3 internal steps plus p make
    // a path of 4. In the literal case 010 counts as decimal ten, since 31 + 10 + 12 = 53, and
    // subtraction groups to the left: (10 - 3) - 4 = 3. A false condition without else leaves x at
    // 0, so u is reached. With the guard s.v == 10 the connector never fires, because x is still 1
    // before the step, and only the initial state remains.
    const std::vector<Case> cases = {
        {"counter reaching the guard",
         one_component(counter_body + "    on p from s to t provided (x == 3)\n", "w.t"),
         Verdict::Reachable, 5, 4},
        {"guard never holding",
         one_component(counter_body + "    on p from s to t provided (x == 4)\n", "w.t"),
         Verdict::Unreachable, 4, 0},
        {"initial state as target",
         one_component(counter_body + "    on p from s to t provided (x == 3)\n", "w.s"),
         Verdict::Reachable, 5, 0},
        {"either of two target places",
         one_component(counter_body + "    on p from s to t provided (x == 3)\n", "w.t, w.s"),
         Verdict::Reachable, 5, 0},
        {"division truncating toward zero",
         one_component("    data int x\n"
                       "    data int y\n"
                       "    export port Value_t p(x)\n"
                       "    place s, t\n"
                       "    initial to s do { x = -7 / 2; y = 7 / -2; }\n"
                       "    on p from s to t provided (x == -3 && y == -3)\n",
                       "w.t"),
         Verdict::Reachable, 2, 1},
        {"hexadecimal, leading zero, suffix and operator grouping",
         one_component("    data int x\n"
                       "    data int y\n"
                       "    export port Value_t p(x)\n"
                       "    place s, t\n"
                       "    initial to s do { x = 0x1F + 010 + 12u; y = 10 - 3 - 2 * 2; }\n"
                       "    on p from s to t provided (x == 53 && y == 3)\n",
                       "w.t"),
         Verdict::Reachable, 2, 1},
        // (0,F) (1,T) (1,F) (2,T) (2,F) (3,T) at s, then (2,F) at t.
        {"Boolean data",
         one_component("    data int x\n"
                       "    data bool b\n"
                       "    export port Value_t p(x)\n"
                       "    place s, t\n"
                       "    initial to s do { x = 0; b = false; }\n"
                       "    internal from s to s provided (!b) do { b = true; x = x + 1; }\n"
                       "    internal from s to s provided (b && x < 3) do { b = false; }\n"
                       "    on p from s to t provided (x == 2 && b == false)\n",
                       "w.t"),
         Verdict::Reachable, 7, 5},
        {"conditional without else and a false condition",
         one_component("    data int x\n"
                       "    export port Value_t p(x)\n"
                       "    place s, t, u\n"
                       "    initial to s do { x = 0; }\n"
                       "    on p from s to t do { if (x == 1) then x = 9; fi }\n"
                       "    internal from t to u provided (x == 0)\n",
                       "w.u"),
         Verdict::Reachable, 3, 2},
        {"down action before the component actions",
         two_components(transfer_sender, transfer_receiver, transfer_interaction, "b.four"),
         Verdict::Reachable, 3, 2},
        {"component actions not before the down action",
         two_components(transfer_sender, transfer_receiver, transfer_interaction, "b.two"),
         Verdict::Unreachable, 3, 0},
        {"connector guard over the state before the step",
         two_components(transfer_sender, transfer_receiver,
                        "    on s r provided (s.v == 10) down { r.v = s.v + 1; }\n", "b.r1"),
         Verdict::Unreachable, 1, 0},
        {"connector without interaction part",
         two_components(transfer_sender, transfer_receiver, "", "a.s1, b.r1"), Verdict::Reachable,
         2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = explore(Model::from_text(c.text));
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.states, c.states);
        // No limit is set here, so the count must come from an enumeration that ran to its end.
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(result.path.size(), c.path_length);
    }
}

// Counts worked out by hand for fixtures: the handshake's nine pairs of places and values, the
// philosophers' cyclic arrangements of think, hungry and eat in which no fork is held twice
// (the trace of the third and fourth power of the neighbour matrix), the token ring's twelve
// steps before its hop counts repeat.
TEST(Explorer, CountsStatesOfFixtures) {
    const std::vector<std::pair<const char*, std::size_t>> counts = {
        {"handshake_safe.bip", 9}, {"alternatives.bip", 5},    {"counters_safe.bip", 10},
        {"visibility.bip", 9},     {"philosophers_3.bip", 14}, {"philosophers_4.bip", 34},
        {"token_ring_3.bip", 12},
    };
    // Only the state count is compared. Changing one of these models means working out its number
    // again by hand.
    for (const auto& [file, states] : counts) {
        SCOPED_TRACE(file);
        EXPECT_EQ(explore(Model::from_file(models_dir + "/" + file)).states, states);
    }
}

TEST(Explorer, NamesTheStepsOfAPath) {
    const Result result = explore(Model::from_file(models_dir + "/internal_alone.bip"));
    // Stops the test if the length is wrong, since the next lines index the path.
    ASSERT_EQ(result.path.size(), 2u);
    EXPECT_EQ(to_string(result.path[0]), "internal w: a0 -> a1");
    EXPECT_EQ(to_string(result.path[1]), "meet (w.p: a1 -> a2, e.q: b0 -> b1)");
    EXPECT_EQ(result.path[1].kind, Step::Kind::Interaction);
    EXPECT_EQ(result.path[1].connector, "meet");
    // Parts of a step that were not given are left open: without moves only the connector's name
    // is printed, and an internal step without a component shows stars.
    EXPECT_EQ(to_string(Step::interaction("k")), "k");
    EXPECT_EQ(to_string(Step::internal("")), "internal *: * -> *");
}

std::string error_of(const std::string& text) {
    // Building and exploring both stand in the try block, so an error counts whether it arises on
    // reading the text or only when an edge is evaluated. If nothing is thrown the empty result
    // contains none of the expected messages, and the test fails.
    try {
        explore(Model::from_text(text));
    } catch (const ExplorerError& error) {
        return error.what();
    }
    return "";
}

TEST(Explorer, RefusesWhatItCannotInterpret) {
    // Declares one variable of each kind and a second int, but assigns only what initial names.
    // That is how the case that reads y gets a variable without a value.
    const auto component = [](const std::string& initial, const std::string& rest) {
        return one_component("    data int x\n"
                             "    data int y\n"
                             "    data bool b\n"
                             "    data float f\n"
                             "    export port Value_t p(x)\n"
                             "    place s, t\n"
                             "    initial to s do { " +
                                 initial + " }\n" + rest,
                             "w.t");
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {component("x = 1; y = 0;", "    internal from s to t do { x = x / y; }\n"),
         "model.bip:11: w: division by zero"},
        {component("f = 1.5; x = 0;", "    internal from s to t provided (f / x > 0)\n"),
         "division by zero"},
        {component("x = 1;", "    internal from s to t provided (y > 0)\n"),
         "w.y is read before it is assigned"},
        {component("f = 1.0e99999;", "    internal from s to t\n"), "out of range"},
        {component("x = 0.5;", "    internal from s to t\n"),
         "a float value is assigned to an int variable"},
        // Kinds that do not fit are type errors.
        {component("x = true;", "    internal from s to t\n"),
         "a bool value is assigned to an int variable"},
        {component("x = 1;", "    internal from s to t provided (x)\n"), "the guard is a number"},
        {component("x = 1; b = true;", "    internal from s to t provided (x == b)\n"),
         "a bool is compared with a number"},
        {component("x = 1; b = true;", "    internal from s to t do { x = x + b; }\n"),
         "an operand of an arithmetic operator is a bool"},
        {component("x = 1;", "    internal from s to t do { z = 1; }\n"), "type errors"},
        {"package P atom", "cannot be parsed"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(message);
        // The message need only occur within the error text, so a case may leave out the leading
        // file name, line and component.
        EXPECT_NE(error_of(text).find(message), std::string::npos) << error_of(text);
    }
}

// Integers are those of mathematics, floats the rational numbers their decimal texts denote:
// nothing wraps and nothing is rounded.
TEST(Explorer, IntegersAreUnboundedAndFloatsExact) {
    // Returns whether the guard holds right after the initial action. The guarded edge is the only
    // one leaving s0, so goal is reached in one step or not at all.
    const auto reaches = [](const std::string& data, const std::string& initial,
                            const std::string& guard) {
        // An empty data string leaves just a blank line in the model.
        const std::string text = one_component("    data int x\n    " + data +
                                                   "\n"
                                                   "    export port Value_t p(x)\n"
                                                   "    place s0, goal\n"
                                                   "    initial to s0 do { " +
                                                   initial +
                                                   " }\n"
                                                   "    on p from s0 to goal provided (" +
                                                   guard + ")\n",
                                               "w.goal");
        return explore(Model::from_text(text)).verdict == Verdict::Reachable;
    };
    // The integer rows pass the usual machine limits: 46341 * 46341 = 2147488281 is just above the
    // largest signed 32-bit value, and 9223372036854775807 is the largest signed 64-bit one. A
    // product that wrapped would give a wrong quotient or sign.
    const struct {
        // Whether a division truncates depends on the types of its operands, not on where the
        // result goes. f = 1 / 3 divides two ints and stores 0, while f = 1.0 / 3.0 keeps an exact
        // third. After f = x with x = 7, f / 2 is 3.5 but x / 2 is 3. Likewise x / 2 + f with x =
        // -7 and f = 0.5 is -3 + 0.5 = -2.5.
        std::string data, initial, guard;
        // Two rows expect false, so that a comparison which rounded nearby values to the same
        // number would be noticed: 0.1 against 0.1000001, and 123456789.123456789 against a value
        // one digit longer. In binary doubles 0.1 + 0.2 == 0.3 would fail and 1.0e-400 would
        // become 0.
        bool reachable;
    } cases[] = {
        {"", "x = 1;", "(65536 * 65536) > 0", true},
        {"", "x = 1;", "((46341 * 46341) / 46341) == 46341", true},
        {"", "x = 1;", "((2147483646 * 2147483646) / 2147483646) == 2147483646", true},
        {"", "x = 1;", "((2147483646 * 2147483646) * (2147483646 * 4)) > 0", true},
        {"", "x = 9223372036854775807; x = x + 1;", "x > 9223372036854775807", true},
        {"", "x = -9223372036854775807 - 1; x = x / -1;", "x > 0", true},
        {"", "x = -7;", "x / 2 == -3 && x / -2 == 3 && 7 / -2 == -3", true},
        {"data float f", "f = 1.0000001;", "f > 1.0", true},
        {"data float f", "f = 0.5;", "f > 0.4", true},
        {"data float f", "f = 0.5;", "f < 0.6", true},
        {"data float f", "f = 0.1;", "f == 0.1", true},
        {"data float f", "f = 0.1;", "f == 0.1000001", false},
        {"data float f", "f = 1.0e-400;", "f > 0.0 && f * 1.0e400 == 1", true},
        {"data float f", "f = 0.00001;", "f == 1.0e-5 && f < 1.00000001e-5", true},
        {"data float f", "f = 1.0 / 3.0;", "f * 3 == 1", true},
        {"data float f", "f = 1 / 3;", "f == 0", true},
        {"data float f", "x = 7; f = x; f = f / 2;", "f == 3.5 && x / 2 == 3", true},
        {"data float f", "x = -7; f = 0.5;", "x / 2 + f == -2.5", true},
        {"data float f", "f = 0.1 + 0.2;", "f == 0.3", true},
        {"data float f", "f = 123456789.123456789f;", "f > 123456789.1234567891", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data + " / " + c.initial + " / " + c.guard);
        EXPECT_EQ(reaches(c.data, c.initial, c.guard), c.reachable);
    }
}

TEST(Explorer, StopsAboveTheStateLimit) {
    // x grows without end, so only the limit can stop the enumeration. The target still lies
    // within it: three internal steps to x = 3, then p.
    const std::string unbounded = "    data int x\n"
                                  "    export port Value_t p(x)\n"
                                  "    place s, t\n"
                                  "    initial to s do { x = 0; }\n"
                                  "    internal from s to s do { x = x + 1; }\n"
                                  "    on p from s to t provided (x == 3)\n";
    Options options;
    options.state_limit = 10;

    const Result cut = explore(Model::from_text(one_component(unbounded, "w.t")), options);
    // Reachable once a target is found, though the enumeration stops incomplete.
    EXPECT_EQ(cut.verdict, Verdict::Reachable);
    EXPECT_FALSE(cut.complete);
    // The state that passes the limit is counted too: 10 + 1.
    EXPECT_EQ(cut.states, 11u);
    EXPECT_EQ(cut.path.size(), 4u);

    // x never falls below 0, so no target turns up among the states seen. The verdict must not be
    // Unreachable, because the states beyond the limit were not looked at.
    const std::string never = "    data int x\n"
                              "    export port Value_t p(x)\n"
                              "    place s, t\n"
                              "    initial to s do { x = 0; }\n"
                              "    internal from s to s do { x = x + 1; }\n"
                              "    on p from s to t provided (x < 0)\n";
    const Result exceeded = explore(Model::from_text(one_component(never, "w.t")), options);
    EXPECT_EQ(exceeded.verdict, Verdict::StateLimitExceeded);
    EXPECT_FALSE(exceeded.complete);
    EXPECT_EQ(exceeded.states, 11u);
    EXPECT_TRUE(exceeded.path.empty());
    EXPECT_EQ(to_string(exceeded.verdict), "state limit exceeded");

    // Zero is a real limit, not a sign for none: the initial state already exceeds it.
    options.state_limit = 0;
    EXPECT_EQ(explore(Model::from_text(one_component(never, "w.t")), options).verdict,
              Verdict::StateLimitExceeded);
}

TEST(Replay, TakesTheStepsAsCounterexamplesNameThem) {
    // The models are locals declared before the cases, which hold references to them and must not
    // outlive them.
    const Model visibility = Model::from_file(models_dir + "/visibility.bip");
    const Model alternatives = Model::from_file(models_dir + "/alternatives.bip");
    const Model internal = Model::from_file(models_dir + "/internal_alone.bip");
    // Moves component l on port p from a0 to a2. Naming this move rules out the other alternative
    // of connector both.
    const Move left_second{"l", "p", "a0", "a2"};
    struct Replayed {
        const char* name;
        const Model& model;
        // A step may leave parts open: an interaction without moves, or an internal step with an
        // empty component name, stands for whichever matching step the model offers.
        std::vector<Step> path;
        bool executable;
        // Judged on the state after the last step. With "one too many", cp and cq reach the target
        // but the second cq leaves it, so the path runs and still misses.
        bool reaches_target;
        // Zero-based index of the first step that could not be taken; in rows that are executable
        // the 0 is only a filler.
        std::size_t failed_step;
    };
    // A connector the model does not have, such as cr, makes its step fail at index 1 instead of
    // raising an error. A move from a1 fails at index 0 because a is not there yet, and meet fails
    // until w has made its internal move. An empty path always runs, so its result rests on the
    // initial state alone.
    const std::vector<Replayed> cases = {
        {"names only",
         visibility,
         {Step::interaction("cq"), Step::interaction("cp")},
         true,
         true,
         0},
        {"full moves",
         visibility,
         {Step::interaction("cp", {{"a", "p", "a0", "a1"}}),
          Step::interaction("cq", {{"b", "q", "b0", "b1"}})},
         true,
         true,
         0},
        {"one too many",
         visibility,
         {Step::interaction("cp"), Step::interaction("cq"), Step::interaction("cq")},
         true,
         false,
         0},
        {"unknown connector",
         visibility,
         {Step::interaction("cp"), Step::interaction("cr")},
         false,
         false,
         1},
        {"wrong place",
         visibility,
         {Step::interaction("cp", {{"a", "p", "a1", "a2"}})},
         false,
         false,
         0},
        {"either alternative", alternatives, {Step::interaction("both")}, true, true, 0},
        {"one alternative fixed",
         alternatives,
         {Step::interaction("both", {left_second})},
         true,
         false,
         0},
        {"internal by component",
         internal,
         {Step::internal("w"), Step::interaction("meet")},
         true,
         true,
         0},
        {"internal of any component",
         internal,
         {Step::internal(""), Step::interaction("meet")},
         true,
         true,
         0},
        {"internal of the wrong component", internal, {Step::internal("e")}, false, false, 0},
        {"interaction not yet offered", internal, {Step::interaction("meet")}, false, false, 0},
        {"empty path, initial state no target", internal, {}, true, false, 0},
    };
    for (const Replayed& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayResult result = replay(c.model, c.path);
        EXPECT_EQ(result.executable, c.executable);
        EXPECT_EQ(result.reaches_target, c.reaches_target);
        EXPECT_EQ(result.ok(), c.executable && c.reaches_target);
        // The index has a meaning only when a step was refused, so it is not compared otherwise.
        if (!c.executable) {
            EXPECT_EQ(result.failed_step, c.failed_step);
        }
    }
}

} // namespace

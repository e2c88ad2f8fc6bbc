// Traces: the language and its sections, steps and values, iteration, loopbacks, emptiness and
// completeness, and the failures a wrong use meets.

#include "tests/core/trace/trace_env.h"

#include "core/trace/Trace_private.h"

#include <string>
#include <vector>

namespace {

// Exercises the trace interface on the fixture model, with one area of behaviour per test. The
// helpers turn iterators and node lists into vectors of text that keep their order, so one
// comparison checks both content and order. Wrong uses run inside error_of, which gives back the
// failure text to search. Diagnostics are read with take_errors, which also empties them, so a
// test drains old output before the call whose output it compares.
class TraceTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }

public:
    // The (symbol, value) pairs the step iterator gives, as text.
    std::vector<std::string> pairs(Trace_ptr trace, TraceIter step, TraceIteratorType filter) {
        std::vector<std::string> result;
        TraceStepIter iter = Trace_step_iter(trace, step, filter);
        node_ptr symbol;
        node_ptr value;
        // The fetch fills both nodes and returns false at the end, so they are read only after a
        // successful fetch. Unassigned symbols do not appear in the result.
        while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
            result.push_back(text(symbol) + "=" + text(value));
        }
        return result;
    }
    std::vector<std::string> symbols(Trace_ptr trace, TraceIteratorType filter) {
        std::vector<std::string> result;
        // Walks the language and not a step, so symbols are listed whether or not they have
        // values.
        TraceSymbolsIter iter = Trace_symbols_iter(trace, filter);
        node_ptr symbol;
        while (Trace_symbols_iter_fetch(&iter, &symbol)) {
            result.push_back(text(symbol));
        }
        return result;
    }
    std::vector<std::string> texts(NodeList_ptr list) {
        std::vector<std::string> result;
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            result.push_back(text(NodeList_get_elem_at(list, it)));
        }
        return result;
    }
};

// Lets an expected list be written as Texts({...}) in a macro. The parentheses keep its commas
// inside one macro argument, where a bare braced list would be split.
typedef std::vector<std::string> Texts;

TEST_F(TraceTest, ANewTraceHasOneEmptyUnregisteredThawedStep) {
    Trace_ptr trace = new_trace();
    // Length counts transitions, so a trace with its single initial step has length 0, and its
    // first and last iterators are the same.
    EXPECT_EQ(0, Trace_get_length(trace));
    EXPECT_EQ(-1, Trace_get_id(trace));
    EXPECT_FALSE(Trace_is_registered(trace));
    EXPECT_TRUE(Trace_is_thawed(trace));
    EXPECT_TRUE(Trace_is_empty(trace));
    EXPECT_EQ(Trace_first_iter(trace), Trace_last_iter(trace));
    EXPECT_TRUE(TraceIter_is_end(TraceIter_get_next(Trace_first_iter(trace))));
    EXPECT_STREQ("test", Trace_get_desc(trace));
    // A null description is accepted and reads back as a fixed text rather than as null.
    Trace_set_desc(trace, nullptr);
    EXPECT_STREQ("<generic trace>", Trace_get_desc(trace));
    EXPECT_FALSE(Trace_is_volatile(trace));
    EXPECT_NE(st, Trace_get_symb_table(trace));

    TraceIter second = Trace_append_step(trace);
    // One append gives two steps and one transition, hence length 1.
    EXPECT_EQ(1, Trace_get_length(trace));
    EXPECT_EQ(second, Trace_last_iter(trace));
    EXPECT_EQ(Trace_first_iter(trace), TraceIter_get_prev(second));
    // One step, but a state value: not empty.
    Trace_ptr other = new_trace();
    EXPECT_TRUE(Trace_step_put_value(other, Trace_first_iter(other), qname("x"), num(1)));
    EXPECT_FALSE(Trace_is_empty(other));

    // The last argument makes the trace volatile. Such a trace uses the given symbol table itself,
    // while the non-volatile one above has a table of its own.
    Trace_ptr shared =
        keep_trace(Trace_create(st, nullptr, TRACE_TYPE_SIMULATION, model_symbols(), true));
    EXPECT_TRUE(Trace_is_volatile(shared));
    EXPECT_EQ(st, Trace_get_symb_table(shared));
}

TEST_F(TraceTest, TypesReadAsTheirTexts) {
    const std::pair<TraceType, const char*> cases[] = {
        {TRACE_TYPE_UNSPECIFIED, "Unspecified"},
        {TRACE_TYPE_CNTEXAMPLE, "Counterexample"},
        {TRACE_TYPE_SIMULATION, "Simulation"},
        {TRACE_TYPE_EXECUTION, "Execution"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.second, TraceType_to_string(env, c.first));
    }
    // The cast makes a value that matches none of the types. It must fail with an error that names
    // the number, not return some default text.
    EXPECT_NE(std::string::npos, error_of([&] {
                                     TraceType_to_string(env, (TraceType)7);
                                 }).find("unexpected trace type. (7)"));
}

TEST_F(TraceTest, SymbolsFallIntoTheSectionsOfTheirCategories) {
    Trace_ptr trace = new_trace();
    EXPECT_EQ(Texts({"f"}), symbols(trace, TRACE_FILTER_FROZEN_VARS));
    EXPECT_EQ(Texts({"x", "b", "w", "e", "__h", "m.v"}), symbols(trace, TRACE_FILTER_STATE_VARS));
    EXPECT_EQ(Texts({"i"}), symbols(trace, TRACE_FILTER_INPUT_VARS));
    const std::pair<TraceIteratorType, Texts> defines[] = {
        {TRACE_FILTER_STATE_DEFINES, {"sd", "m.out", "m.__secret"}},
        {TRACE_FILTER_INPUT_DEFINES, {"idf"}},
        {TRACE_FILTER_STATE_INPUT_DEFINES, {"sid"}},
        {1u << TRACE_SECTION_NEXT_DEFINE, {"nd"}},
        {1u << TRACE_SECTION_STATE_NEXT_DEFINE, {"snd"}},
        {1u << TRACE_SECTION_INPUT_NEXT_DEFINE, {"ind"}},
        {1u << TRACE_SECTION_STATE_INPUT_NEXT_DEFINE, {"sind"}},
    };
    for (const auto& c : defines) {
        EXPECT_EQ(c.second, symbols(trace, c.first)) << c.first;
    }
    // Sections ascending, language order within each.
    EXPECT_EQ(Texts({"f", "x", "b", "w", "e", "__h", "m.v", "i"}),
              symbols(trace, TRACE_FILTER_ALL_VARS));
    EXPECT_EQ(Texts({"idf", "sid", "nd", "snd", "ind", "sind"}),
              symbols(trace, TRACE_FILTER_TRANSITION_DEFINES));
    // Compared with the transition defines above, this filter leaves out idf, the define over
    // inputs alone.
    EXPECT_EQ(Texts({"sid", "nd", "snd", "ind", "sind"}),
              symbols(trace, TRACE_FILTER_COMBINATORIAL));
    EXPECT_TRUE(symbols(trace, TRACE_FILTER_NONE).empty());

    EXPECT_EQ(Texts({"x", "b", "w", "e", "__h", "m.v"}), texts(Trace_get_s_vars(trace)));
    // The combined list puts the frozen variables after the state variables, whereas the symbols
    // iterator gives f first. Code that relies on positions must not mix the two.
    EXPECT_EQ(Texts({"x", "b", "w", "e", "__h", "m.v", "f"}), texts(Trace_get_sf_vars(trace)));
    EXPECT_EQ(Texts({"i"}), texts(Trace_get_i_vars(trace)));
    EXPECT_TRUE(Trace_symbol_in_language(trace, qname("sind")));
    // red is a value that e can take, not a variable or define, so it is outside the language.
    EXPECT_FALSE(Trace_symbol_in_language(trace, qname("red")));
    EXPECT_TRUE(Trace_covers_language(trace, model_symbols()));
}

TEST_F(TraceTest, TheLanguageLeavesOutBitsArraysAndArtifacts) {
    SymbLayer_ptr extra = SymbTable_create_layer(st, "extra", SYMB_LAYER_POS_BOTTOM);
    SymbLayer_declare_state_var(extra, qname("monitor"), boolean());
    SymbLayer_declare_variable_array(extra, qname("arr"), SymbType_create_array(boolean(), 0, 1));
    SymbLayer_declare_state_var(extra, find(ARRAY, qname("arr"), num(0)), boolean());
    SymbTable_create_layer_class(st, "Artifacts Class");
    // Putting the layer into this class is what makes monitor an artifact. Its type is an ordinary
    // boolean and would not exclude it.
    SymbTable_layer_add_to_class(st, "extra", "Artifacts Class");
    node_ptr bit = BoolEnc_make_var_bit(bool_enc, qname("x"), 0);
    NodeList_ptr list = NodeList_create();
    // The unwanted symbols stand between x and b, so the check below also shows that the remaining
    // ones keep their order.
    for (node_ptr symbol : {qname("x"), bit, qname("monitor"), qname("arr"), qname("b")}) {
        NodeList_append(list, symbol);
    }
    Trace_ptr trace = keep_trace(Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, list, true));
    EXPECT_EQ(Texts({"x", "b"}), texts(Trace_get_symbols(trace)));
    // Allowing bits brings back only the bit of x, at its place in the list. The artifact and the
    // array are still left out.
    Trace_ptr with_bits =
        keep_trace(Trace_create_allow_bits(st, "t", TRACE_TYPE_CNTEXAMPLE, list, true));
    EXPECT_EQ(Texts({"x", text(bit), "b"}), texts(Trace_get_symbols(with_bits)));
    // A bits trace keeps its bits in its copies.
    Trace_ptr copy = keep_trace(Trace_copy(with_bits, nullptr, true));
    EXPECT_EQ(Texts({"x", text(bit), "b"}), texts(Trace_get_symbols(copy)));
    NodeList_destroy(list);

    // A name that was never declared is an error, unlike the bits, arrays and artifacts above,
    // which are dropped silently.
    NodeList_ptr unknown = NodeList_create_from_element(qname("nowhere"));
    std::string error =
        error_of([&] { keep_trace(Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, unknown, true)); });
    EXPECT_NE(std::string::npos, error.find("Invalid symbol detected (nowhere)")) << error;
    NodeList_destroy(unknown);
    // A null list gives an empty language.
    Trace_ptr empty = keep_trace(Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, nullptr, true));
    EXPECT_EQ(0, NodeList_get_length(Trace_get_symbols(empty)));
    EXPECT_TRUE(Trace_is_empty(empty));
}

TEST_F(TraceTest, ValuesAreStoredWhereTheirSectionLives) {
    Trace_ptr trace = new_trace();
    TraceIter s1 = Trace_first_iter(trace);
    TraceIter s2 = Trace_append_step(trace);
    TraceIter s3 = Trace_append_step(trace);
    // A frozen variable has one value for every step.
    EXPECT_TRUE(Trace_step_put_value(trace, s2, qname("f"), num(3)));
    for (TraceIter step : {s1, s2, s3}) {
        EXPECT_EQ(num(3), Trace_step_get_value(trace, step, qname("f")));
    }
    // A transition define lives with the step the transition leads to.
    EXPECT_TRUE(Trace_step_put_value(trace, s2, qname("sid"), yes()));
    EXPECT_EQ(yes(), Trace_step_get_value(trace, s2, qname("sid")));
    // Neither neighbour of the second step sees the value, so a transition define is looked up at
    // exactly the step it was put at.
    EXPECT_EQ(nullptr, Trace_step_get_value(trace, s3, qname("sid")));
    EXPECT_EQ(nullptr, Trace_step_get_value(trace, s1, qname("sid")));
    EXPECT_EQ(Texts({"sid=TRUE"}), pairs(trace, s2, TRACE_FILTER_TRANSITION_DEFINES));
    // The step iterator agrees with the single lookups: f is listed at the first step although it
    // was put at the second.
    EXPECT_EQ(Texts({"f=3"}), pairs(trace, s1, TRACE_FILTER_ALL_VARS));

    // The first step has no transition into it: nothing is stored and the answer is false.
    EXPECT_FALSE(Trace_step_put_value(trace, s1, qname("idf"), yes()));
    EXPECT_EQ(nullptr, Trace_step_get_value(trace, s1, qname("idf")));
    EXPECT_TRUE(pairs(trace, s1, TRACE_FILTER_TRANSITION_DEFINES).empty());

    // An ill-typed value is stored but reported; a symbol outside the language is not stored.
    EXPECT_FALSE(Trace_step_put_value(trace, s1, qname("b"), num(7)));
    EXPECT_EQ(num(7), Trace_step_get_value(trace, s1, qname("b")));
    EXPECT_FALSE(Trace_step_put_value(trace, s1, qname("red"), yes()));
    // A set of values is checked by membership.
    EXPECT_TRUE(Trace_step_put_value(trace, s1, qname("x"), set_of(num(1), num(2))));
    EXPECT_FALSE(Trace_step_put_value(trace, s3, qname("x"), set_of(atom("red"), atom("green"))));
    EXPECT_TRUE(Trace_symbol_is_assigned(trace, s1, qname("x")));
    EXPECT_FALSE(Trace_symbol_is_assigned(trace, s2, qname("x")));

    // Reading is stricter than writing: putting a value for red above just returned false, while
    // getting one raises an error.
    std::string error = error_of([&] { Trace_step_get_value(trace, s1, qname("red")); });
    EXPECT_NE(std::string::npos, error.find(":  symbol not in language (red).")) << error;
    // A null step is an error for reading, writing and iterating alike; it does not stand for the
    // first or last step.
    error = error_of([&] { Trace_step_get_value(trace, nullptr, qname("x")); });
    EXPECT_NE(std::string::npos, error.find(": invalid iterator.")) << error;
    error = error_of([&] { Trace_step_put_value(trace, nullptr, qname("x"), num(1)); });
    EXPECT_NE(std::string::npos, error.find(": invalid iterator.")) << error;
    error = error_of([&] { Trace_step_iter(trace, nullptr, TRACE_FILTER_STATE); });
    EXPECT_NE(std::string::npos, error.find(": invalid iterator.")) << error;
    EXPECT_NE(std::string::npos, error_of([&] {
                                     trace_symbol_get_category(trace, qname("red"));
                                 }).find("Symbol not found (red)"));
    // A null iterator fetches nothing.
    node_ptr symbol;
    node_ptr value;
    EXPECT_FALSE(Trace_step_iter_fetch(nullptr, &symbol, &value));
}

TEST_F(TraceTest, TheIthStepCountsFromEitherEnd) {
    Trace_ptr trace = new_trace();
    std::vector<TraceIter> steps = {Trace_first_iter(trace)};
    for (int i = 0; i < 5; ++i) {
        steps.push_back(Trace_append_step(trace));
    }
    // Positions start at 1, so position i is element i - 1 of the vector. Six steps cover
    // positions in both halves of the trace.
    for (unsigned int i = 1; i <= steps.size(); ++i) {
        EXPECT_EQ(steps[i - 1], Trace_ith_iter(trace, i)) << i;
    }
    EXPECT_EQ(nullptr, Trace_ith_iter(trace, 0));
    // The length is 5 for six steps, so length + 2 is 7, the first position past the end.
    EXPECT_EQ(nullptr, Trace_ith_iter(trace, (unsigned int)Trace_get_length(trace) + 2));
}

TEST_F(TraceTest, LoopbacksOfThawedAndFrozenTraces) {
    Trace_ptr trace = new_trace();
    TraceIter s1 = Trace_first_iter(trace);
    TraceIter s2 = Trace_append_step(trace);
    TraceIter s3 = Trace_append_step(trace);
    // x takes the values 1, 2, 1, so the first step repeats the last state and the second does
    // not.
    put(trace, s1, {{"x", num(1)}});
    put(trace, s2, {{"x", num(2)}});
    put(trace, s3, {{"x", num(1)}});
    // Thawed: the steps with the last state, never the last step itself.
    EXPECT_TRUE(Trace_step_is_loopback(trace, s1));
    EXPECT_FALSE(Trace_step_is_loopback(trace, s2));
    EXPECT_FALSE(Trace_step_is_loopback(trace, s3));
    EXPECT_FALSE(Trace_step_is_loopback(trace, nullptr));
    // A mark made while thawed goes at the freeze.
    take_errors();
    Trace_step_force_loopback(trace, s2);
    EXPECT_EQ("WARNING: state not a loopback state\n", take_errors());
    Trace_freeze(trace);
    EXPECT_TRUE(Trace_is_frozen(trace));
    // Once frozen, a trace goes by its marks alone. The first step stops being a loopback although
    // its state still equals the last one.
    EXPECT_FALSE(Trace_step_is_loopback(trace, s1));
    EXPECT_FALSE(Trace_step_is_loopback(trace, s2));
    // Engines freeze first and then mark.
    Trace_step_force_loopback(trace, s1);
    EXPECT_EQ("", take_errors());
    Trace_step_force_loopback(trace, s2);
    EXPECT_TRUE(Trace_step_is_loopback(trace, s1));
    EXPECT_TRUE(Trace_step_is_loopback(trace, s2));
    // Thawing returns to comparing states: the first step still matches the last, and the mark on
    // the second no longer counts.
    Trace_thaw(trace);
    EXPECT_TRUE(Trace_step_is_loopback(trace, s1));
    EXPECT_FALSE(Trace_step_is_loopback(trace, s2));
    // A simulation has no loopback.
    Trace_set_type(trace, TRACE_TYPE_SIMULATION);
    EXPECT_FALSE(Trace_step_is_loopback(trace, s1));
}

TEST_F(TraceTest, CompletenessReportsTheGapsOnTheErrorStream) {
    Trace_ptr trace = new_trace();
    TraceIter s1 = Trace_first_iter(trace);
    TraceIter s2 = Trace_append_step(trace);
    NodeList_ptr vars = NodeList_create();
    // The order of this list matters, because the first missing variable of a step is the one
    // reported.
    NodeList_append(vars, qname("x"));
    NodeList_append(vars, qname("i"));
    // Inputs are exempt at the first step.
    put(trace, s1, {{"x", num(0)}});
    put(trace, s2, {{"x", num(1)}, {"i", yes()}});
    take_errors();
    EXPECT_TRUE(Trace_is_complete(trace, vars, true));
    EXPECT_EQ("", take_errors());

    Trace_ptr gappy = new_trace();
    TraceIter g1 = Trace_first_iter(gappy);
    TraceIter g2 = Trace_append_step(gappy);
    // The third step stays without values, so it lacks both x and i.
    Trace_append_step(gappy);
    put(gappy, g1, {{"x", num(0)}});
    put(gappy, g2, {{"x", num(1)}});
    // With the last argument false the answer is the same but nothing is printed.
    EXPECT_FALSE(Trace_is_complete(gappy, vars, false));
    EXPECT_EQ("", take_errors());
    // The first gap of a step ends its check; afterwards a step ends at its first symbol.
    EXPECT_FALSE(Trace_is_complete(gappy, vars, true));
    EXPECT_EQ("Trace is missing a value for variable at step 2 : i\n"
              "Trace is missing a value for variable at step 3 : x\n",
              take_errors());
    // This trace was complete for x and i, so the symbol outside its language is the sole reason
    // for the failure.
    NodeList_append(vars, qname("red"));
    EXPECT_FALSE(Trace_is_complete(trace, vars, true));
    EXPECT_EQ("Variable does not belong to trace language : red\n", take_errors());
    NodeList_destroy(vars);
}

TEST_F(TraceTest, TheAllocationStatisticsAreLoggedAtVerbosityFour) {
    // The level has to be raised before the trace is created, since the statistics are logged
    // during creation. It is set back right afterwards to keep later calls quiet.
    set_option("verbose_level", "4");
    take_errors();
    std::string log = logged([&] { new_trace(); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos, log.find("Trace allocation stats:\n")) << log;
    // The bracketed numbers are the sizes of the sections: one frozen variable f, three state
    // defines sd, m.out and m.__secret, and one define sind over state, input and next values.
    EXPECT_NE(std::string::npos, log.find("frozen variables [ 1 ] : ")) << log;
    EXPECT_NE(std::string::npos, log.find("state defines:  [ 3 ] : ")) << log;
    EXPECT_NE(std::string::npos, log.find("state-input-next defines: [ 1 ] : ")) << log;
    // The symbols themselves go to the error stream.
    EXPECT_NE(std::string::npos, take_errors().find("sind"));

    set_option("verbose_level", "4");
    NodeList_ptr none = NodeList_create();
    take_errors();
    // The returned log is ignored, because the warning about the empty language goes to the error
    // stream. An empty list is enough to cause it; the list need not be null.
    logged([&] { keep_trace(Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, none, true)); });
    set_option("verbose_level", "0");
    EXPECT_NE(std::string::npos, take_errors().find("Warning: Trace has empty language.\n"));
    NodeList_destroy(none);
}

} // namespace

// Traces from paths of state and input BDDs, and the PSL entry points of the checks.

#include "core/compile/cmp_struct.h"
#include "core/mc/mc_explain.h"
#include "core/mc/mc_trace.h"
#include "tests/core/mc/mc_env.h"

#include "core/utils/list.h"

namespace {

// There are no initial or transition constraints, so a test may pick any two states and either
// input as a step. The one-bit word v covers the smallest width.
const char* const word_model = "MODULE main\n"
                               "VAR w : unsigned word[4]; v : unsigned word[1]; b : boolean;\n"
                               "  x : 0..2;\n"
                               "IVAR i : boolean;\n";

// Builds paths from formulas written as text and turns them into traces whose values can be looked
// up by variable name.
class McTraceTest : public McEnv {
public:
    bdd_ptr set(const char* text) { return to_bdd(expanded(text)); }
    // A path list in time order of the BDDs (each given a new reference).
    node_ptr path_of(std::initializer_list<bdd_ptr> elements) {
        // Consing puts an element in front, so the loop runs backwards: {first, input, second} is
        // consed from second to first and comes out in time order. The extra reference on each BDD
        // belongs to the list.
        node_ptr result = nullptr;
        for (auto it = elements.end(); it != elements.begin();) {
            --it;
            result = NodeMgr_cons(nodes, (node_ptr)bdd_dup(*it), result);
        }
        return result;
    }
    // Uses up the path: its list and references are released here, even when no trace results, so
    // the caller must not touch it again. A trace that was made is handed to keep_trace.
    Trace_ptr trace_of_path(node_ptr path) {
        Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(
            bdd_enc, model_symbols(), "test", TRACE_TYPE_CNTEXAMPLE, path);
        mc_path_free_until(bdd_enc, path, nullptr);
        return trace != nullptr ? keep_trace(trace) : nullptr;
    }
    // Gives nullptr when the step assigns nothing to the variable.
    node_ptr value(Trace_ptr trace, TraceIter step, const char* name) {
        return Trace_step_get_value(trace, step, expanded(name));
    }
};

TEST_F(McTraceTest, StatesAndInputsBecomeSteps) {
    ASSERT_NO_FATAL_FAILURE(load_checked(word_model));
    // An empty path yields no trace at all, not a trace of length 0.
    EXPECT_EQ(nullptr, Mc_create_trace_from_bdd_state_input_list(
                           bdd_enc, model_symbols(), "none", TRACE_TYPE_CNTEXAMPLE, nullptr));
    bdd_ptr first = set("w = 0ud4_11 & v = 0ud1_1 & b & x = 2");
    Trace_ptr one = trace_of_path(path_of({first}));
    ASSERT_NE(nullptr, one);
    // Length counts transitions, not states: one state gives 0, and the path of state, input,
    // state below gives 1.
    EXPECT_EQ(0, Trace_get_length(one));
    TraceIter step = Trace_first_iter(one);
    // Bits 3..0 TRUE, FALSE, TRUE, TRUE: the unsigned word 11.
    node_ptr w = value(one, step, "w");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(NUMBER_UNSIGNED_WORD, node_get_type(w));
    // This compares node pointers, so it holds only if the trace refers to the very node that
    // uword returns.
    EXPECT_EQ(uword(11, 4), w);
    // A one-bit word whose bit is TRUE is 1 of width 1.
    EXPECT_EQ(uword(1, 1), value(one, step, "v"));
    EXPECT_EQ(ExprMgr_true(exprs), value(one, step, "b"));
    EXPECT_EQ(num(2), value(one, step, "x"));
    EXPECT_STREQ("test", Trace_get_desc(one));

    bdd_ptr input = set("!i");
    bdd_ptr second = set("w = 0ud4_0 & v = 0ud1_0 & !b & x = 0");
    // An input stands between the two states it joins.
    Trace_ptr two = trace_of_path(path_of({first, input, second}));
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(1, Trace_get_length(two));
    TraceIter later = TraceIter_get_next(Trace_first_iter(two));
    // An input is stored in the step it leads into, so i has no value in the first step and is
    // FALSE in the second.
    EXPECT_EQ(nullptr, value(two, Trace_first_iter(two), "i"));
    EXPECT_EQ(ExprMgr_false(exprs), value(two, later, "i"));
    EXPECT_EQ(uword(0, 4), value(two, later, "w"));
    EXPECT_EQ(num(0), value(two, later, "x"));
}

// A variable the assignment leaves open gets no value, with or without single-value variables.
TEST_F(McTraceTest, UndeterminedVariablesStayUnassigned) {
    ASSERT_NO_FATAL_FAILURE(load_checked(word_model));
    for (bool keep : {false, true}) {
        keep ? set_keep_single_value_vars(opts) : unset_keep_single_value_vars(opts);
        // Only x is fixed. With 16 values of w, 2 of v and 2 of b, the BDD holds 64 states.
        Trace_ptr trace = trace_of_path(path_of({set("x = 1")}));
        ASSERT_NE(nullptr, trace);
        TraceIter step = Trace_first_iter(trace);
        EXPECT_EQ(num(1), value(trace, step, "x")) << keep;
        EXPECT_EQ(nullptr, value(trace, step, "w")) << keep;
        EXPECT_EQ(nullptr, value(trace, step, "b")) << keep;
    }
    // The last pass leaves the option on, so it is switched off again.
    unset_keep_single_value_vars(opts);
}

namespace psl {

// State shared by the test and the functions below, which receive no other context. It outlives a
// test, so it has to be reset before use.
std::vector<Prop_ptr> database;
int verified = 0;
bool fail_verification = false;

int kind(Prop_ptr prop) {
    return (int)Prop_get_type(prop);
}
// Makes a new list on each call, in database order, that refers to the properties without copying
// them.
lsList prepare(PropDb_ptr, int wanted) {
    lsList list = lsCreate();
    for (Prop_ptr prop : database) {
        if (kind(prop) == wanted) {
            lsNewEnd(list, (lsGeneric)prop, nullptr);
        }
    }
    return list;
}
// An index past the end gives nullptr, such as 7 with three properties.
Prop_ptr at_index(PropDb_ptr, int index) {
    return index < (int)database.size() ? database[(size_t)index] : nullptr;
}
// A test property is marked of the LTL fragment by a number other than 0.
bool in_ltl_fragment(Prop_ptr prop) {
    return Prop_get_number(prop) != 0;
}
// Returns 0 for a match and 1 for a mismatch, the reverse of a truth value.
int check_type(Prop_ptr prop, int wanted) {
    return kind(prop) == wanted ? 0 : 1;
}
void verify(Prop_ptr prop) {
    // Counted before the possible error, so failed attempts count too.
    ++verified;
    if (fail_verification) {
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(Prop_get_environment(prop),
                                                           ENV_ERROR_MANAGER),
                        "verification failed");
    }
    Prop_set_status(prop, Prop_True);
}

} // namespace psl

TEST_F(McTraceTest, PslEntryPointsVerifyTheLtlFragment) {
    ASSERT_NO_FATAL_FAILURE(load_checked(word_model));
    // A reference to the table itself, so these assignments replace its entries directly.
    PropTraceEntryPoints& p = EntryPoints_prop_trace();
    p.PropDb_prepare_prop_list = psl::prepare;
    p.PropDb_get_prop_at_index = psl::at_index;
    p.Prop_is_psl_ltl = psl::in_ltl_fragment;
    p.Prop_check_type = psl::check_type;
    p.Prop_verify = psl::verify;
    psl::database.clear();
    psl::verified = 0;
    psl::fail_verification = false;
    // -1 asks for all PSL properties. With none to check the result is 0, even though the model is
    // not yet marked as built.
    EXPECT_EQ(0, Mc_check_psl_spec(env, -1));

    // Kind 104 is PSL and 102 is CTL. Number 0 puts the first property outside the LTL fragment
    // and 1 puts the second inside it.
    Prop_ptr branching = property(expanded("b"), 104);
    Prop_set_number(branching, 0);
    Prop_ptr linear = property(expanded("b"), 104);
    Prop_set_number(linear, 1);
    Prop_ptr ctl = property(expanded("b"), 102);
    psl::database = {branching, linear, ctl};
    // The model is not built: the partition method is named and nothing is verified.
    take_errors();
    EXPECT_EQ(1, Mc_check_psl_spec(env, -1));
    EXPECT_EQ("The current partition method Threshold has not yet be computed.\n"
              "Use \t \"build_model -f -m Threshold\"\nto build the transition relation.\n",
              take_errors());
    EXPECT_EQ(0, psl::verified);

    cmp_struct_set_build_model(cmps);
    EXPECT_EQ(0, Mc_check_psl_spec(env, -1));
    // Only linear is verified: branching is outside the fragment and ctl is of another kind.
    EXPECT_EQ(1, psl::verified);
    EXPECT_EQ(2, (int)Prop_get_status(linear));
    // Index 2 is the CTL property and 7 is past the end, so both give 1. Index 0 gives 0, and the
    // three calls together raise the count from 1 to 2.
    EXPECT_EQ(1, Mc_check_psl_spec(env, 2));
    EXPECT_EQ(1, Mc_check_psl_spec(env, 7));
    EXPECT_EQ(0, Mc_check_psl_spec(env, 0));
    EXPECT_EQ(2, psl::verified);
    psl::fail_verification = true;
    // The error raised during verification comes back as result 1.
    EXPECT_EQ(1, Mc_check_psl_property(env, linear));
    // The fixture destroys the properties at teardown, so the pointers must not stay in the
    // global.
    psl::database.clear();
}

} // namespace

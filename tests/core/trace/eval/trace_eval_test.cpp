// Define values on trace steps: filled values checked against the BDD encoding as a second
// computation, the checks reporting exactly the planted mismatches, and the rules of the step
// environment.

#include "tests/core/trace/eval/define_oracle.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The category number is used directly as an index, without a check, so the texts must stay in the
// order of the category constants. The strings have to match the wording inside the mismatch
// messages exactly.
const char* category_text(int category) {
    static const char* const texts[] = {
        "",
        "constant",
        "frozen variable",
        "state variable",
        "input variable",
        "state define",
        "input define",
        "state-input define",
        "next define",
        "state-next define",
        "input-next define",
        "state-input-next define",
    };
    return texts[category];
}

class TraceEvalTest : public DefineOracleEnv {
public:
    // Defines of section 4: over the state, or over nothing at all.
    bool is_state_define(node_ptr define) {
        // A random body may read no variable at all, such as (1 + 3), and is then categorised as a
        // constant. Its value is kept on the step itself, like that of a state define.
        int category = SymbTable_get_symbol_category(st, define);
        return category == SYMBOL_STATE_DEFINE || category == SYMBOL_CONSTANT;
    }
};

TEST_F(TraceEvalTest, FilledDefinesAreTheEncodingsValues) {
    ASSERT_NO_FATAL_FAILURE(load_random_model(101, 60));
    std::set<int> categories;
    for (node_ptr define : defines) {
        categories.insert(SymbTable_get_symbol_category(st, define));
    }
    // The defines reach every section of defines.
    for (int category = SYMBOL_STATE_DEFINE; category <= SYMBOL_STATE_INPUT_NEXT_DEFINE;
         ++category) {
        // Without this check, a category absent from the model would go untested while the rest of
        // the test still passed.
        EXPECT_EQ(1u, categories.count(category)) << category;
    }
    std::mt19937 rng(7);
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        Trace_ptr trace = random_complete_trace(3, rng);
        Trace_Eval_evaluate_defines(trace);
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            TraceIter next = TraceIter_get_next(step);
            bdd_ptr cube = assignment_cube(trace, step);
            for (node_ptr define : defines) {
                // A define that reads inputs or next values belongs to a transition, and its value
                // is stored on the step the transition leads to. For next(a) over steps 1 and 2,
                // the operand and the result are both found at step 2.
                TraceIter holder = is_state_define(define) ? step : next;
                // Transition defines have no holder at the last step; state defines are still
                // compared there.
                if (TraceIter_is_end(holder)) {
                    continue;
                }
                node_ptr value = Trace_step_get_value(trace, holder, define);
                ASSERT_NE(nullptr, value) << text(define);
                // The value has to be a finished constant, not an expression that was reduced part
                // of the way.
                EXPECT_TRUE(node_is_leaf(value)) << text(define) << " = " << text(value);
                EXPECT_TRUE(encoding_agrees(define, value, cube))
                    << text(define)
                    << " := " << shown(SymbTable_get_define_flatten_body(st, define))
                    << " evaluated to " << text(value);
                ++checked;
            }
        }
        // The last step has no transition out of it: its state defines are filled all the same.
        TraceIter last = Trace_last_iter(trace);
        for (node_ptr define : defines) {
            if (is_state_define(define)) {
                EXPECT_NE(nullptr, Trace_step_get_value(trace, last, define)) << text(define);
            }
        }
    }
    // Guards against loops that pass by checking nothing. With 67 defines, two or more values each
    // per trace and 12 rounds, at least 1608 comparisons are due.
    EXPECT_GT(checked, 1000);
}

TEST_F(TraceEvalTest, ChecksReportExactlyThePlantedMismatches) {
    ASSERT_NO_FATAL_FAILURE(load_random_model(202, 30));
    std::mt19937 rng(3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Two steps make a single transition, so one call on the first step covers every define,
        // with its value on either the first or the second step.
        Trace_ptr trace = random_complete_trace(2, rng);
        TraceIter first = Trace_first_iter(trace);
        TraceIter second = Trace_last_iter(trace);
        trace_step_evaluate_defines(trace, first);
        NodeList_ptr failures = NodeList_create();
        // The values were just filled in, so recomputing them must find no difference. The list
        // also has to be empty here because the later check appends to the same one.
        EXPECT_TRUE(trace_step_check_defines(trace, first, failures));
        EXPECT_EQ(0, NodeList_get_length(failures));

        // A multiset keeps duplicates, so a mismatch reported twice fails the comparison just as a
        // missing one does.
        std::multiset<std::string> planted;
        for (node_ptr define : defines) {
            if (std::bernoulli_distribution(0.3)(rng)) {
                TraceIter holder = is_state_define(define) ? first : second;
                // The correct value is read before it is overwritten, as the expected message
                // needs both.
                node_ptr right = Trace_step_get_value(trace, holder, define);
                ASSERT_NE(nullptr, right) << text(define);
                node_ptr wrong = other_value(right);
                Trace_step_put_value(trace, holder, define, wrong);
                // In the message, calculated is the value the check recomputes, and expected is
                // the one stored in the trace, here the planted one.
                planted.insert("Value mismatch for symbol " + text(define) + " (" +
                               category_text(SymbTable_get_symbol_category(st, define)) +
                               ") calculated: " + text(right) + ", expected: " + text(wrong));
            }
        }
        // A round may happen to plant nothing, and the check must then succeed.
        EXPECT_EQ(planted.empty(), trace_step_check_defines(trace, first, failures));
        std::multiset<std::string> reported;
        for (ListIter_ptr it = NodeList_get_first_iter(failures); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr failure = NodeList_get_elem_at(failures, it);
            EXPECT_EQ(FAILURE_UNSPECIFIED, ErrorMgr_failure_get_kind(errors, failure));
            // A mismatch is not tied to a line of the model, so its failure carries -1.
            EXPECT_EQ(-1, ErrorMgr_failure_get_lineno(errors, failure));
            reported.insert(ErrorMgr_failure_get_msg(errors, failure));
        }
        EXPECT_EQ(planted, reported);
        NodeList_destroy(failures);
    }
}

class StepEnvironmentTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }
};

TEST_F(StepEnvironmentTest, TheEnvironmentHoldsTheNextStepOnlyWhenThereIsOne) {
    Trace_ptr trace = fixture_trace();
    TraceIter s1 = Trace_first_iter(trace);
    TraceIter s3 = Trace_last_iter(trace);
    hash_ptr first = trace_eval_make_environment(trace, s1);
    EXPECT_EQ(num(2), find_assoc(first, qname("f")));
    // f is frozen, so its value also appears under NEXT; x moves from 0 to 1 between the first two
    // steps.
    EXPECT_EQ(num(2), find_assoc(first, find(NEXT, qname("f"))));
    EXPECT_EQ(num(0), find_assoc(first, qname("x")));
    EXPECT_EQ(num(1), find_assoc(first, find(NEXT, qname("x"))));
    // The input is stored on the second step but appears here under its plain name, because it
    // belongs to the transition out of the first.
    EXPECT_EQ(yes(), find_assoc(first, qname("i")));
    free_assoc(first);
    hash_ptr last = trace_eval_make_environment(trace, s3);
    EXPECT_EQ(num(1), find_assoc(last, qname("x")));
    // With no following step there is neither a next x nor an input. The next value of f remains,
    // since a frozen variable cannot change.
    EXPECT_EQ(nullptr, find_assoc(last, find(NEXT, qname("x"))));
    EXPECT_EQ(nullptr, find_assoc(last, qname("i")));
    EXPECT_EQ(num(2), find_assoc(last, find(NEXT, qname("f"))));
    free_assoc(last);

    // The last step fills its state defines but no transition define.
    trace_step_evaluate_defines(trace, s3);
    EXPECT_EQ(num(3), Trace_step_get_value(trace, s3, qname("sd")));
}

TEST_F(StepEnvironmentTest, DefinesThatCannotBeComputedAreLeftAlone) {
    Trace_ptr trace = new_trace();
    TraceIter s1 = Trace_first_iter(trace);
    TraceIter s2 = Trace_append_step(trace);
    // x has no value at the first step: sd cannot be computed there, snd cannot over the
    // transition.
    put(trace, s1, {{"f", num(1)}, {"b", yes()}});
    put(trace, s2, {{"x", num(3)}, {"i", no()}, {"b", no()}});
    trace_step_evaluate_defines(trace, s1);
    // A define that cannot be computed leaves no value behind, not even a failure node, and does
    // not keep the others from being filled in the same call.
    EXPECT_EQ(nullptr, Trace_step_get_value(trace, s1, qname("sd")));
    EXPECT_EQ(nullptr, Trace_step_get_value(trace, s2, qname("snd")));
    EXPECT_EQ(no(), Trace_step_get_value(trace, s2, qname("sid")));
    EXPECT_EQ(yes(), Trace_step_get_value(trace, s2, qname("idf")));
    // A stored value is never overwritten, and a value the check cannot compute is not checked.
    Trace_step_put_value(trace, s2, qname("idf"), no());
    Trace_step_put_value(trace, s2, qname("snd"), yes());
    trace_step_evaluate_defines(trace, s1);
    EXPECT_EQ(no(), Trace_step_get_value(trace, s2, qname("idf")));
    NodeList_ptr failures = NodeList_create();
    // The result is false because of idf alone; the stored snd adds no entry to the list.
    EXPECT_FALSE(trace_step_check_defines(trace, s1, failures));
    // This has to be an ASSERT, because the next statement reads the first element of the list.
    ASSERT_EQ(1, NodeList_get_length(failures));
    EXPECT_STREQ("Value mismatch for symbol idf (input define) calculated: TRUE, expected: FALSE",
                 ErrorMgr_failure_get_msg(
                     errors, NodeList_get_elem_at(failures, NodeList_get_first_iter(failures))));
    NodeList_destroy(failures);
}

} // namespace

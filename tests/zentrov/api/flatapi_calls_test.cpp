// Calls of the flat interface with their exact results and last errors.
#include "tests/zentrov/api/flatapi_testing.h"
#include "tests/zentrov/api/own_engine.h"

#include <gtest/gtest.h>

#include <gmp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

// Runs calls of the C solver interface under gtest and compares return values and last-error texts
// with exact expectations. Fixture owns an environment with two Boolean constants. The table of
// calls supplies short rows that a single test runs in a fresh Fixture per row, while the longer
// tests drive sequences of push, assert, solve and pop. Small callbacks steer the searches through
// their return values and report counts through the void* data pointer. Order matters inside a
// test, since assertions, termination tests and enumerations change what later checks on the same
// environment answer.
struct Fixture {
    // The default turns model generation on; a caller that passes an empty list gets no such
    // option, because the default applies when the argument is left out.
    explicit Fixture(const Options& options = {{"model_generation", "true"}})
        : env(make_env(options)) {
        zent_type b = zent_get_bool_type(env);
        p = zent_make_constant(env, zent_declare_function(env, "p", b));
        q = zent_make_constant(env, zent_declare_function(env, "q", b));
    }
    // Releases the environment when the test scope ends, including an early return from a failed
    // ASSERT. Helpers therefore take a Fixture by reference.
    ~Fixture() { zent_destroy_env(env); }
    // Copies the text into a std::string, so comparisons go by content and the result doesn't
    // depend on what later calls do to the message.
    std::string error() const { return zent_last_error_message(env); }

    zent_env env;
    zent_term p;
    zent_term q;
};

// One table row: options for a new environment, a call to run in it, and the result and last error
// expected afterwards.
struct Call {
    const char* name;
    Options options;
    // Runs the call; answers its result as an int.
    std::function<int(Fixture&)> run;
    // Rows that return a handle map an error handle to -1. Rows that solve cast the zent_result,
    // and an unanswered check is expected as -1 there, the same outcome that other tests compare
    // with ZENT_UNKNOWN.
    int result;
    // An empty text means that the call must leave no error message.
    const char* message;
};

// As a termination test, a nonzero answer asks the solver to stop the running check.
int stop_at_once(void*) {
    return 1;
}
// Zero lets the search go on, so a check under this test must still reach its real answer.
int stop_never(void*) {
    return 0;
}
// As an all-SAT hook, zero refuses the model and makes the enumeration fail with -1; count_models
// returns 1 to continue.
int refuse_model(zent_term*, int, void*) {
    return 0;
}
// Answers 1, as count_diverse does, so a failure of the call that gets this hook can't be put down
// to the hook asking to stop.
int keep_going(zent_model_iterator, void*) {
    return 1;
}

// Built on the first call and kept for the rest of the program, so the reference stays valid. The
// lambdas capture nothing and work on the Fixture they are given, which keeps the rows independent
// of their order.
const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {"pop without a backtrack point",
         {},
         [](Fixture& f) { return zent_pop_backtrack_point(f.env); },
         -1,
         "no backtrack points to pop"},
        {"model value without model generation",
         {},
         [](Fixture& f) {
             // p alone is satisfiable, so the expected failure comes from the option left out and
             // not from the check.
             zent_assert_formula(f.env, f.p);
             zent_solve(f.env);
             return ZENT_ERROR_TERM(zent_get_model_value(f.env, f.p)) ? -1 : 0;
         },
         -1,
         "model generation not enabled"},
        {"model value after an unsatisfiable check",
         {{"model_generation", "true"}},
         [](Fixture& f) {
             // Asserting false makes the check unsatisfiable, so there is no model to read
             // although the option is on. The message expected is the same as in the row without
             // the option.
             zent_assert_formula(f.env, zent_make_false(f.env));
             zent_solve(f.env);
             return ZENT_ERROR_TERM(zent_get_model_value(f.env, f.p)) ? -1 : 0;
         },
         -1,
         "model generation not enabled"},
        {"a conjunction as assumption",
         {},
         [](Fixture& f) {
             // Assumptions are passed as an array with a count; the address of a single term
             // serves as an array of one.
             zent_term a = zent_make_and(f.env, f.p, f.q);
             return static_cast<int>(zent_solve_with_assumptions(f.env, &a, 1));
         },
         -1,
         "assumptions can only be literals"},
        {"an Int term asserted",
         {},
         [](Fixture& f) {
             zent_type i = zent_get_integer_type(f.env);
             // The expected text names the term, its type and the failing function, so renaming x
             // or changing its type changes the message too.
             return zent_assert_formula(
                 f.env, zent_make_constant(f.env, zent_declare_function(f.env, "x", i)));
         },
         -1,
         "type error. term x has type Int, but Bool was expected. (assert_formula)"},
        {"true as assumption",
         {},
         [](Fixture& f) {
             // Unlike the conjunction, the constant true is accepted. With nothing asserted the
             // answer is ZENT_SAT and no message is left.
             zent_term a = zent_make_true(f.env);
             return static_cast<int>(zent_solve_with_assumptions(f.env, &a, 1));
         },
         ZENT_SAT,
         ""},
        {"false as assumption",
         {},
         [](Fixture& f) {
             // The stack is empty, so the assumption alone has to cause ZENT_UNSAT.
             zent_term a = zent_make_false(f.env);
             return static_cast<int>(zent_solve_with_assumptions(f.env, &a, 1));
         },
         ZENT_UNSAT,
         ""},
        {"a double negation as assumption",
         {},
         [](Fixture& f) {
             // Beneath the two negations lies an equivalence of p and q, which is no literal
             // either, so the refusal must match that of the plain conjunction.
             zent_term a =
                 zent_make_not(f.env, zent_make_not(f.env, zent_make_iff(f.env, f.p, f.q)));
             return static_cast<int>(zent_solve_with_assumptions(f.env, &a, 1));
         },
         -1,
         "assumptions can only be literals"},
        {"termination requested",
         {},
         [](Fixture& f) {
             // p or q has models, so without the termination test this check would answer
             // ZENT_SAT.
             zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
             zent_set_termination_test(f.env, stop_at_once, nullptr);
             return static_cast<int>(zent_solve(f.env));
         },
         -1,
         "user-requested termination"},
        {"all-SAT hook refusing",
         {},
         [](Fixture& f) {
             // The formula needs at least one model, otherwise the hook would not be reached and
             // could not refuse.
             zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
             return zent_all_sat(f.env, nullptr, 0, refuse_model, nullptr);
         },
         -1,
         "AllSat hook returned false, aborting"},
        {"all-SAT with proofs",
         {{"proof_generation", "true"}},
         [](Fixture& f) { return zent_all_sat(f.env, nullptr, 0, refuse_model, nullptr); },
         -1,
         "allsat is not compatible with proof generation"},
        {"all-SAT under an open shallow backtrack point",
         {{"shallow_incrementality", "true"}},
         [](Fixture& f) {
             // The open point is what the enumeration must object to; nothing has been asserted
             // and the hook is the same as in the rows above.
             zent_push_backtrack_point(f.env);
             return zent_all_sat(f.env, nullptr, 0, refuse_model, nullptr);
         },
         -1,
         "allsat is not compatible with open backtrack points under shallow incrementality"},
        {"all-SAT over a non-constant",
         {},
         [](Fixture& f) {
             // The list of important terms holds a conjunction of two constants, where a Boolean
             // constant itself is required.
             zent_term t = zent_make_and(f.env, f.p, f.q);
             return zent_all_sat(f.env, &t, 1, refuse_model, nullptr);
         },
         -1,
         "allsat important symbols might only be Boolean constants"},
        {"diversify without model generation",
         {},
         [](Fixture& f) { return zent_solve_diversify(f.env, nullptr, 0, keep_going, nullptr); },
         -1,
         "model generation must be enabled for diversification"},
        {"number in base 8",
         {},
         [](Fixture& f) {
             // The arguments are text, width and base. Both digits of 17 are valid in base 8, so
             // the base itself is what must be refused.
             return ZENT_ERROR_TERM(zent_make_bv_number(f.env, "17", 8, 8)) ? -1 : 0;
         },
         -1,
         "unsupported base for number: 8"},
        {"bad digit in base 2",
         {},
         [](Fixture& f) {
             // Base 2 is supported, but the last digit is 2; the message quotes the whole text,
             // not the offending digit.
             return ZENT_ERROR_TERM(zent_make_bv_number(f.env, "102", 8, 2)) ? -1 : 0;
         },
         -1,
         "bad value for number in base 2: 102"},
        {"zero denominator",
         {},
         [](Fixture& f) { return ZENT_ERROR_TERM(zent_make_number(f.env, "1/0")) ? -1 : 0; },
         -1,
         "invalid argument to Number::from_str: 1/0"},
        {"empty extraction",
         {},
         [](Fixture& f) {
             // The extraction takes the high bit first, then the low one. Both 3 and 5 lie within
             // the 8 bits of x, but the high index is below the low one, so the range holds no
             // bits.
             zent_term x = zent_make_bv_number(f.env, "3", 8, 10);
             return ZENT_ERROR_TERM(zent_make_bv_extract(f.env, 3, 5, x)) ? -1 : 0;
         },
         -1,
         "bv extraction of an empty range: [3:5]"},
        {"empty symbol name",
         {},
         [](Fixture& f) {
             return ZENT_ERROR_DECL(zent_declare_function(f.env, "", zent_get_bool_type(f.env)))
                        ? -1
                        : 0;
         },
         -1,
         "Empty name for symbol"},
        {"symbol name with a backquote",
         {},
         [](Fixture& f) {
             return ZENT_ERROR_DECL(zent_declare_function(f.env, "`x", zent_get_bool_type(f.env)))
                        ? -1
                        : 0;
         },
         -1,
         "Symbols can't start with the \"`\" character"},
        {"symbol declared with another type",
         {},
         [](Fixture& f) {
             // Takes the name x for an Int, so the second declaration, which asks for the rational
             // type under the same name, is the one that must fail.
             zent_declare_function(f.env, "x", zent_get_integer_type(f.env));
             return ZENT_ERROR_DECL(
                        zent_declare_function(f.env, "x", zent_get_rational_type(f.env)))
                        ? -1
                        : 0;
         },
         -1,
         "A symbol with name `x' already exists, with type: Real"},
        {"preferred branching on a formula",
         {},
         [](Fixture& f) {
             // A disjunction is Boolean but not a constant, and that difference is what the row
             // checks.
             return zent_add_preferred_for_branching(f.env, zent_make_or(f.env, f.p, f.q));
         },
         -1,
         "only Boolean constants can be set as preferred for branching"},
        {"error term handle",
         {},
         [](Fixture& f) { return zent_assert_formula(f.env, zent_error_term); },
         -1,
         "invalid term handle (zent_error_term)"},
        {"error term handle to a maker",
         {},
         [](Fixture& f) { return ZENT_ERROR_TERM(zent_make_not(f.env, zent_error_term)) ? -1 : 0; },
         -1,
         "invalid term handle (zent_error_term)"},
        {"error declaration handle",
         {},
         [](Fixture& f) {
             return ZENT_ERROR_TERM(zent_make_constant(f.env, zent_error_decl)) ? -1 : 0;
         },
         -1,
         "invalid declaration handle (zent_error_decl)"},
        {"error type handle",
         {},
         [](Fixture& f) {
             return ZENT_ERROR_DECL(zent_declare_function(f.env, "y", zent_error_type)) ? -1 : 0;
         },
         -1,
         "invalid type handle (zent_error_type)"},
        {"null name",
         {},
         [](Fixture& f) {
             // A null name has its own message, distinct from the one for an empty name.
             return ZENT_ERROR_DECL(
                        zent_declare_function(f.env, nullptr, zent_get_bool_type(f.env)))
                        ? -1
                        : 0;
         },
         -1,
         "invalid string argument (null)"},
        {"null size pointer",
         {},
         [](Fixture& f) { return zent_get_asserted_formulas(f.env, nullptr) ? 0 : -1; },
         -1,
         "invalid size pointer (null)"},
        {"external engine after a push",
         {},
         [](Fixture& f) {
             // Static storage makes the struct outlast the environment that gets its address, and
             // the empty braces set its members to zero. The engine has to be refused because of
             // the push alone, as nothing has been asserted.
             static zent_ext_dpll_interface engine{};
             zent_push_backtrack_point(f.env);
             return zent_set_external_dpll_engine(f.env, &engine);
         },
         -1,
         "can't set external solver, assertion stack is not empty"},
    };
    return table;
}

// An assumed atom holds with the constraints that define its operators, over
// constants that top-level propagation replaced; the unsat assumptions are
// the atoms as passed.
TEST(FlatApiCalls, AssumedAtomsHoldWithTheirDefinitions) {
    // The fixed values are x = 1, r = 5/2 and p false; every expected answer in the table below
    // follows from them.
    Fixture f;
    zent_env env = f.env;
    zent_term x =
        zent_make_constant(env, zent_declare_function(env, "x", zent_get_integer_type(env)));
    zent_term r =
        zent_make_constant(env, zent_declare_function(env, "r", zent_get_rational_type(env)));
    ASSERT_EQ(0, zent_assert_formula(env, zent_make_equal(env, x, zent_make_number(env, "1"))));
    ASSERT_EQ(0, zent_assert_formula(env, zent_make_equal(env, r, zent_make_number(env, "5/2"))));
    ASSERT_EQ(0, zent_assert_formula(env, zent_make_not(env, f.p)));
    mpz_t two;
    mpz_init_set_ui(two, 2);
    // States that x and 0 are congruent modulo 2. With x = 1 this is false, so the atom must give
    // ZENT_UNSAT and its negation ZENT_SAT.
    const zent_term even =
        zent_make_int_modular_congruence(env, two, x, zent_make_number(env, "0"));
    // Cleared before the first check, so the test also depends on the term not reading this number
    // later.
    mpz_clear(two);
    // The floor of 5/2 is 2, so equality with 2 can be assumed and equality with 3 can't.
    auto floor_is = [&](const char* n) {
        return zent_make_equal(env, zent_make_floor(env, r), zent_make_number(env, n));
    };
    // With p false the if-then-else takes the value 5, and 5 <= x fails for x = 1.
    const zent_term ite_leq = zent_make_leq(
        env, zent_make_term_ite(env, f.p, zent_make_number(env, "0"), zent_make_number(env, "5")),
        x);
    const struct {
        const char* name;
        zent_term atom;
        bool negated;
        zent_result result;
    } cases[] = {
        {"divisible", even, false, ZENT_UNSAT},
        {"not divisible", even, true, ZENT_SAT},
        {"integer part 3", floor_is("3"), false, ZENT_UNSAT},
        {"integer part 2", floor_is("2"), false, ZENT_SAT},
        {"if-then-else", ite_leq, false, ZENT_UNSAT},
        {"not if-then-else", ite_leq, true, ZENT_SAT},
    };
    // The cases share one environment without push or pop. An assumption must therefore end with
    // its check: "divisible" is refuted first and its negation must then still be satisfiable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The negation belongs to the assumed literal, so a is the term to look for among the
        // unsat assumptions, not c.atom.
        zent_term a = c.negated ? zent_make_not(env, c.atom) : c.atom;
        ASSERT_EQ(c.result, zent_solve_with_assumptions(env, &a, 1)) << f.error();
        if (c.result == ZENT_UNSAT) {
            std::size_t n = 0;
            zent_term* core = zent_get_unsat_assumptions(env, &n);
            // The assertions are satisfiable by themselves, as the satisfiable cases show, so the
            // one assumption passed has to be in the result.
            ASSERT_EQ(1u, n);
            EXPECT_EQ(zent_term_id(a), zent_term_id(core[0]));
            // The array belongs to the caller and is released with zent_free.
            zent_free(core);
        }
    }
}

// Builds a new environment per row, so neither assertions nor an old error message carry over. The
// call runs before the message is read, since the message describes the latest failure.
TEST(FlatApiCalls, ResultsAndMessages) {
    for (const Call& c : calls()) {
        SCOPED_TRACE(c.name);
        Fixture f(c.options);
        EXPECT_EQ(c.run(f), c.result);
        EXPECT_EQ(f.error(), c.message);
    }
}

// As the engine's solve callback, -1 stands for neither satisfiable nor unsatisfiable, and the
// check must report it as unknown.
int answer_unknown(zent_ext_dpll_interface*, int*, int**) {
    return -1;
}
// A nonzero result signals an error from set_frozen, which must surface as a failed check with its
// own message.
int refuse_freezing(zent_ext_dpll_interface*, int, int) {
    return 1;
}

// Replaces one callback of an otherwise working engine per case, so the expected message can be
// traced to that callback.
TEST(FlatApiCalls, ExternalEngineFailures) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*spoil)(zent_ext_dpll_interface&);
        const char* message;
    };
    const Case cases[] = {
        {"unknown answer", [](zent_ext_dpll_interface& e) { e.solve = answer_unknown; },
         "external SAT solver returned unknown"},
        {"set_frozen refused", [](zent_ext_dpll_interface& e) { e.set_frozen = refuse_freezing; },
         "error reported by the external SAT solver on set_frozen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        OwnEngine engine;
        // Must come before the assertion, because an engine is refused once the assertion stack is
        // in use.
        ASSERT_EQ(zent_set_external_dpll_engine(f.env, engine.iface()), 0) << f.error();
        // Changes the struct after it was installed. The case works because the environment goes
        // through this struct when it solves; a copy taken at installation would still hold the
        // working callback.
        c.spoil(*engine.iface());
        zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
        EXPECT_EQ(zent_solve(f.env), ZENT_UNKNOWN);
        EXPECT_EQ(f.error(), c.message);
    }
    // Callbacks refuse missing out-pointers and handles without events.
    int status = 7;
    int* out = nullptr;
    // A callback handle with a null pointer inside, as if no search were behind it.
    zent_dpll_callback none = {nullptr};
    EXPECT_EQ(zent_dpll_callback_model_found(none, nullptr, &out), -1);
    // Here both out-pointers are given, so the empty handle is the sole reason left for the
    // refusal.
    EXPECT_EQ(zent_dpll_callback_model_found(none, &status, &out), -1);
    EXPECT_EQ(zent_dpll_callback_ask_theory_reason(none, 1, nullptr), -1);
    // The 7 stored before the calls is still there, so a refused call hasn't written to its
    // out-parameter.
    EXPECT_EQ(status, 7);
}

// There is no environment to hold an error message, so failures must show in the return values: an
// error term, ZENT_UNKNOWN, -1, a null pointer or 0.
TEST(FlatApiCalls, ErrorHandlesWithoutEnvironment) {
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_make_true(zent_error_env)));
    EXPECT_EQ(zent_solve(zent_error_env), ZENT_UNKNOWN);
    EXPECT_EQ(zent_push_backtrack_point(zent_error_env), -1);
    EXPECT_EQ(zent_term_repr(zent_error_term), nullptr);
    EXPECT_EQ(zent_decl_get_name(zent_error_decl), nullptr);
    EXPECT_EQ(zent_model_iterator_has_next(zent_error_model_iterator), 0);
    // The three destroy calls return nothing to compare; the test passes them by getting past them
    // without a crash.
    zent_destroy_env(zent_error_env);
    zent_destroy_config(zent_error_config);
    zent_destroy_model_iterator(zent_error_model_iterator);
}

// Takes one environment through an interrupted check and then through finished ones, which shows
// that the interruption doesn't stick.
TEST(FlatApiCalls, TerminationThenWorkingSearch) {
    Fixture f;
    zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
    ASSERT_EQ(zent_set_termination_test(f.env, stop_at_once, nullptr), 0);
    EXPECT_EQ(zent_solve(f.env), ZENT_UNKNOWN);
    EXPECT_EQ(f.error(), "user-requested termination");
    // Installing another test replaces the earlier one, so the same assertions can now be
    // answered.
    ASSERT_EQ(zent_set_termination_test(f.env, stop_never, nullptr), 0);
    EXPECT_EQ(zent_solve(f.env), ZENT_SAT);
    zent_assert_formula(f.env, zent_make_not(f.env, f.p));
    zent_assert_formula(f.env, zent_make_not(f.env, f.q));
    // p or q together with both negations has no model.
    EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT);
    // A null function removes the test.
    ASSERT_EQ(zent_set_termination_test(f.env, nullptr, nullptr), 0);
    EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT);
}

// After an interrupted check or a collection, the stack is processed again
// into fresh components; a label popped since must not stay assumed false.
TEST(FlatApiCalls, PoppedLabelsAreForgottenAfterRebuilds) {
    // Round 0 interrupts a check and round 1 collects garbage; the steps before and after are the
    // same for both.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        SCOPED_TRACE(rebuild == 0 ? "interrupted check" : "gc");
        Fixture f(Options{{"shallow_incrementality", "true"}});
        ASSERT_EQ(zent_push_backtrack_point(f.env), 0);
        zent_assert_formula(f.env, f.p);
        // A finished check first, so that p has already been processed inside the backtrack point
        // when the rebuild is forced.
        ASSERT_EQ(zent_solve(f.env), ZENT_SAT);
        if (rebuild == 0) {
            zent_set_termination_test(f.env, stop_at_once, nullptr);
            ASSERT_EQ(zent_solve(f.env), ZENT_UNKNOWN);
            zent_set_termination_test(f.env, nullptr, nullptr);
        } else {
            ASSERT_EQ(zent_gc_env(f.env, nullptr, 0), 0);
        }
        // Solves again while p is still on the stack, so the rebuilt state includes the point that
        // the next step pops.
        ASSERT_EQ(zent_solve(f.env), ZENT_SAT);
        ASSERT_EQ(zent_pop_backtrack_point(f.env), 0);
        // Goes in at the base level, where p no longer holds. If the popped p still counted, the
        // next check would answer ZENT_UNSAT.
        zent_assert_formula(f.env, zent_make_not(f.env, f.p));
        EXPECT_EQ(zent_solve(f.env), ZENT_SAT) << f.error();
        ASSERT_EQ(zent_push_backtrack_point(f.env), 0);
        // Within the new point p contradicts the negation below it; popping the point must make
        // the stack satisfiable again.
        zent_assert_formula(f.env, f.p);
        EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT);
        ASSERT_EQ(zent_pop_backtrack_point(f.env), 0);
        EXPECT_EQ(zent_solve(f.env), ZENT_SAT);
    }
}

// A check that fails while an assertion is turned into clauses (here an atom
// that the interval solver refuses, after the other conjunct went in) leaves
// no half of the assertion behind: the same stack fails again rather than
// answering without the refused part, and the pop that drops it answers again.
TEST(FlatApiCalls, AssertionRefusedHalfwayIsRefusedAgain) {
    Fixture f(Options{{"model_generation", "true"}, {"theory.fp.mode", "2"}});
    // The declarations come first because the formulas below are parsed from text that refers to x
    // and c by name.
    zent_declare_function(f.env, "x", zent_get_fp_type(f.env, 3, 4));
    zent_declare_function(f.env, "c", zent_get_bv_type(f.env, 8));
    zent_assert_formula(f.env, zent_from_string(f.env, "(fp.isZero x)"));
    ASSERT_EQ(zent_push_backtrack_point(f.env), 0);
    // In SMT-LIB, to_fp with 3 and 5 reads a bit-vector of 3 + 5 = 8 bits, the width of c. The two
    // texts demand opposite things of the converted c.
    const char* const refused[] = {"(and (fp.isZero x) (fp.isZero ((_ to_fp 3 5) c)))",
                                   "(not (fp.isZero ((_ to_fp 3 5) c)))"};
    for (const char* text : refused) {
        // Asserting must succeed; the refusal is expected from the checks that follow.
        ASSERT_EQ(zent_assert_formula(f.env, zent_from_string(f.env, text)), 0) << f.error();
    }
    // The second round is the point of the loop: a check that had kept just the accepted part
    // would answer there instead of failing.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(zent_solve(f.env), ZENT_UNKNOWN) << "round " << round;
        EXPECT_EQ(f.error(), "theory not supported yet: fp");
    }
    // Drops both refused formulas and leaves the zero test of x at the base level.
    ASSERT_EQ(zent_pop_backtrack_point(f.env), 0) << f.error();
    EXPECT_EQ(zent_solve(f.env), ZENT_SAT) << f.error();
    // Contradicts the base assertion, so ZENT_UNSAT proves that it survived the failed checks and
    // the pop.
    zent_assert_formula(f.env, zent_from_string(f.env, "(not (fp.isZero x))"));
    EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT) << f.error();
}

// A check interrupted while the stack is turned into clauses, under plain, interpolating and
// shallow stacks: the point pushed before it can still be popped, the interpolation groups stay,
// and the searches after it answer as if nothing had happened.
TEST(FlatApiCalls, PopAfterInterruptedCheck) {
    // The same steps run in a new environment per option list; the first list is empty and stands
    // for the plain stack.
    for (const Options& options : {Options{}, Options{{"interpolation", "true"}},
                                   Options{{"shallow_incrementality", "true"}}}) {
        // The empty list has no first entry, so emptiness is tested before options[0] is read,
        // here and two lines below.
        SCOPED_TRACE(options.empty() ? "plain" : options[0].first);
        Fixture f(options);
        const bool interpolation = !options.empty() && options[0].first == "interpolation";
        int group = -1;
        if (interpolation) {
            group = zent_create_itp_group(f.env);
            // Selected before the first assertion, so that the formulas asserted below go into
            // this group.
            ASSERT_EQ(zent_set_itp_group(f.env, group), 0);
        }
        ASSERT_EQ(zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q)), 0);
        ASSERT_EQ(zent_push_backtrack_point(f.env), 0);
        ASSERT_EQ(zent_assert_formula(f.env, zent_make_not(f.env, f.p)), 0);
        // Stays installed until it is removed below, so the check before the pop and the one after
        // the second push are both interrupted.
        zent_set_termination_test(f.env, stop_always, nullptr);
        ASSERT_EQ(zent_solve(f.env), ZENT_UNKNOWN);
        ASSERT_EQ(zent_pop_backtrack_point(f.env), 0) << f.error();
        ASSERT_EQ(zent_push_backtrack_point(f.env), 0);
        ASSERT_EQ(zent_assert_formula(f.env, zent_make_not(f.env, f.q)), 0);
        ASSERT_EQ(zent_solve(f.env), ZENT_UNKNOWN);
        zent_set_termination_test(f.env, nullptr, nullptr);
        // The stack now holds p or q and not q, so p must be true. Had the popped negation of p
        // survived, this would be ZENT_UNSAT.
        EXPECT_EQ(zent_solve(f.env), ZENT_SAT) << f.error();
        ASSERT_EQ(zent_assert_formula(f.env, zent_make_not(f.env, f.p)), 0);
        EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT);
        if (interpolation) {
            // The group made before the interruptions still names its formulas.
            int a = group;
            // Asked directly after an unsatisfiable check, with the earlier group as the one side
            // of the split.
            EXPECT_FALSE(ZENT_ERROR_TERM(zent_get_interpolant(f.env, &a, 1))) << f.error();
            int second = zent_create_itp_group(f.env);
            // The next number in sequence shows that the interrupted checks used up no group
            // numbers.
            EXPECT_EQ(second, group + 1);
        }
        // Removes the negations of q and p together, as both were asserted after the same push,
        // and leaves p or q.
        ASSERT_EQ(zent_pop_backtrack_point(f.env), 0) << f.error();
        EXPECT_EQ(zent_solve(f.env), ZENT_SAT);
        EXPECT_EQ(zent_num_backtrack_points(f.env), 0u);
    }
}

// The data pointer must be that of an int, which is raised by one per model; returning 1 asks for
// the next one.
int count_models(zent_term*, int, void* data) {
    ++*static_cast<int*>(data);
    return 1;
}

// The models over p, q, r and the answers to two follow-up checks, in the state the test left.
struct Answers {
    int models;
    zent_result without_p;
    zent_result without_p_and_q;
    // Compares all three results at once, so an environment with a past can be matched against a
    // new one in a single check.
    bool operator==(const Answers& o) const {
        return models == o.models && without_p == o.without_p &&
               without_p_and_q == o.without_p_and_q;
    }
};

// Wraps the enumeration and the two checks in a push and a pop each. Without the first pair the
// models found would stay blocked, as AllSatCountsModels shows, and the checks after it would be
// wrong. Both environments to be compared must go through the same steps.
Answers follow_up(Fixture& f, zent_term r) {
    Answers answers{0, ZENT_UNKNOWN, ZENT_UNKNOWN};
    zent_term important[] = {f.p, f.q, r};
    EXPECT_EQ(zent_push_backtrack_point(f.env), 0);
    // EXPECT_EQ binds its operands by reference, so answers.models is compared after the
    // enumeration has counted into it.
    EXPECT_EQ(zent_all_sat(f.env, important, 3, count_models, &answers.models), answers.models)
        << f.error();
    EXPECT_EQ(zent_pop_backtrack_point(f.env), 0) << f.error();
    EXPECT_EQ(zent_push_backtrack_point(f.env), 0);
    zent_assert_formula(f.env, zent_make_not(f.env, f.p));
    answers.without_p = zent_solve(f.env);
    // Added on top of the negation of p within the same point, so the second answer covers both
    // negations.
    zent_assert_formula(f.env, zent_make_not(f.env, f.q));
    answers.without_p_and_q = zent_solve(f.env);
    EXPECT_EQ(zent_pop_backtrack_point(f.env), 0) << f.error();
    return answers;
}

// An enumeration stopped inside a backtrack point, by the termination test or by its callback:
// it fails, the point pops, and the searches after it answer as a fresh solver over the same
// assertions does.
TEST(FlatApiCalls, PopAfterInterruptedEnumeration) {
    // Round 0 stops the enumeration by the termination test, round 1 by a hook that refuses the
    // model.
    for (int by_callback = 0; by_callback < 2; ++by_callback) {
        SCOPED_TRACE(by_callback == 1 ? "callback" : "termination test");
        Fixture f;
        zent_term r =
            zent_make_constant(f.env, zent_declare_function(f.env, "r", zent_get_bool_type(f.env)));
        ASSERT_EQ(zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q)), 0);
        ASSERT_EQ(zent_push_backtrack_point(f.env), 0);
        // Cuts the models inside the point to 4: two with p and r true, two with p false and q
        // true. The hook is thus reached in the callback round.
        ASSERT_EQ(zent_assert_formula(f.env, zent_make_or(f.env, zent_make_not(f.env, f.p), r)), 0);
        zent_term important[] = {f.p, f.q, r};
        if (by_callback == 1) {
            EXPECT_EQ(zent_all_sat(f.env, important, 3, refuse_model, nullptr), -1);
        } else {
            zent_set_termination_test(f.env, stop_at_once, nullptr);
            int models = 0;
            EXPECT_EQ(zent_all_sat(f.env, important, 3, count_models, &models), -1);
            // Removed before the pop, so that the follow-up checks can finish.
            zent_set_termination_test(f.env, nullptr, nullptr);
        }
        ASSERT_EQ(zent_pop_backtrack_point(f.env), 0) << f.error();
        EXPECT_EQ(zent_num_backtrack_points(f.env), 0u);

        // Holds just the base assertion, the state that the popped environment must be back in.
        Fixture fresh;
        zent_term fresh_r = zent_make_constant(
            fresh.env, zent_declare_function(fresh.env, "r", zent_get_bool_type(fresh.env)));
        ASSERT_EQ(zent_assert_formula(fresh.env, zent_make_or(fresh.env, fresh.p, fresh.q)), 0);
        const Answers expected = follow_up(fresh, fresh_r);
        // p or q has 3 models and r is free, which gives 3 * 2 = 6. A leftover of the popped
        // clause would make it 4.
        EXPECT_EQ(expected.models, 6);
        EXPECT_EQ(expected.without_p, ZENT_SAT);
        EXPECT_EQ(expected.without_p_and_q, ZENT_UNSAT);
        // Runs the same steps on the environment that was interrupted and wants the same three
        // answers.
        EXPECT_TRUE(follow_up(f, r) == expected);
    }
}

TEST(FlatApiCalls, Version) {
    char* v = zent_get_version();
    ASSERT_NE(v, nullptr);
    // Copied so that the library's string can be released before the checks, of which a failing
    // ASSERT would leave the test.
    const std::string text = v;
    zent_free(v);
    // A search with rfind from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("Zentrov version ", 0), 0u) << text;
    const std::string tail = ", 64-bit)";
    // Guards the subtraction in the next line, which would wrap around for a text shorter than the
    // tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST(FlatApiCalls, Configurations) {
    // A missing logic name must give an error configuration rather than one with defaults.
    EXPECT_TRUE(ZENT_ERROR_CONFIG(zent_create_default_config(nullptr)));
    zent_config c = zent_create_default_config("QF_UF");
    ASSERT_FALSE(ZENT_ERROR_CONFIG(c));
    EXPECT_EQ(zent_set_option(c, "no_such_option", "1"), -1);
    zent_destroy_config(c);
    // An option set through the interface wins over the text, whenever applied.
    c = zent_parse_config("verbosity = 1\n");
    ASSERT_FALSE(ZENT_ERROR_CONFIG(c));
    EXPECT_EQ(zent_set_option(c, "verbosity", "2"), 0);
    EXPECT_EQ(zent_set_option(c, "model_generation", "true"), 0);
    zent_env env = zent_create_env(c);
    // The environment has been created, so the configuration can go; the environment is used and
    // destroyed without it.
    zent_destroy_config(c);
    ASSERT_FALSE(ZENT_ERROR_ENV(env));
    zent_destroy_env(env);
}

// Compares the repr handles and not the values: equal terms must come back as the same object,
// however they were written. Thus 3/6 meets 1/2, and ff in base 16 meets 255 in base 10.
TEST(FlatApiCalls, NumbersAndHashConsing) {
    Fixture f;
    EXPECT_EQ(zent_make_number(f.env, "3/6").repr, zent_make_number(f.env, "1/2").repr);
    EXPECT_EQ(zent_make_number(f.env, "4/2").repr, zent_make_number(f.env, "2").repr);
    zent_term a = zent_make_bv_number(f.env, "ff", 8, 16);
    EXPECT_EQ(a.repr, zent_make_bv_number(f.env, "11111111", 8, 2).repr);
    EXPECT_EQ(a.repr, zent_make_bv_number(f.env, "255", 8, 10).repr);
    EXPECT_EQ(zent_make_and(f.env, f.p, f.q).repr, zent_make_and(f.env, f.p, f.q).repr);
    mpq_t q;
    // GMP requires the number to be initialised before the conversion writes to it.
    mpq_init(q);
    ASSERT_EQ(zent_term_to_number(f.env, zent_make_number(f.env, "1/3"), q), 0);
    EXPECT_EQ(mpz_get_si(mpq_numref(q)), 1);
    EXPECT_EQ(mpz_get_si(mpq_denref(q)), 3);
    // p is Boolean and has no numeric value, so the conversion must report failure.
    EXPECT_EQ(zent_term_to_number(f.env, f.p, q), -1);
    mpq_clear(q);
}

// Counts the calls through the data pointer; returning 0 lets the walk continue.
int count_visits(zent_env, zent_term, int, void* data) {
    ++*static_cast<int*>(data);
    return 0;
}

TEST(FlatApiCalls, Inspection) {
    Fixture f;
    zent_term x =
        zent_make_constant(f.env, zent_declare_function(f.env, "x", zent_get_integer_type(f.env)));
    EXPECT_EQ(zent_term_is_constant(f.env, x), 1);
    EXPECT_EQ(zent_term_is_atom(f.env, x), 0);
    EXPECT_EQ(zent_term_is_uf(f.env, x), 0);
    EXPECT_EQ(zent_decl_get_tag(f.env, zent_term_get_decl(x)), 0);
    EXPECT_EQ(zent_term_is_atom(f.env, f.p), 1);
    EXPECT_EQ(zent_term_is_boolean_constant(f.env, f.p), 1);
    // The arity of x is 0, so index 0 is already past the last argument and must give an error
    // term.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_term_get_arg(x, zent_term_arity(x))));
    zent_term bv =
        zent_make_constant(f.env, zent_declare_function(f.env, "w", zent_get_bv_type(f.env, 8)));
    size_t msb = 99;
    size_t lsb = 99;
    // The indices come back in the order they were given, high bit first. The 99 stored before
    // can't be mistaken for either result.
    EXPECT_EQ(zent_term_is_bv_extract(f.env, zent_make_bv_extract(f.env, 7, 4, bv), &msb, &lsb), 1);
    EXPECT_EQ(msb, 7u);
    EXPECT_EQ(lsb, 4u);
    // Set back to 99 so that the next call, on a term that is no extraction, can be seen to leave
    // it alone.
    msb = 99;
    EXPECT_EQ(zent_term_is_bv_extract(f.env, bv, &msb, &lsb), 0);
    EXPECT_EQ(msb, 99u);
    EXPECT_TRUE(ZENT_ERROR_DECL(zent_find_decl(f.env, "never_declared")));
    zent_type it = zent_get_integer_type(f.env);
    zent_type args[2] = {it, it};
    zent_decl g = zent_declare_function(f.env, "g", zent_get_function_type(f.env, args, 2, it));
    // Both arguments are the same term, which lets the count show whether a shared argument is
    // walked twice.
    zent_term xx[2] = {x, x};
    int visits = 0;
    EXPECT_EQ(zent_visit_term(f.env, zent_make_uf(f.env, g, xx), count_visits, &visits), 0);
    // g(x, x) and x, each before and after its arguments, x once.
    EXPECT_EQ(visits, 4);
}

// Of the four assignments to p and q, three satisfy the disjunction; the return value and the
// hook's own count must agree on that.
TEST(FlatApiCalls, AllSatCountsModels) {
    Fixture f;
    zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
    int models = 0;
    zent_term important[2] = {f.p, f.q};
    EXPECT_EQ(zent_all_sat(f.env, important, 2, count_models, &models), 3);
    EXPECT_EQ(models, 3);
    // Without a push around it, the enumeration leaves the models it found excluded, so nothing
    // remains to be found.
    EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT);
}

TEST(FlatApiCalls, StatisticsText) {
    Fixture f;
    zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
    zent_solve(f.env);
    char* s = zent_get_search_stats(f.env);
    ASSERT_NE(s, nullptr);
    const std::string text = s;
    zent_free(s);
    // The text must start with exactly one check, so a further solve before this point would break
    // the comparison.
    EXPECT_EQ(text.rfind("DPLL\nchecks: 1\nrestarts: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nconflicts: "), std::string::npos);
}

} // namespace

namespace {

// Also expects that the iterator it receives has something to read, so an empty one fails the test
// without ending the enumeration.
int count_diverse(zent_model_iterator it, void* data) {
    EXPECT_TRUE(zent_model_iterator_has_next(it));
    ++*static_cast<int*>(data);
    return 1;
}

TEST(FlatApiCalls, DiversifyLemmasSharingAndCopies) {
    Fixture f;
    zent_assert_formula(f.env, zent_make_or(f.env, f.p, f.q));
    int models = 0;
    zent_term terms[2] = {f.p, f.q};
    EXPECT_EQ(zent_solve_diversify(f.env, terms, 2, count_diverse, &models), 3);
    EXPECT_EQ(models, 3);
    // As after an all-SAT run, the solutions already reported stay excluded.
    EXPECT_EQ(zent_solve(f.env), ZENT_UNSAT);
    size_t size = 7;
    // The size starts at 7, so the 0 expected below must have been written by this call. Even for
    // an empty list the array is not null and has to be freed.
    zent_term* lemmas = zent_get_theory_lemmas(f.env, &size);
    ASSERT_NE(lemmas, nullptr);
    EXPECT_EQ(size, 0u);
    zent_free(lemmas);

    zent_config cfg = zent_create_config();
    zent_env shared = zent_create_shared_env(cfg, f.env);
    zent_env other = zent_create_env(cfg);
    // One configuration serves two environments and is released once both exist.
    zent_destroy_config(cfg);
    ASSERT_FALSE(ZENT_ERROR_ENV(shared));
    // The shared environment takes terms of f.env directly, and the conjunction it builds is the
    // very same object.
    EXPECT_EQ(zent_make_and(shared, f.p, f.q).repr, zent_make_and(f.env, f.p, f.q).repr);
    // This environment shares nothing with f.env, so the term is copied over and then compared by
    // its printed text.
    zent_term copy = zent_make_copy_from(other, zent_make_and(f.env, f.p, f.q), f.env);
    ASSERT_FALSE(ZENT_ERROR_TERM(copy)) << zent_last_error_message(other);
    char* a = zent_term_repr(copy);
    char* b = zent_term_repr(zent_make_and(f.env, f.p, f.q));
    EXPECT_STREQ(a, b);
    zent_free(a);
    zent_free(b);
    zent_destroy_env(other);
    // Destroyed here, while f.env, on which it was created, lives until the Fixture goes out of
    // scope.
    zent_destroy_env(shared);
}

// The trace file is created owner-only, and never through a symbolic link.
TEST(FlatApiCalls, TraceFileIsOpenedSafely) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir_template[] = "/tmp/zent_trace_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    const std::string plain = std::string(dir) + "/trace.smt2";
    const std::string target = std::string(dir) + "/target";
    const std::string link = std::string(dir) + "/link.smt2";
    // The link points to a name that doesn't exist yet, so the target can appear only if something
    // is written through the link.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    for (const std::string& name : {plain, link}) {
        zent_env env =
            make_env({{"debug.api_call_trace", "1"}, {"debug.api_call_trace_filename", name}});
        zent_destroy_env(env);
    }
    struct stat st;
    ASSERT_EQ(stat(plain.c_str(), &st), 0);
    // The mask keeps the permission bits; 0600 is read and write for the owner and nothing for
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A failing stat is the wanted outcome, as it shows that the target was not created.
    EXPECT_NE(stat(target.c_str(), &st), 0) << "the trace followed a symbolic link";
    unlink(plain.c_str());
    unlink(link.c_str());
    // rmdir removes empty directories only, so the file and the link are deleted first.
    rmdir(dir);
}

} // namespace

// Array problems that once got wrong answers, decided end to end with their
// equalities kept from being substituted away, and checks stopped by the
// termination callback and run again.
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace arr_fixtures {

// Ends a solve that runs past its time.
struct Budget {
    std::chrono::steady_clock::time_point end;
    static int test(void* data) {
        return std::chrono::steady_clock::now() > static_cast<Budget*>(data)->end ? 1 : 0;
    }
};

struct Env {
    explicit Env(int mode, bool lazy = true) {
        cfg = zent_create_config();
        zent_set_option(cfg, "model_generation", "true");
        zent_set_option(cfg, "preprocessor.toplevel_propagation", "false");
        zent_set_option(cfg, "theory.arr.mode", std::to_string(mode).c_str());
        zent_set_option(cfg, "theory.arr.lazy_lemmas", lazy ? "true" : "false");
        env = zent_create_env(cfg);
    }
    ~Env() {
        zent_destroy_env(env);
        zent_destroy_config(cfg);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    zent_result solve(const std::string& script) {
        zent_term f = zent_from_smtlib2(env, script.c_str());
        EXPECT_NE(f.repr, nullptr) << zent_last_error_message(env);
        if (!f.repr) {
            return ZENT_UNKNOWN;
        }
        zent_assert_formula(env, f);
        return zent_solve(env);
    }

    zent_config cfg;
    zent_env env;
};

const char* const int_arrays = "(declare-fun a () (Array Int Int))"
                               "(declare-fun b () (Array Int Int))"
                               "(declare-fun c () (Array Int Int))"
                               "(declare-fun d () (Array Int Int))"
                               "(declare-fun x () (Array Int Int))"
                               "(declare-fun i () Int)(declare-fun j () Int)"
                               "(declare-fun k () Int)(declare-fun m () Int)"
                               "(declare-fun n () (Array Int (Array Int Int)))";

TEST(ArrFixtures, Answers) {
    struct Case {
        const char* name;
        const char* assertions;
        zent_result expected;
    };
    const Case cases[] = {
        // Two equal writes whose elements read other arrays: the reads of
        // both bases must be lifted to the writes.
        {"nonlinear pair",
         "(assert (= (store a i (select b k)) (store c j (select d k))))"
         "(assert (= (select a m) 5))(assert (= (select c m) 6))"
         "(assert (not (= i m)))(assert (not (= j m)))",
         ZENT_UNSAT},
        // Every read of an array equal to a constant array gets its lemma.
        {"two reads of a constant array",
         "(assert (= x ((as const (Array Int Int)) 0)))"
         "(assert (not (= (select x 1) (select x 2))))",
         ZENT_UNSAT},
        {"a third read of a constant array",
         "(assert (= x ((as const (Array Int Int)) 0)))"
         "(assert (= (select x i) 0))(assert (= (select x j) 0))(assert (= (select x k) 1))",
         ZENT_UNSAT},
        {"arrays over different constant bases",
         "(assert (= (store ((as const (Array Int Int)) 0) i 1) x))"
         "(assert (= x ((as const (Array Int Int)) 1)))",
         ZENT_UNSAT},
        {"a disequality of arrays needs a witness",
         "(assert (not (= a b)))(assert (= (store a i 1) (store b i 1)))"
         "(assert (= (select a i) (select b i)))",
         ZENT_UNSAT},
        {"equal arrays read alike",
         "(assert (= a b))(assert (= i j))(assert (not (= (select a i) (select b j))))",
         ZENT_UNSAT},
        {"a write is read back",
         "(assert (not (= (select (store a i 7) i) 7)))",
         ZENT_UNSAT},
        {"a write seen from an equal array",
         "(assert (= x (store a i 7)))(assert (= j i))(assert (not (= (select x j) 7)))",
         ZENT_UNSAT},
        {"reads past a write",
         "(assert (= x (store a i 7)))(assert (not (= j i)))"
         "(assert (not (= (select x j) (select a j))))",
         ZENT_UNSAT},
        {"satisfiable writes",
         "(assert (= x (store a i 7)))(assert (= (select x j) 3))(assert (not (= a b)))",
         ZENT_SAT},
        // The witness reads of an equality that holds take any values.
        {"a true array equality with its witness",
         "(assert (= b (store ((as const (Array Int Int)) 1) j k)))", ZENT_SAT},
        // A chain whose bottom array equals a constant array: over integer
        // indices it never equals an array over another constant.
        {"a constant array equal to the bottom of a chain",
         "(assert (= b ((as const (Array Int Int)) 1)))(assert (= (store b j k) (store a i 0)))"
         "(assert (= a ((as const (Array Int Int)) 0)))",
         ZENT_UNSAT},
        {"a constant array under a read of a nested array",
         "(assert (= (store (select (store n i ((as const (Array Int Int)) 1)) i) j k)"
         " ((as const (Array Int Int)) 0)))",
         ZENT_UNSAT},
        {"a constant array under a read of a nested array, or a way out",
         "(assert (or (= (store (select (store n i ((as const (Array Int Int)) 1)) i) j k)"
         " ((as const (Array Int Int)) 0)) (= k 5)))",
         ZENT_SAT},
    };
    for (const Case& c : cases) {
        for (const int mode : {0, 1}) {
            for (const bool lazy : {true, false}) {
                Env e(mode, lazy);
                const zent_result r = e.solve(std::string(int_arrays) + c.assertions);
                const std::string context = std::string(c.name) + ", mode " +
                                            std::to_string(mode) + (lazy ? ", lazy" : "") +
                                            ": " + zent_last_error_message(e.env);
                // The axiom-instantiation engine sees no constant array
                // through an equality at the bottom of a chain, and may
                // leave a write unread: its model check then ends the run as
                // unknown, never as a wrong answer.
                if (mode == 0 && r == ZENT_UNKNOWN) {
                    EXPECT_NE(std::string(zent_last_error_message(e.env)).find("array model"),
                              std::string::npos)
                        << context;
                    continue;
                }
                EXPECT_EQ(r, c.expected) << context;
            }
        }
    }
}

// Swaps of two entries done in one order and, with each pair's indices
// exchanged, in another give equal arrays; dropping one swap over distinct
// indices makes them differ. Index and element sorts are uninterpreted.
std::string swap_chains(const std::vector<std::pair<int, int>>& pairs, int indices, int drop) {
    auto swap = [](const std::string& arr, int x, int y) {
        const std::string ix = "i" + std::to_string(x);
        const std::string iy = "i" + std::to_string(y);
        return "(store (store " + arr + " " + ix + " (select " + arr + " " + iy + ")) " + iy +
               " (select " + arr + " " + ix + "))";
    };
    std::string left = "a";
    std::string right = "a";
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        left = swap(left, pairs[k].first, pairs[k].second);
        if (static_cast<int>(k) != drop) {
            right = swap(right, pairs[k].second, pairs[k].first);
        }
    }
    std::string out = "(declare-sort Index 0)(declare-sort Element 0)"
                      "(declare-fun a () (Array Index Element))";
    std::string distinct = "(assert (distinct";
    for (int k = 0; k < indices; ++k) {
        out += "(declare-fun i" + std::to_string(k) + " () Index)";
        distinct += " i" + std::to_string(k);
    }
    out += "(assert (not (= " + left + " " + right + ")))";
    return drop < 0 ? out : out + distinct + "))";
}

// Once stalled in mode 1: reads that the equality solver had made equal got
// different model values, and the same satisfied lemma came back forever.
TEST(ArrFixtures, SwapChainsOverUninterpretedSorts) {
    struct Case {
        std::vector<std::pair<int, int>> pairs;
        int indices;
        int drop;
        zent_result expected;
    };
    const Case cases[] = {
        {{{0, 2}, {0, 1}, {0, 1}}, 3, -1, ZENT_UNSAT},
        {{{2, 0}, {1, 3}, {3, 2}, {0, 1}}, 4, -1, ZENT_UNSAT},
        {{{0, 1}, {2, 3}, {1, 2}, {3, 0}}, 4, 2, ZENT_SAT},
        {{{0, 1}, {2, 3}, {0, 0}, {3, 0}}, 4, 2, ZENT_UNSAT},
    };
    for (const Case& c : cases) {
        for (const int mode : {0, 1}) {
            Env e(mode);
            // A guard against a stall, far above the time either mode needs.
            Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(60)};
            zent_set_termination_test(e.env, &Budget::test, &budget);
            const std::string script = swap_chains(c.pairs, c.indices, c.drop);
            EXPECT_EQ(e.solve(script), c.expected)
                << "mode " << mode << ": " << zent_last_error_message(e.env) << "\n"
                << script;
        }
    }
}

// Over a one-bit index sort two writes cover every index, so arrays over
// different constant bases may be equal: never unsat where they can be, and
// never sat where they can't.
TEST(ArrFixtures, ConstantBasesOverSmallIndexSorts) {
    const char* const decls = "(declare-fun x () (Array (_ BitVec 1) Int))"
                              "(declare-fun i () (_ BitVec 1))(declare-fun j () (_ BitVec 1))";
    struct Case {
        const char* name;
        const char* assertions;
        zent_result wrong;
    };
    const Case cases[] = {
        {"covering writes",
         "(assert (= x (store (store ((as const (Array (_ BitVec 1) Int)) 0) i 1) j 1)))"
         "(assert (not (= i j)))(assert (= x ((as const (Array (_ BitVec 1) Int)) 1)))",
         ZENT_UNSAT},
        {"one write covers nothing",
         "(assert (= x (store ((as const (Array (_ BitVec 1) Int)) 0) i 1)))"
         "(assert (= x ((as const (Array (_ BitVec 1) Int)) 1)))",
         ZENT_SAT},
        {"two writes to one index",
         "(assert (= x (store (store ((as const (Array (_ BitVec 1) Int)) 0) i 1) j 1)))"
         "(assert (= i j))(assert (= x ((as const (Array (_ BitVec 1) Int)) 1)))",
         ZENT_SAT},
    };
    for (const Case& c : cases) {
        Env e(0);
        const zent_result r = e.solve(std::string(decls) + c.assertions);
        EXPECT_NE(r, c.wrong) << c.name;
    }
}

// Stops the check at the n-th poll.
struct StopAt {
    int calls = 0;
    int stop = 0;
    static int test(void* data) {
        StopAt* s = static_cast<StopAt*>(data);
        return ++s->calls == s->stop ? 1 : 0;
    }
};

// A check interrupted anywhere and run again answers as an uninterrupted
// one: records made by a stopped generator are not lost.
TEST(ArrFixtures, InterruptedChecksRunAgainAnswerAlike) {
    const std::string script =
        std::string(int_arrays) +
        "(assert (= x (store (store (store a i 1) j 2) k 3)))"
        "(assert (= (select x m) 4))(assert (= (select a m) 5))"
        "(assert (or (= m i) (= m j) (= m k) (= m 0)))"
        "(assert (not (= (select b 0) (select x 0))))(assert (= b (store c 0 5)))";
    zent_result reference;
    int polls;
    {
        Env e(0);
        StopAt counter;
        zent_set_termination_test(e.env, &StopAt::test, &counter);
        reference = e.solve(script);
        polls = counter.calls;
    }
    ASSERT_NE(reference, ZENT_UNKNOWN);
    EXPECT_EQ(reference, ZENT_UNSAT);
    for (int stop = 1; stop <= polls; ++stop) {
        Env e(0);
        StopAt at;
        at.stop = stop;
        zent_set_termination_test(e.env, &StopAt::test, &at);
        const zent_result first = e.solve(script);
        if (first != ZENT_UNKNOWN) {
            EXPECT_EQ(first, reference) << "stopped at poll " << stop;
            continue;
        }
        EXPECT_EQ(zent_solve(e.env), reference) << "stopped at poll " << stop;
    }
}

} // namespace arr_fixtures

// Random problems with push, pop, assumptions and shallow incrementality,
// through the flat interface only, against brute force; models checked by
// the tests' evaluator, unsatisfiable assumption sets checked to be so.
#include "tests/zentrov/api/flatapi_oracle.h"
#include "tests/zentrov/api/flatapi_testing.h"
#include "tests/zentrov/api/own_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

// The sort of the term constants. NONE makes a purely propositional problem with no term
// constants; INT and REAL also allow numerals, which U does not.
enum class Sort { NONE, INT, REAL, U };

// One parameter of the suite. The lists below fill it by position, so the order of the fields
// matters: Setting{Sort::U, true, 4, true} means shallow incrementality, four seeds and the
// external engine.
struct Setting {
    Sort sort;
    bool shallow;
    int seeds;
    bool external = false;
    // Preprocessing options on top of the defaults.
    Options preprocessing = {};
};

// Applies the same random steps to the solver environment and to a record of its own, and compares
// the two. frames_ holds the asserted formulas as node indices, one list per backtrack level, and
// must change together with env_; otherwise the brute force answers for a different problem than
// the solver.
class Driver {
public:
    // Extended runs also assert top-level facts, prefer branching variables
    // and enumerate models.
    Driver(zent_env env, Sort sort, unsigned seed, bool shallow = false, bool extended = false)
        : env_(env), rng_(seed), sort_(sort), shallow_(shallow), extended_(extended) {
        // Kept small because each check is also decided by brute force: 1 to 10 Boolean constants
        // without terms, else 3 together with 2 to 5 term constants.
        num_bools_ = sort == Sort::NONE ? 1 + static_cast<int>(rng_() % 10) : 3;
        num_consts_ = sort == Sort::NONE ? 0 : 2 + static_cast<int>(rng_() % 4);
        zent_type t = zent_error_type;
        if (sort == Sort::INT) {
            t = zent_get_integer_type(env);
        } else if (sort == Sort::REAL) {
            t = zent_get_rational_type(env);
        } else if (sort == Sort::U) {
            t = zent_get_simple_type(env, "U");
        }
        builder_.reset(new TermBuilder(env, problem_, t, num_bools_, num_consts_));
        gen_.reset(new Generator(problem_, rng_, num_bools_, num_consts_, numerals()));
        // The bottom frame stands for the level outside the backtrack points. run never pops it,
        // so frames_.back() always exists.
        frames_.emplace_back();
    }

    bool numerals() const { return sort_ == Sort::INT || sort_ == Sort::REAL; }

    std::vector<int> active() const {
        std::vector<int> out;
        for (const auto& f : frames_) {
            out.insert(out.end(), f.begin(), f.end());
        }
        return out;
    }

    bool oracle(const std::vector<int>& roots) {
        BruteForce bf(problem_, num_bools_, num_consts_, numerals());
        return bf.satisfiable(roots);
    }

    // Picks each step from one random number: 0 to 3 assert, 4 pushes, 5 pops, 6 and 7 check, 8
    // and 9 check under assumptions. Extended runs draw from 12 instead of 10, which adds 10 (a
    // branching preference) and 11 (model enumeration).
    void run(int steps) {
        for (int step = 0; step < steps && !stopped_; ++step) {
            const int op = static_cast<int>(rng_() % (extended_ ? 12 : 10));
            // Few equality formulas at once keep the brute force small.
            if (op < 4 && (sort_ == Sort::NONE || active().size() < 4)) {
                const int f =
                    extended_ && rng_() % 2 ? facts() : gen_->formula(sort_ == Sort::NONE ? 4 : 1);
                ASSERT_EQ(zent_assert_formula(env_, builder_->build(f)), 0)
                    << zent_last_error_message(env_);
                frames_.back().push_back(f);
            } else if (op < 4) {
                check_plain();
            } else if (op == 4) {
                ASSERT_EQ(zent_push_backtrack_point(env_), 0);
                frames_.emplace_back();
            } else if (op == 5) {
                // Nothing to pop: the call must fail with this message and leave the level count
                // at 0, which the comparison after the branch confirms.
                if (frames_.size() == 1) {
                    EXPECT_EQ(zent_pop_backtrack_point(env_), -1);
                    EXPECT_STREQ(zent_last_error_message(env_), "no backtrack points to pop");
                } else {
                    ASSERT_EQ(zent_pop_backtrack_point(env_), 0);
                    frames_.pop_back();
                }
                ASSERT_EQ(zent_num_backtrack_points(env_), frames_.size() - 1);
            } else if (op < 8) {
                check_plain();
            } else if (op < 10) {
                check_assumptions();
            } else if (op == 10) {
                // Steers the search only.
                const int v = static_cast<int>(rng_() % static_cast<unsigned>(num_bools_));
                ASSERT_EQ(zent_add_preferred_for_branching(
                              env_, builder_->build(problem_.add({Node::BVAR, v}))),
                          0)
                    << zent_last_error_message(env_);
            } else if (!shallow_) {
                check_all_sat();
            }
            // A fatal assertion inside a called check returns from that function alone, so the
            // loop has to look for it here.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        // Covers the assertions and pops since the last check. After a refusal this call runs too,
        // but refused() then makes it return without comparing.
        check_plain();
    }

    // Integer problems wait for the integer layer: until it comes, a check
    // that needs it ends in the arithmetic solver's refusal, never in an
    // answer. The rest of the run stops there.
    bool refused(zent_result r) {
        // Once a run has stopped, a definite answer also counts as refused, because env_ and
        // frames_ may no longer agree: check_all_sat can leave its backtrack point open.
        if (r != ZENT_UNKNOWN) {
            return stopped_;
        }
        // Without numerals there is no arithmetic to refuse, so ZENT_UNKNOWN is a test failure
        // there.
        EXPECT_TRUE(numerals()) << zent_last_error_message(env_);
        const std::string msg = zent_last_error_message(env_);
        EXPECT_TRUE(msg == "theory not supported yet: la" ||
                    msg == "integer arithmetic is not available yet")
            << msg;
        stopped_ = true;
        return true;
    }

    void check_plain() {
        const std::vector<int> roots = active();
        const bool expected = oracle(roots);
        const zent_result r = zent_solve(env_);
        if (refused(r)) {
            return;
        }
        // ZENT_UNKNOWN was dealt with above, so a result other than ZENT_SAT means unsatisfiable
        // here.
        ASSERT_EQ(r == ZENT_SAT, expected);
        if (r == ZENT_SAT) {
            check_model(roots);
        }
    }

    // Assumes one to three random literals on top of the active formulas. The same constant may be
    // drawn twice, even with opposite signs such as b0 and not b0, in which case the expected
    // answer is unsatisfiable.
    void check_assumptions() {
        std::vector<int> roots = active();
        std::vector<zent_term> lits;
        std::vector<int> lit_nodes;
        const int n = 1 + static_cast<int>(rng_() % 3);
        for (int i = 0; i < n; ++i) {
            const int v = static_cast<int>(rng_() % static_cast<unsigned>(num_bools_));
            int node = problem_.add({Node::BVAR, v});
            if (rng_() % 2) {
                node = problem_.add({Node::NOT, node});
            }
            lit_nodes.push_back(node);
            lits.push_back(builder_->build(node));
        }
        std::vector<int> all = roots;
        all.insert(all.end(), lit_nodes.begin(), lit_nodes.end());
        const bool expected = oracle(all);
        const zent_result r = zent_solve_with_assumptions(env_, lits.data(), lits.size());
        if (refused(r)) {
            return;
        }
        ASSERT_EQ(r == ZENT_SAT, expected);
        if (r == ZENT_SAT) {
            check_model(all);
            return;
        }
        size_t size = 0;
        // The returned array is freed below, before the ASSERT_TRUE that could leave the function
        // early.
        zent_term* failed = zent_get_unsat_assumptions(env_, &size);
        ASSERT_NE(failed, nullptr) << zent_last_error_message(env_);
        // The blamed set is relative to the asserted formulas, so these go in first. For example,
        // with b0 asserted and not b0 and b1 assumed, blaming not b0 alone is enough.
        std::vector<int> blamed = roots;
        bool known = true;
        for (size_t i = 0; i < size; ++i) {
            auto it = std::find_if(lits.begin(), lits.end(),
                                   [&](zent_term t) { return t.repr == failed[i].repr; });
            if (it == lits.end()) {
                char* t = zent_term_repr(failed[i]);
                std::string all;
                for (zent_term l : lits) {
                    char* x = zent_term_repr(l);
                    all += std::string(" ") + x;
                    zent_free(x);
                }
                ADD_FAILURE() << "blamed " << t << " of" << all;
                zent_free(t);
            }
            known = known && it != lits.end();
            if (it != lits.end()) {
                blamed.push_back(lit_nodes[static_cast<std::size_t>(it - lits.begin())]);
            }
        }
        zent_free(failed);
        ASSERT_TRUE(known) << "blamed a term that was not assumed";
        // The set need not be the smallest. An empty one passes just when the active formulas are
        // unsatisfiable by themselves.
        EXPECT_FALSE(oracle(blamed)) << "the blamed assumptions are satisfiable";
    }

    // Top-level facts: constants, negated constants, definitions of
    // constants by formulas and terms.
    int facts() {
        // The loop body runs once or twice, giving a conjunction of two or three facts: with n = 1
        // it adds a fact for n = 1 and one for n = 0.
        int f = fact();
        for (int n = static_cast<int>(rng_() % 2); n >= 0; --n) {
            f = problem_.add({Node::AND, f, fact()});
        }
        return f;
    }

    int fact() {
        const int p = problem_.add({Node::BVAR, gen_->below(num_bools_)});
        switch (rng_() % 5) {
        case 0:
            return p;
        case 1:
            return problem_.add({Node::NOT, p});
        case 2:
            return problem_.add({Node::IFF, p, gen_->formula(1, 1)});
        default:
            if (num_consts_ == 0) {
                return problem_.add({Node::IFF, gen_->formula(1), p});
            }
            const int x = problem_.add({Node::CONST, gen_->below(num_consts_)});
            // t may contain x itself, as in c0 = f(c0), which is an equation but no definition of
            // x.
            const int t = gen_->term(2);
            return rng_() % 2 ? problem_.add({Node::EQ, x, t}) : problem_.add({Node::EQ, t, x});
        }
    }

    // Inside a backtrack point that it pops again: the number of models
    // over the important constants, each counted once.
    void check_all_sat() {
        std::vector<int> important;
        for (int n = 1 + static_cast<int>(rng_() % 3); n > 0; --n) {
            const int v = gen_->below(num_bools_);
            bool known = false;
            // A constant drawn again is skipped, so one to three distinct ones remain and at most
            // eight masks are tried below.
            for (int i : important) {
                known = known || problem_.nodes[i].a == v;
            }
            if (!known) {
                important.push_back(problem_.add({Node::BVAR, v}));
            }
        }
        const std::vector<int> roots = active();
        int expected = 0;
        // Bit k of mask gives the value of important constant k: with two constants, mask 1 makes
        // the first true and the second false. An assignment counts if the active formulas can be
        // satisfied along with it.
        for (unsigned mask = 0; mask < (1u << important.size()); ++mask) {
            std::vector<int> all = roots;
            for (std::size_t k = 0; k < important.size(); ++k) {
                all.push_back((mask >> k) & 1 ? important[k]
                                              : problem_.add({Node::NOT, important[k]}));
            }
            expected += oracle(all) ? 1 : 0;
        }
        std::vector<zent_term> terms;
        for (int i : important) {
            terms.push_back(builder_->build(i));
        }
        // Not mirrored in frames_, since the pop at the end of this method takes it back.
        ASSERT_EQ(zent_push_backtrack_point(env_), 0);
        int seen = 0;
        // The callback counts models through data, because a lambda passed as a plain function
        // pointer cannot capture seen.
        const int r = zent_all_sat(
            env_, terms.data(), terms.size(),
            [](zent_term*, int, void* data) {
                ++*static_cast<int*>(data);
                return 1;
            },
            &seen);
        if (r == -1 && numerals()) {
            // Leaves with the backtrack point still open. Setting stopped_ ends the run, so the
            // extra level is not compared with frames_.
            stopped_ = true;
            return;
        }
        ASSERT_GE(r, 0) << zent_last_error_message(env_);
        EXPECT_EQ(r, expected);
        EXPECT_EQ(seen, expected);
        ASSERT_EQ(zent_pop_backtrack_point(env_), 0);
    }

    // Needs the last check to have answered ZENT_SAT, since both the checker and the iterator read
    // the model it left.
    void check_model(const std::vector<int>& roots) {
        ModelChecker checker(env_, problem_, *builder_);
        EXPECT_TRUE(checker.check(roots));
        // The iterator gives the same values as single queries.
        zent_model_iterator it = zent_create_model_iterator(env_);
        ASSERT_FALSE(ZENT_ERROR_MODEL_ITERATOR(it)) << zent_last_error_message(env_);
        while (zent_model_iterator_has_next(it)) {
            zent_term t;
            zent_term v;
            ASSERT_EQ(zent_model_iterator_next(it, &t, &v), 0);
            zent_term w = zent_get_model_value(env_, t);
            EXPECT_EQ(v.repr, w.repr);
        }
        zent_term t;
        zent_term v;
        EXPECT_EQ(zent_model_iterator_next(it, &t, &v), -1);
        zent_destroy_model_iterator(it);
    }

private:
    zent_env env_;
    // Shared with gen_ by reference, so one seed fixes the whole run. An added or removed draw
    // shifts the choices after it.
    std::mt19937 rng_;
    Sort sort_;
    bool shallow_;
    bool extended_;
    int num_bools_;
    int num_consts_;
    // Nodes are appended and never removed, so indices in frames_ stay valid across pops. Declared
    // before builder_ and gen_, which refer to it.
    Problem problem_;
    std::unique_ptr<TermBuilder> builder_;
    std::unique_ptr<Generator> gen_;
    std::vector<std::vector<int>> frames_;
    bool stopped_ = false;
};

class FlatApiOracle : public ::testing::TestWithParam<Setting> {};

TEST_P(FlatApiOracle, AnswersAgreeWithBruteForce) {
    const Setting s = GetParam();
    for (int seed = 0; seed < s.seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Options options = {{"model_generation", "true"},
                           {"shallow_incrementality", s.shallow ? "true" : "false"}};
        options.insert(options.end(), s.preprocessing.begin(), s.preprocessing.end());
        zent_env env = make_env(options);
        // Lives until the end of the iteration, so the engine is still there while
        // zent_destroy_env takes the environment down.
        OwnEngine engine;
        if (s.external) {
            ASSERT_EQ(zent_set_external_dpll_engine(env, engine.iface()), 0)
                << zent_last_error_message(env);
        }
        // Seeds 0, 1 and 2 become 13, 7932 and 15851. A non-empty preprocessing list also turns on
        // the extended steps.
        Driver d(env, s.sort, static_cast<unsigned>(seed * 7919 + 13), s.shallow,
                 !s.preprocessing.empty());
        d.run(20);
        zent_destroy_env(env);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Propositional, FlatApiOracle,
                         ::testing::Values(Setting{Sort::NONE, false, 10},
                                           Setting{Sort::NONE, true, 10}));

INSTANTIATE_TEST_SUITE_P(Euf, FlatApiOracle,
                         ::testing::Values(Setting{Sort::INT, false, 3},
                                           Setting{Sort::REAL, true, 3}, Setting{Sort::U, false, 6},
                                           Setting{Sort::U, true, 6}));

} // namespace

namespace {

// The same problems with the solver's own engine behind the external-engine
// structure give the same answers.
INSTANTIATE_TEST_SUITE_P(ExternalEngine, FlatApiOracle,
                         ::testing::Values(Setting{Sort::NONE, false, 6, true},
                                           Setting{Sort::NONE, true, 6, true},
                                           Setting{Sort::U, false, 4, true},
                                           Setting{Sort::U, true, 4, true}));

} // namespace

namespace {

// A Setting that carries one of these non-empty lists also gets the extended steps, even
// toplevel_on, which spells out a default.
const Options toplevel_off = {{"preprocessor.toplevel_propagation", "false"}};
const Options toplevel_on = {{"preprocessor.toplevel_propagation", "true"}};
const Options one_iteration = {{"preprocessor.toplevel_propagation_limit", "1"}};
const Options two_iterations = {{"preprocessor.toplevel_propagation_limit", "2"}};
const Options free_inputs = {{"preprocessor.free_input_propagation", "true"}};
const Options free_inputs_only = {{"preprocessor.free_input_propagation", "true"},
                                  {"preprocessor.toplevel_propagation", "false"}};

// Top-level propagation (on by default, without an iteration limit) and
// free-input elimination never change an answer.
INSTANTIATE_TEST_SUITE_P(Preprocessing, FlatApiOracle,
                         ::testing::Values(Setting{Sort::NONE, false, 8, false, toplevel_on},
                                           Setting{Sort::NONE, true, 6, false, toplevel_on},
                                           Setting{Sort::U, false, 8, false, toplevel_on},
                                           Setting{Sort::U, true, 4, false, toplevel_on},
                                           Setting{Sort::U, false, 4, false, two_iterations},
                                           Setting{Sort::NONE, false, 6, false, toplevel_off},
                                           Setting{Sort::U, false, 4, false, toplevel_off},
                                           Setting{Sort::NONE, false, 6, false, one_iteration},
                                           Setting{Sort::U, true, 4, false, one_iteration},
                                           Setting{Sort::NONE, false, 8, false, free_inputs},
                                           Setting{Sort::NONE, true, 8, false, free_inputs},
                                           Setting{Sort::U, false, 6, false, free_inputs},
                                           Setting{Sort::U, true, 4, false, free_inputs},
                                           Setting{Sort::NONE, false, 6, false, free_inputs_only},
                                           Setting{Sort::U, false, 4, false, free_inputs_only}));

} // namespace

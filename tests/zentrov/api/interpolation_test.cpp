// Interpolants through the flat interface, checked by the solver itself:
// random propositional, linear real and linear integer problems in two to
// four groups; for every unsatisfiable one, every algorithm, proof
// simplification on and off and every proper non-empty set A of groups, in
// fresh environments over the same terms A and not I and I and B are
// unsatisfiable, and every uninterpreted symbol of I occurs in A and in B.
// Also the calls with their messages, the textbook examples, and random
// incremental scripts whose groups hold formulas on both sides of backtrack
// points, with shallow incrementality off and on, checked the same way after
// every unsatisfiable check.
#include "tests/support/test_scale.h"
#include "tests/zentrov/api/flatapi_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace flatapi_testing;

namespace {

// One random problem: per group, formulas built over the environment's
// terms, and the names of the symbols each group uses.
struct Problem {
    std::vector<std::vector<zent_term>> groups;
    std::vector<std::set<std::string>> symbols;
};

std::string decl_name(zent_term t) {
    char* n = zent_decl_get_name(zent_term_get_decl(t));
    std::string s = n ? n : "";
    zent_free(n);
    return s;
}

// The uninterpreted symbols of a term: constants and applied functions.
int collect_constants(zent_env env, zent_term t, int preorder, void* data) {
    if (preorder && (zent_term_is_constant(env, t) == 1 || zent_term_is_uf(env, t) == 1)) {
        static_cast<std::set<std::string>*>(data)->insert(decl_name(t));
    }
    return 0;
}

int find_nested_product(zent_env env, zent_term t, int preorder, void* data) {
    if (preorder && zent_term_is_times(env, t) == 1) {
        for (size_t i = 0; i < zent_term_arity(t); ++i) {
            if (zent_term_is_times(env, zent_term_get_arg(t, i)) == 1) {
                *static_cast<bool*>(data) = true;
            }
        }
    }
    return 0;
}

// Whether a product has a product as a factor, as in -1 * (-1 * s).
bool has_nested_product(zent_env env, zent_term t) {
    bool found = false;
    EXPECT_EQ(zent_visit_term(env, t, find_nested_product, &found), 0);
    return found;
}

std::set<std::string> constants_of(zent_env env, zent_term t) {
    std::set<std::string> out;
    EXPECT_EQ(zent_visit_term(env, t, collect_constants, &out), 0);
    return out;
}

// Solves the formulas in a fresh environment sharing env's terms.
zent_result solve_fresh(zent_env env, const std::vector<zent_term>& formulas) {
    zent_config cfg = zent_create_config();
    zent_env fresh = zent_create_shared_env(cfg, env);
    zent_destroy_config(cfg);
    for (zent_term f : formulas) {
        EXPECT_EQ(zent_assert_formula(fresh, f), 0) << zent_last_error_message(fresh);
    }
    const zent_result r = zent_solve(fresh);
    EXPECT_NE(r, ZENT_UNKNOWN) << zent_last_error_message(fresh);
    zent_destroy_env(fresh);
    return r;
}

using Generator = std::function<Problem(zent_env, std::mt19937&)>;

struct Counts {
    int unsat = 0;
    int interpolants = 0;
    // Messages of refused interpolants, when refusals are allowed.
    std::vector<std::string> refusals;
};

// Asserts the problem in groups and checks every interpolant.
// With may_refuse, an interpolant may be refused (its message is kept), but
// one handed out must be correct.
void check_problem(const Generator& gen, unsigned seed, int mode, bool simplify, Counts& counts,
                   const Options& extra, bool may_refuse) {
    Options options = {{"interpolation", "true"},
                       {"dpll.interpolation_mode", std::to_string(mode)},
                       {"dpll.proof_simplification", simplify ? "true" : "false"}};
    options.insert(options.end(), extra.begin(), extra.end());
    zent_env env = make_env(options);
    std::mt19937 rng(seed);
    const Problem p = gen(env, rng);
    const int k = static_cast<int>(p.groups.size());
    for (int g = 0; g < k; ++g) {
        ASSERT_EQ(zent_create_itp_group(env), g);
    }
    for (int g = 0; g < k; ++g) {
        ASSERT_EQ(zent_set_itp_group(env, g), 0);
        for (zent_term f : p.groups[g]) {
            ASSERT_EQ(zent_assert_formula(env, f), 0) << zent_last_error_message(env);
        }
    }
    const zent_result r = zent_solve(env);
    ASSERT_NE(r, ZENT_UNKNOWN) << zent_last_error_message(env);
    if (r == ZENT_SAT) {
        zent_destroy_env(env);
        return;
    }
    ++counts.unsat;
    for (int mask = 1; mask + 1 < (1 << k); ++mask) {
        std::vector<int> a_groups;
        std::vector<zent_term> a;
        std::vector<zent_term> b;
        std::set<std::string> a_syms;
        std::set<std::string> b_syms;
        for (int g = 0; g < k; ++g) {
            const bool in_a = (mask >> g) & 1;
            if (in_a) {
                a_groups.push_back(g);
            }
            (in_a ? a : b).insert((in_a ? a : b).end(), p.groups[g].begin(), p.groups[g].end());
            (in_a ? a_syms : b_syms).insert(p.symbols[g].begin(), p.symbols[g].end());
        }
        zent_term itp = zent_get_interpolant(env, a_groups.data(), a_groups.size());
        if (may_refuse && ZENT_ERROR_TERM(itp)) {
            counts.refusals.push_back(zent_last_error_message(env));
            continue;
        }
        ASSERT_FALSE(ZENT_ERROR_TERM(itp))
            << "seed " << seed << " mode " << mode << ": " << zent_last_error_message(env);
        ++counts.interpolants;
        for (const std::string& s : constants_of(env, itp)) {
            EXPECT_TRUE(a_syms.count(s) && b_syms.count(s))
                << "seed " << seed << " mode " << mode << " mask " << mask << ": symbol " << s
                << " is not shared";
        }
        std::vector<zent_term> a_not_i = a;
        a_not_i.push_back(zent_make_not(env, itp));
        char* text = zent_term_repr(itp);
        EXPECT_EQ(solve_fresh(env, a_not_i), ZENT_UNSAT)
            << "A does not imply I = " << text << " (seed " << seed << ", mode " << mode
            << ", simplification " << simplify << ", mask " << mask << ")";
        std::vector<zent_term> i_b = b;
        i_b.push_back(itp);
        EXPECT_EQ(solve_fresh(env, i_b), ZENT_UNSAT)
            << "I = " << text << " is consistent with B (seed " << seed << ", mode " << mode
            << ", simplification " << simplify << ", mask " << mask << ")";
        zent_free(text);
    }
    zent_destroy_env(env);
}

Counts run_oracle(const Generator& gen, unsigned problems, int min_unsat, const Options& extra = {},
                  bool may_refuse = false) {
    Counts counts;
    for (unsigned seed = 1; seed <= problems; ++seed) {
        for (int mode = 0; mode <= 2; ++mode) {
            for (bool simplify : {false, true}) {
                check_problem(gen, seed, mode, simplify, counts, extra, may_refuse);
                if (::testing::Test::HasFatalFailure()) {
                    return counts;
                }
            }
        }
    }
    // The generators are tuned so that a fair share is unsatisfiable.
    EXPECT_GE(counts.unsat, min_unsat);
    return counts;
}

std::vector<int> random_split(std::mt19937& rng, int k, int items) {
    std::vector<int> group(items);
    for (int i = 0; i < items; ++i) {
        group[i] = i < k ? i : static_cast<int>(rng() % k);
    }
    return group;
}

// Random 3-CNF over five Boolean constants, the clauses spread over 2 to 4
// groups.
Problem boolean_problem(zent_env env, std::mt19937& rng) {
    const int vars = 5;
    std::vector<zent_term> v;
    for (int i = 0; i < vars; ++i) {
        const std::string name = "b" + std::to_string(i);
        v.push_back(zent_make_constant(
            env, zent_declare_function(env, name.c_str(), zent_get_bool_type(env))));
    }
    const int k = 2 + static_cast<int>(rng() % 3);
    const int clauses = 18 + static_cast<int>(rng() % 8);
    Problem p;
    p.groups.resize(k);
    p.symbols.resize(k);
    const std::vector<int> group = random_split(rng, k, clauses);
    for (int c = 0; c < clauses; ++c) {
        zent_term clause = zent_make_false(env);
        const int len = 1 + static_cast<int>(rng() % 3);
        for (int j = 0; j < len; ++j) {
            const int x = static_cast<int>(rng() % vars);
            zent_term lit = rng() % 2 ? v[x] : zent_make_not(env, v[x]);
            clause = zent_make_or(env, clause, lit);
            p.symbols[group[c]].insert("b" + std::to_string(x));
        }
        p.groups[group[c]].push_back(clause);
    }
    return p;
}

// Random disjunctions of linear constraints c1*x + c2*y <= c over three
// variables of the given type.
Problem linear_problem(zent_env env, std::mt19937& rng, bool integer) {
    const int vars = 3;
    std::vector<zent_term> v;
    zent_type t = integer ? zent_get_integer_type(env) : zent_get_rational_type(env);
    for (int i = 0; i < vars; ++i) {
        const std::string name = "x" + std::to_string(i);
        v.push_back(zent_make_constant(env, zent_declare_function(env, name.c_str(), t)));
    }
    auto num = [&](int n) { return zent_make_number(env, std::to_string(n).c_str()); };
    const int k = 2 + static_cast<int>(rng() % 3);
    const int formulas = 6 + static_cast<int>(rng() % 4);
    Problem p;
    p.groups.resize(k);
    p.symbols.resize(k);
    const std::vector<int> group = random_split(rng, k, formulas);
    for (int f = 0; f < formulas; ++f) {
        zent_term disj = zent_make_false(env);
        const int atoms = 1 + static_cast<int>(rng() % 2);
        for (int j = 0; j < atoms; ++j) {
            const int x = static_cast<int>(rng() % vars);
            const int y = static_cast<int>((x + 1 + rng() % (vars - 1)) % vars);
            const int cx = static_cast<int>(rng() % 5) - 2;
            const int cy = static_cast<int>(rng() % 5) - 2;
            zent_term sum = zent_make_plus(env, zent_make_times(env, num(cx == 0 ? 1 : cx), v[x]),
                                           zent_make_times(env, num(cy), v[y]));
            zent_term bound = num(static_cast<int>(rng() % 7) - 3);
            zent_term atom = zent_make_leq(env, sum, bound);
            if (rng() % 3 == 0) {
                atom = zent_make_not(env, atom);
            }
            disj = zent_make_or(env, disj, atom);
            p.symbols[group[f]].insert("x" + std::to_string(x));
            if (cy != 0) {
                p.symbols[group[f]].insert("x" + std::to_string(y));
            }
        }
        p.groups[group[f]].push_back(disj);
    }
    return p;
}

// Terms over constants of one sort with a unary f and a binary g, depth at
// most two; the symbols met are added to syms.
struct UfVocabulary {
    UfVocabulary(zent_env env, zent_type sort, int constants) : env(env) {
        for (int i = 0; i < constants; ++i) {
            const std::string name = "c" + std::to_string(i);
            c.push_back(zent_make_constant(env, zent_declare_function(env, name.c_str(), sort)));
        }
        zent_type one[] = {sort};
        zent_type two[] = {sort, sort};
        f = zent_declare_function(env, "f", zent_get_function_type(env, one, 1, sort));
        g = zent_declare_function(env, "g", zent_get_function_type(env, two, 2, sort));
    }
    zent_term term(std::mt19937& rng, int depth, std::set<std::string>& syms) {
        const int pick = static_cast<int>(rng() % 6);
        if (depth == 0 || pick < 3) {
            const int i = static_cast<int>(rng() % c.size());
            syms.insert("c" + std::to_string(i));
            return c[i];
        }
        if (pick < 5) {
            syms.insert("f");
            zent_term args[] = {term(rng, depth - 1, syms)};
            return zent_make_uf(env, f, args);
        }
        syms.insert("g");
        zent_term args[] = {term(rng, depth - 1, syms), term(rng, depth - 1, syms)};
        return zent_make_uf(env, g, args);
    }

    zent_env env;
    std::vector<zent_term> c;
    zent_decl f;
    zent_decl g;
};

// Random disjunctions of (dis)equalities between terms of an uninterpreted
// sort, in 2 to 4 groups.
Problem euf_problem(zent_env env, std::mt19937& rng) {
    UfVocabulary v(env, zent_get_simple_type(env, "U"), 4);
    const int k = 2 + static_cast<int>(rng() % 3);
    const int formulas = 7 + static_cast<int>(rng() % 5);
    Problem p;
    p.groups.resize(k);
    p.symbols.resize(k);
    const std::vector<int> group = random_split(rng, k, formulas);
    for (int i = 0; i < formulas; ++i) {
        std::set<std::string>& syms = p.symbols[group[i]];
        zent_term disj = zent_make_false(env);
        const int atoms = 1 + static_cast<int>(rng() % 10 < 7 ? 0 : 1);
        for (int j = 0; j < atoms; ++j) {
            zent_term lhs = v.term(rng, 2, syms);
            zent_term atom = zent_make_equal(env, lhs, v.term(rng, 2, syms));
            disj = zent_make_or(env, disj, rng() % 3 == 0 ? zent_make_not(env, atom) : atom);
        }
        p.groups[group[i]].push_back(disj);
    }
    return p;
}

// Random disjunctions of equalities and linear bounds over integer
// constants and applications of f and g to them, in 2 to 4 groups.
Problem mixed_problem(zent_env env, std::mt19937& rng) {
    UfVocabulary v(env, zent_get_integer_type(env), 3);
    auto num = [&](int n) { return zent_make_number(env, std::to_string(n).c_str()); };
    const int k = 2 + static_cast<int>(rng() % 3);
    const int formulas = 7 + static_cast<int>(rng() % 5);
    Problem p;
    p.groups.resize(k);
    p.symbols.resize(k);
    const std::vector<int> group = random_split(rng, k, formulas);
    for (int i = 0; i < formulas; ++i) {
        std::set<std::string>& syms = p.symbols[group[i]];
        zent_term disj = zent_make_false(env);
        const int atoms = 1 + static_cast<int>(rng() % 10 < 7 ? 0 : 1);
        for (int j = 0; j < atoms; ++j) {
            zent_term lhs = v.term(rng, 1, syms);
            zent_term rhs = v.term(rng, 1, syms);
            zent_term atom;
            if (rng() % 2) {
                atom = zent_make_equal(env, lhs, rhs);
            } else {
                const int coeff = static_cast<int>(rng() % 3) - 1;
                zent_term sum = zent_make_plus(env, lhs, zent_make_times(env, num(coeff), rhs));
                atom = zent_make_leq(env, sum, num(static_cast<int>(rng() % 5) - 2));
            }
            disj = zent_make_or(env, disj, rng() % 3 == 0 ? zent_make_not(env, atom) : atom);
        }
        p.groups[group[i]].push_back(disj);
    }
    return p;
}

// Every group has a constant of its own besides two shared ones, so that
// the search equates terms local to different groups: equalities and
// difference bounds over the constants and a shared f applied to them.
Problem local_constants_problem(zent_env env, std::mt19937& rng) {
    zent_type i = zent_get_integer_type(env);
    auto constant = [&](const std::string& name) {
        return zent_make_constant(env, zent_declare_function(env, name.c_str(), i));
    };
    zent_type one[] = {i};
    zent_decl f = zent_declare_function(env, "f", zent_get_function_type(env, one, 1, i));
    const std::vector<zent_term> shared = {constant("s0"), constant("s1")};
    auto num = [&](int n) { return zent_make_number(env, std::to_string(n).c_str()); };
    const int k = 2 + static_cast<int>(rng() % 2);
    Problem p;
    p.groups.resize(k);
    p.symbols.resize(k);
    std::vector<zent_term> local;
    for (int g = 0; g < k; ++g) {
        local.push_back(constant("a" + std::to_string(g)));
    }
    auto diff_leq = [&](zent_term x, zent_term y, int k) {
        return zent_make_leq(env, zent_make_plus(env, x, zent_make_times(env, num(-1), y)), num(k));
    };
    for (int g = 0; g < k; ++g) {
        std::set<std::string>& syms = p.symbols[g];
        const std::string a_name = "a" + std::to_string(g);
        zent_term a = local[g];
        syms.insert(a_name);
        auto pick_shared = [&]() {
            const int i = static_cast<int>(rng() % 2);
            syms.insert("s" + std::to_string(i));
            return shared[i];
        };
        // The local constant between two shared ones, f of it bounded.
        p.groups[g].push_back(diff_leq(pick_shared(), a, 0));
        p.groups[g].push_back(diff_leq(a, pick_shared(), 0));
        syms.insert("f");
        zent_term fa = zent_make_uf(env, f, &a);
        p.groups[g].push_back(rng() % 2 ? zent_make_leq(env, fa, num(0))
                                        : zent_make_leq(env, num(1), fa));
        // Some disjunctions of further bounds and equalities.
        auto atom = [&]() -> zent_term {
            const int c = static_cast<int>(rng() % 3) - 1;
            switch (rng() % 4) {
            case 0:
                return diff_leq(pick_shared(), pick_shared(), c);
            case 1:
                return rng() % 2 ? diff_leq(a, pick_shared(), c) : diff_leq(pick_shared(), a, c);
            case 2:
                return zent_make_leq(env, num(c), fa);
            default:
                return zent_make_equal(env, a, pick_shared());
            }
        };
        const int extra = static_cast<int>(rng() % 3);
        for (int n = 0; n < extra; ++n) {
            zent_term t = atom();
            zent_term u = atom();
            p.groups[g].push_back(zent_make_or(env, rng() % 3 == 0 ? zent_make_not(env, t) : t, u));
        }
    }
    return p;
}

TEST(InterpolationOracle, PropositionalProblems) {
    run_oracle(boolean_problem, 8, 4);
}

TEST(InterpolationOracle, LinearRealProblems) {
    run_oracle([](zent_env env, std::mt19937& rng) { return linear_problem(env, rng, false); }, 6,
               3);
}

TEST(InterpolationOracle, LinearIntegerProblems) {
    run_oracle([](zent_env env, std::mt19937& rng) { return linear_problem(env, rng, true); }, 6,
               3);
}

TEST(InterpolationOracle, LinearIntegerProblemsThroughTheInternalBranchAndBound) {
    run_oracle([](zent_env env, std::mt19937& rng) { return linear_problem(env, rng, true); }, 6, 3,
               {{"theory.la.laz_internal_branch_and_bound", "true"}});
}

TEST(InterpolationOracle, UninterpretedFunctionProblems) {
    run_oracle(euf_problem, 10, 4);
}

// Seed 3 in mode 2 needs the shared atom c1 = c2 on the A side of a theory
// lemma; seed 5 has a lemma that combines two equalities explained by the
// other theory.
TEST(InterpolationOracle, MixedFunctionAndArithmeticProblems) {
    run_oracle(mixed_problem, 16, 6);
}

// Interface equalities between constants of different groups are split
// through shared terms; a proof shape that cannot be split may be refused
// with a message, but every interpolant handed out is correct.
TEST(InterpolationOracle, LocalConstantsOfEveryGroup) {
    const Counts counts = run_oracle(local_constants_problem, 20, 10, {}, true);
    EXPECT_GT(counts.interpolants, 0);
    for (const std::string& message : counts.refusals) {
        EXPECT_FALSE(message.empty());
    }
}

// Dynamic Ackermann lemmas have no interpolation rule: a proof through one
// is refused with a message, and every interpolant handed out is correct.
TEST(InterpolationOracle, DynamicAckermannLemmasAreRefusedNotGuessed) {
    const Counts counts = run_oracle(euf_problem, 10, 4, {{"theory.euf.dyn_ack", "2"}}, true);
    for (const std::string& message : counts.refusals) {
        EXPECT_NE(message.find("unrecognized proof"), std::string::npos) << message;
    }
}

} // namespace

namespace {

struct ItpFixture {
    explicit ItpFixture(const Options& options) : env(make_env(options)) {
        zent_type b = zent_get_bool_type(env);
        x = zent_make_constant(env, zent_declare_function(env, "x", b));
        y = zent_make_constant(env, zent_declare_function(env, "y", b));
    }
    ~ItpFixture() { zent_destroy_env(env); }
    std::string error() const { return zent_last_error_message(env); }

    zent_env env;
    zent_term x;
    zent_term y;
};

const Options on = {{"interpolation", "true"}};

struct ItpCall {
    const char* name;
    Options options;
    std::function<int(ItpFixture&)> run;
    int result;
    const char* message;
};

int interpolant_fails(ItpFixture& f, std::vector<int> groups) {
    zent_term t = zent_get_interpolant(f.env, groups.data(), groups.size());
    return ZENT_ERROR_TERM(t) ? -1 : 0;
}

TEST(InterpolationCalls, ResultsAndMessages) {
    const std::vector<ItpCall> calls = {
        {"group without interpolation",
         {},
         [](ItpFixture& f) { return zent_create_itp_group(f.env); },
         -1,
         "Interpolation not enabled in this environment"},
        {"set group without interpolation",
         {},
         [](ItpFixture& f) { return zent_set_itp_group(f.env, 0); },
         -1,
         "Interpolation not enabled in this environment"},
        {"interpolant without interpolation",
         {},
         [](ItpFixture& f) { return interpolant_fails(f, {0}); },
         -1,
         "Interpolation not enabled in this environment"},
        {"the next group's index", on,
         [](ItpFixture& f) {
             zent_create_itp_group(f.env);
             return zent_set_itp_group(f.env, 1);
         },
         -1, "Invalid interpolation group"},
        {"a negative group", on, [](ItpFixture& f) { return zent_set_itp_group(f.env, -1); }, -1,
         "Invalid interpolation group"},
        {"an existing group", on,
         [](ItpFixture& f) {
             zent_create_itp_group(f.env);
             zent_create_itp_group(f.env);
             return zent_set_itp_group(f.env, 1);
         },
         0, ""},
        {"interpolant before any search", on,
         [](ItpFixture& f) {
             zent_create_itp_group(f.env);
             return interpolant_fails(f, {0});
         },
         -1, "the environment status is not UNSAT"},
        {"interpolant after a satisfiable search", on,
         [](ItpFixture& f) {
             zent_set_itp_group(f.env, zent_create_itp_group(f.env));
             zent_assert_formula(f.env, f.x);
             zent_solve(f.env);
             return interpolant_fails(f, {0});
         },
         -1, "the environment status is not UNSAT"},
        {"assertion without a group", on,
         [](ItpFixture& f) { return zent_assert_formula(f.env, f.x); }, -1,
         "Interpolation enabled, but no interpolation group set"},
    };
    for (const ItpCall& c : calls) {
        ItpFixture f(c.options);
        EXPECT_EQ(c.run(f), c.result) << c.name;
        if (c.result == -1) {
            EXPECT_EQ(f.error(), c.message) << c.name;
        }
    }
}

// Whether two formulas over env's terms are equivalent.
bool equivalent(zent_env env, zent_term a, zent_term b) {
    return solve_fresh(env, {zent_make_not(env, zent_make_iff(env, a, b))}) == ZENT_UNSAT;
}

// A = {x or y, not x}, B = {not y}, x only in A; searched, unsatisfiable.
struct McMillanExample : ItpFixture {
    McMillanExample() : ItpFixture({{"interpolation", "true"}, {"dpll.interpolation_mode", "0"}}) {
        zent_set_itp_group(env, a);
        zent_assert_formula(env, zent_make_or(env, x, y));
        zent_assert_formula(env, zent_make_not(env, x));
        zent_set_itp_group(env, b);
        zent_assert_formula(env, zent_make_not(env, y));
        unsatisfiable = zent_solve(env) == ZENT_UNSAT;
    }
    zent_term interpolant(int group) {
        std::vector<int> groups{group};
        return zent_get_interpolant(env, groups.data(), 1);
    }

    const int a = zent_create_itp_group(env);
    const int b = zent_create_itp_group(env);
    bool unsatisfiable = false;
};

TEST(InterpolationCalls, McMillanExampleGivesY) {
    McMillanExample f;
    ASSERT_TRUE(f.unsatisfiable);
    zent_term itp = f.interpolant(f.a);
    ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << f.error();
    EXPECT_TRUE(equivalent(f.env, itp, f.y));
    // A second query after the same search, the other way round.
    zent_term back = f.interpolant(f.b);
    ASSERT_FALSE(ZENT_ERROR_TERM(back)) << f.error();
    EXPECT_TRUE(equivalent(f.env, back, zent_make_not(f.env, f.y)));
}

int stop_now(void*) {
    return 1;
}

// The extraction polls the termination test: a stopped one gives no interpolant, and the same
// query answers once the test lets it run.
TEST(InterpolationCalls, TheTerminationTestStopsAnExtraction) {
    McMillanExample f;
    ASSERT_TRUE(f.unsatisfiable);
    ASSERT_EQ(zent_set_termination_test(f.env, stop_now, nullptr), 0);
    EXPECT_TRUE(ZENT_ERROR_TERM(f.interpolant(f.a)));
    ASSERT_EQ(zent_set_termination_test(f.env, nullptr, nullptr), 0);
    zent_term itp = f.interpolant(f.a);
    ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << f.error();
    EXPECT_TRUE(equivalent(f.env, itp, f.y));
}

TEST(InterpolationCalls, TriviallyFalseGroupNeedsNoProof) {
    ItpFixture f(on);
    const int g0 = zent_create_itp_group(f.env);
    const int g1 = zent_create_itp_group(f.env);
    zent_set_itp_group(f.env, g0);
    zent_assert_formula(f.env, f.x);
    zent_set_itp_group(f.env, g1);
    zent_assert_formula(f.env, zent_make_and(f.env, f.y, zent_make_not(f.env, f.y)));
    ASSERT_EQ(zent_solve(f.env), ZENT_UNSAT);
    std::vector<int> a1{g1};
    std::vector<int> a0{g0};
    EXPECT_EQ(zent_term_is_false(f.env, zent_get_interpolant(f.env, a1.data(), 1)), 1);
    EXPECT_EQ(zent_term_is_true(f.env, zent_get_interpolant(f.env, a0.data(), 1)), 1);
}

// A check converts each pending formula in its own group; the group selected before it stays
// selected for the formulas asserted after it. Group 1 alone is contradictory (v <= 0 and
// v >= 1), group 0 holds an unrelated x: the interpolant of group 1 is false, that of group 0
// true.
TEST(InterpolationCalls, ACheckKeepsTheSelectedGroup) {
    const std::vector<std::pair<const char*, std::function<zent_result(ItpFixture&)>>> checks = {
        {"solve", [](ItpFixture& f) { return zent_solve(f.env); }},
        {"solve with assumptions",
         [](ItpFixture& f) {
             zent_term y = f.y;
             return zent_solve_with_assumptions(f.env, &y, 1);
         }},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.first);
        ItpFixture f(on);
        zent_term v = zent_make_constant(
            f.env, zent_declare_function(f.env, "v", zent_get_rational_type(f.env)));
        const int g0 = zent_create_itp_group(f.env);
        const int g1 = zent_create_itp_group(f.env);
        zent_set_itp_group(f.env, g1);
        zent_term low = zent_make_leq(f.env, v, zent_make_number(f.env, "0"));
        zent_assert_formula(f.env, low);
        zent_set_itp_group(f.env, g0);
        zent_assert_formula(f.env, f.x);
        zent_set_itp_group(f.env, g1);
        // Converts the formulas of groups 1 and 0, in that order.
        ASSERT_EQ(check.second(f), ZENT_SAT) << f.error();
        zent_term high = zent_make_leq(f.env, zent_make_number(f.env, "1"), v);
        zent_assert_formula(f.env, high);
        ASSERT_EQ(zent_solve(f.env), ZENT_UNSAT);
        std::vector<int> a1{g1};
        zent_term itp = zent_get_interpolant(f.env, a1.data(), 1);
        ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << f.error();
        EXPECT_EQ(solve_fresh(f.env, {low, high, zent_make_not(f.env, itp)}), ZENT_UNSAT);
        EXPECT_EQ(solve_fresh(f.env, {f.x, itp}), ZENT_UNSAT);
        std::vector<int> a0{g0};
        itp = zent_get_interpolant(f.env, a0.data(), 1);
        ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << f.error();
        EXPECT_EQ(solve_fresh(f.env, {f.x, zent_make_not(f.env, itp)}), ZENT_UNSAT);
        EXPECT_EQ(solve_fresh(f.env, {low, high, itp}), ZENT_UNSAT);
    }
}

TEST(InterpolationCalls, PoppedGroupsLeaveTheQuery) {
    // x > 0 in group 0 against x < 0 in group 1; a popped group 2 with an
    // unrelated contradiction does not enter B.
    ItpFixture f(on);
    zent_type r = zent_get_rational_type(f.env);
    zent_term v = zent_make_constant(f.env, zent_declare_function(f.env, "v", r));
    zent_term zero = zent_make_number(f.env, "0");
    const int g0 = zent_create_itp_group(f.env);
    const int g1 = zent_create_itp_group(f.env);
    const int g2 = zent_create_itp_group(f.env);
    zent_set_itp_group(f.env, g0);
    zent_term pos = zent_make_not(f.env, zent_make_leq(f.env, v, zero));
    zent_assert_formula(f.env, pos);
    zent_set_itp_group(f.env, g1);
    zent_term neg = zent_make_not(f.env, zent_make_leq(f.env, zero, v));
    zent_assert_formula(f.env, neg);
    zent_push_backtrack_point(f.env);
    zent_set_itp_group(f.env, g2);
    zent_assert_formula(f.env, f.x);
    zent_pop_backtrack_point(f.env);
    ASSERT_EQ(zent_solve(f.env), ZENT_UNSAT);
    std::vector<int> a{g0};
    zent_term itp = zent_get_interpolant(f.env, a.data(), 1);
    ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << f.error();
    EXPECT_EQ(solve_fresh(f.env, {pos, zent_make_not(f.env, itp)}), ZENT_UNSAT);
    EXPECT_EQ(solve_fresh(f.env, {neg, itp}), ZENT_UNSAT);
    EXPECT_EQ(constants_of(f.env, itp), std::set<std::string>{"v"});
}

} // namespace

namespace {

// A local a and a B local b that the search equates through shared terms:
// the interpolant stays over the shared symbols for every algorithm.
// "bounds meet" equates a and b only through both sides' bounds: the split
// of a = b through s needs s <= t from A and t <= s from B. Terms built for
// the split are simplified (no product of a product). A shared atom of a
// theory lemma belongs to A under inverse McMillan ("shared atom in a
// lemma", and the reduced "shared equality of constants").
TEST(InterpolationCalls, MixedInterfaceEqualities) {
    struct Case {
        const char* name;
        std::function<void(zent_env, std::vector<zent_term>&, std::vector<zent_term>&)> build;
        std::set<std::string> shared;
    };
    auto declare = [](zent_env env, const char* name, zent_type t) {
        return zent_make_constant(env, zent_declare_function(env, name, t));
    };
    auto unary = [](zent_env env, zent_type t) {
        zent_type one[] = {t};
        return zent_declare_function(env, "f", zent_get_function_type(env, one, 1, t));
    };
    const std::vector<Case> cases = {
        {"bounds meet",
         [&](zent_env env, std::vector<zent_term>& a, std::vector<zent_term>& b) {
             zent_type i = zent_get_integer_type(env);
             zent_term s = declare(env, "s", i);
             zent_term t = declare(env, "t", i);
             zent_term x = declare(env, "a", i);
             zent_term y = declare(env, "b", i);
             zent_decl f = unary(env, i);
             zent_term fx = zent_make_uf(env, f, &x);
             zent_term fy = zent_make_uf(env, f, &y);
             a = {zent_make_leq(env, s, x), zent_make_leq(env, x, t),
                  zent_make_leq(env, zent_make_number(env, "1"), fx)};
             b = {zent_make_leq(env, t, y), zent_make_leq(env, y, s),
                  zent_make_leq(env, fy, zent_make_number(env, "0"))};
         },
         {"s", "t", "f"}},
        {"congruence over a shared constant",
         [&](zent_env env, std::vector<zent_term>& a, std::vector<zent_term>& b) {
             zent_type u = zent_get_simple_type(env, "U");
             zent_term s = declare(env, "s", u);
             zent_term v = declare(env, "v", u);
             zent_term x = declare(env, "a", u);
             zent_term y = declare(env, "b", u);
             zent_decl f = unary(env, u);
             a = {zent_make_equal(env, x, s), zent_make_equal(env, zent_make_uf(env, f, &x), v)};
             b = {zent_make_equal(env, y, s),
                  zent_make_not(env, zent_make_equal(env, zent_make_uf(env, f, &y), v))};
         },
         {"s", "v", "f"}},
        {"sums of locals",
         [&](zent_env env, std::vector<zent_term>& a, std::vector<zent_term>& b) {
             zent_type i = zent_get_integer_type(env);
             zent_term s = declare(env, "s", i);
             zent_term x = declare(env, "a", i);
             zent_term y = declare(env, "b", i);
             zent_decl f = unary(env, i);
             zent_term two = zent_make_number(env, "2");
             // a = s + 2 and b = s + 2, then f(a) and f(b) disagree.
             a = {zent_make_equal(env, x, zent_make_plus(env, s, two)),
                  zent_make_equal(env, zent_make_uf(env, f, &x), s)};
             b = {zent_make_equal(env, y, zent_make_plus(env, s, two)),
                  zent_make_not(env, zent_make_equal(env, zent_make_uf(env, f, &y), s))};
         },
         {"s", "f"}},
        {"shared atom in a lemma",
         [&](zent_env env, std::vector<zent_term>& a, std::vector<zent_term>& b) {
             zent_type r = zent_get_rational_type(env);
             zent_term w = declare(env, "w", r);
             zent_term x = declare(env, "x", r);
             zent_term y = declare(env, "y", r);
             zent_term zero = zent_make_number(env, "0");
             a = {zent_make_leq(env, zero, w), zent_make_leq(env, w, x), zent_make_leq(env, x, y)};
             b = {zent_make_not(env, zent_make_leq(env, zero, y)),
                  zent_make_or(env, zent_make_leq(env, x, y),
                               zent_make_leq(env, y, zent_make_number(env, "-5")))};
         },
         {"x", "y"}},
        {"shared equality of constants",
         [&](zent_env env, std::vector<zent_term>& a, std::vector<zent_term>& b) {
             zent_type i = zent_get_integer_type(env);
             zent_term c0 = declare(env, "c0", i);
             zent_term c1 = declare(env, "c1", i);
             zent_term c2 = declare(env, "c2", i);
             zent_term h = declare(env, "h", i);
             zent_decl f = unary(env, i);
             zent_term fc0 = zent_make_uf(env, f, &c0);
             zent_term c1c2 = zent_make_equal(env, c1, c2);
             a = {zent_make_equal(env, c0, fc0), c1c2};
             b = {zent_make_leq(env, zent_make_plus(env, c2, fc0), zent_make_number(env, "-1")),
                  zent_make_not(env, zent_make_leq(env, zent_make_plus(env, c0, c1),
                                                   zent_make_number(env, "0"))),
                  zent_make_or(env, c1c2, zent_make_leq(env, h, zent_make_number(env, "2")))};
         },
         {"c0", "c1", "c2", "f"}},
    };
    for (const Case& c : cases) {
        for (int mode = 0; mode <= 2; ++mode) {
            for (bool simplify : {false, true}) {
                const std::string where = std::string(c.name) + ", mode " + std::to_string(mode) +
                                          ", simplification " + (simplify ? "on" : "off");
                zent_env env =
                    make_env({{"interpolation", "true"},
                              {"dpll.interpolation_mode", std::to_string(mode)},
                              {"dpll.proof_simplification", simplify ? "true" : "false"}});
                std::vector<zent_term> a;
                std::vector<zent_term> b;
                c.build(env, a, b);
                const int ga = zent_create_itp_group(env);
                const int gb = zent_create_itp_group(env);
                zent_set_itp_group(env, ga);
                for (zent_term t : a) {
                    zent_assert_formula(env, t);
                }
                zent_set_itp_group(env, gb);
                for (zent_term t : b) {
                    zent_assert_formula(env, t);
                }
                ASSERT_EQ(zent_solve(env), ZENT_UNSAT) << where;
                for (bool a_first : {true, false}) {
                    std::vector<int> groups{a_first ? ga : gb};
                    zent_term itp = zent_get_interpolant(env, groups.data(), 1);
                    ASSERT_FALSE(ZENT_ERROR_TERM(itp))
                        << where << ": " << zent_last_error_message(env);
                    char* text = zent_term_repr(itp);
                    const std::vector<zent_term>& first = a_first ? a : b;
                    const std::vector<zent_term>& second = a_first ? b : a;
                    std::vector<zent_term> first_not_i = first;
                    first_not_i.push_back(zent_make_not(env, itp));
                    EXPECT_EQ(solve_fresh(env, first_not_i), ZENT_UNSAT) << where << ": " << text;
                    std::vector<zent_term> i_second = second;
                    i_second.push_back(itp);
                    EXPECT_EQ(solve_fresh(env, i_second), ZENT_UNSAT) << where << ": " << text;
                    for (const std::string& sym : constants_of(env, itp)) {
                        EXPECT_TRUE(c.shared.count(sym)) << where << ": " << text;
                    }
                    EXPECT_FALSE(has_nested_product(env, itp)) << where << ": " << text;
                    zent_free(text);
                }
                zent_destroy_env(env);
            }
        }
    }
}

// Unrolled steps of a counter: n2 is k1 mod 11 (k1 = 2) moved into -5..5 by a
// conditional, n3 the saturated n2 + 2, and n3 >= 10 is refuted. The integer
// search tightens bounds through the equalities of several groups, so that
// the proof holds tightening steps below interface equalities that are split
// through shared terms. Every prefix of the groups has an interpolant, checked
// by the solver in every algorithm, with and without proof simplification.
TEST(InterpolationCalls, TighteningStepsBelowSplitEqualities) {
    const char* declarations = "(declare-fun n0 () Int) (declare-fun n1 () Int) "
                               "(declare-fun n2 () Int) (declare-fun n3 () Int) "
                               "(declare-fun n4 () Int) (declare-fun k1 () Int) "
                               "(declare-fun k2 () Int) ";
    const std::vector<std::string> groups_text = {
        "(assert (and (= n0 n1) (= k1 2)))",
        "(assert (let ((d (ite (<= 0 k1) (to_int (/ (to_real k1) 11.0))"
        " (- (to_int (- (/ (to_real k1) 11.0))))))) (and (= n2 (ite (not (<= (+ k1 (* (- 11) d))"
        " 10)) (+ (- k1 (* 11 d)) (- 11)) (- k1 (* 11 d)))) (= k1 k2))))",
        "(assert (= n3 (ite (not (<= n2 8)) 10 (+ n2 2))))",
        "(assert (and (<= 10 n3) (= n3 n4)))",
    };
    const std::vector<std::set<std::string>> symbols = {
        {"n0", "n1", "k1"}, {"n2", "k1", "k2"}, {"n2", "n3"}, {"n3", "n4"}};
    for (int mode = 0; mode <= 2; ++mode) {
        for (bool simplify : {false, true}) {
            const std::string where =
                "mode " + std::to_string(mode) + ", simplification " + std::to_string(simplify);
            zent_env env = make_env({{"interpolation", "true"},
                                     {"theory.la.pure_equality_filtering", "true"},
                                     {"preprocessor.simplification", "1"},
                                     {"dpll.interpolation_mode", std::to_string(mode)},
                                     {"dpll.proof_simplification", simplify ? "true" : "false"}});
            std::vector<zent_term> formulas;
            for (std::size_t g = 0; g < groups_text.size(); ++g) {
                ASSERT_EQ(zent_create_itp_group(env), static_cast<int>(g));
                ASSERT_EQ(zent_set_itp_group(env, static_cast<int>(g)), 0);
                const std::string text = declarations + groups_text[g];
                formulas.push_back(zent_from_smtlib2(env, text.c_str()));
                ASSERT_FALSE(ZENT_ERROR_TERM(formulas.back())) << zent_last_error_message(env);
                ASSERT_EQ(zent_assert_formula(env, formulas.back()), 0);
            }
            ASSERT_EQ(zent_solve(env), ZENT_UNSAT) << where;
            for (std::size_t cut = 1; cut < groups_text.size(); ++cut) {
                std::vector<int> a_groups;
                std::set<std::string> a_symbols;
                std::set<std::string> b_symbols;
                std::vector<zent_term> a(formulas.begin(), formulas.begin() + cut);
                std::vector<zent_term> b(formulas.begin() + cut, formulas.end());
                for (std::size_t g = 0; g < groups_text.size(); ++g) {
                    if (g < cut) {
                        a_groups.push_back(static_cast<int>(g));
                    }
                    (g < cut ? a_symbols : b_symbols).insert(symbols[g].begin(), symbols[g].end());
                }
                zent_term itp = zent_get_interpolant(env, a_groups.data(), a_groups.size());
                ASSERT_FALSE(ZENT_ERROR_TERM(itp))
                    << where << ", cut " << cut << ": " << zent_last_error_message(env);
                char* text = zent_term_repr(itp);
                a.push_back(zent_make_not(env, itp));
                EXPECT_EQ(solve_fresh(env, a), ZENT_UNSAT)
                    << where << ", cut " << cut << ": " << text;
                b.push_back(itp);
                EXPECT_EQ(solve_fresh(env, b), ZENT_UNSAT)
                    << where << ", cut " << cut << ": " << text;
                for (const std::string& s : constants_of(env, itp)) {
                    EXPECT_TRUE(a_symbols.count(s) && b_symbols.count(s))
                        << where << ", cut " << cut << ": " << text;
                }
                zent_free(text);
            }
            zent_destroy_env(env);
        }
    }
}

} // namespace

// ---- Incremental scripts ---------------------------------------------------------

namespace {

// Shared constants, one constant local to each group and shared functions:
// the formulas of a group draw on the shared symbols and on its own
// constant, so that the search equates terms local to different groups.
struct GroupVocabulary {
    GroupVocabulary(zent_env env, zent_type sort, int groups) : env(env) {
        auto constant = [&](const std::string& name) {
            return zent_make_constant(env, zent_declare_function(env, name.c_str(), sort));
        };
        shared = {constant("s0"), constant("s1")};
        for (int g = 0; g < groups; ++g) {
            local.push_back(constant("a" + std::to_string(g)));
        }
        zent_type one[] = {sort};
        zent_type two[] = {sort, sort};
        f = zent_declare_function(env, "f", zent_get_function_type(env, one, 1, sort));
        g = zent_declare_function(env, "g", zent_get_function_type(env, two, 2, sort));
    }
    // Now and then the constant of another group, which the two groups then
    // share.
    zent_term constant(std::mt19937& rng, int group) {
        const unsigned pick = rng() % 8;
        if (pick < 4) {
            return shared[pick % 2];
        }
        return local[pick == 7 ? rng() % local.size() : static_cast<std::size_t>(group)];
    }
    // Depth at most `depth`, with f and g when `functions`.
    zent_term term(std::mt19937& rng, int group, int depth, bool functions) {
        const unsigned pick = rng() % 6;
        if (!functions || depth == 0 || pick < 3) {
            return constant(rng, group);
        }
        if (pick < 5) {
            zent_term args[] = {term(rng, group, depth - 1, functions)};
            return zent_make_uf(env, f, args);
        }
        zent_term first = term(rng, group, depth - 1, functions);
        zent_term args[] = {first, term(rng, group, depth - 1, functions)};
        return zent_make_uf(env, g, args);
    }
    zent_term num(int n) { return zent_make_number(env, std::to_string(n).c_str()); }
    // c1 * u + c2 * v <= c over two terms, c1 not 0.
    zent_term bound(std::mt19937& rng, zent_term u, zent_term v) {
        const int c1 = static_cast<int>(rng() % 4) - 2;
        const int c2 = static_cast<int>(rng() % 5) - 2;
        const int c = static_cast<int>(rng() % 7) - 3;
        zent_term sum = zent_make_plus(env, zent_make_times(env, num(c1 >= 0 ? c1 + 1 : c1), u),
                                       zent_make_times(env, num(c2), v));
        return zent_make_leq(env, sum, num(c));
    }

    zent_env env;
    std::vector<zent_term> shared;
    std::vector<zent_term> local;
    zent_decl f;
    zent_decl g;
};

// A random formula of the group: a disjunction of one or two atoms, some negated.
using FormulaMaker = std::function<zent_term(std::mt19937&, int group)>;
// The formulas of one theory over a vocabulary made in the environment with
// room for the given number of groups.
using Family = std::function<FormulaMaker(zent_env, int groups)>;

FormulaMaker with_atoms(zent_env env, std::function<zent_term(std::mt19937&, int)> atom) {
    return [env, atom](std::mt19937& rng, int group) {
        zent_term disj = zent_make_false(env);
        const int atoms = rng() % 4 == 0 ? 2 : 1;
        for (int i = 0; i < atoms; ++i) {
            zent_term a = atom(rng, group);
            disj = zent_make_or(env, disj, rng() % 5 < 2 ? zent_make_not(env, a) : a);
        }
        return disj;
    };
}

Family propositional_family() {
    return [](zent_env env, int groups) {
        auto v = std::make_shared<GroupVocabulary>(env, zent_get_bool_type(env), groups);
        return [v, env](std::mt19937& rng, int group) {
            zent_term clause = zent_make_false(env);
            const int literals = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < literals; ++i) {
                zent_term b = v->constant(rng, group);
                clause = zent_make_or(env, clause, rng() % 2 ? zent_make_not(env, b) : b);
            }
            return clause;
        };
    };
}

Family linear_family(bool integer) {
    return [integer](zent_env env, int groups) {
        zent_type t = integer ? zent_get_integer_type(env) : zent_get_rational_type(env);
        auto v = std::make_shared<GroupVocabulary>(env, t, groups);
        return with_atoms(env, [v](std::mt19937& rng, int group) {
            zent_term u = v->constant(rng, group);
            return v->bound(rng, u, v->constant(rng, group));
        });
    };
}

Family euf_family() {
    return [](zent_env env, int groups) {
        auto v = std::make_shared<GroupVocabulary>(env, zent_get_simple_type(env, "U"), groups);
        return with_atoms(env, [v, env](std::mt19937& rng, int group) {
            zent_term lhs = v->term(rng, group, 2, true);
            return zent_make_equal(env, lhs, v->term(rng, group, 2, true));
        });
    };
}

// Equalities and bounds over integer constants and f and g of them.
Family combined_family() {
    return [](zent_env env, int groups) {
        auto v = std::make_shared<GroupVocabulary>(env, zent_get_integer_type(env), groups);
        return with_atoms(env, [v, env](std::mt19937& rng, int group) {
            zent_term lhs = v->term(rng, group, 1, true);
            zent_term rhs = v->term(rng, group, 1, true);
            return rng() % 2 ? zent_make_equal(env, lhs, rhs) : v->bound(rng, lhs, rhs);
        });
    };
}

struct ScriptCounts {
    int unsat = 0;
    int interpolants = 0;
    // Unsatisfiable checks with a group that a pop took formulas from while
    // it kept formulas below the backtrack point.
    int across_pops = 0;
};

// An environment with interpolation on, and the formulas it holds level by
// level, each with its group and symbols.
class Script {
public:
    explicit Script(int mode, bool simplify = false, bool shallow = false)
        : env_(make_env({{"interpolation", "true"},
                         {"dpll.interpolation_mode", std::to_string(mode)},
                         {"dpll.proof_simplification", simplify ? "true" : "false"},
                         {"shallow_incrementality", shallow ? "true" : "false"}})),
          levels_(1) {}
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script() { zent_destroy_env(env_); }

    zent_env env() const { return env_; }
    int groups() const { return groups_; }
    std::size_t depth() const { return levels_.size() - 1; }
    bool across_pops() const {
        for (const std::vector<Asserted>& level : levels_) {
            for (const Asserted& f : level) {
                if (cut_groups_.count(f.group)) {
                    return true;
                }
            }
        }
        return false;
    }

    void new_group() {
        ASSERT_EQ(zent_create_itp_group(env_), groups_);
        ++groups_;
    }
    void assert_in(int group, zent_term f) {
        ASSERT_EQ(zent_set_itp_group(env_, group), 0);
        ASSERT_EQ(zent_assert_formula(env_, f), 0) << zent_last_error_message(env_);
        levels_.back().push_back(Asserted{group, f, constants_of(env_, f)});
    }
    void push() {
        ASSERT_EQ(zent_push_backtrack_point(env_), 0);
        levels_.emplace_back();
    }
    void pop() {
        ASSERT_EQ(zent_pop_backtrack_point(env_), 0);
        for (const Asserted& f : levels_.back()) {
            for (std::size_t l = 0; l + 1 < levels_.size(); ++l) {
                for (const Asserted& kept : levels_[l]) {
                    if (kept.group == f.group) {
                        cut_groups_.insert(f.group);
                    }
                }
            }
        }
        levels_.pop_back();
    }
    // The answer, which must agree with a fresh environment.
    zent_result check(const std::string& where) {
        const zent_result r = zent_solve(env_);
        EXPECT_NE(r, ZENT_UNKNOWN) << where << ": " << zent_last_error_message(env_);
        std::vector<zent_term> live;
        for (const std::vector<Asserted>& level : levels_) {
            for (const Asserted& f : level) {
                live.push_back(f.formula);
            }
        }
        EXPECT_EQ(r, solve_fresh(env_, live)) << where;
        return r;
    }
    // After an unsatisfiable check, every interpolant of a proper non-empty
    // set of groups against the formulas still asserted.
    void check_interpolants(const std::string& where, ScriptCounts& counts) {
        for (int mask = 1; mask + 1 < (1 << groups_); ++mask) {
            check_interpolant(mask, where + ", mask " + std::to_string(mask), counts);
        }
    }

private:
    struct Asserted {
        int group;
        zent_term formula;
        std::set<std::string> symbols;
    };

    void check_interpolant(int mask, const std::string& where, ScriptCounts& counts) {
        std::vector<int> a_groups;
        for (int g = 0; g < groups_; ++g) {
            if ((mask >> g) & 1) {
                a_groups.push_back(g);
            }
        }
        std::vector<zent_term> a;
        std::vector<zent_term> b;
        std::set<std::string> a_syms;
        std::set<std::string> b_syms;
        for (const std::vector<Asserted>& level : levels_) {
            for (const Asserted& f : level) {
                const bool in_a = (mask >> f.group) & 1;
                (in_a ? a : b).push_back(f.formula);
                (in_a ? a_syms : b_syms).insert(f.symbols.begin(), f.symbols.end());
            }
        }
        zent_term itp = zent_get_interpolant(env_, a_groups.data(), a_groups.size());
        ASSERT_FALSE(ZENT_ERROR_TERM(itp)) << where << ": " << zent_last_error_message(env_);
        ++counts.interpolants;
        char* text = zent_term_repr(itp);
        for (const std::string& s : constants_of(env_, itp)) {
            EXPECT_TRUE(a_syms.count(s) && b_syms.count(s))
                << where << ": symbol " << s << " of " << text << " is not shared";
        }
        a.push_back(zent_make_not(env_, itp));
        EXPECT_EQ(solve_fresh(env_, a), ZENT_UNSAT) << where << ": A does not imply " << text;
        b.push_back(itp);
        EXPECT_EQ(solve_fresh(env_, b), ZENT_UNSAT)
            << where << ": " << text << " is consistent with B";
        zent_free(text);
    }

    zent_env env_;
    int groups_ = 0;
    std::vector<std::vector<Asserted>> levels_;
    std::set<int> cut_groups_;
};

// Formulas asserted in random groups at every depth, pushes, pops, a group
// made now and then, and checks; each answer agrees with a fresh
// environment, and each unsatisfiable one has its interpolants checked.
void run_script(const Family& family, unsigned seed, ScriptCounts& counts, bool shallow = false) {
    const int mode = static_cast<int>(seed % 3);
    const bool simplify = seed / 3 % 2 == 1;
    const std::string where = "seed " + std::to_string(seed) + ", mode " + std::to_string(mode) +
                              ", simplification " + (simplify ? "on" : "off");
    const int max_groups = 4;
    Script script(mode, simplify, shallow);
    std::mt19937 rng(seed);
    const FormulaMaker make = family(script.env(), max_groups);
    const int initial_groups = 2 + static_cast<int>(rng() % 2);
    for (int g = 0; g < initial_groups; ++g) {
        script.new_group();
    }
    for (int step = 0; step < 30 && !::testing::Test::HasFailure(); ++step) {
        const unsigned op = rng() % 20;
        if (op < 3 && script.depth() < 3) {
            script.push();
        } else if (op < 5 && script.depth() > 0) {
            script.pop();
        } else if (op == 5 && script.groups() < max_groups) {
            script.new_group();
        } else if (op < 16) {
            const int g = static_cast<int>(rng() % static_cast<unsigned>(script.groups()));
            script.assert_in(g, make(rng, g));
        } else {
            const std::string at = where + ", step " + std::to_string(step);
            if (script.check(at) != ZENT_UNSAT) {
                continue;
            }
            ++counts.unsat;
            counts.across_pops += script.across_pops();
            script.check_interpolants(at, counts);
            if (script.depth() == 0) {
                break;
            }
            script.pop();
        }
    }
}

void run_scripts(const Family& family, bool shallow = false) {
    ScriptCounts counts;
    const unsigned scripts = test_support::sample_size(12u, 240u);
    for (unsigned seed = 1; seed <= scripts && !::testing::Test::HasFailure(); ++seed) {
        run_script(family, seed, counts, shallow);
    }
    EXPECT_GT(counts.unsat, 0);
    EXPECT_GT(counts.across_pops, 0);
}

// Scripts under shallow incrementality. The labels that guard the formulas
// of open backtrack points are atoms of no group: in the first script a
// label counted as an atom of the groups gave interpolants inconsistent
// with A or with B, and its proofs go through atoms that only popped
// formulas had. In the second, a bound that the integer search made while
// both groups had its constant stayed in the group that a pop took the
// constant from, and gave an interpolant over it.
TEST(InterpolationIncremental, ShallowIncrementalityScript) {
    const std::pair<Family, unsigned> scripts[] = {{linear_family(false), 138},
                                                   {linear_family(true), 239}};
    for (const auto& [family, seed] : scripts) {
        ScriptCounts counts;
        run_script(family, seed, counts, true);
        EXPECT_GT(counts.unsat, 0) << seed;
    }
}

TEST(InterpolationIncremental, Propositional) {
    run_scripts(propositional_family());
}

TEST(InterpolationIncremental, ShallowPropositional) {
    run_scripts(propositional_family(), true);
}

TEST(InterpolationIncremental, LinearReal) {
    run_scripts(linear_family(false));
}

TEST(InterpolationIncremental, ShallowLinearReal) {
    run_scripts(linear_family(false), true);
}

TEST(InterpolationIncremental, LinearInteger) {
    run_scripts(linear_family(true));
}

TEST(InterpolationIncremental, ShallowLinearInteger) {
    run_scripts(linear_family(true), true);
}

TEST(InterpolationIncremental, UninterpretedFunctions) {
    run_scripts(euf_family());
}

TEST(InterpolationIncremental, ShallowUninterpretedFunctions) {
    run_scripts(euf_family(), true);
}

TEST(InterpolationIncremental, FunctionsAndArithmetic) {
    run_scripts(combined_family());
}

TEST(InterpolationIncremental, ShallowFunctionsAndArithmetic) {
    run_scripts(combined_family(), true);
}

// A pop takes from a group what the popped formulas gave it, and only that:
// the formulas left in the group keep their atoms and clauses, atoms of the
// popped formulas that the group had nowhere else leave it, and a group
// whose formulas were all popped takes new ones. Under shallow
// incrementality the labels of open backtrack points stay out of the
// interpolants.
TEST(InterpolationIncremental, GroupsAcrossABacktrackPoint) {
    struct Case {
        const char* name;
        std::function<void(Script&, std::function<zent_term(const char*)>)> run;
    };
    const std::vector<Case> cases = {
        {"formulas on both sides",
         [](Script& s, std::function<zent_term(const char*)> v) {
             zent_env env = s.env();
             s.assert_in(0, zent_make_or(env, v("x"), v("z")));
             s.assert_in(0, zent_make_not(env, v("z")));
             ASSERT_EQ(s.check("first"), ZENT_SAT);
             s.push();
             s.assert_in(0, v("y"));
             ASSERT_EQ(s.check("second"), ZENT_SAT);
             s.pop();
             s.assert_in(1, zent_make_not(env, v("x")));
         }},
        {"an atom of the other group's popped formula",
         [](Script& s, std::function<zent_term(const char*)> v) {
             zent_env env = s.env();
             s.assert_in(0, zent_make_or(env, v("p"), v("r")));
             s.assert_in(0, zent_make_or(env, zent_make_not(env, v("p")), v("s")));
             ASSERT_EQ(s.check("first"), ZENT_SAT);
             s.push();
             s.assert_in(1, zent_make_or(env, v("p"), v("z")));
             ASSERT_EQ(s.check("second"), ZENT_SAT);
             s.pop();
             s.assert_in(1, zent_make_not(env, v("r")));
             s.assert_in(1, zent_make_not(env, v("s")));
         }},
        {"a group emptied by the pop",
         [](Script& s, std::function<zent_term(const char*)> v) {
             zent_env env = s.env();
             s.assert_in(0, v("x"));
             s.push();
             s.assert_in(1, v("y"));
             ASSERT_EQ(s.check("first"), ZENT_SAT);
             s.pop();
             s.assert_in(1, zent_make_not(env, v("x")));
         }},
        {"formulas above an open backtrack point",
         [](Script& s, std::function<zent_term(const char*)> v) {
             zent_env env = s.env();
             s.assert_in(0, v("x"));
             s.push();
             s.assert_in(0, zent_make_or(env, zent_make_not(env, v("x")), v("r")));
             s.assert_in(1, zent_make_not(env, v("r")));
         }},
    };
    for (const Case& c : cases) {
        for (int setting = 0; setting < 6; ++setting) {
            const int mode = setting % 3;
            const bool shallow = setting >= 3;
            const std::string where = std::string(c.name) + ", mode " + std::to_string(mode) +
                                      (shallow ? ", shallow incrementality" : "");
            SCOPED_TRACE(where);
            Script script(mode, false, shallow);
            script.new_group();
            script.new_group();
            zent_env env = script.env();
            auto bool_var = [env](const char* name) {
                return zent_make_constant(
                    env, zent_declare_function(env, name, zent_get_bool_type(env)));
            };
            [&] {
                ASSERT_NO_FATAL_FAILURE(c.run(script, bool_var));
                ASSERT_EQ(script.check(where), ZENT_UNSAT);
                ScriptCounts counts;
                script.check_interpolants(where, counts);
            }();
        }
    }
}

} // namespace

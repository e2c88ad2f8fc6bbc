// Model enumeration against brute-force counts of the models projected on
// the important atoms, minimised cubes, hooks that stop or add clauses.
#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/dpll/allsatmodelfoundhook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace dplltesting;
using zent::TheoryLit;

// Records every model; optionally runs an action per model and hands out
// queued clauses.
struct Recorder : zent::AllSatModelFoundHook {
    mutable std::vector<std::vector<TheoryLit>> models;
    mutable std::vector<std::vector<TheoryLit>> queued;
    std::function<bool(std::size_t)> on_model = [](std::size_t) { return true; };

    bool operator()(const std::vector<TheoryLit>& model) const override {
        models.push_back(model);
        return on_model(models.size());
    }
    bool has_new_clauses() const override { return !queued.empty(); }
    void get_new_clause(std::vector<TheoryLit>& clause) const override {
        clause = queued.front();
        queued.erase(queued.begin());
    }
};

// An engine whose first `important` variables proxy Boolean constants.
struct Proxied {
    Engine e;
    std::vector<const zent::Term*> atoms;
    std::map<const zent::Term*, int> var_of;

    Proxied(int important, int others,
            const std::function<void(zent::Configuration&)>& settings = {}) {
        if (settings) {
            settings(e.config);
        }
        for (int i = 0; i < important; ++i) {
            const zent::Term* t =
                e.tm.make_constant(e.tm.make_symbol("a" + std::to_string(i), e.tm.get_bool_type()));
            int v = -1;
            e->make_proxy(t, v);
            atoms.push_back(t);
            var_of[t] = v;
        }
        add_vars(*e, important + others);
    }
    Probe& operator*() { return *e; }
    Probe* operator->() { return &*e; }

    std::vector<int> important_vars() const {
        std::vector<int> vars;
        for (const auto& entry : var_of) {
            vars.push_back(entry.second);
        }
        return vars;
    }
    // The model as a bit set over the important variables; a cube leaves
    // out some of them.
    std::map<int, bool> cube(const std::vector<TheoryLit>& model) {
        std::map<int, bool> values;
        for (TheoryLit l : model) {
            values[var_of.at(l.get_term())] = !l.is_negated();
        }
        return values;
    }
};

// The distinct projections on the first `important` variables of the
// models of the clauses.
std::set<std::uint32_t> projections(const Cnf& cnf, int vars, int important) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t a = 0; a < (1u << vars); ++a) {
        if (satisfies(a, cnf)) {
            seen.insert(a & ((1u << important) - 1));
        }
    }
    return seen;
}

TEST(AllSat, CountsEqualProjectedModelCounts) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 60; ++round) {
        const int important = 1 + static_cast<int>(rng() % 5);
        const int others = static_cast<int>(rng() % 5);
        const int vars = important + others;
        const Cnf cnf = random_cnf(rng, vars, static_cast<int>(rng() % (3 * vars + 1)), 3);
        Proxied p(important, others);
        add_cnf(*p, cnf);
        Recorder hook;
        const std::set<std::uint32_t> expected = projections(cnf, vars, important);
        const int count = p->allsat(&hook, p.important_vars());
        ASSERT_EQ(count, static_cast<int>(expected.size())) << "round " << round;
        std::set<std::uint32_t> reported;
        for (const auto& model : hook.models) {
            std::uint32_t bits = 0;
            const std::map<int, bool> values = p.cube(model);
            ASSERT_EQ(values.size(), static_cast<std::size_t>(important));
            for (const auto& v : values) {
                bits |= (v.second ? 1u : 0u) << v.first;
            }
            EXPECT_TRUE(reported.insert(bits).second) << "a model reported twice";
        }
        EXPECT_EQ(reported, expected);
        // Blocking clauses stay: the enumerated models are excluded now.
        EXPECT_FALSE(p->solve());
    }
}

// With an empty list every proxied variable is important; unproxied ones
// never are.
TEST(AllSat, AllProxiedVariablesByDefault) {
    Proxied p(3, 2);
    Recorder hook;
    EXPECT_EQ(p->allsat(&hook, {}), 8);
    ASSERT_EQ(hook.models.size(), 8u);
    EXPECT_EQ(hook.models[0].size(), 3u);
}

TEST(AllSat, MinimisedCubesCoverEveryModel) {
    std::mt19937 rng(99);
    int fewer = 0;
    for (int round = 0; round < 40; ++round) {
        const int vars = 2 + static_cast<int>(rng() % 5);
        const Cnf cnf = random_cnf(rng, vars, 1 + static_cast<int>(rng() % (2 * vars)), 2);
        Proxied plain(vars, 0);
        add_cnf(*plain, cnf);
        Recorder all;
        plain->allsat(&all, {});

        Proxied p(vars, 0, [](zent::Configuration& c) { c.dpll.allsat_minimize_model = true; });
        add_cnf(*p, cnf);
        Recorder hook;
        p->allsat(&hook, {});
        EXPECT_LE(hook.models.size(), all.models.size());
        fewer += hook.models.size() < all.models.size();

        std::vector<std::map<int, bool>> cubes;
        for (const auto& model : hook.models) {
            cubes.push_back(p.cube(model));
        }
        // Every cube makes every clause true ...
        for (const std::map<int, bool>& cube : cubes) {
            for (const std::vector<Lit>& c : cnf) {
                bool sat = false;
                for (Lit l : c) {
                    auto it = cube.find(lit_var(l));
                    sat = sat || (it != cube.end() && it->second != lit_sign(l)) ||
                          std::find(c.begin(), c.end(), lit_neg(l)) != c.end();
                }
                EXPECT_TRUE(sat) << "round " << round;
            }
        }
        // ... and every model lies in some cube.
        for (std::uint32_t m : projections(cnf, vars, vars)) {
            bool covered = false;
            for (const std::map<int, bool>& cube : cubes) {
                bool inside = true;
                for (const auto& v : cube) {
                    inside = inside && (((m >> v.first) & 1) != 0) == v.second;
                }
                covered = covered || inside;
            }
            EXPECT_TRUE(covered) << "round " << round << " model " << m;
        }
    }
    EXPECT_GT(fewer, 0);
}

TEST(AllSat, OneClauseTwoAtomsMinimised) {
    Proxied p(2, 0, [](zent::Configuration& c) { c.dpll.allsat_minimize_model = true; });
    add_cnf(*p, {{make_lit(0), make_lit(1)}});
    Recorder hook;
    const int count = p->allsat(&hook, {});
    EXPECT_LT(hook.models.size(), 3u);
    EXPECT_EQ(count, static_cast<int>(hook.models.size()));
}

TEST(AllSat, HookThatStops) {
    Proxied p(3, 0);
    Recorder hook;
    hook.on_model = [](std::size_t n) { return n < 2; };
    try {
        p->allsat(&hook, {});
        FAIL();
    } catch (const zent::DpllSolver::interrupted& e) {
        EXPECT_EQ(e.get_msg(), "AllSat hook returned false, aborting");
    }
    EXPECT_EQ(hook.models.size(), 2u);
    // The next enumeration starts from 0 (one model is blocked already).
    p->cancel_until(0);
    Recorder again;
    EXPECT_EQ(p->allsat(&again, {}), 7);
}

TEST(AllSat, EngineWithoutVariables) {
    {
        Engine e;
        Recorder hook;
        EXPECT_EQ(e->allsat(&hook, {}), -2);
        EXPECT_TRUE(hook.models.empty());
    }
    {
        // Unsatisfiable already: no model, not "satisfiable".
        Engine e;
        std::vector<Lit> empty;
        e->add_clause_inplace(empty, false, true);
        ASSERT_EQ(e->get_unsat_level(), 0);
        Recorder hook;
        EXPECT_EQ(e->allsat(&hook, {}), 0);
    }
}

// Nothing important is proxied: the blocking clause is empty, which is a
// conflict at level 0, not a read past its end.
TEST(AllSat, EmptyBlockingClause) {
    Engine e;
    add_vars(*e, 2);
    add_cnf(*e, {{make_lit(0), make_lit(1)}});
    Recorder hook;
    EXPECT_EQ(e->allsat(&hook, {}), 1);
    EXPECT_EQ(e->get_unsat_level(), 0);
}

TEST(AllSat, BlockingClausesAreScopedByTheInnermostPoint) {
    Proxied p(2, 0);
    p->push_backtrack_point();
    Recorder hook;
    EXPECT_EQ(p->allsat(&hook, {}), 4);
    EXPECT_EQ(p->get_unsat_level(), 1);
    EXPECT_FALSE(p->solve());
    p->pop_backtrack_point();
    EXPECT_EQ(p->get_unsat_level(), -1);
    Recorder again;
    EXPECT_EQ(p->allsat(&again, {}), 4);
}

// Clause-database reductions during the enumeration must not let a blocked
// model come back, restarts or not.
TEST(AllSat, ReductionsDoNotRepeatModels) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        const int important = 6;
        const int others = 4;
        const Cnf cnf = random_cnf(rng, important + others, 12, 3);
        Proxied p(important, others, [](zent::Configuration& c) { c.dpll.restart_initial = 1; });
        add_cnf(*p, cnf);
        Recorder hook;
        hook.on_model = [&p](std::size_t) {
            p->reduce_db();
            return true;
        };
        const int count = p->allsat(&hook, p.important_vars());
        std::set<std::map<int, bool>> distinct;
        for (const auto& m : hook.models) {
            distinct.insert(p.cube(m));
        }
        EXPECT_EQ(count, static_cast<int>(projections(cnf, important + others, important).size()))
            << "round " << round << " distinct " << distinct.size() << " reported "
            << hook.models.size();
    }
}

TEST(AllSat, HookClausesJoinTheSearch) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, bool>>> clauses; // (atom, negated)
        int count;
        int unsat_level;
    };
    const Case cases[] = {
        {"unit", {{{0, true}}}, 4, 0},
        {"binary", {{{0, true}, {1, true}}}, 6, 0},
        {"two", {{{0, false}}, {{1, false}, {2, false}}}, 3, 0},
        {"contradiction", {{{0, false}}, {{0, true}}}, 0, 0},
        {"empty", {{}}, 0, 0},
    };
    for (const Case& c : cases) {
        Proxied p(3, 0);
        Recorder hook;
        for (const auto& clause : c.clauses) {
            std::vector<TheoryLit> tl;
            for (const auto& l : clause) {
                tl.push_back(TheoryLit(p.atoms[l.first], l.second));
            }
            hook.queued.push_back(tl);
        }
        EXPECT_EQ(p->allsat(&hook, {}), c.count) << c.name;
        EXPECT_EQ(p->get_unsat_level(), c.unsat_level) << c.name;
        for (const auto& model : hook.models) {
            for (const auto& clause : c.clauses) {
                bool sat = false;
                for (const auto& l : clause) {
                    for (TheoryLit m : model) {
                        sat = sat || m == TheoryLit(p.atoms[l.first], l.second);
                    }
                }
                EXPECT_TRUE(sat) << c.name;
            }
        }
    }
}

// A hook clause that is unit or conflicting on the trail when it arrives.
TEST(AllSat, HookClausesArrivingDuringTheEnumeration) {
    Proxied p(3, 0);
    Recorder hook;
    hook.on_model = [&](std::size_t n) {
        if (n == 1) {
            // Conflicting with the model just reported: all three atoms as
            // it assigned them.
            std::vector<TheoryLit> clause;
            for (TheoryLit l : hook.models[0]) {
                clause.push_back(~l);
            }
            hook.queued.push_back(clause);
            // And unit under the first two values of that model.
            std::vector<TheoryLit> unit = {~hook.models[0][0], ~hook.models[0][1],
                                           TheoryLit(p.atoms[2], true)};
            hook.queued.push_back(unit);
        }
        return true;
    };
    const int count = p->allsat(&hook, {});
    std::set<std::map<int, bool>> distinct;
    for (const auto& m : hook.models) {
        EXPECT_TRUE(distinct.insert(p.cube(m)).second);
    }
    EXPECT_EQ(count, static_cast<int>(hook.models.size()));
    EXPECT_EQ(count, 7);
}

// A hook clause is scoped by the innermost label when a ghost filter tracks
// it, and otherwise by the labels older than its atoms (none here).
TEST(AllSat, StoredTheoryClausesFollowThePoints) {
    for (bool ghosts : {false, true}) {
        Proxied p(2, 0, [ghosts](zent::Configuration& c) {
            c.dpll.store_tlemmas = true;
            c.dpll.ghost_filtering = ghosts;
        });
        p->push_backtrack_point();
        Recorder hook;
        hook.queued.push_back({TheoryLit(p.atoms[0], true)});
        // With ghost filtering a1, in no told clause, is never decided: one
        // cube is reported for both of its values.
        EXPECT_EQ(p->allsat(&hook, {}), ghosts ? 1 : 2);
        ASSERT_EQ(p->get_stored_tlemmas().size(), 1u);
        EXPECT_EQ(p->get_stored_tlemmas()[0]->size(), ghosts ? 2u : 1u);
        p->pop_backtrack_point();
        EXPECT_EQ(p->get_stored_tlemmas().size(), ghosts ? 0u : 1u);
    }
}

} // namespace

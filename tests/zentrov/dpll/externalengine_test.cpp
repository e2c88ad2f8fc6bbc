// The search handed to an external SAT engine: MiniSat and the tests'
// reporting DPLL behind the hook answer as brute force under random
// incremental sequences; the calls the hook makes, its mirror of the
// external assignment with deferred backtracks, and the answers of the
// callback events.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/dpll/equality_theory.h"
#include "tests/zentrov/dpll/minisat_engine.h"
#include "tests/zentrov/dpll/reporting_engine.h"
#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/dpll/dpllcallbackevents.h"
#include "zentrov/dpll/externaldpllenginehook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace dplltesting;
using zent::ExternalDpllEngineHook;
using zent::dpll::DpllCallbackEvents;
using zent::dpll::to_dimacs;

// Opens up the all-SAT hook pointer, so a test can plant its own source of clauses without running
// an all-SAT search.
class HookProbe : public ExternalDpllEngineHook {
public:
    using ExternalDpllEngineHook::allsat_hook_;
    using ExternalDpllEngineHook::ExternalDpllEngineHook;
};

// A hook over an external engine, with its settings and term manager.
struct Hooked {
    // The order of the members matters: the hook comes last and is destroyed first, while the
    // settings, the term manager and the external engine it points to still exist.
    zent::Configuration config;
    zent::TermManager tm;
    std::unique_ptr<zent::dpll::ExternalDpllInterface> external;
    std::unique_ptr<HookProbe> hook;

    explicit Hooked(std::unique_ptr<zent::dpll::ExternalDpllInterface> e) : external(std::move(e)) {
        hook.reset(new HookProbe(&config.dpll, &tm));
        // The hook gets a plain pointer; `external` keeps the ownership.
        hook->set_dpll_engine_interface(external.get());
    }
    HookProbe* operator->() { return hook.get(); }
    DpllCallbackEvents& events() { return *hook->get_callback_events(); }
    // Valid only for a Hooked built over make_reporting_engine, since the cast is not checked.
    ReportingEngine& reporting() { return static_cast<ReportingEngine&>(*external); }
    const zent::Term* atom(const std::string& name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bool_type()));
    }
};

std::unique_ptr<zent::dpll::ExternalDpllInterface> make_reporting_engine() {
    return std::unique_ptr<zent::dpll::ExternalDpllInterface>(new ReportingEngine);
}

// Gives the trail in order of assignment, in the numbering of the external engine: variable v is
// written v + 1, with a minus sign when negated.
std::vector<int> dimacs_trail(const zent::DpllSolver& s) {
    std::vector<int> out;
    for (Lit l : s.get_trail()) {
        out.push_back(to_dimacs(l));
    }
    return out;
}

// Opens one level per literal and assigns it there.
void assign_levels(DpllCallbackEvents& ev, const std::vector<int>& lits) {
    // {-1, -2} makes variable 0 false at level 1 and variable 1 false at level 2.
    for (int d : lits) {
        ev.inform_hook_of_new_level();
        ev.inform_hook_of_assignment(d);
    }
}

// Hands out one clause, once.
class OneClause : public zent::AllSatModelFoundHook {
public:
    explicit OneClause(zent::TheoryLit lit) : lit_(lit) {}
    bool has_new_clauses() const override { return !given_; }
    void get_new_clause(std::vector<zent::TheoryLit>& clause) const override {
        clause.assign(1, lit_);
        // From here on has_new_clauses() says no, so a caller that asks until nothing is left
        // comes to an end.
        given_ = true;
    }

private:
    zent::TheoryLit lit_;
    // Mutable because get_new_clause is const and still has to record that the clause is gone.
    mutable bool given_ = false;
};

// `reports` tells whether the engine informs the hook of its levels and assignments. The test
// compares the two trails only where it is set.
struct EngineMaker {
    const char* name;
    std::function<std::unique_ptr<zent::dpll::ExternalDpllInterface>()> make;
    bool reports;
};

class HookOracle : public ::testing::TestWithParam<EngineMaker> {};

// Variables, clauses, backtrack points and solve calls under assumptions:
// the hook answers as brute force and as the engine's own search, its model
// satisfies the clauses, and a reporting engine's assignment is mirrored.
TEST_P(HookOracle, AnswersAsTheEngineUnderIncrementalSequences) {
    // The fixed seed gives both engines the same sequences, and a failing round and operation can
    // be reproduced.
    std::mt19937 rng(2027);
    for (int round = 0; round < 60; ++round) {
        Engine plain;
        Hooked hooked(GetParam().make());
        HookProbe& h = *hooked.hook;
        // Engine variable of each test variable, in either solver.
        std::vector<int> pv;
        // The two numberings drift apart: a push makes a label variable in the hook, and its pop
        // does not give variables back. Clauses are therefore kept in test numbering and
        // translated for each solver.
        std::vector<int> hv;
        // What one backtrack point brought: its clauses, and the number of test variables that
        // existed when it was pushed. The bottom scope is never popped.
        struct Scope {
            Cnf clauses;
            std::size_t first_var;
        };
        std::vector<Scope> scopes(1, Scope{{}, 0});
        auto new_var = [&] {
            pv.push_back(plain->new_var());
            hv.push_back(h.new_var());
        };
        auto mapped = [](const std::vector<int>& to, const std::vector<Lit>& c) {
            std::vector<Lit> out;
            for (Lit l : c) {
                out.push_back(make_lit(to[static_cast<std::size_t>(lit_var(l))], lit_sign(l)));
            }
            return out;
        };
        const int base = 2 + static_cast<int>(rng() % 6);
        for (int i = 0; i < base; ++i) {
            new_var();
        }
        for (int op = 0; op < 30; ++op) {
            // Out of 100 draws about 12 push, 10 pop, 6 make a variable, 47 add a clause and 25
            // solve. A choice that is not possible falls through to the next branch: a draw of 5
            // with four scopes open pops instead of pushing.
            const unsigned r = rng() % 100;
            if (r < 12 && scopes.size() < 4) {
                plain->push_backtrack_point();
                h.push_backtrack_point();
                scopes.push_back(Scope{{}, pv.size()});
            } else if (r < 22 && scopes.size() > 1) {
                // The hook must keep its number of variables across a pop, whatever the plain
                // engine does with its own.
                const int before = h.num_vars();
                plain->pop_backtrack_point();
                h.pop_backtrack_point();
                EXPECT_EQ(h.num_vars(), before);
                // Test variables made since the push are forgotten in both numberings, so later
                // clauses cannot name them.
                pv.resize(scopes.back().first_var);
                hv.resize(scopes.back().first_var);
                // Dropping the scope also takes its clauses out of what the oracle checks,
                // matching the pop in the two solvers.
                scopes.pop_back();
            } else if (r < 28 && pv.size() < 10) {
                // At most ten variables keep the oracle at 1024 assignments or fewer.
                new_var();
            } else if (r < 75) {
                std::vector<Lit> c;
                // One to three literals, drawn independently, so repeated literals and tautologies
                // come up as well.
                const int width = 1 + static_cast<int>(rng() % 3);
                for (int k = 0; k < width; ++k) {
                    c.push_back(make_lit(static_cast<int>(rng() % pv.size()), rng() % 2 == 1));
                }
                scopes.back().clauses.push_back(c);
                std::vector<Lit> a = mapped(pv, c);
                std::vector<Lit> b = mapped(hv, c);
                plain->add_clause_inplace(a, false, true);
                h.add_clause_inplace(b, false, true);
            } else {
                std::vector<Lit> assumptions;
                // None, one or two assumptions. Two may contradict each other, and the oracle then
                // answers false like the solvers should.
                const int count = static_cast<int>(rng() % 3);
                for (int i = 0; i < count; ++i) {
                    assumptions.push_back(
                        make_lit(static_cast<int>(rng() % pv.size()), rng() % 2 == 1));
                }
                Cnf all;
                for (const Scope& s : scopes) {
                    all.insert(all.end(), s.clauses.begin(), s.clauses.end());
                }
                const bool expected =
                    brute_force_sat(all, static_cast<int>(pv.size()), assumptions);
                const std::string where =
                    "round " + std::to_string(round) + " op " + std::to_string(op);
                // The plain engine is checked against the oracle as well, so a failure shows which
                // of the two solvers went wrong.
                ASSERT_EQ(plain->solve(mapped(pv, assumptions)), expected) << where;
                ASSERT_EQ(h.solve(mapped(hv, assumptions)), expected) << where;
                if (expected) {
                    // The model has to be built before get_model_value is asked below.
                    h.build_model();
                    // The model speaks about the hook's variables, so the clauses are translated
                    // before they are evaluated.
                    Cnf hcnf;
                    for (const std::vector<Lit>& c : all) {
                        hcnf.push_back(mapped(hv, c));
                    }
                    EXPECT_TRUE(model_satisfies(h, hcnf)) << where;
                    for (Lit a : mapped(hv, assumptions)) {
                        // The xor turns the expected value to false for a negated assumption.
                        EXPECT_EQ(h.get_model_value(lit_var(a)), zent::l_True ^ lit_sign(a))
                            << where;
                    }
                }
                if (GetParam().reports) {
                    // After the search the hook's mirror must agree in the order of the trail, in
                    // the current level and in the level of each assigned variable.
                    EXPECT_EQ(dimacs_trail(h), hooked.reporting().trail()) << where;
                    EXPECT_EQ(h.decision_level(), hooked.reporting().level()) << where;
                    for (Lit l : h.get_trail()) {
                        EXPECT_EQ(h.level(lit_var(l)), hooked.reporting().level_of(lit_var(l) + 1));
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HookOracle,
                         ::testing::Values(EngineMaker{"minisat", make_minisat_engine, false},
                                           EngineMaker{"reporting", make_reporting_engine, true}),
                         [](const ::testing::TestParamInfo<EngineMaker>& info) {
                             return std::string(info.param.name);
                         });

TEST(ExternalEngineHook, InterfaceCalls) {
    Hooked h(make_reporting_engine());
    std::vector<std::string>& calls = h.reporting().calls;
    // The first variable is 0 for the hook and 1 for the external engine, and it is frozen as soon
    // as it is made.
    const int a = h->new_var();
    const int b = h->new_var();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"new_var", "set_frozen 1 1", "new_var", "set_frozen 2 1"}));

    // No backtrack point: only the terminating 0, and no label appended.
    calls.clear();
    // Both literals are open, so the one with the smaller code goes first and the clause is handed
    // down as "1 -2", not in the order written here.
    std::vector<Lit> c{neg(b), pos(a)};
    h->add_clause_inplace(c, false, true);
    h->solve();
    EXPECT_EQ(calls, (std::vector<std::string>{"add_clause 1 -2 0", "solve 0"}));

    // Setting the frozen state it already has does not reach the engine;
    // an assumed variable is frozen for the call only. The label goes
    // first: it is open, while a is still false from the last search.
    calls.clear();
    // `a` has been frozen since it was made, so this call leaves no trace in the list, while
    // unfreezing `b` appears as "set_frozen 2 0".
    h->set_frozen(a, true);
    h->set_frozen(b, false);
    // A backtrack point is a new variable serving as a label, and the push returns it.
    const int l1 = h->push_backtrack_point();
    const int l2 = h->push_backtrack_point();
    const std::string d1 = std::to_string(l1 + 1);
    const std::string d2 = std::to_string(l2 + 1);
    std::vector<Lit> unit{pos(a)};
    h->add_clause_inplace(unit, false, true);
    // The unit went in with the negation of the newest label, so it binds only while that label is
    // assumed. The search therefore assumes both open labels before the caller's own literal, and
    // `b`, unfrozen above, is frozen just around the call.
    EXPECT_TRUE(h->solve({neg(b)}));
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "set_frozen 2 0", "new_var", "set_frozen " + d1 + " 1", "new_var",
                         "set_frozen " + d2 + " 1", "add_clause -" + d2 + " 1 0", "set_frozen 2 1",
                         "solve " + d1 + " " + d2 + " -2 0", "set_frozen 2 0"}));

    // A pop leaves the variables to the engine and takes the terms of those
    // made since the push.
    const zent::Term* t = h.atom("t");
    // The proxy is made after the second push, so popping that point has to take the term away
    // again.
    int tv = -1;
    EXPECT_TRUE(h->make_proxy(t, tv));
    calls.clear();
    const int vars = h->num_vars();
    EXPECT_EQ(h->pop_backtrack_point(), l2);
    // The external search is reset first. Removing the clauses that contain the label then takes
    // out the unit over `a`, which carried it.
    EXPECT_EQ(calls, (std::vector<std::string>{"fiver_reset", "remove_clauses_containing " + d2}));
    EXPECT_EQ(h->num_vars(), vars);
    EXPECT_EQ(h->proxy_for_term(t), -1);
    // The table of terms may have been shortened or the entry cleared; either is accepted.
    EXPECT_TRUE(h->get_var_terms().size() <= static_cast<std::size_t>(l2) ||
                h->get_var_terms()[l2] == nullptr);
}

// x0 is false at level 1, x1 false at level 2, x2 true at level 2, x3 and
// x4 are open.
TEST(ExternalEngineHook, ClauseOrderAndFiverResets) {
    // `handed` is the exact call the engine should receive, with its literals in order, and
    // `reset` tells whether a "fiver_reset" has to come just before it.
    struct Case {
        const char* what;
        bool in_callback;
        std::vector<Lit> clause;
        bool reset;
        const char* handed;
    };
    const Case cases[] = {
        {"one literal outside a callback", false, {pos(3)}, false, "add_clause 4 0"},
        {"one literal in a callback", true, {pos(3)}, true, "add_clause 4 0 in callback"},
        {"unit, false literal at the current level",
         true,
         {pos(1), pos(3)},
         false,
         "add_clause 4 2 0 in callback"},
        {"unit, false literal below the current level",
         true,
         {pos(0), pos(3)},
         true,
         "add_clause 4 1 0 in callback"},
        {"unit, the latest false literal decides",
         true,
         {pos(0), pos(1), pos(3)},
         false,
         "add_clause 4 2 1 0 in callback"},
        {"all false", true, {pos(0), pos(1)}, true, "add_clause 2 1 0 in callback"},
        {"two open literals", true, {pos(4), pos(3)}, false, "add_clause 4 5 0 in callback"},
        {"open, false, then true",
         true,
         {pos(2), pos(0), neg(4), pos(1)},
         false,
         "add_clause -5 2 1 3 0 in callback"},
    };
    for (const Case& k : cases) {
        Hooked h(make_reporting_engine());
        for (int i = 0; i < 5; ++i) {
            h->new_var();
        }
        assign_levels(h.events(), {-1, -2});
        // No new level is opened for this literal, so x2 shares level 2 with x1.
        h.events().inform_hook_of_assignment(3);
        std::vector<std::string>& calls = h.reporting().calls;
        calls.clear();
        if (k.in_callback) {
            h->set_incallback();
        }
        std::vector<Lit> c = k.clause;
        // The clause lives in the external engine, so there is no clause object to return.
        EXPECT_EQ(h->add_clause_inplace(c, false, true), nullptr);
        if (k.in_callback) {
            h->unset_incallback();
        }
        std::vector<std::string> expected;
        // In a callback the reset is due when the clause already had its effect below the current
        // level, or is false. {x0, x3} was unit since level 1 while the search stands at 2, so it
        // resets. Adding x1, false at level 2, makes it unit only now, and no reset is needed. A
        // single literal belongs to the root and resets too.
        if (k.reset) {
            expected.push_back("fiver_reset");
        }
        expected.push_back(k.handed);
        EXPECT_EQ(calls, expected) << k.what;
    }
}

TEST(ExternalEngineHook, BacktracksInACallbackAreDeferred) {
    Hooked h(make_reporting_engine());
    for (int i = 0; i < 6; ++i) {
        h->new_var();
    }
    DpllCallbackEvents& ev = h.events();
    assign_levels(ev, {1, 2, 3, 4, 5, 6});
    h->set_incallback();
    // Inside the callback these reports are only noted. The backtrack to 3 replaces the one to 5
    // and makes -6, assigned after the first, obsolete; -4 came after it and survives.
    ev.inform_hook_of_backtrack(5);
    ev.inform_hook_of_assignment(-6);
    ev.inform_hook_of_backtrack(3);
    ev.inform_hook_of_assignment(-4);
    // Not below the pending level: nothing changes.
    ev.inform_hook_of_backtrack(4);
    // The lowest level asked for wins: of 5, 3 and 4 it is 3.
    EXPECT_EQ(h->pending_backtrack_level(), 3);
    EXPECT_EQ(dimacs_trail(*h.hook), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // New levels are opened at once.
    ev.inform_hook_of_new_level();
    EXPECT_EQ(h->decision_level(), 7);

    // Leaving the callback applies the pending backtrack and then replays the assignment that is
    // still good. The level opened meanwhile is dropped along with levels 4 to 6.
    h->unset_incallback();
    EXPECT_FALSE(h->in_callback());
    EXPECT_EQ(h->pending_backtrack_level(), -1);
    EXPECT_EQ(h->decision_level(), 3);
    EXPECT_EQ(dimacs_trail(*h.hook), (std::vector<int>{1, 2, 3, -4}));
    // Variable 3 was first assigned at level 4 and now sits at level 3, where its new value was
    // replayed.
    EXPECT_EQ(h->level(3), 3);
    // Its second value was overtaken by the deeper backtrack, so the variable ends up with no
    // value and no place on the trail.
    EXPECT_EQ(h->var_value(5), zent::l_Undef);
    EXPECT_EQ(h->trail_position(5), -1);

    // Outside a callback a backtrack is immediate.
    ev.inform_hook_of_backtrack(1);
    EXPECT_EQ(h->decision_level(), 1);
    EXPECT_EQ(dimacs_trail(*h.hook), (std::vector<int>{1}));
}

TEST(ExternalEngineHook, StatusesWithoutTheories) {
    Hooked h(make_reporting_engine());
    h->new_var();
    assign_levels(h.events(), {1});
    std::vector<int> out;
    // No theory manager is set, so nothing can object to the assignment and the output stays
    // empty.
    EXPECT_EQ(h.events().no_conflict_ater_bcp(out), DpllCallbackEvents::CONSISTENT);
    EXPECT_EQ(h.events().model_found(out), DpllCallbackEvents::CONSISTENT);
    EXPECT_TRUE(out.empty());

    // Clauses of an all-SAT hook are handed down in the callback.
    OneClause more(zent::TheoryLit(h.atom("p"), true));
    h->allsat_hook_ = &more;
    h.reporting().calls.clear();
    // A clause was added, so the engine has to go on searching instead of accepting the model. The
    // atom had no variable yet, hence the calls that make and freeze one before the clause is
    // handed down.
    EXPECT_EQ(h.events().model_found(out), DpllCallbackEvents::CONTINUE);
    EXPECT_EQ(h.reporting().calls,
              (std::vector<std::string>{"new_var", "set_frozen 2 1", "fiver_reset",
                                        "add_clause -2 0 in callback"}));
    EXPECT_FALSE(h->in_callback());
    // `more` is destroyed before `h`, so the hook must not keep pointing at it.
    h->allsat_hook_ = nullptr;
}

// A lemma over variables older than every label needs no scoping label of
// its own; it still carries the newest one, as every clause added does.
TEST(ExternalEngineHook, LemmaOverOldVariablesCarriesTheNewestLabel) {
    Hooked h(make_reporting_engine());
    const zent::Term* p = h.atom("p");
    int v = -1;
    // The proxy is made before either push, which makes its variable older than both labels.
    h->make_proxy(p, v);
    h->push_backtrack_point();
    const int l2 = h->push_backtrack_point();
    OneClause more{zent::TheoryLit(p)};
    h->allsat_hook_ = &more;
    h.reporting().calls.clear();
    // Called directly and not from an event, so the recorded clause lacks the "in callback" mark.
    EXPECT_EQ(h->add_theory_lemmas(), zent::l_True);
    EXPECT_EQ(h.reporting().calls, std::vector<std::string>{"add_clause " + std::to_string(v + 1) +
                                                            " -" + std::to_string(l2 + 1) + " 0"});
    h->allsat_hook_ = nullptr;
}

TEST(ExternalEngineHook, TheoryConflictsAndReasons) {
    Hooked h(make_reporting_engine());
    theorytesting::Universe u(h.tm, 3);
    std::mt19937 rng(5);
    theorytesting::EqualityFactory factory(&u, &rng);
    // The manager has to exist before the next lines, because factory.theory is null until
    // make_euf has been called.
    zent::TheoryManager manager(&h.config.theory, &h.tm, h.hook.get(), &factory);
    h->set_theory_manager(&manager);
    // With the three chances at 0 the run is fixed: conflicts come from check() alone,
    // explanations are never declined and no lemma is made.
    factory.theory->eager_conflicts = 0;
    factory.theory->declines = 0;
    factory.theory->lemmas = 0;
    // Atoms c0 = c1, c0 = c2, c1 = c2.
    std::vector<int> d;
    for (const zent::Term* atom : u.atoms) {
        int v = -1;
        h->make_proxy(atom, v);
        d.push_back(v + 1);
    }
    DpllCallbackEvents& ev = h.events();

    // c0 = c1, c1 = c2 and c0 != c2: the conflict clause, then one 0.
    assign_levels(ev, {d[0], d[2], -d[1]});
    std::vector<int> out;
    EXPECT_EQ(ev.no_conflict_ater_bcp(out), DpllCallbackEvents::THEORY_CONFLICT);
    // Three literals and the closing 0.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.back(), 0);
    std::vector<int> lits(out.begin(), out.end() - 1);
    std::sort(lits.begin(), lits.end());
    // The clause negates the assignment: d[0], d[2] and -d[1] were true, so it holds -d[0], -d[2]
    // and d[1]. Both sides are sorted, as the order of the literals is not part of the check.
    std::vector<int> expected{-d[0], -d[2], d[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lits, expected);
    EXPECT_FALSE(h->in_callback());

    // c0 = c1 and c1 = c2 imply c0 = c2: handed down, and explained after
    // what the output already holds.
    ev.inform_hook_of_backtrack(0);
    assign_levels(ev, {d[0], d[2]});
    h.reporting().calls.clear();
    out.clear();
    // The implied literal travels by enqueue_assignment and not through `out`, which therefore
    // stays empty while the status asks the engine to go on.
    EXPECT_EQ(ev.no_conflict_ater_bcp(out), DpllCallbackEvents::CONTINUE);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(h.reporting().calls,
              std::vector<std::string>{"enqueue_assignment " + std::to_string(d[1])});
    // The 7 is a marker: it has to survive in front, followed by three reason literals and the
    // closing 0, five entries in all.
    out.assign(1, 7);
    EXPECT_TRUE(ev.ask_hook_for_theory_reason(d[1], out));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[4], 0);
    std::vector<int> reason(out.begin() + 1, out.end() - 1);
    std::sort(reason.begin(), reason.end());
    // The reason is the same clause as the conflict before: the implied d[1] together with the
    // negations of the two equalities.
    EXPECT_EQ(reason, expected);
    // The manager is destroyed before `h`, so the hook has to let go of it first.
    h->set_theory_manager(nullptr);
}

// The external engine reports a backtrack and then fails while a clause is
// handed down in a callback: the failure passes, the hook leaves callback
// mode and follows the backtrack.
TEST(ExternalEngineHook, AnExceptionInACallbackLeavesCallbackMode) {
    Hooked h(make_reporting_engine());
    for (int i = 0; i < 3; ++i) {
        h->new_var();
    }
    assign_levels(h.events(), {1, 2, 3});
    OneClause more(zent::TheoryLit(h.atom("p")));
    h->allsat_hook_ = &more;
    // Runs while the hook hands down its clause. The hook is in a callback at that moment, so the
    // backtrack is only noted when the exception is thrown.
    h.reporting().on_add_clause = [&h] {
        h.events().inform_hook_of_backtrack(1);
        throw zent::Exception("engine failure");
    };
    std::vector<int> out;
    EXPECT_THROW(h.events().no_conflict_ater_bcp(out), zent::Exception);
    // Callback mode has to end on the way out of the exception too, and ending it applies the
    // noted backtrack. Otherwise later reports would go on being deferred and the mirror would
    // stay at level 3.
    EXPECT_FALSE(h->in_callback());
    EXPECT_EQ(h->pending_backtrack_level(), -1);
    EXPECT_EQ(h->decision_level(), 1);
    EXPECT_EQ(dimacs_trail(*h.hook), (std::vector<int>{1}));
    h->allsat_hook_ = nullptr;
}

TEST(ExternalEngineHook, ProofGenerationIsRefused) {
    struct Case {
        int preprocessor_mode;
        const char* message;
    };
    const Case cases[] = {
        {0, "proof generation is not compatible with external SAT solvers"},
        {1, "proof generation is not compatible with SAT-level preprocessing"},
    };
    for (const Case& k : cases) {
        zent::Configuration config;
        zent::TermManager tm;
        // The options have to be set before the hook is made, since it is the constructor that
        // refuses them. The preprocessor mode decides which of the two messages is given.
        config.proof_generation = true;
        config.dpll.preprocessor.mode = k.preprocessor_mode;
        try {
            ExternalDpllEngineHook hook(&config.dpll, &tm);
            // Reached only when the constructor did not throw, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "accepted with mode " << k.preprocessor_mode;
        } catch (const zent::Exception& e) {
            EXPECT_EQ(std::string(e.what()), k.message);
        }
    }
}

} // namespace

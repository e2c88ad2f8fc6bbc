// The theory manager: construction, atoms and their solvers, assumptions
// with their filters, checks, and the refusal of atoms of theories whose
// solvers are not built.
#include "tests/zentrov/dpll/theory_testing.h"

#include "zentrov/dpll/theoryeqpropagator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace theorytesting;

// Drives a theory manager over scripted solvers that log their calls, then compares the log, the
// manager's tables and its counters with the expected effect. Fixture tests change the
// configuration before make(), which builds the manager and the solvers in th.factory, and script
// the solvers' answers after it. Solvers keep fixed indices whether enabled or not: 0 euf, 1 la, 2
// bv, 3 fp, 4 arr. The TheoryRefusal tests script nothing: they attach a manager to an engine,
// pass atoms through make_proxy() and detach the manager before it is destroyed.
bool contains(const CallLog& log, const std::string& call) {
    return std::find(log.begin(), log.end(), call) != log.end();
}

// Members of th reach the parts around the manager (engine, configuration, factory, log), while
// th-> reaches the manager that make() built, so make() has to come before the first use of th->.
class ManagerTest : public ::testing::Test {
protected:
    // n equalities x_i = y_i over integers: variables 0 .. n-1.
    std::vector<const Term*> atoms(int n) {
        std::vector<const Term*> out;
        for (int i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            out.push_back(th.e.tm.make_equal(th.int_constant("x" + k), th.int_constant("y" + k)));
            // Asking for the variable inside the loop ties atom i to variable i. The tests rely on
            // this when they write pos(i) or neg(i) for atoms(n)[i], so the helper has to run
            // before other variables are made.
            th.var(out.back());
        }
        return out;
    }
    // Makes p true as a decision: the level is opened first so that p belongs to it and not to the
    // level below, and the null reason says that no clause implied it.
    void decide(Lit p) {
        th.e->new_decision_level();
        th.e->unchecked_enqueue(p, nullptr);
    }

    Theories th;
};

TEST_F(ManagerTest, ConstructionWiresTheSolvers) {
    // Without model generation there is no cardinality checker, and the checks on it below would
    // have nothing to look at.
    th.e.config.model_generation = true;
    // Switching off a solver in the middle shows that the indices do not shift: arr is still
    // solver 4 below, and index 1 just reports disabled.
    th.e.config.theory.la.enabled = false;
    ManagerProbe& m = th.make();
    EXPECT_STREQ(m.get_solver(0)->get_name(), "euf");
    EXPECT_STREQ(m.get_solver(4)->get_name(), "arr");
    EXPECT_FALSE(m.is_enabled(1));
    EXPECT_EQ(th.factory.euf->get_dyn_ack_tags(),
              std::vector<zent::SymbolTag::tag>{zent::SymbolTag::ARRAY_READ});
    // The checker sees the enabled solvers after the equality solver.
    ASSERT_NE(th.factory.cardinality, nullptr);
    EXPECT_EQ(th.factory.cardinality->checked_solvers(),
              (std::vector<TheorySolver*>{th.factory.bv, th.factory.fp, th.factory.arr}));
    ASSERT_NE(th.factory.fp_bv, nullptr);
    // The combination of floating point and bit-vectors writes to the manager's logger, not to one
    // of its own.
    EXPECT_EQ(th.factory.fp_bv->get_logger(), &th.logger);

    // Subscribed in solver order, the disabled one left out.
    const Term* x = th.int_constant("x");
    const Term* y = th.int_constant("y");
    zent::TheoryEq eq(x, y);
    th.calls.clear();
    // The first argument names the sender, which does not get its own equality back: the log
    // expected below has no euf entry.
    EXPECT_TRUE(m.eq_propagator_->propagate(th.factory.euf, &eq));
    EXPECT_EQ(th.calls, (CallLog{"bv:assume_eq " + eq.to_str(), "fp:assume_eq " + eq.to_str(),
                                 "arr:assume_eq " + eq.to_str()}));
}

TEST_F(ManagerTest, OptionalComponentsFollowTheSettings) {
    th.e.config.theory.eq_propagation = false;
    th.e.config.theory.arr.enabled = false;
    // Each of these settings removes one part, and the parts that are left out are null pointers,
    // so code using them has to test for null.
    th.e.config.theory.fp.bv_combination_enabled = false;
    ManagerProbe& m = th.make();
    EXPECT_EQ(m.eq_propagator_, nullptr);
    EXPECT_EQ(th.factory.cardinality, nullptr); // no model generation
    EXPECT_EQ(th.factory.fp_bv, nullptr);
    EXPECT_TRUE(th.factory.euf->get_dyn_ack_tags().empty());
}

TEST_F(ManagerTest, OnlyTheoryAtomsReachTheSolvers) {
    ManagerProbe& m = th.make();
    zent::TermManager& tm = th.e.tm;
    const Term* p = th.bool_constant("p");
    const Term* q = th.bool_constant("q");
    const Term* eq = tm.make_equal(th.int_constant("x"), th.int_constant("y"));
    // The field theory says whether the atom should become a theory atom; all the checks in the
    // loop below compare with it.
    struct Case {
        const char* name;
        const Term* atom;
        bool theory;
    };
    const Case cases[] = {
        {"constant", p, false},          {"and", tm.make_and(p, q), false},
        {"true", tm.make_true(), false}, {"null", nullptr, false},
        {"equality", eq, true},
    };
    int var = 0;
    for (const Case& c : cases) {
        // The old size of the undo stack is the index of the first frame this atom pushes, if it
        // pushes one.
        const std::size_t undo = m.undo_.size();
        // Cleared for each case, so that a call logged for one atom is not counted for the next.
        th.calls.clear();
        m.tell_atom(c.atom, var);
        EXPECT_EQ(m.is_theory_var(var), c.theory) << c.name;
        // The atom's marker, then what theory combination recorded for it.
        ASSERT_EQ(m.undo_.size() > undo, c.theory) << c.name;
        // Only here is undo_[undo] known to exist: the assertion above ends the test when a theory
        // atom pushed no frame.
        if (c.theory) {
            EXPECT_EQ(m.undo_[undo].kind(), TheoryManager::TCombUndoFrame::ATOM_TOLD);
            EXPECT_EQ(m.undo_[undo].var(), var);
        }
        EXPECT_EQ(contains(th.calls, "euf:tell"), c.theory) << c.name;
        ++var;
    }
    // Past the end of the tables: not an atom.
    EXPECT_FALSE(m.is_theory_var(1000));
}

TEST_F(ManagerTest, TablesGrowByDoubling) {
    ManagerProbe& m = th.make();
    const Term* p = th.bool_constant("p");
    // Doubling an empty table would not make room for variable 10, so the size becomes 10 + 1 =
    // 11.
    m.tell_atom(p, 10);
    EXPECT_EQ(m.non_theory_vars_.size(), 11u);
    EXPECT_EQ(m.var_solvers_.size(), 11u);
    // Variable 12 does not fit into 11 entries, whose last index is 10. Doubling gives 22, which
    // is more than the 13 needed.
    m.tell_atom(p, 12);
    EXPECT_EQ(m.non_theory_vars_.size(), 22u);
}

TEST_F(ManagerTest, AssumptionsReachOnlyTheSolversThatTookTheAtom) {
    th.make();
    // Set before atoms() creates the variable, since the solvers are asked whether they take an
    // atom when it is told to them.
    th.factory.bv->takes = [](const Term*) { return false; };
    const std::vector<const Term*> a = atoms(1);
    th->do_assume(pos(0), true);
    // A check goes to the enabled solvers whether or not they were given literals, so bv is still
    // checked below although it refused the only atom.
    th->check_complete();
    EXPECT_EQ(th.factory.euf->assumed, std::vector<TheoryLit>{TheoryLit(a[0])});
    EXPECT_TRUE(th.factory.bv->assumed.empty());
    EXPECT_TRUE(contains(th.calls, "bv:check complete"));
    EXPECT_EQ(th->stats_[2].complete_calls, 1u);
}

TEST_F(ManagerTest, FiltersKeepLiteralsAwayFromTheSolvers) {
    // A literal whose atom occurs only with the other sign satisfies no clause, so the theories
    // need not hear of it.
    th.e.config.theory.pure_literal_filtering = true;
    // The tests that read log_lines() pass 2 to make(); the others leave the argument out.
    th.make(2);
    const std::vector<const Term*> a = atoms(2);
    th.polarity->add_literal(a[0], false); // a0 occurs only positively
    th.polarity->add_literal(a[1], true);  // a1 only negatively

    th->do_assume(neg(0), true); // not assigned on a level above 0: never filtered
    // Puts !a0 on level 1, where the filter may act; a1 is then assigned on the same level.
    decide(neg(0));
    th.e->unchecked_enqueue(pos(1), nullptr);
    th->do_assume(neg(0), false); // not asked to filter
    // Both calls with !a0 so far got through: the first because a0 was unassigned, the second
    // because its flag was false.
    EXPECT_EQ(th.factory.euf->assumed.size(), 2u);
    // Now all conditions hold: assigned above level 0, filtering asked for, and the sign opposite
    // to the one a0 occurs with. The same goes for a1 in the next call, and neither reaches a
    // solver.
    th->do_assume(neg(0), true);
    th->do_assume(pos(1), true);
    // These last two have the sign their atoms occur with, so the filter lets them pass.
    th->do_assume(pos(0), true);
    th->do_assume(neg(1), true);
    // In order: !a0 from the unassigned call, !a0 from the call without filtering, then a0 and
    // !a1. The second argument of TheoryLit marks negation.
    EXPECT_EQ(th.factory.euf->assumed,
              (std::vector<TheoryLit>{TheoryLit(a[0], true), TheoryLit(a[0], true), TheoryLit(a[0]),
                                      TheoryLit(a[1], true)}));
    const std::string text = th.e.tm.to_shallow_str_literal(a[0]);
    const std::vector<std::string> lines = th.log_lines();
    // Has to be an assertion, because the next checks index the lines. The two lines come from the
    // two dropped literals, !a0 and a1, in call order.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "TMANAGER - filtering out !" + text);
    EXPECT_EQ(lines[1], "TMANAGER - filtering out " + th.e.tm.to_shallow_str_literal(a[1]));
}

TEST_F(ManagerTest, GhostsWithRemovableReasonsAreFiltered) {
    th.e.config.dpll.ghost_filtering = true;
    th.make();
    atoms(3);
    // (a0 | a1) told to the ghost filter; a1 implied by a learnt clause
    // after a0 satisfied it.
    std::vector<Lit> told{pos(0), pos(1)};
    th.e->add_clause_inplace(told, false, true);
    decide(pos(0));
    // With a0 decided true, !a0 is false and the clause leaves a1 as its only way to hold, so it
    // is a proper reason for a1. The first flag makes it learnt.
    Clause* learnt = th.e->new_clause({pos(1), neg(0)}, true, false);
    th.e->unchecked_enqueue(pos(1), learnt);
    // Has the same shape as the learnt clause but is not learnt, which is the one difference in
    // the reasons of a1 and a2.
    Clause* problem = th.e->new_clause({pos(2), neg(0)}, false, false);
    th.e->unchecked_enqueue(pos(2), problem);
    th->do_assume(pos(1), true);
    th->do_assume(pos(2), true); // a ghost too, but its reason stays
    // The one literal that arrived is a2. The filter drops a ghost only if its reason is a clause
    // that may be removed.
    EXPECT_EQ(th.factory.euf->assumed.size(), 1u);
    // Unassigns a1 and a2 first, so that no assignment still names the clauses as reasons when
    // they are released.
    th.e->cancel_until(0);
    learnt->release();
    problem->release();
}

TEST_F(ManagerTest, AConflictStopsTheDispatchAndTheChecks) {
    th.make();
    atoms(1);
    // A solver reports a conflict by answering false to an assumption; euf is asked first, so la
    // should see nothing.
    th.factory.euf->assume_answer = false;
    th->do_assume(pos(0), true);
    EXPECT_TRUE(th->conflict());
    EXPECT_EQ(th->conflict_solver_, 0);
    EXPECT_TRUE(th.factory.la->assumed.empty());
    // Set by hand to a value other than 0, to show that check_approx() resets the cursor even when
    // a standing conflict keeps it from calling any solver.
    th->implied_cursor_ = 3;
    th.calls.clear();
    th->check_approx();
    EXPECT_TRUE(th.calls.empty());
    EXPECT_EQ(th->implied_cursor_, 0u);
    EXPECT_EQ(th->stats_[0].conflicts, 1u);
    // The conflict came from an assumption, so it is counted although no check of euf was.
    EXPECT_EQ(th->stats_[0].total_calls, 0u);

    // Only a backtrack clears it; the propagator is held meanwhile.
    th.calls.clear();
    // The engine is at level 0 already; the call still clears the conflict and reaches every
    // solver.
    th->cancel_until(0);
    EXPECT_FALSE(th->conflict());
    EXPECT_EQ(th.calls,
              (CallLog{"euf:cancel", "la:cancel", "bv:cancel", "fp:cancel", "arr:cancel"}));
}

TEST_F(ManagerTest, ChecksStopAtTheFirstConflict) {
    th.e.config.theory.la.enabled = false;
    th.make();
    th.factory.bv->check_answer = false;
    th->check_complete();
    // fp and arr come after bv and are not checked once it has failed; la is missing because it is
    // disabled.
    EXPECT_EQ(th.calls, (CallLog{"euf:check complete", "bv:check complete"}));
    // The index is the fixed one of bv, not its place among the enabled solvers, which would be 1.
    EXPECT_EQ(th->conflict_solver_, 2);
    EXPECT_EQ(th->stats_[1].total_calls, 0u);
    // A check that ends in a conflict counts as a call too.
    EXPECT_EQ(th->stats_[2].complete_calls, 1u);
    EXPECT_EQ(th->stats_[2].conflicts, 1u);
}

// Equalities propagated while the solvers backtrack reach the others after
// all have backtracked.
class Propagating : public Scripted<zent::EufSolverInterface> {
public:
    using Scripted::Scripted;
    void cancel_until(int level) override {
        // Logged before the equality is sent, so the log would show it if another solver received
        // the equality before its own backtrack.
        Scripted::cancel_until(level);
        // This equality is gone when the function returns, but it is delivered only after the
        // later solvers have backtracked. Whatever is held back must therefore not point to it.
        zent::TheoryEq eq(a, b);
        propagator_->propagate(this, &eq);
    }
    // Both terms have to be set before the first backtrack, since cancel_until() builds an
    // equality from them.
    const Term* a = nullptr;
    const Term* b = nullptr;
};

TEST_F(ManagerTest, BacktrackingHoldsPropagatedEqualities) {
    struct Factory : ScriptedFactory {
        using ScriptedFactory::ScriptedFactory;
        std::unique_ptr<zent::EufSolverInterface> make_euf(zent::Configuration::Theory::Euf* c,
                                                           zent::TermManager* tm) override {
            auto s = std::make_unique<Propagating>(log, c, tm);
            // Keeps a plain pointer before ownership leaves with the return value; it is good only
            // as long as the solver's new owner lives.
            propagating = s.get();
            return s;
        }
        Propagating* propagating = nullptr;
    };
    Factory factory(&th.calls);
    // Built directly and not by th.make(), so that it uses the factory above while its solvers
    // still log to th.calls.
    ManagerProbe m(&th.e.config.theory, &th.e.tm, &th.e.get(), &factory);
    factory.propagating->a = th.int_constant("x");
    factory.propagating->b = th.int_constant("y");
    m.cancel_until(0);
    const std::string eq = zent::TheoryEq(factory.propagating->a, factory.propagating->b).to_str();
    // All five backtracks come first, then the held equality goes to every solver but euf, which
    // sent it.
    EXPECT_EQ(th.calls, (CallLog{"euf:cancel", "la:cancel", "bv:cancel", "fp:cancel", "arr:cancel",
                                 "la:assume_eq " + eq, "bv:assume_eq " + eq, "fp:assume_eq " + eq,
                                 "arr:assume_eq " + eq}));
}

TEST_F(ManagerTest, RetractionAlwaysReachesTheEqualitySolver) {
    th.make();
    // Orders need no equality solver, so it may leave them.
    th.factory.euf->takes = [](const Term*) { return false; };
    th.factory.bv->takes = [](const Term*) { return false; };
    std::vector<const Term*> a;
    for (const char* name : {"x", "y"}) {
        // The atoms x <= 0 and y <= 0 get variables 0 and 1, and euf and bv refuse both.
        a.push_back(th.e.tm.make_leq(th.int_constant(name), th.e.tm.make_number(0)));
        th.var(a.back());
    }
    // An empty list put in by hand, so that the check below can see retraction drop it.
    th->pending_pairs_.reset(new std::vector<std::pair<const Term*, const Term*>>());
    th.calls.clear();
    // Retracts the newest atom, after which the table keeps just the entry of variable 0.
    th->retract_atom(a[1], 1);
    // bv is skipped because it refused the atom; euf refused it as well and is told all the same.
    EXPECT_EQ(th.calls, (CallLog{"euf:retract", "la:retract", "fp:retract", "arr:retract"}));
    EXPECT_EQ(th->pending_pairs_, nullptr);
    EXPECT_EQ(th->non_theory_vars_.size(), 1u);
}

TEST_F(ManagerTest, CardinalityIsCheckedOnlyWithModels) {
    for (bool models : {false, true}) {
        for (bool violation : {false, true}) {
            // Built anew for each of the four combinations, because the checker is created or left
            // out when the manager is made.
            Theories t;
            t.e.config.model_generation = models;
            t.make(2);
            if (t.factory.cardinality) {
                t.factory.cardinality->violation = violation;
            }
            t.calls.clear();
            // The answer is the same in all four cases: a violation shows only in the log lines
            // and does not change the result.
            EXPECT_EQ(t->boolean_model_found(), -1);
            EXPECT_EQ(contains(t.calls, "cardinality:check"), models);
            // Finding a Boolean model marks the array model as due for computing, with or without
            // the checker.
            EXPECT_TRUE(t->get_model_computer()->get_need_compute());
            std::vector<std::string> lines = t.log_lines();
            const auto has = [&lines](const std::string& l) {
                return std::find(lines.begin(), lines.end(), l) != lines.end();
            };
            EXPECT_EQ(has("TMANAGER - checking cardinality..."), models);
            EXPECT_EQ(has("TMANAGER -     FOUND"), models && violation);
            EXPECT_EQ(has("TMANAGER -     no violation"), models && !violation);
        }
    }
}

// With the theories' own classes, an atom of a theory without a solver is
// refused and gets no variable (floating point in mode 2, whose solver is
// not built yet); a disabled theory refuses nothing.
TEST(TheoryRefusal, AtomsOfTheoriesWithoutSolversAreRefused) {
    struct Case {
        const char* name;
        // A function and not a finished term, because each engine below has its own term manager
        // and the atom must be built in that one.
        std::function<const Term*(zent::TermManager&)> atom;
        // The theory named in the error message, or null when the atom is taken even in mode 2.
        const char* refused_by;
        // An atom over the same terms and more, refused like the first.
        std::function<const Term*(zent::TermManager&, const Term*)> wider = nullptr;
    };
    auto cst = [](zent::TermManager& tm, const char* n, const zent::DataType* t) {
        return tm.make_constant(tm.make_symbol(n, t));
    };
    const Case cases[] = {
        // The bit-vector solver would take the atom, and the interval solver
        // of mode 2 has no link to it: the atom is refused before any solver
        // sees it, so that nothing is bit-blasted into the engine.
        {"bit-vector equality over a floating-point conversion",
         [&](zent::TermManager& tm) {
             // One sign bit, 8 exponent bits and 23 fraction bits make 32, the width of the
             // bit-vector constant on the other side of the equality.
             const zent::DataType* f32 = tm.get_fp_type(8, 23);
             const Term* bits = tm.make_fp_as_ieeebv(cst(tm, "f", f32));
             return tm.make_equal(bits, cst(tm, "w", tm.get_bv_type(32)));
         },
         "fp",
         [&](zent::TermManager& tm, const Term* atom) {
             // Takes both sides from the first atom and uses both, so the conversion is in the new
             // atom whichever side make_equal() put first.
             const Term* a = atom->get_child(0);
             return tm.make_bv_ult(tm.make_bv_add(a, atom->get_child(1)), a);
         }},
        {"predicate over a rounding mode",
         [&](zent::TermManager& tm) {
             const zent::DataType* rm = tm.get_fprounding_type();
             const zent::Symbol* q =
                 tm.make_symbol("q", tm.get_function_type({rm}, tm.get_bool_type()));
             return tm.make_uninterpreted_function(q, {cst(tm, "r", rm)});
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Engine e;
        // Set before the manager is built.
        e.config.theory.fp.mode = 2;
        zent::TheoryManager m(&e.config.theory, &e.tm, &e.get());
        e->set_theory_manager(&m);
        const Term* atom = c.atom(e.tm);
        int v = -1;
        if (c.refused_by == nullptr) {
            EXPECT_TRUE(e->make_proxy(atom, v)) << c.name << ", mode 2";
            EXPECT_TRUE(m.is_theory_var(v)) << c.name << ", mode 2";
            // The manager is declared after the engine and destroyed before it, so the engine must
            // let go of it first; the same holds at each end of scope below.
            e->set_theory_manager(nullptr);
            continue;
        }
        // The second attempt shows that a refusal leaves nothing behind that would let the same
        // atom through later.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                e->make_proxy(atom, v);
                // Reached only if make_proxy() did not throw.
                ADD_FAILURE() << c.name << ": accepted";
            } catch (const zent::TheoryManager::error& err) {
                EXPECT_EQ(std::string(err.what()),
                          std::string("theory not supported yet: ") + c.refused_by)
                    << c.name;
            }
            // No variable at all, neither for the atom nor for parts of it, so the refusal comes
            // before any encoding.
            EXPECT_EQ(e->num_vars(), 0) << c.name;
            EXPECT_EQ(e->proxy_for_term(atom), -1) << c.name;
        }
        if (c.wider) {
            const Term* wider = c.wider(e.tm, atom);
            // The terms shared with the refused atom must not count as already accepted when they
            // turn up in a new one.
            EXPECT_THROW(e->make_proxy(wider, v), zent::TheoryManager::error) << c.name;
            EXPECT_EQ(e->proxy_for_term(wider), -1) << c.name;
        }
        e->set_theory_manager(nullptr);
    }

    // In modes 0 and 1 floating point has its solvers, linked to the
    // bit-vector solver: the same atoms and a floating-point predicate are
    // taken.
    for (int mode = 0; mode < 2; ++mode) {
        Engine e;
        e.config.theory.fp.mode = mode;
        zent::TheoryManager m(&e.config.theory, &e.tm, &e.get());
        e->set_theory_manager(&m);
        // Both atoms go into the same engine here, unlike in mode 2, where each case has its own.
        for (const Case& c : cases) {
            const Term* atom = c.atom(e.tm);
            int v = -1;
            EXPECT_TRUE(e->make_proxy(atom, v)) << c.name << ", mode " << mode;
            EXPECT_TRUE(m.is_theory_var(v)) << c.name << ", mode " << mode;
        }
        const Term* isnan = e.tm.make_fp_isnan(cst(e.tm, "g", e.tm.get_fp_type(3, 4)));
        int v = -1;
        EXPECT_TRUE(e->make_proxy(isnan, v));
        EXPECT_TRUE(m.is_theory_var(v));
        e->set_theory_manager(nullptr);
    }

    // Linear arithmetic, equality and bit-vectors have their solvers: their
    // atoms are taken, also an uninterpreted predicate over a bit-vector.
    {
        Engine e;
        zent::TheoryManager m(&e.config.theory, &e.tm, &e.get());
        e->set_theory_manager(&m);
        const Term* x = e.tm.make_constant(e.tm.make_symbol("x", e.tm.get_integer_type()));
        const zent::DataType* u = e.tm.get_simple_type("U", false);
        const zent::Symbol* f = e.tm.make_symbol("f", e.tm.get_function_type({u}, u));
        const Term* a = cst(e.tm, "a", u);
        const zent::DataType* b8 = e.tm.get_bv_type(8);
        const zent::Symbol* p =
            e.tm.make_symbol("p", e.tm.get_function_type({b8}, e.tm.get_bool_type()));
        // In turn: a linear inequality, an equality of two constants, an equality over a function
        // application f(a) = a, a bit-vector comparison and a predicate on a bit-vector.
        for (const Term* atom :
             {e.tm.make_leq(x, e.tm.make_number(3)), e.tm.make_equal(a, cst(e.tm, "b", u)),
              e.tm.make_equal(e.tm.make_uninterpreted_function(f, {a}), a),
              e.tm.make_bv_ult(cst(e.tm, "v", b8), cst(e.tm, "w", b8)),
              e.tm.make_uninterpreted_function(p, {cst(e.tm, "v", b8)})}) {
            int v = -1;
            EXPECT_TRUE(e->make_proxy(atom, v));
            EXPECT_TRUE(m.is_theory_var(v));
        }
        e->set_theory_manager(nullptr);
    }

    // Every theory off: the atom is a plain Boolean.
    Engine e;
    e.config.theory.euf.enabled = false;
    e.config.theory.la.enabled = false;
    zent::TheoryManager m(&e.config.theory, &e.tm, &e.get());
    e->set_theory_manager(&m);
    int v = -1;
    const Term* x = e.tm.make_constant(e.tm.make_symbol("x", e.tm.get_integer_type()));
    EXPECT_TRUE(e->make_proxy(e.tm.make_leq(x, e.tm.make_number(3)), v));
    EXPECT_TRUE(m.is_theory_var(v));
    e->set_theory_manager(nullptr);
}

// Both array engines take every atom with an array term.
TEST(TheoryRefusal, ArrayAtomsAreTakenInBothModes) {
    auto cst = [](zent::TermManager& tm, const char* n, const zent::DataType* t) {
        return tm.make_constant(tm.make_symbol(n, t));
    };
    auto arrays = [](zent::TermManager& tm) {
        return tm.get_array_type(tm.get_integer_type(), tm.get_integer_type());
    };
    // An array term can reach an atom in three ways: as a side of an equality, under a read inside
    // an arithmetic atom, and as the argument of a predicate.
    const std::function<const Term*(zent::TermManager&)> atoms[] = {
        [&](zent::TermManager& tm) {
            return tm.make_equal(cst(tm, "a", arrays(tm)), cst(tm, "b", arrays(tm)));
        },
        [&](zent::TermManager& tm) {
            const Term* i = cst(tm, "i", tm.get_integer_type());
            return tm.make_leq(tm.make_array_read(cst(tm, "a", arrays(tm)), i), tm.make_number(3));
        },
        [&](zent::TermManager& tm) {
            const zent::Symbol* p =
                tm.make_symbol("p", tm.get_function_type({arrays(tm)}, tm.get_bool_type()));
            return tm.make_uninterpreted_function(p, {cst(tm, "a", arrays(tm))});
        },
    };
    for (const int mode : {0, 1}) {
        for (const auto& make : atoms) {
            // A new engine for each atom and mode, so that no atom profits from terms told
            // earlier.
            Engine e;
            e.config.theory.arr.mode = mode;
            zent::TheoryManager m(&e.config.theory, &e.tm, &e.get());
            e->set_theory_manager(&m);
            const Term* atom = make(e.tm);
            int v = -1;
            EXPECT_TRUE(e->make_proxy(atom, v)) << atom->to_str() << ", mode " << mode;
            EXPECT_TRUE(m.is_theory_var(v)) << atom->to_str() << ", mode " << mode;
            e->set_theory_manager(nullptr);
        }
    }
}

} // namespace

// The linear-arithmetic theory solver on its own: lemmas and their flags,
// log lines, the integer and non-linear refusals, theory combination
// services, the equality fragment, backtracking and the model mutation.
#include "tests/zentrov/theory/la/la_testing.h"

#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lasolverinterface.h"
#include "zentrov/theory/la/lazproof.h"
#include "zentrov/theory/la/modelmutation.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using latesting::q;
using zent::Term;
using zent::TheoryLit;
using zent::TheorySolver;
using zent::la::DNumber;

class Probe : public zent::LaSolverInterface {
public:
    using LaSolverInterface::eqs_to_split_;
    using LaSolverInterface::euf_fragment_;
    using LaSolverInterface::interface_terms_;
    using LaSolverInterface::LaSolverInterface;
    using LaSolverInterface::level_push_counts_;
    using LaSolverInterface::model_diseqs_;
    using LaSolverInterface::pending_;
    using LaSolverInterface::split_atoms_;
    using LaSolverInterface::split_info_;
};

class LaSolverTest : public ::testing::Test {
protected:
    LaSolverTest() : simplifier(&tm) {
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
    }
    ~LaSolverTest() override { tm.set_simplifier(nullptr); }

    Probe& make() {
        la.reset(new Probe(&config.theory.la, &tm));
        logger.set_stream(text);
        logger.set_verbosity(4);
        logger.enable_all_sections(true);
        la->set_logger(&logger);
        la->push_backtrack_point();
        return *la;
    }
    const Term* real(const std::string& n) {
        return tm.make_constant(tm.make_symbol(n, tm.get_rational_type()));
    }
    const Term* integer(const std::string& n) {
        return tm.make_constant(tm.make_symbol(n, tm.get_integer_type()));
    }
    const Term* num(long n) { return tm.make_number(q(n)); }
    bool has_line(const std::string& start) const {
        std::istringstream in(text.str());
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, start.size(), start) == 0) {
                return true;
            }
        }
        return false;
    }
    // Tells and assumes the literals; the result of an approximate check.
    bool assert_all(const std::vector<TheoryLit>& lits) {
        for (TheoryLit l : lits) {
            la->tell_atom(l.get_term());
        }
        for (TheoryLit l : lits) {
            la->assume(l);
        }
        return la->check(true);
    }

    zent::Configuration config;
    zent::TermManager tm;
    zent::StdTermSimplifier simplifier;
    zent::Logger logger;
    std::ostringstream text;
    std::unique_ptr<Probe> la;
};

TEST_F(LaSolverTest, SplitLemmaOfAnEqualityHasFlags15AndUnsimplifiedAtoms) {
    struct Case {
        const char* name;
        bool numerals;
    };
    for (const Case& c : {Case{"variables", false}, Case{"numerals", true}}) {
        make();
        const bool simplify = tm.is_simplification_enabled();
        tm.enable_simplifications(false);
        const Term* a = c.numerals ? num(3) : real("x");
        const Term* b = c.numerals ? num(5) : real("y");
        const Term* e = tm.make_equal(a, b);
        tm.enable_simplifications(simplify);
        la->tell_atom(e);
        ASSERT_TRUE(la->check(true)) << c.name;
        std::vector<TheoryLit> out;
        if (c.numerals) {
            // 3 = 5 is also a unit lemma, handed out first.
            ASSERT_TRUE(la->has_lemmas());
            const TheorySolver::LemmaResult unit = la->get_lemma(out);
            EXPECT_EQ(unit.flags, 0);
            EXPECT_EQ(out, std::vector<TheoryLit>{TheoryLit(e, true)});
        }
        ASSERT_TRUE(la->has_lemmas()) << c.name;
        const TheorySolver::LemmaResult r = la->get_lemma(out);
        EXPECT_EQ(r.flags, 15) << c.name;
        EXPECT_EQ(r.term, e);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], TheoryLit(e));
        const Term* ab = out[1].get_term();
        const Term* ba = out[2].get_term();
        EXPECT_TRUE(out[1].is_negated() && out[2].is_negated());
        for (const Term* atom : {ab, ba}) {
            EXPECT_TRUE(atom->get_symbol() == tm.get_integer_order_symbol() ||
                        atom->get_symbol() == tm.get_rational_order_symbol())
                << c.name << ": " << atom->to_str();
        }
        EXPECT_EQ(ab->get_child(0), a);
        EXPECT_EQ(ba->get_child(0), b);
        EXPECT_EQ(la->get_stats()[0],
                  std::make_pair(std::string("num equalities split"), std::string("1")));
        EXPECT_FALSE(la->has_lemmas());
    }
}

TEST_F(LaSolverTest, ConstantAtomGivesAUnitLemmaWithFlags0AndItsProof) {
    config.proof_generation = true;
    make();
    tm.enable_simplifications(false);
    const Term* holds = tm.make_leq(num(3), num(5));
    const Term* fails = tm.make_leq(num(5), num(3));
    tm.enable_simplifications(true);
    for (const Term* atom : {holds, fails}) {
        la->tell_atom(atom);
        ASSERT_TRUE(la->check(true));
        ASSERT_TRUE(la->has_lemmas());
        std::vector<TheoryLit> out;
        const TheorySolver::LemmaResult r = la->get_lemma(out);
        EXPECT_EQ(r.flags, 0);
        EXPECT_EQ(r.term, nullptr);
        const TheoryLit expected(atom, atom == fails);
        EXPECT_EQ(out, std::vector<TheoryLit>{expected});
        zent::proof::Proof* p = la->get_lemma_proof(r.handle);
        auto unit = dynamic_cast<zent::la::LaUnitLemma*>(p);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->lit, expected);
        p->unref();
    }
}

TEST_F(LaSolverTest, LogLinesAndAFreshSolversStatistics) {
    make();
    const TheorySolver::Stats stats = la->get_stats();
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats[0], std::make_pair(std::string("num equalities split"), std::string("0")));

    const Term* x = real("x");
    const Term* y = real("y");
    const Term* e = tm.make_equal(x, y);
    la->tell_atom(e);
    la->assume(TheoryLit(e, true));
    EXPECT_TRUE(has_line("LA - tell_atom: "));
    EXPECT_TRUE(has_line("LA - ignoring: "));

    EXPECT_FALSE(
        assert_all({TheoryLit(tm.make_leq(x, num(0))), TheoryLit(tm.make_leq(num(1), x))}));
    std::vector<TheoryLit> conflict;
    la->get_conflict(conflict);
    EXPECT_EQ(conflict.size(), 2u);
    EXPECT_TRUE(has_line("LA - get_conflict(Q): "));
}

// Over the integers too: an integral model is checked like a rational one.
TEST_F(LaSolverTest, ProductsMustHoldInTheModelOfACompleteCheck) {
    for (int round = 0; round < 4; ++round) {
        const long product = round % 2 == 0 ? 6L : 7L;
        const bool integers = round >= 2;
        make();
        const Term* x = integers ? integer("i") : real("x");
        const Term* y = integers ? integer("j") : real("y");
        const Term* xy = tm.make_times(x, y);
        ASSERT_TRUE(
            assert_all({TheoryLit(tm.make_equal(x, num(2))), TheoryLit(tm.make_equal(y, num(3))),
                        TheoryLit(tm.make_equal(xy, num(product)))}));
        if (product == 6) {
            EXPECT_TRUE(la->check(false));
            continue;
        }
        // Pending lemmas come first; the check that has none must refuse.
        try {
            for (int i = 0; i < 10 && la->check(false); ++i) {
                ASSERT_TRUE(la->has_lemmas()) << "sat without the products checked";
                std::vector<TheoryLit> lemma;
                while (la->has_lemmas()) {
                    la->get_lemma(lemma);
                }
            }
            ADD_FAILURE() << "no error";
        } catch (const TheorySolver::error& err) {
            EXPECT_EQ(std::string(err.what()), "sat, but with non-linear terms");
        }
        EXPECT_TRUE(has_line("LA - eval_nonlinear: evaluation of "));
    }
}

TEST_F(LaSolverTest, IntegerProblemsAreNeverSatisfiedByTheRationalRelaxation) {
    // With the integer layer the equalities are refuted over the integers;
    // without it a complete check refuses to answer.
    for (bool laz_enabled : {true, false}) {
        config.theory.la.laz_enabled = laz_enabled;
        make();
        const Term* x = integer("x");
        const Term* y = integer("y");
        // x + y = 1 and x = y: only x = y = 1/2.
        ASSERT_TRUE(assert_all({TheoryLit(tm.make_equal(tm.make_plus(x, y), num(1))),
                                TheoryLit(tm.make_equal(x, y))}));
        // Pending split lemmas come first; then the check must refuse.
        EXPECT_TRUE(la->check(false));
        std::vector<TheoryLit> lemma;
        while (la->has_lemmas()) {
            la->get_lemma(lemma);
        }
        if (laz_enabled) {
            EXPECT_FALSE(la->check(false));
            std::vector<TheoryLit> conflict;
            la->get_conflict(conflict);
            EXPECT_EQ(conflict.size(), 2u);
        } else {
            try {
                la->check(false);
                ADD_FAILURE() << "a complete check answered";
            } catch (const TheorySolver::error& err) {
                EXPECT_EQ(std::string(err.what()),
                          "integer arithmetic is disabled (theory.la.laz_enabled)");
            }
        }
        // A conflict is one over the integers too.
        make();
        EXPECT_FALSE(
            assert_all({TheoryLit(tm.make_leq(x, num(0))), TheoryLit(tm.make_leq(num(1), x))}));
        EXPECT_FALSE(la->check(false));
    }
}

TEST_F(LaSolverTest, EqualInModelAndInterfaceServices) {
    make();
    const Term* x = real("x");
    const Term* y = real("y");
    ASSERT_TRUE(
        assert_all({TheoryLit(tm.make_equal(x, num(1))), TheoryLit(tm.make_equal(y, num(3)))}));
    EXPECT_FALSE(la->equal_in_model(x, y));
    EXPECT_TRUE(la->model_diseqs_.empty());
    EXPECT_FALSE(la->equal_in_model(tm.make_plus(x, num(1)), y));
    ASSERT_EQ(la->model_diseqs_.size(), 1u);
    EXPECT_TRUE(la->equal_in_model(tm.make_plus(x, num(2)), y));
    la->build_model();
    EXPECT_EQ(la->get_model_value(x), num(1));
    EXPECT_EQ(la->get_model_value(y), num(3));
    EXPECT_EQ(la->get_model_value(real("unknown")), nullptr);

    const zent::DataType* fun1 =
        tm.get_function_type({tm.get_rational_type()}, tm.get_rational_type());
    const zent::DataType* fun2 = tm.get_function_type(
        {tm.get_rational_type(), tm.get_rational_type()}, tm.get_rational_type());
    const Term* fx = tm.make_uninterpreted_function(tm.make_symbol("f", fun1), {x});
    const Term* gxy = tm.make_uninterpreted_function(tm.make_symbol("g", fun2), {x, y});
    struct Case {
        const Term* a;
        const Term* b;
        bool interesting;
    };
    for (const Case& c : {Case{num(5), fx, true}, Case{fx, num(5), true}, Case{num(5), gxy, false},
                          Case{x, y, false}}) {
        EXPECT_EQ(la->is_interesting_interface_equality(c.a, c.b), c.interesting)
            << c.a->to_str() << " " << c.b->to_str();
    }
}

TEST_F(LaSolverTest, EqualityFragmentKeepsTheSimplexOutUntilAnInequality) {
    config.theory.la.detect_euf_fragment = true;
    make();
    const Term* x = real("x");
    const Term* y = real("y");
    la->notify_interface_term(num(4));
    EXPECT_TRUE(la->euf_fragment_);
    EXPECT_EQ(la->interface_terms_.size(), 1u);
    const Term* e = tm.make_equal(x, y);
    const Term* f = tm.make_equal(x, num(2));
    la->tell_atom(e);
    la->tell_atom(f);
    la->new_decision_level();
    la->assume(TheoryLit(e));
    la->assume(TheoryLit(f, true));
    EXPECT_TRUE(la->check(false));
    EXPECT_TRUE(la->get_simplex().get_constraint_stack().empty());
    EXPECT_FALSE(la->has_lemmas());
    EXPECT_EQ(la->get_model_value(x), nullptr);

    // An inequality leaves the fragment: the level and the assumptions are
    // replayed, the withheld splits queued.
    la->tell_atom(tm.make_leq(y, num(2)));
    EXPECT_FALSE(la->euf_fragment_);
    EXPECT_EQ(la->level_push_counts_.size(), 1u);
    EXPECT_FALSE(la->get_simplex().get_constraint_stack().empty());
    EXPECT_EQ(la->eqs_to_split_.terms().size(), 2u);

    // Retracting the atom that left it brings the fragment back.
    la->retract_atom(tm.make_leq(y, num(2)));
    EXPECT_TRUE(la->euf_fragment_);
}

// A positive-only equality keeps its split withheld past the fragment only
// under a filtering setting: without one its disequality may matter later
// (an interface equality records it in both polarities while it is false).
TEST_F(LaSolverTest, PositiveOnlyEqualitiesLeavingTheFragmentWithheldOnlyUnderFiltering) {
    struct Case {
        const char* name;
        bool pure_equality;
        bool pure_literal;
        bool withheld;
    };
    for (const Case& c :
         {Case{"no filtering", false, false, false}, Case{"pure equalities", true, false, true},
          Case{"pure literals", false, true, true}}) {
        config.theory.la.detect_euf_fragment = true;
        config.theory.la.pure_equality_filtering = c.pure_equality;
        config.theory.pure_literal_filtering = c.pure_literal;
        zent::PolarityChecker polarity(&tm);
        make();
        la->set_polarity_checker(&polarity);
        const Term* x = integer("x");
        const Term* y = integer("y");
        const Term* e = tm.make_equal(x, y);
        polarity.add_formula(e);
        la->tell_atom(e);
        la->new_decision_level();
        la->assume(TheoryLit(e, true));
        la->tell_atom(tm.make_leq(y, num(2)));
        EXPECT_FALSE(la->euf_fragment_) << c.name;
        EXPECT_EQ(la->eqs_to_split_.contains(e), !c.withheld) << c.name;
        EXPECT_EQ((la->split_info_[e] & 2) != 0, c.withheld) << c.name;
        // Assumed false again outside the fragment, the same.
        la->cancel_until(0);
        la->new_decision_level();
        la->assume(TheoryLit(e, true));
        EXPECT_EQ(la->eqs_to_split_.contains(e), !c.withheld) << c.name;
        la.reset();
    }
}

TEST_F(LaSolverTest, RetractingASplitAtomWithholdsTheSplitAgain) {
    make();
    const Term* x = real("x");
    const Term* y = real("y");
    const Term* e = tm.make_equal(x, y);
    la->tell_atom(e);
    ASSERT_TRUE(la->check(true));
    std::vector<TheoryLit> out;
    la->get_lemma(out);
    const Term* ab = out[1].get_term();
    EXPECT_EQ(la->split_atoms_.size(), 2u);
    la->tell_atom(ab);
    la->retract_atom(ab);
    EXPECT_TRUE(la->split_atoms_.find(TheoryLit(ab)) == la->split_atoms_.end());
    EXPECT_EQ(la->split_info_[e] & 2, 2u);

    // A retracted split lemma is offered again.
    la->retract_lemma(const_cast<Term*>(e));
    EXPECT_TRUE(la->check(true));
    EXPECT_TRUE(la->has_lemmas());
}

TEST_F(LaSolverTest, BackjumpDropsPendingAssumptionsAndAFalseInterfaceEquality) {
    make();
    const Term* x = real("x");
    const zent::DataType* fun1 =
        tm.get_function_type({tm.get_rational_type()}, tm.get_rational_type());
    const Term* fx = tm.make_uninterpreted_function(tm.make_symbol("f", fun1), {x});
    // f(x) is alien: equalities of other theories matter from now on.
    la->tell_atom(tm.make_leq(fx, num(3)));
    la->new_decision_level();
    la->assume(TheoryLit(tm.make_leq(fx, num(3))));
    zent::TheoryEq never(num(3), num(5));
    EXPECT_FALSE(la->assume(&never));
    EXPECT_FALSE(la->check(true));
    EXPECT_FALSE(la->check(true));
    la->cancel_until(0);
    EXPECT_TRUE(la->pending_.empty());
    EXPECT_TRUE(la->level_push_counts_.empty());
    EXPECT_TRUE(la->check(true));
}

// An equality told before a new level opens (the equality solver restores
// merges of the old level first) belongs to the old level: a backjump to it
// keeps the equality.
TEST_F(LaSolverTest, EqualityWaitingWhenALevelOpensStaysWithItsLevel) {
    make();
    const Term* x = real("x");
    const Term* y = real("y");
    const zent::DataType* fun1 =
        tm.get_function_type({tm.get_rational_type()}, tm.get_rational_type());
    const Term* fx = tm.make_uninterpreted_function(tm.make_symbol("f", fun1), {x});
    const Term* fx_le_3 = tm.make_leq(fx, num(3));
    const Term* y_le_3 = tm.make_leq(y, num(3));
    la->tell_atom(fx_le_3);
    la->tell_atom(y_le_3);
    la->assume(TheoryLit(fx_le_3));
    ASSERT_TRUE(la->check(true));
    zent::TheoryEq eq(fx, y);
    ASSERT_TRUE(la->assume(&eq));
    for (int round = 0; round < 2; ++round) {
        la->new_decision_level();
        la->assume(TheoryLit(y_le_3, true));
        EXPECT_FALSE(la->check(true)) << "round " << round;
        la->cancel_until(0);
    }
}

// The search backjumps below a backtrack point and, climbing again, assumes
// an atom told since the point at a level below the point's: the pop takes
// it out of the simplex, or of the delayed queue, with all that was assumed
// since, before the atom is retracted. Its place once outlived it and came
// back under the atom told next, x <= 1: on the stack as bound x >= 3 under
// x <= 1, in the queue as x <= 1 against x > 1, a conflict that does not
// hold.
TEST_F(LaSolverTest, PopAfterABackjumpBelowThePointForgetsItsAtomsAtLowerLevels) {
    struct Case {
        const char* name;
        bool delay_alien;
        // The polarity of x <= 1 assumed after the pop.
        bool negated;
    };
    for (const Case& c : {Case{"pushed", false, false}, Case{"delayed", true, true}}) {
        config.theory.la.delay_alien = c.delay_alien;
        make();
        const Term* x = real("x");
        const Term* y = real("y");
        const zent::DataType* fun1 =
            tm.get_function_type({tm.get_rational_type()}, tm.get_rational_type());
        const Term* fy = tm.make_uninterpreted_function(tm.make_symbol("f", fun1), {y});
        const Term* x_le_5 = tm.make_leq(x, num(5));
        const Term* y_le_5 = tm.make_leq(y, num(5));
        la->tell_atom(x_le_5);
        la->tell_atom(y_le_5);
        la->new_decision_level();
        la->assume(TheoryLit(x_le_5));
        la->new_decision_level();
        la->assume(TheoryLit(y_le_5));
        ASSERT_TRUE(la->check(false)) << c.name;
        la->push_backtrack_point();
        la->new_decision_level();
        // fy = x is alien: a delaying setting queues it.
        const Term* atom = c.delay_alien ? tm.make_equal(fy, x) : tm.make_leq(num(3), x);
        la->tell_atom(atom);
        la->cancel_until(0);
        la->new_decision_level();
        la->assume(TheoryLit(x_le_5));
        la->assume(TheoryLit(atom));
        la->new_decision_level();
        la->assume(TheoryLit(y_le_5));
        ASSERT_TRUE(la->check(false)) << c.name;

        la->cancel_until(2);
        la->retract_atom(atom);
        la->pop_backtrack_point();
        const TheoryLit next(tm.make_leq(x, num(1)), c.negated);
        la->tell_atom(next.get_term());
        la->assume(next);
        const bool sat = la->check(false);
        std::vector<TheoryLit> conflict;
        if (!sat) {
            la->get_conflict(conflict);
        }
        EXPECT_TRUE(sat) << c.name << ", conflict of " << conflict.size() << " literals";
        for (TheoryLit l : conflict) {
            EXPECT_TRUE(l == TheoryLit(x_le_5) || l == TheoryLit(y_le_5) || l == next)
                << c.name << ": " << (l.get_term() ? l.get_term()->to_str() : "no term");
        }
        la.reset();
    }
}

// The model mutation moves interface variables apart within their bounds.
TEST(ModelMutation, MovesSharedValuesApartWithinTheBounds) {
    auto ints = [](int) { return true; };
    auto reals = [](int) { return false; };
    {
        // Free, unbounded, both 0: the first moves below all values.
        zent::la::Solver s(false, 0);
        s.get_mutation_vars().insert(1);
        s.get_mutation_vars().insert(2);
        s.get_current_value(1);
        s.get_current_value(2);
        s.do_model_mutation(reals);
        EXPECT_EQ(zent::la::cmp(s.get_current_value(1), DNumber(-1, 0)), 0);
        EXPECT_EQ(zent::la::cmp(s.get_current_value(2), DNumber(0, 0)), 0);
    }
    {
        // An integer variable in [1/2, 3 + delta] next to variables at 1/2
        // and 1: 1 is taken, 2 is free.
        zent::la::Solver s(false, 0);
        s.tell_lower_bound(1, 1, DNumber(q(1, 2), 0));
        s.tell_upper_bound(2, 1, DNumber(q(3), 1));
        s.tell_equal_bound(3, 2, DNumber(q(1, 2), 0));
        s.tell_equal_bound(4, 3, DNumber(q(1), 0));
        for (int id : {1, 2, 3, 4}) {
            ASSERT_TRUE(s.push_constraint(id));
        }
        ASSERT_TRUE(s.check(false));
        for (int v : {1, 2, 3}) {
            s.get_mutation_vars().insert(v);
        }
        ASSERT_EQ(zent::la::cmp(s.get_current_value(1), DNumber(q(1, 2), 0)), 0);
        s.do_model_mutation([](int v) { return v == 1; });
        EXPECT_EQ(zent::la::cmp(s.get_current_value(1), DNumber(2, 0)), 0);
        EXPECT_TRUE(s.beta_is_integral(s.get_mutation_vars().begin(), s.get_mutation_vars().end(),
                                       [](int v) { return v == 1; }));
        EXPECT_FALSE(
            s.beta_is_integral(s.get_mutation_vars().begin(), s.get_mutation_vars().end(), ints));
    }
    {
        // A rational variable held at 2 by its bounds keeps 2.
        zent::la::Solver s(false, 0);
        s.tell_equal_bound(1, 1, DNumber(q(2), 0));
        s.tell_equal_bound(2, 2, DNumber(q(2), 0));
        ASSERT_TRUE(s.push_constraint(1));
        ASSERT_TRUE(s.push_constraint(2));
        ASSERT_TRUE(s.check(false));
        s.get_mutation_vars().insert(1);
        s.get_mutation_vars().insert(2);
        s.do_model_mutation(reals);
        EXPECT_EQ(zent::la::cmp(s.get_current_value(1), DNumber(q(2), 0)), 0);
        EXPECT_EQ(zent::la::cmp(s.get_current_value(2), DNumber(q(2), 0)), 0);
    }
}

// Basic interface variables that share a value are set apart through a
// column of their rows that the others lack, never by leaving a bound or an
// integral value: x3 = x1 + c x2 and x4 = x1 + c x5, x2 >= 0 and x5 >= 0,
// all 0 at first; x1, in both rows, moves neither apart on its own. With
// caps on x3 and x4, x1 moving down makes room for x2; a floor on x1 too
// leaves every variable at 0.
TEST(ModelMutation, SetsBasicVariablesApartThroughTheirRows) {
    struct Case {
        const char* what;
        zent::QNumber c;
        bool integer;
        bool capped; // x3 <= 0 and x4 <= 0
        bool apart;
        bool floored; // x1 >= 0
    };
    const Case cases[] = {
        {"unit coefficients", q(1), true, false, true, false},
        {"half coefficients over rationals", q(1, 2), false, false, true, false},
        {"half coefficients over integers", q(1, 2), true, false, true, false},
        {"third coefficients over integers", q(1, 3), true, false, true, false},
        {"caps on both basic variables", q(1), true, true, true, false},
        {"caps on both basic variables and a floor", q(1), true, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        zent::la::Solver s(false, 0);
        s.set_remove_unconstrained(false);
        s.tell_equation(10, latesting::row(3, {{1, q(1)}, {2, k.c}}));
        s.tell_equation(11, latesting::row(4, {{1, q(1)}, {5, k.c}}));
        s.tell_lower_bound(1, 2, DNumber(q(0), 0));
        s.tell_lower_bound(2, 5, DNumber(q(0), 0));
        s.tell_upper_bound(3, 3, DNumber(q(0), 0));
        s.tell_upper_bound(4, 4, DNumber(q(0), 0));
        s.tell_lower_bound(5, 1, DNumber(q(0), 0));
        for (int id : {1, 2}) {
            ASSERT_TRUE(s.push_constraint(id));
        }
        if (k.capped) {
            ASSERT_TRUE(s.push_constraint(3));
            ASSERT_TRUE(s.push_constraint(4));
        }
        if (k.floored) {
            ASSERT_TRUE(s.push_constraint(5));
        }
        ASSERT_TRUE(s.check(false));
        s.get_mutation_vars().insert(3);
        s.get_mutation_vars().insert(4);
        ASSERT_TRUE(s.get_tableau().is_basic(3) && s.get_tableau().is_basic(4));
        const bool integer = k.integer;
        s.do_model_mutation([integer](int) { return integer; });
        auto value = [&s](int v) { return s.get_current_value(v); };
        EXPECT_EQ(zent::la::cmp(value(3), value(4)) != 0, k.apart);
        // The rows and bounds still hold.
        EXPECT_EQ(zent::la::cmp(value(3), value(1) + value(2) * k.c), 0);
        EXPECT_EQ(zent::la::cmp(value(4), value(1) + value(5) * k.c), 0);
        EXPECT_GE(zent::la::cmp(value(2), DNumber(q(0), 0)), 0);
        EXPECT_GE(zent::la::cmp(value(5), DNumber(q(0), 0)), 0);
        if (k.capped) {
            EXPECT_LE(zent::la::cmp(value(3), DNumber(q(0), 0)), 0);
            EXPECT_LE(zent::la::cmp(value(4), DNumber(q(0), 0)), 0);
        }
        if (k.floored) {
            EXPECT_GE(zent::la::cmp(value(1), DNumber(q(0), 0)), 0);
        }
        if (k.integer) {
            EXPECT_TRUE(s.beta_is_integral(s.get_mutation_vars().begin(),
                                           s.get_mutation_vars().end(), [](int) { return true; }));
        }
    }
}

// A variable set aside at the start, e = (s + b) / 3, reads the basic
// variable of b = t + v: moving the interface variable v moves e through b,
// and a move that leaves e fractional is undone. With t = 3, v and z share
// 0 and v has [0, 10]: 1 and 2 would make e fractional, 3 keeps it integral.
TEST(ModelMutation, KeepsSetAsideIntegersIntegralThroughBasicVariables) {
    const int s_ = 1, b = 2, t = 3, v = 4, z = 5, e = 6;
    zent::la::Solver solver(false, 0);
    solver.tell_equation(11, latesting::row(b, {{t, q(1)}, {v, q(1)}}));
    solver.tell_equation(10, latesting::row(s_, {{e, q(3)}, {b, q(-1)}}));
    solver.tell_equal_bound(1, s_, DNumber(q(0), 0));
    solver.tell_lower_bound(2, t, DNumber(q(3), 0));
    solver.tell_lower_bound(3, v, DNumber(q(0), 0));
    solver.tell_upper_bound(4, v, DNumber(q(10), 0));
    solver.tell_lower_bound(5, z, DNumber(q(-5), 0));
    solver.tell_lower_bound(6, b, DNumber(q(-100), 0));
    for (int id : {1, 2, 3, 4}) {
        ASSERT_TRUE(solver.push_constraint(id));
    }
    ASSERT_TRUE(solver.check(false));
    ASSERT_TRUE(solver.get_tableau().is_eliminated(e));
    ASSERT_TRUE(solver.get_tableau().is_basic(b));
    ASSERT_FALSE(solver.get_tableau().is_basic(v));
    solver.get_mutation_vars().insert(v);
    solver.get_mutation_vars().insert(z);
    ASSERT_EQ(zent::la::cmp(solver.get_current_value(v), solver.get_current_value(z)), 0);
    solver.do_model_mutation([](int) { return true; });
    EXPECT_NE(zent::la::cmp(solver.get_current_value(v), solver.get_current_value(z)), 0);
    DNumber value_e;
    ASSERT_TRUE(solver.get_abstract_value(e, value_e));
    EXPECT_FALSE(value_e.has_delta());
    EXPECT_TRUE(value_e.get_r().is_integer()) << value_e.to_str();
    const DNumber value_b = solver.get_current_value(b);
    EXPECT_EQ(zent::la::cmp(value_b, solver.get_current_value(t) + solver.get_current_value(v)), 0);
    EXPECT_EQ(zent::la::cmp(value_e * q(3), solver.get_current_value(s_) + value_b), 0);
}

// Basic interface variables y_i = x0 - c_i whose columns c_i are chained by
// rows d_i = c_i+1 - c_i with a bound each: one column alone moves at most
// two units either way, too few values for eight rows, while the columns
// together move as a staircase. A chain of fixed differences keeps every
// y_i equal, as every model does.
TEST(ModelMutation, MovesChainedColumnsTogether) {
    struct Case {
        const char* what;
        int kind; // 0: d_i >= -2, 1: d_i <= 2, 2: d_i = 0
        std::size_t values;
    };
    const Case cases[] = {
        {"differences bounded below", 0, 8},
        {"differences bounded above", 1, 8},
        {"fixed differences", 2, 1},
    };
    constexpr int n = 8;
    auto y = [](int i) { return 1 + i; };
    auto c = [](int i) { return 20 + i; };
    auto d = [](int i) { return 40 + i; };
    const int x0 = 60;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        zent::la::Solver s(false, 0);
        s.set_remove_unconstrained(false);
        int id = 1;
        for (int i = 0; i < n; ++i) {
            s.tell_equation(id++, latesting::row(y(i), {{x0, q(1)}, {c(i), q(-1)}}));
        }
        std::vector<int> bounds;
        for (int i = 0; i + 1 < n; ++i) {
            s.tell_equation(id++, latesting::row(d(i), {{c(i + 1), q(1)}, {c(i), q(-1)}}));
            const DNumber limit(q(k.kind == 0 ? -2 : k.kind == 1 ? 2 : 0), 0);
            if (k.kind == 0) {
                s.tell_lower_bound(id, d(i), limit);
            } else if (k.kind == 1) {
                s.tell_upper_bound(id, d(i), limit);
            } else {
                s.tell_equal_bound(id, d(i), limit);
            }
            bounds.push_back(id++);
        }
        for (int b : bounds) {
            ASSERT_TRUE(s.push_constraint(b));
        }
        ASSERT_TRUE(s.check(false));
        for (int i = 0; i < n; ++i) {
            s.get_mutation_vars().insert(y(i));
            ASSERT_TRUE(s.get_tableau().is_basic(y(i)));
        }
        s.do_model_mutation([](int) { return true; });
        auto value = [&s](int v) { return s.get_current_value(v); };
        std::set<std::string> seen;
        for (int i = 0; i < n; ++i) {
            seen.insert(value(y(i)).to_str());
            EXPECT_EQ(zent::la::cmp(value(y(i)), value(x0) - value(c(i))), 0);
        }
        EXPECT_EQ(seen.size(), k.values);
        for (int i = 0; i + 1 < n; ++i) {
            const DNumber diff = value(c(i + 1)) - value(c(i));
            EXPECT_EQ(zent::la::cmp(value(d(i)), diff), 0);
            const int sign = zent::la::cmp(diff, DNumber(q(k.kind == 0   ? -2
                                                           : k.kind == 1 ? 2
                                                                         : 0),
                                                         0));
            if (k.kind == 0) {
                EXPECT_GE(sign, 0);
            } else if (k.kind == 1) {
                EXPECT_LE(sign, 0);
            } else {
                EXPECT_EQ(sign, 0);
            }
        }
        EXPECT_TRUE(s.beta_is_integral(s.get_mutation_vars().begin(), s.get_mutation_vars().end(),
                                       [](int) { return true; }));
    }
}

// Random rows b = sum of c x over a few of eight columns, coefficients in
// -3..3 or halves, bounds around 0 on some columns and rows, every variable
// an interface one at 0: whatever the moves and the staircase do, every row
// still reads its basic variable, every bound holds, and integer values stay
// integral.
TEST(ModelMutation, RowsBoundsAndIntegersHoldAfterRandomMutations) {
    std::mt19937 rng(20261231);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const bool integer = round % 2 == 0;
        zent::la::Solver s(false, 0);
        s.set_remove_unconstrained(false);
        const int columns = 8;
        const int rows = 2 + pick(10);
        std::vector<zent::la::Equation> defs;
        int id = 1;
        for (int r = 0; r < rows; ++r) {
            std::vector<std::pair<int, zent::QNumber>> sum;
            for (int x = 1; x <= columns; ++x) {
                const int c = pick(7) - 3;
                if (c != 0 && pick(3) == 0) {
                    sum.emplace_back(x, integer || pick(2) ? q(c) : q(c, 2));
                }
            }
            if (sum.empty()) {
                sum.emplace_back(1 + pick(columns), q(1));
            }
            defs.push_back(latesting::row(100 + r, sum));
            s.tell_equation(id++, defs.back());
        }
        std::vector<int> bounds;
        for (int v = 1; v < 100 + rows; v = v == columns ? 100 : v + 1) {
            const int kind = pick(4);
            if (kind == 1 || kind == 3) {
                s.tell_lower_bound(id, v, DNumber(q(-pick(3)), 0));
                bounds.push_back(id++);
            }
            if (kind == 2 || kind == 3) {
                s.tell_upper_bound(id, v, DNumber(q(pick(3)), 0));
                bounds.push_back(id++);
            }
        }
        for (int b : bounds) {
            ASSERT_TRUE(s.push_constraint(b));
        }
        ASSERT_TRUE(s.check(false));
        for (int v = 1; v < 100 + rows; v = v == columns ? 100 : v + 1) {
            s.get_mutation_vars().insert(v);
        }
        s.do_model_mutation([integer](int) { return integer; });
        auto value = [&s](int v) { return s.get_current_value(v); };
        for (const zent::la::Equation& def : defs) {
            const int b = def.get_basic_var();
            DNumber sum;
            for (const auto& e : def) {
                if (e.var != b) {
                    sum += value(e.var) * e.coeff;
                }
            }
            EXPECT_EQ(zent::la::cmp(value(b), sum), 0) << def.to_str(true);
        }
        for (int v = 1; v < 100 + rows; v = v == columns ? 100 : v + 1) {
            const zent::la::VariableBounds& vb = s.get_bounds(v);
            EXPECT_LE(zent::la::cmp(vb.lower(), value(v), true), 0) << v;
            EXPECT_LE(zent::la::cmp(value(v), vb.upper(), true), 0) << v;
            if (integer) {
                EXPECT_TRUE(value(v).get_r().is_integer() && !value(v).has_delta()) << v;
            }
        }
    }
}

} // namespace

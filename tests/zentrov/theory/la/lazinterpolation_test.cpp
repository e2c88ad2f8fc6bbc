// Interpolants of integer conflicts (infeasible equality systems) checked by
// enumeration of a box: A implies I, I and B exclude each other, and I
// mentions shared symbols only; with floor terms and with congruences.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/la/la_problem.h"

#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lasolverinterface.h"
#include "zentrov/theory/la/lazproof.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using zent::QNumber;
using zent::Term;
using zent::TheoryLit;
using zent::itp::TheoryAtomClassifier;
using zent::proof::Proof;

// Interpolants are tested by evaluating them as plain terms. Each round builds a small random
// system of equations over three integer variables and feeds it to the solver until a conflict
// appears. The literals of that conflict are split into two groups, and the interpolant is taken
// from the conflict's proof. Two recursive evaluators, one for numbers and one for formulas, then
// compute the truth of both groups and of the interpolant at each point of a small grid.
QNumber eval_num(zent::TermManager& tm, const Term* t, const std::map<const Term*, QNumber>& vals) {
    QNumber q;
    const zent::Symbol* s = t->get_symbol();
    if (tm.is_number(s, &q)) {
        return q;
    }
    // Variables are found by term pointer, so the map must be keyed by the very terms the problem
    // was built from.
    auto it = vals.find(t);
    if (it != vals.end()) {
        return it->second;
    }
    if (s == tm.get_integer_sum_symbol() || s == tm.get_rational_sum_symbol()) {
        return eval_num(tm, t->get_child(0), vals) + eval_num(tm, t->get_child(1), vals);
    }
    if (s == tm.get_integer_product_symbol() || s == tm.get_rational_product_symbol()) {
        return eval_num(tm, t->get_child(0), vals) * eval_num(tm, t->get_child(1), vals);
    }
    if (s == tm.get_floor_symbol()) {
        return eval_num(tm, t->get_child(0), vals).floor();
    }
    // A term of an unknown shape fails the test without stopping it, because a function that
    // returns a value cannot use the ASSERT macros. The zero or default value that follows carries
    // no meaning.
    ADD_FAILURE() << "cannot evaluate " << t->to_str();
    return q;
}

bool eval_bool(zent::TermManager& tm, const Term* t, const std::map<const Term*, QNumber>& vals) {
    const zent::Symbol* s = t->get_symbol();
    if (t == tm.make_true() || t == tm.make_false()) {
        return t == tm.make_true();
    }
    if (s == tm.get_not_symbol()) {
        return !eval_bool(tm, t->get_child(0), vals);
    }
    if (s == tm.get_and_symbol()) {
        return eval_bool(tm, t->get_child(0), vals) && eval_bool(tm, t->get_child(1), vals);
    }
    if (s == tm.get_or_symbol()) {
        return eval_bool(tm, t->get_child(0), vals) || eval_bool(tm, t->get_child(1), vals);
    }
    if (s == tm.get_integer_order_symbol() || s == tm.get_rational_order_symbol()) {
        return zent::cmp(eval_num(tm, t->get_child(0), vals),
                         eval_num(tm, t->get_child(1), vals)) <= 0;
    }
    if (s == tm.get_integer_equality_symbol() || s == tm.get_rational_equality_symbol()) {
        return eval_num(tm, t->get_child(0), vals) == eval_num(tm, t->get_child(1), vals);
    }
    QNumber m;
    // Two numbers are congruent when their difference divided by m is an integer. With m = 2, the
    // pair 5 and 1 gives 4/2 = 2 and holds, while 5 and 2 gives 3/2 and does not.
    if (tm.is_int_modular_congruence(s, &m)) {
        const QNumber d = eval_num(tm, t->get_child(0), vals) - eval_num(tm, t->get_child(1), vals);
        return (d / m).is_integer();
    }
    ADD_FAILURE() << "cannot evaluate " << t->to_str();
    return false;
}

class LazItpOracle : public ::testing::TestWithParam<bool> {};

TEST_P(LazItpOracle, InterpolantsOfEqualitySystemsSeparateAAndB) {
    const bool use_floor = GetParam();
    int checked = 0;
    int integer_conflicts = 0;
    for (unsigned round = 0; round < 80; ++round) {
        std::mt19937 rng(round * 53 + 11);
        dplltesting::Engine engine;
        zent::TermManager& tm = engine.tm;
        engine.config.proof_generation = true;
        engine.config.theory.la.interpolation_laz_use_floor = use_floor;
        // No split lemmas: the integer check runs on every check.
        engine.config.theory.la.split_rat_eq = false;
        std::vector<const Term*> vars;
        for (int v = 0; v < 3; ++v) {
            vars.push_back(
                tm.make_constant(tm.make_symbol("n" + std::to_string(v), tm.get_integer_type())));
        }
        zent::LaSolverInterface la(&engine.config.theory.la, &tm);
        la.push_backtrack_point();
        bool conflict = false;
        for (int k = 0; k < 4 && !conflict; ++k) {
            const Term* sum = nullptr;
            for (const Term* v : vars) {
                // Coefficients are even numbers from -4 to 4, with 1 added about a quarter of the
                // time. Mostly even rows make integer conflicts likely: 2*n0 + 4*n1 = 3 has
                // rational solutions, but its left side is even at integers.
                const long c = 2 * (static_cast<long>(rng() % 5) - 2) + (rng() % 4 == 0 ? 1 : 0);
                if (c != 0) {
                    const Term* t = tm.make_times(tm.make_number(QNumber(c)), v);
                    sum = sum ? tm.make_plus(sum, t) : t;
                }
            }
            // All three coefficients came out zero, so there is no term to build an equation from.
            if (!sum) {
                continue;
            }
            const Term* atom =
                tm.make_equal(sum, tm.make_number(QNumber(static_cast<long>(rng() % 9) - 4)));
            if (atom == tm.make_true() || atom == tm.make_false()) {
                continue;
            }
            la.tell_atom(atom);
            la.assume(TheoryLit(atom));
            conflict = !la.check(false);
            // Integer equalities come with split lemmas, which the integer
            // check waits for; the search would add them.
            std::vector<TheoryLit> lemma;
            // Branch-and-bound clauses come back while the model stays.
            for (int n = 0; n < 4 && !conflict && la.has_lemmas(); ++n) {
                la.get_lemma(lemma);
                zent::proof::Proof* lp = la.get_lemma_proof(nullptr);
                // The lemma's proof may be null. When there is one, the caller holds a reference
                // and must release it.
                if (lp) {
                    lp->unref();
                }
                conflict = !la.check(false);
            }
        }
        // Rounds that stay feasible are skipped and not counted, which is why the totals are
        // tested at the end.
        if (!conflict) {
            continue;
        }
        std::vector<TheoryLit> lits;
        la.get_conflict(lits);
        Proof* p = la.get_conflict_proof();
        ASSERT_NE(p, nullptr);
        // This proof type marks a conflict drawn from the integer equations, as opposed to one of
        // another kind that the same solver call may report.
        if (dynamic_cast<zent::laz::LaZEqSubProof*>(p)) {
            ++integer_conflicts;
        }
        zent::itp::AtomClassifier atoms;
        atoms.set_dpll_solver(&engine.get());
        TheoryAtomClassifier cls(&atoms);
        const laproblem::ItpGroups groups = laproblem::split_groups(tm, rng, lits, cls);
        const std::vector<TheoryLit>& a_part = groups.a_part;
        const std::vector<TheoryLit>& b_part = groups.b_part;
        const Term* itp = la.get_theory_interpolant(&cls, p);
        // The reference is dropped only now because the interpolant is computed from the proof.
        p->unref();
        laproblem::expect_shared_symbols(tm, groups, itp);
        // Truth at an integer point, by evaluation of the term.
        auto truth = [&](const Term* t, const std::vector<long>& point) {
            std::map<const Term*, QNumber> values;
            for (std::size_t v = 0; v < vars.size(); ++v) {
                values[vars[v]] = QNumber(point[v]);
            }
            return eval_bool(tm, t, values);
        };
        // A literal is false when its atom's truth equals its negation flag. An empty group holds
        // at every point, so an empty A demands an interpolant that is true everywhere.
        auto all = [&](const std::vector<TheoryLit>& ls, const std::vector<long>& point) {
            for (TheoryLit l : ls) {
                if (truth(l.get_term(), point) == l.is_negated()) {
                    return false;
                }
            }
            return true;
        };
        // Three coordinates from -4 to 4 give 729 points. The conflict itself is not limited to
        // this box, which is only a sample of the integers.
        const long box = 4;
        std::vector<long> pt(3, -box);
        for (bool more = true; more;) {
            const bool a = all(a_part, pt);
            const bool b = all(b_part, pt);
            // Where neither group holds, the interpolant may take either value, so it is not
            // evaluated.
            if (a || b) {
                const bool i = truth(itp, pt);
                EXPECT_TRUE(!a || i) << itp->to_str();
                EXPECT_TRUE(!(i && b)) << itp->to_str();
            }
            // Counts like an odometer: coordinates at the top wrap to the bottom and the next one
            // goes up, so (4, 4, -4) becomes (-4, -4, -3). When all wrap, the box is done.
            std::size_t j = 0;
            while (j < pt.size() && pt[j] == box) {
                pt[j++] = -box;
            }
            if (j == pt.size()) {
                more = false;
            } else {
                ++pt[j];
            }
        }
        ++checked;
    }
    // Without these floors the test could pass with no interpolant ever examined.
    EXPECT_GT(checked, 10);
    EXPECT_GT(integer_conflicts, 3);
}

INSTANTIATE_TEST_SUITE_P(Floor, LazItpOracle, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "floor" : "congruence");
                         });

} // namespace

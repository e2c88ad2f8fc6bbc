// Linear-arithmetic interpolation: random conflicts of the theory solver
// whose interpolants the tests check by Fourier-Motzkin (shared symbols,
// A and not I unsat, I and B unsat) in the three modes; the rules on
// hand-built proofs; the interpolation view; every error text.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/la/la_oracle.h"
#include "tests/zentrov/theory/la/la_problem.h"
#include "tests/zentrov/theory/la/la_testing.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/interpolator.h"
#include "zentrov/theory/la/itpmapper.h"
#include "zentrov/theory/la/lasolverinterface.h"
#include "zentrov/theory/la/lazproof.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using laoracle::Constraint;
using latesting::q;
using zent::QNumber;
using zent::Term;
using zent::TheoryLit;
using zent::itp::TheoryAtomClassifier;
using zent::la::Interpolator;
using zent::la::LaComb;
using zent::la::LaHyp;
using zent::proof::Proof;

// The engine comes first: the classifiers need its term manager.
struct EngineBase {
    // The classifier asks the solver about atoms, so it is connected before any test body runs.
    EngineBase() { atoms.set_dpll_solver(&engine.get()); }
    dplltesting::Engine engine;
    zent::itp::AtomClassifier atoms;
};

// The engine sits in a base class because bases are built before members: tm and cls below refer
// to it in their initialisers, and it outlives them on destruction.
class Itp : public ::testing::Test, protected EngineBase {
protected:
    Itp() : itp_mapper(&tm, &mapper, teqs) {}

    const Term* real(const std::string& n) {
        return tm.make_constant(tm.make_symbol(n, tm.get_rational_type()));
    }
    const Term* integer(const std::string& n) {
        return tm.make_constant(tm.make_symbol(n, tm.get_integer_type()));
    }
    const Term* num(long n) { return tm.make_number(q(n)); }
    const Term* times(long c, const Term* t) { return tm.make_times(num(c), t); }
    // The constraint id of the literal.
    int id(const Term* atom, bool negated = false) {
        // Mapping gives the constraint its id as a side effect; the linear form is not needed by
        // the tests and is dropped.
        zent::la::LinearTerm lt;
        return mapper.map_term(atom, negated, &lt, true);
    }
    // Replaces the interpolator of the fixture, so a reference from an earlier call is dead
    // afterwards. Tests that compare modes call this once per mode on the same proof.
    Interpolator& make(Interpolator::Mode mode, bool use_floor = true) {
        interp.reset(new Interpolator(&tm, nullptr, &itp_mapper, mode, use_floor));
        return *interp;
    }
    // Builds ca * a + cb * b. The new node takes over the caller's reference to each premise, so a
    // test releases only the root; a premise used twice needs an extra reference first.
    static Proof* comb(Proof* a, Proof* b, long ca = 1, long cb = 1) {
        return new LaComb(new QNumber(ca), a, new QNumber(cb), b, 0, 0, 0);
    }
    std::string error_of(const std::function<void()>& f) {
        try {
            // Only the library's own exception is turned into text. Anything else escapes and
            // fails the test, and a run without an error gives a text that matches none of the
            // expected ones.
            f();
        } catch (const zent::Exception& e) {
            return e.what();
        }
        return "no error";
    }

    zent::TermManager& tm = engine.tm;
    TheoryAtomClassifier cls{&atoms};
    zent::la::LinearTermMapper mapper{tm};
    zent::hsh::HashMap<int, zent::TheoryEq*> teqs;
    // Built from the term manager, the mapper and the equality map, so it has to stay declared
    // after them. It sees entries that a test adds to the map later.
    zent::la::LaItpMapper itp_mapper;
    std::unique_ptr<Interpolator> interp;
};

// ---- The interpolation view ---------------------------------------------------

TEST_F(Itp, ViewHandsOutFakeIdsAndAnswersFromTheTermMapperFirst) {
    const Term* x = real("x");
    const Term* y = real("y");
    const int vx = mapper.variable(x, false);
    // Fake ids count down from -2, and -1 is left out: it has neither a term nor a literal. A
    // second request for the same term gives the same id.
    EXPECT_EQ(itp_mapper.get_fake_variable(y), -2);
    EXPECT_EQ(itp_mapper.get_fake_variable(y), -2);
    EXPECT_EQ(itp_mapper.to_term(-2), y);
    EXPECT_EQ(itp_mapper.to_variable(y, true), -2);
    // Without the flag a fake id is not reported, and 0 stands for no variable.
    EXPECT_EQ(itp_mapper.to_variable(y, false), 0);
    EXPECT_EQ(itp_mapper.to_variable(x, false), vx);
    EXPECT_EQ(itp_mapper.to_variable(x, true), vx);
    // The preference for the real id belongs to to_variable; asking outright gives x a fake id
    // although the mapper already knows it.
    EXPECT_EQ(itp_mapper.get_fake_variable(x), -3);

    const TheoryLit l(tm.make_leq(x, y));
    // Unlike variables, constraints are not merged: a second call for the same literal makes a new
    // id. The literal then leads to the latest one, while both ids lead back to the literal.
    EXPECT_EQ(itp_mapper.new_fake_constraint(l), -2);
    EXPECT_EQ(itp_mapper.new_fake_constraint(l), -3);
    EXPECT_EQ(itp_mapper.to_constraint(l), -3);
    EXPECT_EQ(itp_mapper.to_lit(-2), l);
    EXPECT_EQ(itp_mapper.to_lit(-3), l);
    EXPECT_EQ(itp_mapper.to_term(-1), nullptr);
    EXPECT_EQ(itp_mapper.to_lit(-1), zent::tlit_Undef);
    // A fake constraint can be turned into a literal but has no linear form to return.
    EXPECT_EQ(error_of([&] { itp_mapper.linear_term(-2); }), "unknown constraint in the ItpMapper");

    // An interface equality with a constraint id and no literal.
    zent::la::LinearTerm lt;
    const int c = mapper.map_teq(x, y, &lt, false);
    // The literal is built from this entry, since the constraint was mapped from two terms and not
    // from an atom.
    teqs[c] = new zent::TheoryEq(x, y);
    // Only the symbols are compared, so the order of the two sides is left open.
    EXPECT_EQ(itp_mapper.to_lit(c).get_term()->get_symbol(), tm.make_equal(x, y)->get_symbol());
    EXPECT_EQ(itp_mapper.linear_term(c).op, zent::la::LinearTerm::EQ);
    // The map holds a plain pointer, so the equality is freed here, after the last query that
    // needs it.
    delete teqs[c];
}

// ---- Rules on hand-built proofs -------------------------------------------------

TEST_F(Itp, StrictHypothesisAloneInAGivesItsNegatedSum) {
    const Term* x = real("x");
    make(Interpolator::SUMMED);
    // A = {x < 3} with coefficient 1 is the whole A part; B = {x >= 3} is
    // an atom of its own.
    const Term* lt3 = tm.make_leq(num(3), x);
    const Term* ge3 = tm.make_leq(num(3), tm.make_plus(x, num(0)));
    zent::itp::AtomClassifier atoms3;
    atoms3.set_dpll_solver(&engine.get());
    TheoryAtomClassifier c3{&atoms3};
    c3.add_A_atom(lt3);
    c3.add_B_atom(ge3);
    // The strict 3 - x > 0 from A and x - 3 >= 0 from B add up to 0 > 0. What A contributes, 3 - x
    // > 0, is the interpolant, written as the negation of -x + 3 <= 0.
    Proof* p3 = comb(new LaHyp(id(lt3, true), 0), new LaHyp(id(ge3), 0));
    const Term* itp3 = interp->get_interpolant(&c3, p3);
    // Terms are compared by pointer, so the expected one must have the very shape that the
    // interpolator builds; simplification would rewrite products and sums.
    tm.enable_simplifications(false);
    const Term* expected = tm.make_not(tm.make_leq(tm.make_plus(times(-1, x), num(3)), num(0)));
    EXPECT_EQ(itp3, expected) << itp3->to_str();
    p3->unref();
}

TEST_F(Itp, ConjunctiveModeKeepsThePartialSums) {
    const Term* x = real("x");
    const Term* y = real("y");
    const Term* ax = tm.make_leq(x, num(1));
    const Term* ay = tm.make_leq(y, num(1));
    const Term* bxy = tm.make_leq(tm.make_plus(x, y), num(2)); // B: x + y > 2
    cls.add_A_atom(ax);
    cls.add_A_atom(ay);
    cls.add_B_atom(bxy);
    // A gives 1 - x >= 0 and 1 - y >= 0, B gives x + y - 2 > 0, and the three add up to 0 > 0. The
    // inner node lies wholly in A, which is where the modes differ: one sum 2 - x - y >= 0, or a
    // conjunction.
    Proof* p = comb(comb(new LaHyp(id(ax), 0), new LaHyp(id(ay), 0)), new LaHyp(id(bxy, true), 0));
    make(Interpolator::SUMMED);
    const Term* summed = interp->get_interpolant(&cls, p);
    make(Interpolator::CONJUNCTIVE);
    const Term* conj = interp->get_interpolant(&cls, p);
    tm.enable_simplifications(false);
    const Term* sum = tm.make_plus(tm.make_plus(times(-1, x), times(-1, y)), num(2));
    const Term* swapped = tm.make_plus(tm.make_plus(times(-1, y), times(-1, x)), num(2));
    // The sum follows the variables' ids.
    EXPECT_TRUE(summed == tm.make_leq(num(0), sum) || summed == tm.make_leq(num(0), swapped))
        << summed->to_str();
    // Only the outer symbol is checked, so the order and grouping of the conjuncts stay free.
    EXPECT_EQ(conj->get_symbol(), tm.get_and_symbol()) << conj->to_str();
    EXPECT_NE(conj, summed);
    p->unref();
}

TEST_F(Itp, TighteningDividesAndRoundsTheConstantDown) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    // 3 <= 2x + 2y, all A.
    tm.enable_simplifications(false);
    const Term* atom = tm.make_leq(num(3), tm.make_plus(times(2, x), times(2, y)));
    tm.enable_simplifications(true);
    cls.add_A_atom(atom);
    // The premise 2x + 2y - 3 >= 0 is divided by 2 to x + y - 3/2 >= 0. Over the integers the
    // constant can be rounded down to -2, which gives 0 <= x + y - 2.
    auto* p = new zent::laz::LaZTighteningProof({id(atom)}, {}, q(2), 99);
    make(Interpolator::SUMMED, false);
    const Term* t = interp->get_interpolant(&cls, p);
    tm.enable_simplifications(false);
    const Term* expected =
        tm.make_leq(num(0), tm.make_plus(tm.make_plus(times(1, x), times(1, y)), num(-2)));
    const Term* swapped =
        tm.make_leq(num(0), tm.make_plus(tm.make_plus(times(1, y), times(1, x)), num(-2)));
    EXPECT_TRUE(t == expected || t == swapped) << t->to_str();
    p->unref();
}

TEST_F(Itp, InfeasibleEqualitySystemGivesACongruence) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    const Term* a = tm.make_equal(x, times(2, y)); // x - 2y = 0, y only in A
    const Term* b = tm.make_equal(x, num(1));
    cls.add_A_atom(a);
    cls.add_B_atom(b);
    // Taking the second equality from the first gives -2y + 1 = 0, which no integer y solves.
    // Since y is local to A, the interpolant may speak of x alone: x = 2y says that x is congruent
    // to 0 modulo 2.
    auto* p = new zent::laz::LaZEqSubProof({id(a), id(b)}, {q(1), q(-1)});
    make(Interpolator::SUMMED);
    const Term* t = interp->get_interpolant(&cls, p);
    QNumber modulus;
    // The modulus is part of the symbol and the remainder is the second child. A stop here keeps
    // the code below from reading the children of some other term.
    ASSERT_TRUE(tm.is_int_modular_congruence(t->get_symbol(), &modulus)) << t->to_str();
    EXPECT_EQ(modulus, q(2));
    QNumber rhs;
    // A remainder of 0 says x is even, which B contradicts with x = 1.
    ASSERT_TRUE(tm.is_number(t->get_child(1)->get_symbol(), &rhs));
    EXPECT_EQ(rhs, q(0));
    p->unref();
}

TEST_F(Itp, LemmaRulesPickTheOddLiteral) {
    const Term* x = real("x");
    const Term* y = real("y");
    const Term* e = tm.make_equal(x, y);
    // The atoms of the lemma have to stay as written, because the answer is compared with l1 by
    // pointer.
    tm.enable_simplifications(false);
    const Term* l1 = tm.make_leq(x, y);
    const Term* l2 = tm.make_leq(y, x);
    tm.enable_simplifications(true);
    // Only l1 is A: the interpolant is l1.
    cls.add_A_atom(l1);
    cls.add_B_atom(e);
    cls.add_B_atom(l2);
    zent::itp::AtomClassifier only;
    only.set_dpll_solver(&engine.get());
    // The lemma rules out x <= y and y <= x together with x != y. When a single one of these
    // literals is on the A side, it serves as the interpolant by itself.
    auto* split = new zent::la::LaEqSplitLemma(e, l1, l2);
    make(Interpolator::SUMMED);
    EXPECT_EQ(interp->get_interpolant(&cls, split), l1);
    split->unref();

    const Term* z = real("z");
    const Term* a1 = tm.make_leq(z, num(0));
    const Term* b1 = tm.make_leq(y, num(0));
    const Term* b2 = tm.make_leq(y, num(1));
    // A classifier of its own keeps the groups of the first lemma out of the second, although the
    // interpolator is the same.
    TheoryAtomClassifier c2{&only};
    c2.add_A_atom(a1);
    c2.add_B_atom(b1);
    c2.add_B_atom(b2);
    auto* lemma = new zent::laz::LaZBBLemma(TheoryLit(a1), TheoryLit(b1), TheoryLit(b2, true));
    // Refuted: not a1 (A), not b1, b2: the A literal is not a1.
    EXPECT_EQ(interp->get_interpolant(&c2, lemma), tm.make_not(a1));
    lemma->unref();
}

// Every error text of the interpolation view, the interpolator, its integer
// rules and the split of mixed proofs; the last group are faults mended.
TEST_F(Itp, ErrorTexts) {
    const Term* x = real("x");
    const Term* y = real("y");
    const Term* a = tm.make_leq(x, num(0)); // A-local
    const Term* b = tm.make_leq(num(1), y); // B-local
    const Term* mixed = tm.make_leq(x, y);  // x of A, y of B
    const Term* eq = tm.make_equal(x, y);   // AB-mixed equality
    // Its symbol w occurs in neither group, so the classifier cannot place this atom.
    const Term* unknown = tm.make_leq(real("w"), num(0));
    cls.add_A_atom(a);
    cls.add_B_atom(b);
    const int ca = id(a);
    const int cb = id(b);
    // These two are mapped but never added to a group; they are mixed because x comes from the A
    // atom and y from the B atom.
    const int cm = id(mixed);
    const int cne = id(eq, true);
    make(Interpolator::SUMMED);
    auto itp = [&](Proof* p) {
        // The guard releases the proof while the expected exception passes through, so the error
        // cases free their nodes too.
        struct Drop {
            Proof* p;
            ~Drop() { p->unref(); }
        } drop{p};
        interp->get_interpolant(&cls, p);
    };
    auto split = [&](Proof* p) {
        struct Drop {
            Proof* p;
            ~Drop() { p->unref(); }
        } drop{p};
        zent::itp::EqItpMap map(&tm);
        // The cast is unchecked: the root handed in must be a LaProof. The map is new for each
        // call, so no split equality carries over to the next case.
        interp->split_mixed_proof(&cls, static_cast<zent::la::LaProof*>(p), map);
    };
    struct Case {
        const char* text;
        std::function<void()> run;
    };
    // The proofs are built when a case runs, not when the table is made. The cases run in order on
    // one fixture, and atoms that a case adds to cls stay there for those after it.
    const Case cases[] = {
        {"unknown constraint in the ItpMapper", [&] { itp_mapper.linear_term(12345); }},
        {"unknown constraint in LaHyp", [&] { itp(comb(new LaHyp(999, 0), new LaHyp(ca, 0))); }},
        {"AB-mixed term in LaHyp", [&] { itp(comb(new LaHyp(cm, 0), new LaHyp(ca, 0))); }},
        {"unknown constraint in LaFakeHyp",
         [&] {
             // The id -77 was never handed out, so the lookup itself fails.
             itp(comb(new zent::la::LaFakeHyp(-77, 0, new zent::la::Equation()), new LaHyp(ca, 0)));
         }},
        {"AB-mixed term in LaFakeHyp",
         [&] {
             // Here the fake id is known and its literal can be found, so the check of the groups
             // is the one that fails.
             const int f = itp_mapper.new_fake_constraint(TheoryLit(mixed));
             itp(comb(new zent::la::LaFakeHyp(f, 0, new zent::la::Equation()), new LaHyp(ca, 0)));
         }},
        {"unkonwn constraint in LaCombImp",
         [&] { itp(new zent::la::LaCombImp(999, 0, new LaHyp(ca, 0))); }},
        {"AB-mixed term in LaCombImp",
         [&] { itp(new zent::la::LaCombImp(cm, 0, new LaHyp(ca, 0))); }},
        {"unmapped neq in a LaNeq rule",
         [&] { itp(new zent::la::LaNeq(999, new LaHyp(ca, 0), new LaHyp(cb, 0))); }},
        {"AB-mixed neq in a LaNeq rule",
         [&] { itp(new zent::la::LaNeq(cne, new LaHyp(ca, 0), new LaHyp(cb, 0))); }},
        {"AB-mixed term in LaEqSplitLemma", [&] { itp(new zent::la::LaEqSplitLemma(eq, a, b)); }},
        {"unknown constraint in LaZTighteningProof",
         [&] { itp(new zent::laz::LaZTighteningProof({999}, {}, q(2), 50)); }},
        {"unknown constraint in LaZEqSubProof",
         [&] { itp(new zent::laz::LaZEqSubProof({999}, {q(1)})); }},
        {"AB-mixed term in LaZBBLemma",
         [&] { itp(new zent::laz::LaZBBLemma(TheoryLit(mixed), TheoryLit(a), zent::tlit_Undef)); }},
        {"atom unknown to the classifier",
         [&] {
             // The constraint has an id and a literal, which takes the walk past the lookup and up
             // to the classifier.
             split(new zent::la::LaNeq(id(unknown, true), new LaHyp(ca, 0), new LaHyp(cb, 0)));
         }},
        {"Only AB-mixed equalities can be split",
         [&] { split(new zent::la::LaNeq(id(mixed, true), new LaHyp(ca, 0), new LaHyp(cb, 0))); }},
        {"can't split a LaCombImp",
         [&] {
             // The equality at the root is mixed and may be split; the failure comes from the
             // premise below it.
             split(new zent::la::LaNeq(cne, new zent::la::LaCombImp(ca, 0, new LaHyp(cb, 0)),
                                       new LaHyp(cb, 0)));
         }},
        {"AB-mixed term not found in eq_itp map",
         [&] { split(comb(new LaHyp(cm, 0), new LaHyp(ca, 0))); }},
        // Mended: a split below the root, a tightening without variables, a
        // premise without literal, a split equality whose A sums do not bound
        // the A side from both sides (here one strict bound).
        {"LaNeq below the root of a proof",
         [&] {
             // The split is accepted as a root, but here a combination stands above it.
             itp(comb(new zent::la::LaNeq(ca, new LaHyp(ca, 0), new LaHyp(cb, 0)),
                      new LaHyp(cb, 0)));
         }},
        {"tightening without variables in LaZTighteningProof",
         [&] {
             // With simplification on, 0 <= 3 would not remain an atom. Kept as one, it gives a
             // constraint without any variable to divide.
             tm.enable_simplifications(false);
             const Term* constant = tm.make_leq(num(0), num(3));
             tm.enable_simplifications(true);
             cls.add_A_atom(constant);
             itp(new zent::laz::LaZTighteningProof({id(constant)}, {}, q(2), 51));
         }},
        {"unknown constraint in LaZTighteningProof",
         [&] {
             // The second premise is known, so one unknown id in the list is enough for the error.
             itp(new zent::laz::LaZTighteningProof({999, ca}, {q(1)}, q(2), 52));
         }},
        // A tightening is split whole: premises of A and of B under a split equality, or an
        // AB-mixed premise, cannot be.
        {"can't split a LaZTighteningProof over A and B constraints",
         [&] {
             // The tightening joins a premise of B with one of A beneath a split equality, and it
             // cannot be cut between them.
             split(new zent::la::LaNeq(cne,
                                       comb(new LaHyp(cne, -1), new zent::laz::LaZTighteningProof(
                                                                    {cb, ca}, {q(1)}, q(2), 53)),
                                       new LaHyp(cb, 0)));
         }},
        {"AB-mixed term in LaZTighteningProof",
         [&] {
             // Here a single premise is mixed by itself, with no split equality involved.
             split(comb(new zent::laz::LaZTighteningProof({cm}, {}, q(2), 54), new LaHyp(ca, 0)));
         }},
        {"no common term to split an AB-mixed equality through",
         [&] {
             // x > 0 (A), y <= 0 (B), split on x = y.
             const Term* xpos = tm.make_leq(x, num(0));
             const Term* yneg = tm.make_leq(y, num(0));
             cls.add_A_atom(xpos);
             cls.add_B_atom(yneg);
             // The branches use the same two bounds and differ only in the side of x != y, given
             // as -1 or 1. A bounds x from below by 0 and nowhere from above, so no shared term
             // can be shown equal to x.
             Proof* p1 = comb(comb(new LaHyp(cne, -1), new LaHyp(id(xpos, true), 0)),
                              new LaHyp(id(yneg), 0));
             Proof* p2 = comb(comb(new LaHyp(cne, 1), new LaHyp(id(xpos, true), 0)),
                              new LaHyp(id(yneg), 0));
             split(new zent::la::LaNeq(cne, p1, p2));
         }},
    };
    for (const Case& c : cases) {
        // Texts are compared in full, and a failed case does not keep the rest from running.
        EXPECT_EQ(error_of(c.run), c.text);
    }
    // A node of no known class: the base exception with the class name.
    const std::string unrecognised = error_of([&] { itp(comb(new Proof(), new LaHyp(ca, 0))); });
    // Searching backwards from position 0 tests the beginning alone; the class name that follows
    // depends on the compiler.
    EXPECT_EQ(unrecognised.rfind("Unrecognized proof rule: ", 0), 0u) << unrecognised;
    const std::string unexpected = error_of([&] { split(comb(new Proof(), new LaHyp(ca, 0))); });
    EXPECT_EQ(unexpected.rfind("Unexpected proof rule to split: ", 0), 0u) << unexpected;
}

// ---- The solver checks its own interpolants ---------------------------------------

// The conjuncts of an interpolant as literals; true is none, false is the
// empty sum below zero.
bool conjuncts(zent::TermManager& tm, const Term* t, std::vector<TheoryLit>& out) {
    // A true conjunct demands nothing and adds no literal.
    if (t == tm.make_true()) {
        return true;
    }
    if (t == tm.make_false()) {
        // The literals gathered so far stay in out, so a caller must not use them after a false
        // result.
        return false;
    }
    if (t->get_symbol() == tm.get_not_symbol()) {
        const Term* u = t->get_child(0);
        // Double negations are peeled off, so not not (p and q) still splits into its two
        // conjuncts.
        if (u->get_symbol() == tm.get_not_symbol()) {
            return conjuncts(tm, u->get_child(0), out);
        }
        // A negated constant is decided at once: not false is true and adds nothing, not true is
        // false.
        if (u == tm.make_true() || u == tm.make_false()) {
            return u == tm.make_false();
        }
    }
    if (t->get_symbol() == tm.get_and_symbol()) {
        // The right side is not visited once the left one is false, which is a further reason to
        // ignore out then.
        return conjuncts(tm, t->get_child(0), out) && conjuncts(tm, t->get_child(1), out);
    }
    if (t->get_symbol() == tm.get_not_symbol()) {
        // A negated conjunction would also end up here as one literal, so the caller strips such
        // an outer negation first.
        out.push_back(TheoryLit(t->get_child(0), true));
        return true;
    }
    out.push_back(TheoryLit(t));
    return true;
}

class ItpOracle : public ::testing::TestWithParam<int> {};

// Makes random conflicts in the solver, splits the conflict's literals into A and B, and checks
// the interpolant with a decision procedure that does not use the solver. The parameter is the
// numeric value of the mode.
TEST_P(ItpOracle, InterpolantsOfRandomConflictsSeparateAAndB) {
    const auto mode = static_cast<Interpolator::Mode>(GetParam());
    int checked = 0;
    for (unsigned round = 0; round < 60; ++round) {
        // Each round has its own seed, so one failing round can be repeated without the others.
        std::mt19937 rng(round * 31 + 7);
        // A new engine per round keeps terms and constraints of earlier rounds out of this one.
        dplltesting::Engine engine;
        zent::TermManager& tm = engine.tm;
        // Set before the solver exists, since the conflict proof asked for below depends on it.
        engine.config.proof_generation = true;
        engine.config.theory.la.interpolation_mode = mode;
        std::vector<const Term*> vars;
        for (int v = 0; v < 3; ++v) {
            vars.push_back(
                tm.make_constant(tm.make_symbol("x" + std::to_string(v), tm.get_rational_type())));
        }
        zent::LaSolverInterface la(&engine.config.theory.la, &tm);
        la.push_backtrack_point();
        std::vector<TheoryLit> assumed;
        bool conflict = false;
        for (int k = 0; k < 10 && !conflict; ++k) {
            const Term* sum = nullptr;
            for (const Term* v : vars) {
                // The generator's result is unsigned; without the cast 0 - 2 would wrap round
                // instead of giving a coefficient from -2 to 2.
                const long c = static_cast<long>(rng() % 5) - 2;
                if (c != 0) {
                    const Term* t = tm.make_times(tm.make_number(q(c)), v);
                    sum = sum ? tm.make_plus(sum, t) : t;
                }
            }
            // All three coefficients were zero, with chance 1 in 125: there is no atom to make and
            // the step is lost.
            if (!sum) {
                continue;
            }
            const Term* atom =
                tm.make_leq(sum, tm.make_number(q(static_cast<long>(rng() % 7) - 3)));
            // Negated atoms bring in strict bounds, so both kinds of bound take part in the
            // conflicts.
            const TheoryLit lit(atom, rng() % 2 == 1);
            // The solver is told of the atom before a literal of it is assumed.
            la.tell_atom(atom);
            la.assume(lit);
            assumed.push_back(lit);
            conflict = !la.check(true);
        }
        // Ten literals may well be satisfiable together; such rounds are skipped and not counted.
        if (!conflict) {
            continue;
        }
        std::vector<TheoryLit> lits;
        // A and B are drawn from the conflict and not from all assumptions, because the proof
        // refutes just these literals.
        la.get_conflict(lits);
        Proof* p = la.get_conflict_proof();
        ASSERT_NE(p, nullptr);
        zent::itp::AtomClassifier atoms;
        atoms.set_dpll_solver(&engine.get());
        TheoryAtomClassifier cls(&atoms);
        const laproblem::ItpGroups groups = laproblem::split_groups(tm, rng, lits, cls);
        const std::vector<TheoryLit>& a_part = groups.a_part;
        const std::vector<TheoryLit>& b_part = groups.b_part;
        const Term* itp = la.get_theory_interpolant(&cls, p);
        // The proof can go now: the interpolant is a term and belongs to the term manager.
        p->unref();
        laproblem::expect_shared_symbols(tm, groups, itp);
        // Turns literals into the oracle's constraints; a literal that it cannot read fails the
        // test.
        auto constraints = [&](const std::vector<TheoryLit>& ls, std::vector<Constraint>& out) {
            for (TheoryLit l : ls) {
                Constraint c;
                EXPECT_TRUE(laproblem::meaning_of_atom(tm, vars, l.get_term(), l.is_negated(), c))
                    << l.get_term()->to_str();
                out.push_back(c);
            }
        };
        std::vector<Constraint> a_cs;
        std::vector<Constraint> b_cs;
        constraints(a_part, a_cs);
        constraints(b_part, b_cs);
        // I may be a negated conjunction (mode 2): then I's negation is a
        // conjunction and I a disjunction.
        const bool negated = itp->get_symbol() == tm.get_not_symbol() &&
                             itp->get_child(0)->get_symbol() == tm.get_and_symbol();
        std::vector<TheoryLit> parts;
        if (itp == tm.make_false() || (negated && itp->get_child(0) == tm.make_true())) {
            // A false interpolant claims that A has no solution by itself.
            EXPECT_FALSE(laoracle::feasible(a_cs)) << itp->to_str();
            ++checked;
            continue;
        }
        if (!conjuncts(tm, negated ? itp->get_child(0) : itp, parts)) {
            // A false conjunct: I is false (or, negated, true).
            EXPECT_FALSE(laoracle::feasible(negated ? b_cs : a_cs)) << itp->to_str();
            ++checked;
            continue;
        }
        std::vector<Constraint> i_cs;
        constraints(parts, i_cs);
        // A and not I; I and B.
        std::vector<Constraint> conj_part = negated ? a_cs : b_cs;
        const std::vector<Constraint>& disj_part = negated ? b_cs : a_cs;
        conj_part.insert(conj_part.end(), i_cs.begin(), i_cs.end());
        EXPECT_FALSE(laoracle::feasible(conj_part)) << itp->to_str();
        for (const Constraint& c : i_cs) {
            std::vector<Constraint> with = disj_part;
            with.push_back(laoracle::negation(c));
            EXPECT_FALSE(laoracle::feasible(with)) << itp->to_str();
        }
        ++checked;
    }
    // Without a lower limit the test would pass even if no round reached a conflict.
    EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, ItpOracle, ::testing::Values(0, 1, 2));

} // namespace

namespace {

// ---- Export ---------------------------------------------------------------------

TEST_F(Itp, ExportRecords) {
    const Term* x = real("x");
    make(Interpolator::SUMMED);
    const Term* le = tm.make_leq(x, num(1));
    const Term* ge = tm.make_leq(num(2), x);
    const int c_le = id(le);
    const int c_ge = id(ge);
    Proof* shared = new LaHyp(c_le, 0);
    // The hypothesis gets two parents, and each will release one reference.
    ++shared->ref_count;
    Proof* root =
        comb(new LaComb(nullptr, shared, nullptr, new LaHyp(c_ge, 0), 0, 0, 0), shared, 2, 3);
    zent::TheoryManager theories(&engine.config.theory, &tm, &engine.get());
    zent::ProofManager pm(&tm, &engine.get(), &theories, root);
    zent::ExternalProof* r = interp->get_external_proof(&pm, root);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->get_name(), "la-comb");
    // The children alternate between coefficient and premise: 2, the inner combination, 3, the
    // shared hypothesis.
    ASSERT_EQ(r->get_arity(), 4u);
    EXPECT_EQ(r->get_child(0)->get_term(), num(2));
    EXPECT_EQ(r->get_child(2)->get_term(), num(3));
    zent::ExternalProof* inner = r->get_child(1);
    EXPECT_STREQ(inner->get_name(), "la-comb");
    // Without coefficients, 1 for both.
    EXPECT_EQ(inner->get_child(0)->get_term(), num(1));
    EXPECT_EQ(inner->get_child(2)->get_term(), num(1));
    // The shared hypothesis has one record.
    EXPECT_EQ(inner->get_child(1), r->get_child(3));
    EXPECT_STREQ(r->get_child(3)->get_name(), "la-hyp");
    EXPECT_EQ(r->get_child(3)->get_child(0)->get_term(), le);
    // Asked again: the cached record.
    EXPECT_EQ(interp->get_external_proof(&pm, root), r);

    // A hypothesis on an equality side, the implied-bound combination, and
    // the lemmas.
    const Term* eq = tm.make_equal(x, num(5));
    // The second argument picks a side of the equality, and the record carries it as its first
    // child.
    Proof* side = new LaHyp(id(eq), 1);
    zent::ExternalProof* s = interp->get_external_proof(&pm, side);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->get_name(), "la-hyp-eq");
    EXPECT_EQ(s->get_child(0)->get_term(), num(1));
    Proof* imp = new zent::la::LaCombImp(c_ge, 0, new LaHyp(c_le, 0));
    zent::ExternalProof* i = interp->get_external_proof(&pm, imp);
    ASSERT_NE(i, nullptr);
    EXPECT_STREQ(i->get_name(), "la-comb");
    EXPECT_STREQ(i->get_child(1)->get_name(), "la-hyp");
    // The implied bound enters the record as an ordinary hypothesis, with the negation of its
    // literal.
    EXPECT_EQ(i->get_child(1)->get_child(0)->get_term(), tm.make_not(ge));
    Proof* unit = new zent::la::LaUnitLemma(TheoryLit(tm.make_leq(num(3), num(5))));
    EXPECT_STREQ(interp->get_external_proof(&pm, unit)->get_name(), "la-unit");
    Proof* split = new zent::la::LaEqSplitLemma(eq, le, ge);
    zent::ExternalProof* sp = interp->get_external_proof(&pm, split);
    EXPECT_STREQ(sp->get_name(), "la-spliteq");
    EXPECT_EQ(sp->get_arity(), 3u);

    // Refusals: a constraint without literal, a node of another class.
    Proof* unknown_id = new LaHyp(999, 0);
    EXPECT_EQ(interp->get_external_proof(&pm, unknown_id), nullptr);
    Proof* other = new Proof();
    // A premise that cannot be exported makes the whole record fail, though the other premise is a
    // plain hypothesis.
    Proof* above = comb(other, new LaHyp(c_le, 0));
    EXPECT_EQ(interp->get_external_proof(&pm, above), nullptr);
    // These are the roots; shared and other go with the nodes above them and must not be released
    // again.
    for (Proof* p : {side, imp, unit, split, unknown_id, above, root}) {
        p->unref();
    }
}

} // namespace

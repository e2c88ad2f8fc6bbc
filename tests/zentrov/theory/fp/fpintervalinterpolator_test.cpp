// The interval interpolator on refutations of the interval solver, checked by
// the solver itself: random unsatisfiable literal sets of tiny formats, split
// into A and B sides that share some variables, under every interpolation
// mode. Then hand-built proofs for the colour rules, the labelled systems,
// the rounding proofs, every failure message and the debugging dumps.
#include "tests/zentrov/theory/fp/fp_itp_testing.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/interpolator.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpintervalinterpolator.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace fpitp;
using zent::Term;
using zent::TheoryLit;
using zent::fp::FpAcdclSolver;
using zent::fp::FpBoundLit;
using zent::fp::FpIntervalHyp;
using zent::fp::FpIntervalInterpolator;
using zent::fp::FpIntervalLemma;
using zent::fp::FpIntervalProof;
using zent::fp::FpIntervalRes;
using zent::fp::FpIntervalSymbolicRounding;
using zent::fp::FpRoundingEqProof;
using zent::fp::FpRoundingLemma;
using zent::itp::Interpolator;
using zent::itp::TheoryAtomClassifier;

namespace {

// Releases a proof node at the end of a scope.
struct Held {
    // Takes over a reference the caller already holds and adds none. A node that is used in a
    // second place needs its ref_count raised by hand first, as the tests below do.
    explicit Held(zent::proof::Proof* p) : p(p) {}
    ~Held() {
        if (p) {
            p->unref();
        }
    }
    // A copy would release the same reference twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    zent::proof::Proof* p;
};

// The interval solver's refutation of the literals of A and B; the solver
// lives as long as the proof, whose rounding-equality nodes point into it.
class Refutation {
public:
    // The solver is made in the body, not in the initializer list, so that proof_generation is
    // already set when it receives the address of the configuration.
    Refutation(zent::TermManager* tm, const std::vector<Literal>& a, const std::vector<Literal>& b)
        : solver_(nullptr) {
        config_.proof_generation = true;
        solver_ = std::make_unique<FpAcdclSolver>(&config_.theory.fp, tm);
        for (const std::vector<Literal>* side : {&a, &b}) {
            for (const Literal& l : *side) {
                // Each atom is told to the solver before its literal is assumed. The solver gets
                // one flat list, A first and then B; the split into sides matters only later, to
                // the classifier.
                solver_->tell_atom(l.atom);
                solver_->assume(l.lit());
            }
        }
        // check() returns true for a consistent set, hence the negation. A proof is fetched only
        // after a failed check, and its reference is held until the destructor.
        unsat_ = !solver_->check(false);
        if (unsat_) {
            proof_ = solver_->get_conflict_proof();
        }
    }
    ~Refutation() {
        // The body of the destructor runs before the members are destroyed, so the proof is
        // released while the solver it points into still exists.
        if (proof_) {
            proof_->unref();
        }
    }
    Refutation(const Refutation&) = delete;
    Refutation& operator=(const Refutation&) = delete;

    // Null when the solver found the literals consistent.
    FpIntervalProof* root() const { return dynamic_cast<FpIntervalProof*>(proof_); }
    // Needed beside root(), which is null both for a consistent set and for a proof whose root is
    // not an FpIntervalProof. Callers test this first and then treat a null root as a failure.
    bool unsat() const { return unsat_; }

private:
    // Declared before solver_, so it is destroyed after it: the solver was given a pointer into
    // this object.
    zent::Configuration config_;
    std::unique_ptr<FpAcdclSolver> solver_;
    zent::proof::Proof* proof_ = nullptr;
    bool unsat_ = false;
};

// Even modes switch inlining on and odd ones off, so 0, 2 and 4 inline while 1, 3 and 5 go
// straight to the labelled system that the mode selects.
std::unique_ptr<FpIntervalInterpolator> interpolator_of_mode(zent::TermManager* tm, int mode) {
    return std::make_unique<FpIntervalInterpolator>(
        tm, mode % 2 == 0, zent::fp::interpolation_algorithm_of_mode(mode));
}

// Compares atoms by pointer and ignores polarity, so an atom asserted in A and denied in B counts
// as shared.
bool shares_an_atom(const std::vector<Literal>& a, const std::vector<Literal>& b) {
    for (const Literal& x : a) {
        for (const Literal& y : b) {
            if (x.atom == y.atom) {
                return true;
            }
        }
    }
    return false;
}

// Totals over all seeds. The test puts lower bounds on them, because a run in which the random
// sets were all consistent would otherwise pass without checking anything. interpolants grows once
// per mode, the other two once per conflict.
struct OracleCounts {
    int unsat = 0;
    int interpolants = 0;
    int symbolic = 0;
};

// One random split conflict refuted by the interval solver and interpolated
// under every mode.
void check_random_conflict(unsigned seed, TinyFormat f, bool roundings, OracleCounts& counts) {
    Harness h({}, f, Harness::FOUR_NAMED);
    LiteralGen gen(seed, f, roundings);
    std::vector<Literal> a;
    std::vector<Literal> b;
    // Text that to_literal does not accept is dropped without a failure, so a side can end up with
    // fewer literals than were drawn for it.
    auto add = [&](const std::string& text, bool in_a) {
        Literal l;
        if (to_literal(h, h.parse(text), l)) {
            (in_a ? a : b).push_back(l);
        }
    };
    // The flag is tested first, so no random number is drawn when roundings is off.
    if (roundings && gen.below(2) == 0) {
        // A result rounded in a mode that one side fixes, compared by B.
        static const char* const ops[] = {"fp.add", "fp.sub", "fp.mul", "fp.div"};
        // Two of the three possible draws choose the shared mode rs; the remaining one chooses ra,
        // which belongs to A.
        const bool shared = gen.below(3) != 0;
        const std::string r = shared ? "rs" : "ra";
        add("(= s0 (" + std::string(ops[gen.below(4)]) + " " + r + " a0 a1))", true);
        // With both operands constant, s0 depends on the rounding mode alone. Once the mode is
        // fixed too, s0 has a single value, which B's comparison can contradict.
        add("(= a0 " + gen.constant() + ")", true);
        add("(= a1 " + gen.constant() + ")", true);
        const std::string fix = "(= " + r + " " + gen.concrete_rounding() + ")";
        // A mode of A's own can be fixed by A only. The shared one is fixed by either side, so in
        // some conflicts A computes with a mode that only B knows.
        add(fix, !shared || gen.below(2) == 0);
        const bool equal = gen.below(2) != 0;
        add((equal ? "(= s0 " : "(fp.leq s0 ") + gen.constant() + ")", false);
    } else {
        // Two to four literals a side. With na = 2 and nb = 3 the loop gives indices 0 and 1 to A
        // and 2 to 4 to B.
        const unsigned na = 2 + gen.below(3);
        const unsigned nb = 2 + gen.below(3);
        for (unsigned i = 0; i < na + nb; ++i) {
            const bool in_a = i < na;
            add(gen.literal(in_a ? Harness::side_a() : Harness::side_b()), in_a);
        }
    }
    const Refutation refutation(h.tm(), a, b);
    // A consistent set has nothing to interpolate and is not counted.
    if (!refutation.unsat()) {
        return;
    }
    ++counts.unsat;
    FpIntervalProof* root = refutation.root();
    // A failed assertion leaves only this function; the calling test notices it through
    // HasFailure.
    ASSERT_NE(root, nullptr) << "seed " << seed;
    if (dynamic_cast<FpIntervalSymbolicRounding*>(root)) {
        ++counts.symbolic;
    }
    // Interpolants already checked. Terms are compared by pointer, so modes that arrive at the
    // same term share one check, though each still counts as an interpolant.
    std::set<const Term*> checked;
    for (int mode = 0; mode <= 5; ++mode) {
        const std::string what = "seed " + std::to_string(seed) + ", format (" +
                                 std::to_string(f.e) + "," + std::to_string(f.s) + "), mode " +
                                 std::to_string(mode);
        // Classifier and interpolator are made anew for each mode, so no colours or cached results
        // carry over from one mode to the next. The proof is the same for all six.
        Classifier c(h, a, b);
        auto itp = interpolator_of_mode(h.tm(), mode);
        const Term* i = nullptr;
        try {
            i = itp->get_interpolant(c.theory.get(), root);
        } catch (const FpIntervalInterpolator::error& e) {
            // Inlining refuses hypotheses that both sides assert.
            EXPECT_TRUE(mode % 2 == 0 && std::string(e.what()) == "bad status hyp" &&
                        shares_an_atom(a, b))
                << what << ": " << e.what();
            // Only this mode is given up; the modes without inlining must still interpolate the
            // same proof.
            continue;
        }
        ++counts.interpolants;
        if (!checked.insert(i).second) {
            continue;
        }
        h.check_interpolant(formulas(a), formulas(b), Harness::wrap(i), what);
        // Stops at the first bad mode, so that one faulty conflict does not fill the log with
        // further reports.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(FpIntervalInterpolatorOracle, RandomConflictsUnderEveryMode) {
    OracleCounts counts;
    // Eighty sets in all, 40 for each format. Even seeds allow rounding operations, odd ones do
    // not.
    for (TinyFormat f : {TinyFormat{2, 2}, TinyFormat{3, 2}}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            check_random_conflict(seed, f, seed % 2 == 0, counts);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    EXPECT_GE(counts.unsat, 30);
    // Thirty conflicts under six modes make 180 attempts. Asking for 150 leaves room for the ones
    // that inlining refuses because both sides assert the same atom.
    EXPECT_GE(counts.interpolants, 6 * 25);
    EXPECT_GE(counts.symbolic, 3);
}

} // namespace

namespace {

// Hand-built proofs over floats of format (3, 2): a0 of A, b0 of B, s0 and
// s1 shared. The proofs need not be sound: the rules, not the clauses, are
// under test.
class FpItpRules : public ::testing::Test {
protected:
    // The atom classifier gets its solver before a test body runs, since every classifier that
    // sides() makes is built on it.
    FpItpRules() { atoms.set_dpll_solver(h.dpll()); }

    // A classifier that knows the atoms of each side.
    TheoryAtomClassifier& sides(const std::vector<const Term*>& a,
                                const std::vector<const Term*>& b) {
        // Replaces and destroys the previous classifier, so a reference returned by an earlier
        // call is dead after the next one. An atom may be given to both sides.
        classifier = std::make_unique<TheoryAtomClassifier>(&atoms);
        for (const Term* t : a) {
            classifier->add_A_atom(t);
        }
        for (const Term* t : b) {
            classifier->add_B_atom(t);
        }
        return *classifier;
    }
    // The usual sides: A asserts atom_a, B asserts atom_b, and both use s0
    // and s1.
    TheoryAtomClassifier& usual() { return sides({atom_a, share_a}, {atom_b, share_b}); }

    const Term* num(unsigned bits) { return tm->make_fp_bits_number(zent::QNumber(bits), 3, 2); }
    // var >= the value of the bit pattern, or its negation.
    FpBoundLit bound(const Term* var, unsigned bits, bool negated = false) {
        // The flag negates the whole bound: bound(s0, two, true) says that s0 >= 2 does not hold.
        return FpBoundLit(var, num(bits), negated);
    }
    // to_lit keeps the sign apart from the term, so a negated literal has to be wrapped in a
    // negation again.
    const Term* term_of(FpBoundLit l) {
        const TheoryLit t = l.to_lit(tm);
        return t.is_negated() ? tm->make_not(t.get_term()) : t.get_term();
    }
    static std::string message_of(const std::function<void()>& f) {
        return fpitp::message_of<FpIntervalInterpolator::error>(f);
    }

    // Must stay the first member: the term manager and all the terms below are initialized from
    // it, in the order of declaration.
    Harness h{{}, TinyFormat{3, 2}, Harness::FOUR_NAMED};
    zent::TermManager* tm = h.tm();
    zent::itp::AtomClassifier atoms;
    std::unique_ptr<TheoryAtomClassifier> classifier;
    const Term* a0 = h.term("a0");
    const Term* b0 = h.term("b0");
    const Term* s0 = h.term("s0");
    const Term* s1 = h.term("s1");
    const Term* atom_a = h.term("(fp.leq a0 s0)");
    const Term* atom_b = h.term("(fp.lt s0 b0)");
    // Not part of usual(). Tests that need this atom on one side or on both pass it to sides()
    // themselves.
    const Term* atom_s = h.term("(fp.leq s0 s1)");
    // share_a and share_b are different atoms over the same two variables. With one on each side,
    // s0 and s1 occur in both A and B while the sides have no atom in common.
    const Term* share_a = h.term("(fp.lt s1 s0)");
    const Term* share_b = h.term("(fp.eq s1 s0)");
    // 1.0 and 2.0 of the format.
    const unsigned one = 0x0c;
    // As bits, 0x10 is 0 100 00: exponent 4 less the bias 3, with an empty fraction, gives 2.
    // Likewise 0x0c is 0 011 00, exponent 3 less 3, which gives 1.
    const unsigned two = 0x10;
};

// Only A asserts atom_s, but share_b brings s0 and s1 into B, so the hypothesis speaks of shared
// variables alone. Modes 1 and 3 must then return its literal, here the negated atom, and mode 5
// must return false. The modes are odd to keep inlining out.
TEST_F(FpItpRules, SharedAtomOfAnAHypothesisUnderEachSystem) {
    const struct {
        int mode;
        bool is_literal; // else false
    } cases[] = {{1, true}, {3, true}, {5, false}};
    for (const auto& c : cases) {
        Held hyp(new FpIntervalHyp(TheoryLit(atom_s, true)));
        auto itp = interpolator_of_mode(tm, c.mode);
        const Term* i = itp->get_interpolant(&sides({atom_s, share_a}, {share_b}),
                                             static_cast<FpIntervalProof*>(hyp.p));
        EXPECT_EQ(i, c.is_literal ? tm->make_not(atom_s) : tm->make_false()) << c.mode;
    }
}

TEST_F(FpItpRules, InliningSucceedsWithoutColouring) {
    // A: a0 = s0 and a0 < 1; B: 2 <= s0. Inlining gives s0 < 1.
    const Term* eq = h.term("(= a0 s0)");
    const Term* lt = h.term("(fp.lt a0 (fp #b0 #b011 #b00))");
    const Term* geq = h.term("(fp.leq (fp #b0 #b100 #b00) s0)");
    // The constructor takes the first premise; each chain entry adds a pivot and the proof to
    // resolve with. The node owns these premises, so holding the root is enough.
    auto* res = new FpIntervalRes(new FpIntervalHyp(TheoryLit(eq)));
    res->chain.push_back({FpBoundLit(TheoryLit(lt)), new FpIntervalHyp(TheoryLit(lt))});
    res->chain.push_back({FpBoundLit(TheoryLit(geq)), new FpIntervalHyp(TheoryLit(geq))});
    Held proof(res);
    FpIntervalInterpolator itp(tm, true, Interpolator::MCMILLAN);
    TheoryAtomClassifier& c = sides({eq, lt}, {geq});
    const Term* i = itp.get_interpolant(&c, res);
    EXPECT_EQ(i, h.term("(fp.lt s0 (fp #b0 #b011 #b00))"));
    // Empty maps show that the labelled system never ran and that the result came from inlining
    // alone.
    EXPECT_TRUE(itp.lit_colors.empty());
    EXPECT_TRUE(itp.bound_colors.empty());
    EXPECT_EQ(itp.proof_colors.size(), 3u);

    // A hypothesis that both sides assert is refused before any system.
    sides({eq, lt, geq}, {geq});
    // The variable c refers to the classifier that sides() has just destroyed, so the new one is
    // reached through the member.
    EXPECT_EQ(message_of([&] { itp.get_interpolant(classifier.get(), res); }), "bad status hyp");
    EXPECT_TRUE(itp.lit_colors.empty());
}

TEST_F(FpItpRules, LemmaLoopSkipsItsTheoryLiteral) {
    // {~atom_a, ~[a0 >= 1], [s0 >= 2]}: alone, its theory literal has no
    // colour (no hypothesis gave it one); the bounds have theirs.
    Held lemma(new FpIntervalLemma(
        {FpBoundLit(TheoryLit(atom_a, true)), bound(a0, one, true), bound(s0, two)}));
    FpIntervalInterpolator itp(tm, false, Interpolator::MCMILLAN);
    EXPECT_EQ(
        message_of([&] { itp.get_interpolant(&usual(), static_cast<FpIntervalProof*>(lemma.p)); }),
        "uncolored lit");
    // The size is checked before the lookups, because indexing a map can insert a missing key. For
    // the same reason the last check uses find.
    EXPECT_EQ(itp.bound_colors.size(), 2u);
    // The colour is found under the plain bound although the lemma holds its negation.
    EXPECT_EQ(itp.bound_colors[bound(a0, one)], FpIntervalInterpolator::A);
    EXPECT_EQ(itp.bound_colors[bound(s0, two)], FpIntervalInterpolator::AB);
    EXPECT_TRUE(itp.lit_colors.find(atom_a) == itp.lit_colors.end());
}

TEST_F(FpItpRules, SharedPivotUnderSymmetricAndMcMillan) {
    // I1 of the A lemma {~[a0 >= 1], ~[s0 >= 2]}, I2 of the lemma
    // {[s0 >= 2], [b0 >= 1]} (shared by its first literal: B under both
    // systems), resolved on [s0 >= 2]; the A lemma is reached twice.
    auto* first = new FpIntervalLemma({bound(a0, one, true), bound(s0, two, true)});
    auto* second = new FpIntervalLemma({bound(s0, two), bound(b0, one)});
    auto* res = new FpIntervalRes(first);
    res->chain.push_back({bound(s0, two), second});
    // The resolution refers to this lemma twice, as its first premise and in the chain, so it
    // needs a second reference.
    ++first->ref_count;
    res->chain.push_back({bound(a0, one), first});
    Held proof(res);
    const Term* ge = term_of(bound(s0, two));
    const Term* lt = tm->make_not(ge);
    const Term* a_ge = term_of(bound(a0, one));

    FpIntervalInterpolator sym(tm, false, Interpolator::SYMMETRIC);
    // The expected terms are put together step by step, with their constants and double negations,
    // because the comparison is by pointer and an equivalent formula of another shape would fail.
    const Term* i1 = tm->make_or(tm->make_false(), lt);
    const Term* i2 = tm->make_not(tm->make_or(tm->make_false(), ge));
    const Term* p = tm->make_not(tm->make_not(ge));
    // The shared pivot selects between the two parts. If s0 is 3, p holds and i1 is left, which is
    // false; if s0 is 1, p fails and i2 is left, which is true. Together they say s0 < 2.
    const Term* expected = tm->make_and(tm->make_or(tm->make_not(p), i1), tm->make_or(p, i2));
    // The second pivot is a bound on a0, local to A, so the two partial interpolants are joined by
    // a plain disjunction.
    EXPECT_EQ(sym.get_interpolant(&usual(), res), tm->make_or(expected, i1));
    // Three distinct nodes, two lemmas and the resolution: the lemma that is reached twice has one
    // entry.
    EXPECT_EQ(sym.cache.size(), 3u);

    FpIntervalInterpolator mcm(tm, false, Interpolator::MCMILLAN);
    const Term* j2 = tm->make_not(tm->make_false());
    // Under McMillan the lemma of B contributes just true, and the shared pivot joins by
    // conjunction where the symmetric system selects.
    EXPECT_EQ(mcm.get_interpolant(&usual(), res), tm->make_or(tm->make_and(i1, j2), i1));
    (void)a_ge;
}

// A rounding lemma is interpolated by its variable's side; for a shared
// variable, by the negations of the lemma's equalities that only A asserts
// ("true" would be consistent with B's negated equalities here: rs = RTZ).
TEST_F(FpItpRules, RoundingLemmaBySideOfItsVariable) {
    const Term* rs_rtz = h.term("(= rs RTZ)");
    const struct {
        const char* var;
        const Term* expected;
    } cases[] = {{"ra", tm->make_false()},
                 {"rb", tm->make_true()},
                 {"rs", tm->make_and(tm->make_true(), tm->make_not(rs_rtz))}};
    // A variable of A alone gives false and one of B alone gives true. For rs only the equality
    // with RTZ counts, since the one with RTP is asserted by B.
    for (const auto& c : cases) {
        const Term* r = h.term(c.var);
        Held lemma(new zent::fp::FpRoundingLemma(r));
        FpIntervalInterpolator itp(tm, true, Interpolator::MCMILLAN);
        TheoryAtomClassifier& cl =
            sides({h.term("(= ra RNE)"), rs_rtz}, {h.term("(= rb RNE)"), h.term("(= rs RTP)")});
        EXPECT_EQ(itp.get_interpolant(&cl, static_cast<FpIntervalProof*>(lemma.p)), c.expected)
            << c.var;
    }
    // Checked: A has rs != RTZ, B the other three negated equalities.
    h.check_interpolant(
        {h.parse("(not (= rs RTZ))")},
        {h.parse("(not (= rs RNE))"), h.parse("(not (= rs RTP))"), h.parse("(not (= rs RTN))")},
        Harness::wrap(cases[2].expected), "rounding lemma");
}

TEST_F(FpItpRules, SymbolicRoundingWithoutEqualitiesIsTheInnerInterpolant) {
    auto* lemma = new FpIntervalLemma({FpBoundLit(TheoryLit(atom_a, true))});
    auto* res = new FpIntervalRes(lemma);
    res->chain.push_back({FpBoundLit(TheoryLit(atom_a)), new FpIntervalHyp(TheoryLit(atom_a))});
    Held inner(res);
    // Both holders release the resolution, one directly and one through the wrapping node, so it
    // needs two references.
    ++res->ref_count;
    Held wrapped(new FpIntervalSymbolicRounding(res, {}));
    for (int mode = 0; mode <= 5; ++mode) {
        auto itp = interpolator_of_mode(tm, mode);
        const Term* plain = itp->get_interpolant(&usual(), res);
        EXPECT_EQ(itp->get_interpolant(&usual(), static_cast<FpIntervalProof*>(wrapped.p)), plain)
            << mode;
    }
}

// A side that relies on a rounding mode which only the other side fixes:
// replacing the mode's term by its constant in the interpolant would give
// an I that A does not imply.
TEST_F(FpItpRules, RoundingModeFixedByTheOtherSide) {
    // The second operand is the smallest positive number, 1/16, and the next float after 1 is
    // 1.25. So 1 + 1/16 rounds to 1 under RNE and to 1.25 under RTP. In the first case A leaves rs
    // open, so s0 = 1 does not follow from A, although it does once B's RNE is known.
    const std::vector<std::vector<std::string>> a_sides = {
        {"(= a0 (fp #b0 #b011 #b00))", "(= a1 (fp #b0 #b000 #b01))", "(= s0 (fp.add rs a0 a1))"},
        {"(= a0 (fp #b0 #b011 #b00))", "(= a1 (fp #b0 #b000 #b01))", "(= s0 (fp.add rs a0 a1))",
         "(= rs RTP)"}};
    const std::vector<std::vector<std::string>> b_sides = {
        {"(= rs RNE)", "(not (= s0 (fp #b0 #b011 #b00)))"}, {"(= s0 (fp #b0 #b011 #b00))"}};
    for (std::size_t k = 0; k < a_sides.size(); ++k) {
        std::vector<Literal> a;
        std::vector<Literal> b;
        for (const std::string& s : a_sides[k]) {
            Literal l;
            // Unlike in the random test, a literal that is not accepted is a failure here, because
            // the case would no longer be the intended one.
            ASSERT_TRUE(to_literal(h, h.parse(s), l));
            a.push_back(l);
        }
        for (const std::string& s : b_sides[k]) {
            Literal l;
            ASSERT_TRUE(to_literal(h, h.parse(s), l));
            b.push_back(l);
        }
        const Refutation refutation(tm, a, b);
        ASSERT_TRUE(refutation.unsat());
        // Without this the test could pass on a proof that never reaches the symbolic rounding
        // step.
        auto* root = dynamic_cast<FpIntervalSymbolicRounding*>(refutation.root());
        ASSERT_NE(root, nullptr);
        // Nothing is caught here: the sides have no atom in common, so inlining has no reason to
        // refuse a hypothesis.
        for (int mode = 0; mode <= 5; ++mode) {
            Classifier c(h, a, b);
            const Term* i = interpolator_of_mode(tm, mode)->get_interpolant(c.theory.get(), root);
            h.check_interpolant(formulas(a), formulas(b), Harness::wrap(i),
                                "case " + std::to_string(k) + ", mode " + std::to_string(mode));
        }
    }
}

TEST_F(FpItpRules, RoundingEqualityConflictThroughTheEqualityInterpolator) {
    // Declared before the proof that points into it, and so destroyed after it.
    zent::euf::Solver rounding(tm);
    rounding.set_proof_generation(true);
    const Term* modes[] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                           tm->make_fprounding_plus_inf(), tm->make_fprounding_minus_inf()};
    // States that the four modes are pairwise different, which takes 4 * 3 / 2 = 6 negated
    // equalities.
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const Term* e = zent::make_interface_equality(tm, modes[i], modes[j]);
            rounding.tell_atom(e);
            rounding.push_constraint(e, false);
        }
    }
    const Term* in_a = h.term("(= rs RNE)");
    const Term* in_b = h.term("(= rs RTZ)");
    rounding.push_checkpoint();
    rounding.tell_atom(in_a);
    rounding.push_constraint(in_a, true);
    rounding.tell_atom(in_b);
    rounding.push_constraint(in_b, true);
    // rs = RNE and rs = RTZ give RNE = RTZ by transitivity, against one of the six disequalities.
    ASSERT_FALSE(rounding.check());
    std::vector<const Term*> conflict;
    bool negated = false;
    zent::euf::EqProof* eq_proof = rounding.get_conflict(conflict, negated);
    ASSERT_NE(eq_proof, nullptr);
    Held proof(new FpRoundingEqProof(&rounding, eq_proof));
    FpIntervalInterpolator itp(tm, true, Interpolator::MCMILLAN);
    const Term* i =
        itp.get_interpolant(&sides({in_a}, {in_b}), static_cast<FpIntervalProof*>(proof.p));
    // One for each pair of modes, matching the six constraints pushed above.
    EXPECT_EQ(itp.rounding_eqs.size(), 6u);
    h.check_interpolant({h.parse("(= rs RNE)")}, {h.parse("(= rs RTZ)")}, Harness::wrap(i),
                        "rounding equalities");
    // Made once.
    const std::vector<const Term*> made = itp.rounding_eqs;
    // A second run must reuse the list; appending again would leave twelve entries.
    itp.get_interpolant(&sides({in_a}, {in_b}), static_cast<FpIntervalProof*>(proof.p));
    EXPECT_EQ(itp.rounding_eqs, made);
}

TEST_F(FpItpRules, EveryFailureMessage) {
    // A value that no labelled system answers to. It gets past the colouring and fails only where
    // a shared hypothesis or lemma has to be treated by the algorithm.
    const auto invalid = static_cast<Interpolator::Algorithm>(7);
    // usual() mentions neither a1 nor b1, so nothing can place this atom on a side.
    const Term* unknown_atom = h.term("(fp.leq a1 b1)");
    // Returns a new node whose reference the caller must hand to a Held or to a parent node.
    auto hyp = [&](const Term* atom) { return new FpIntervalHyp(TheoryLit(atom)); };
    struct Case {
        const char* message;
        std::function<void(FpIntervalInterpolator&)> run;
        Interpolator::Algorithm algorithm;
        bool inlining = false;
    };
    // The first three cases ask for a colour on a fresh interpolator, before any walk has assigned
    // one. The others run a walk on a proof built to reach the one check that gives the message.
    const std::vector<Case> cases = {
        {"uncolored lit", [&](FpIntervalInterpolator& i) { i.color(TheoryLit(atom_a)); },
         Interpolator::MCMILLAN},
        {"uncolored bound", [&](FpIntervalInterpolator& i) { i.color(bound(s0, one)); },
         Interpolator::MCMILLAN},
        {"uncolored proof",
         [&](FpIntervalInterpolator& i) {
             Held p(hyp(atom_a));
             i.color(static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN},
        {"unclassifiable hyp",
         [&](FpIntervalInterpolator& i) {
             Held p(hyp(unknown_atom));
             i.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN},
        {"uncolorable atom in lemma",
         [&](FpIntervalInterpolator& i) {
             Held p(new FpIntervalLemma({FpBoundLit(TheoryLit(unknown_atom, true))}));
             i.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN},
        {"mixed lemma",
         [&](FpIntervalInterpolator& i) {
             Held p(new FpIntervalLemma({FpBoundLit(TheoryLit(atom_a, true)), bound(b0, one)}));
             i.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN},
        {"uncolorable bound in lemma",
         [&](FpIntervalInterpolator& i) {
             Held p(new FpIntervalLemma(
                 {FpBoundLit(TheoryLit(atom_a, true)), bound(h.term("a1"), one)}));
             i.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN},
        {"bad color for hyp",
         [&](FpIntervalInterpolator& i) {
             Held p(hyp(atom_s));
             i.get_interpolant(&sides({atom_s}, {atom_s}), static_cast<FpIntervalProof*>(p.p));
         },
         invalid},
        {"bad color for lemma",
         [&](FpIntervalInterpolator& i) {
             Held p(new FpIntervalLemma({bound(s0, one)}));
             i.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p));
         },
         invalid},
        // A colour outside the three, planted in the maps the walks filled.
        {"bad status for literal in lemma",
         [&](FpIntervalInterpolator& i) {
             auto* lemma = new FpIntervalLemma({bound(a0, one)});
             Held p(lemma);
             // This ordinary run must succeed first: it colours the bound, and the entry is then
             // overwritten. The handler is called directly, so the work stack has to be refilled
             // with the node it is to process.
             i.get_interpolant(&usual(), lemma);
             i.bound_colors[bound(a0, one)] = static_cast<FpIntervalInterpolator::Color>(3);
             i.work_stack.assign(1, lemma);
             i.handle_lemma(lemma);
         },
         Interpolator::MCMILLAN},
        {"bad status for pivot",
         [&](FpIntervalInterpolator& i) {
             auto* lemma = new FpIntervalLemma({bound(a0, one)});
             auto* res = new FpIntervalRes(lemma);
             ++lemma->ref_count;
             res->chain.push_back({bound(a0, one), lemma});
             Held p(res);
             i.get_interpolant(&usual(), res);
             // Clears the result of the resolution alone. Its premise stays cached, so the handler
             // goes on to combine the chain and meets the planted colour of the pivot.
             i.cache[res] = nullptr;
             i.bound_colors[bound(a0, one)] = static_cast<FpIntervalInterpolator::Color>(3);
             i.work_stack.assign(1, res);
             i.handle_res(res);
         },
         Interpolator::MCMILLAN},
        {"bad status hyp",
         [&](FpIntervalInterpolator& i) {
             Held p(hyp(atom_s));
             i.get_interpolant(&sides({atom_s}, {atom_s}), static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN, true},
        {"unknown proof step",
         [&](FpIntervalInterpolator& i) {
             // As the root of a proof a rounding lemma is interpolated by the side of its
             // variable; as a premise inside a resolution it is not an accepted step.
             auto* res = new FpIntervalRes(hyp(atom_a));
             res->chain.push_back({bound(s0, one), new FpRoundingLemma(h.term("ra"))});
             Held p(res);
             i.get_interpolant(&usual(), res);
         },
         Interpolator::MCMILLAN},
        // Inlining would take a missing proof for one without hypotheses.
        {"unknown proof step",
         [&](FpIntervalInterpolator& i) { i.get_interpolant(&usual(), nullptr); },
         Interpolator::MCMILLAN, true},
        {"uncolorable rounding variable",
         [&](FpIntervalInterpolator& i) {
             // Neither side of usual() mentions rb, so the variable has no side.
             Held p(new FpRoundingLemma(h.term("rb")));
             i.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p));
         },
         Interpolator::MCMILLAN},
    };
    for (const Case& c : cases) {
        FpIntervalInterpolator itp(tm, c.inlining, c.algorithm);
        EXPECT_EQ(message_of([&] { c.run(itp); }), c.message);
        // The interpolator stays usable: an A hypothesis of an A atom.
        Held p(hyp(atom_a));
        // usual() is called again because the case may have installed other sides. The atom
        // belongs to A alone, so the answer is false even with the invalid algorithm and with
        // inlining on.
        EXPECT_EQ(itp.get_interpolant(&usual(), static_cast<FpIntervalProof*>(p.p)),
                  tm->make_false())
            << c.message;
    }
}

} // namespace

namespace {

// Runs in a fresh directory under /tmp and goes back on exit.
class InScratchDir {
public:
    // Uses EXPECT throughout, since the ASSERT macros return from the function and cannot be used
    // in a constructor.
    InScratchDir() {
        char buf[4096];
        EXPECT_NE(getcwd(buf, sizeof buf), nullptr);
        old_ = buf;
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char templ[] = "/tmp/fpitp_dump_XXXXXX";
        EXPECT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    ~InScratchDir() {
        // Goes back first, so that the process is not left inside a directory that is being
        // removed.
        EXPECT_EQ(chdir(old_.c_str()), 0);
        const std::string rm = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }
    InScratchDir(const InScratchDir&) = delete;
    InScratchDir& operator=(const InScratchDir&) = delete;

private:
    std::string old_;
    std::string dir_;
};

// A file that cannot be opened reads as an empty string, so the searches for text below fail for a
// dump that was not written.
std::string read_file(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// lstat looks at the link itself, where stat would report on its target.
bool is_link(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The debugging dumps write their files in the working directory; a link
// planted under a dump's name is neither followed nor replaced.
TEST(FpItpDumps, PlantedLinksAreNotFollowed) {
    // Comes first, so every file lands in the scratch directory and the directory goes away last.
    InScratchDir scratch;
    Harness h({}, TinyFormat{3, 2}, Harness::FOUR_NAMED);
    std::vector<Literal> a;
    std::vector<Literal> b;
    // A says 2 <= a0 <= s0 and the literals of B below say s0 < b0 <= 1, so s0 would have to be at
    // least 2 and less than 1.
    for (const char* t : {"(fp.leq (fp #b0 #b100 #b00) a0)", "(fp.leq a0 s0)"}) {
        Literal l;
        ASSERT_TRUE(to_literal(h, h.parse(t), l));
        a.push_back(l);
    }
    for (const char* t : {"(fp.lt s0 b0)", "(fp.leq b0 (fp #b0 #b011 #b00))"}) {
        Literal l;
        ASSERT_TRUE(to_literal(h, h.parse(t), l));
        b.push_back(l);
    }
    const Refutation refutation(h.tm(), a, b);
    FpIntervalProof* root = refutation.root();
    ASSERT_NE(root, nullptr);
    Classifier c(h, a, b);
    FpIntervalInterpolator itp(h.tm(), false, Interpolator::MCMILLAN);
    const Term* i = itp.get_interpolant(c.theory.get(), root);

    { std::ofstream("target") << "keep"; }
    ASSERT_EQ(symlink("target", "a_impl_itp_1.smt2"), 0);
    ASSERT_EQ(symlink("target", "query.smt2"), 0);
    // The first call uses the number 1, so its file for A meets the planted link, while its file
    // for B has a free name and must still be written.
    itp.debug_dump_interpolation_check(root, i);
    itp.debug_dump_interpolation_query(root, "query.smt2");
    // Following either link would have overwritten this text. The two checks after it show that
    // the links were not replaced by plain files.
    EXPECT_EQ(read_file("target"), "keep");
    EXPECT_TRUE(is_link("a_impl_itp_1.smt2"));
    EXPECT_TRUE(is_link("query.smt2"));

    // The files that could be written, numbered per call.
    const std::string b1 = read_file("b_and__itp_1.smt2");
    EXPECT_NE(b1.find("(assert "), std::string::npos);
    EXPECT_NE(b1.find("(check-sat)\n"), std::string::npos);
    // The number goes up with each call, even though one file of the first call could not be
    // written, so this call finds both names free.
    itp.debug_dump_interpolation_check(root, i);
    EXPECT_NE(read_file("a_impl_itp_2.smt2").find("(check-sat)\n"), std::string::npos);
    itp.debug_dump_interpolation_query(root, "query2.smt2");
    const std::string q = read_file("query2.smt2");
    EXPECT_NE(q.find("(check-sat)\n(get-interpolant (.g1))\n"), std::string::npos) << q;
}

} // namespace

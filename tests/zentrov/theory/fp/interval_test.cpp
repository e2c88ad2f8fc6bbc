// Value intervals, split points, bound elements, the domain's order and
// clause reduction, constraint texts and the bounds trail.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/theory/fp/fpintervalproof.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

using namespace fptesting;
using zent::l_False;
using zent::l_True;
using zent::l_Undef;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using zent::fp::FpBoundElement;
using zent::fp::FpBoundLit;
using zent::fp::FpBoundsTrail;
using zent::fp::FpIntervalDomain;
using zent::fp::FpIntervalLemma;
using zent::fp::FpIntervalProof;
using zent::fp::FpIntervalProofManager;
using zent::fp::FpIntervalRes;
using zent::fp::FpTLitConstraint;
using zent::fp::packed_eq;
using zent::fp::packed_lt;
namespace utils = zent::fp::utils;

// Builds v as the fraction (v * 64) / 64, so 1.5 becomes 96/64, and then rounds it to nearest even
// in f. The cast to long truncates: anything finer than 1/64 is lost, and a negative zero turns
// into plain zero. Tests that need -0 therefore call self_zero(true) instead.
IEEEFloat num(double v, const IEEEFloat::format& f = F32) {
    return IEEEFloat::from_number(QNumber(static_cast<long>(v * 64), 64), f, IEEEFloat::RNE);
}

TEST(FpValueInterval, StatesAndText) {
    TermManager tm;
    const Term* x = fp_var(tm, "x", F32);
    FpValueInterval none;
    EXPECT_EQ(none.to_str(), "[EMPTY]");
    // An interval that was never initialised answers l_Undef, just as a fresh one does. The two
    // can be told apart by their text, not by get_nan.
    EXPECT_EQ(none.get_nan(), l_Undef);
    EXPECT_FALSE(none.singleton());

    FpValueInterval fresh;
    fresh.init(tm, x);
    IEEEFloat nan(F32, IEEEFloat::RNE);
    nan.self_nan();
    IEEEFloat inf(F32, IEEEFloat::RNE);
    inf.self_inf(false);
    // A variable starts with the whole format, from NaN, the lowest value in the packed order, up
    // to +inf. The number after the bracket is 1 here and reaches 3 below, once two more bounds
    // have been pushed.
    EXPECT_EQ(fresh.to_str(), "[" + nan.to_str() + ":" + inf.to_str() + "]1");
    EXPECT_EQ(fresh.get_nan(), l_Undef);
    EXPECT_FALSE(fresh.singleton());

    FpValueInterval numeral;
    // A numeral gets its own value as both bounds, so it is a singleton from the start and its NaN
    // status is already decided.
    numeral.init(tm, tm.make_fp_bits_number(num(1.5).get_bits(), 3, 2));
    EXPECT_TRUE(numeral.singleton());
    EXPECT_EQ(numeral.get_nan(), l_False);
    EXPECT_TRUE(packed_eq(numeral.lower(), num(1.5)));

    FpValueInterval only_nan = fresh;
    // Bounds are stacks whose last entry is the current one, and each push is paired with an entry
    // in infos that tells which stack grew. With NaN as upper bound as well, the interval holds
    // nothing but NaN.
    only_nan.uppers.push_back(nan);
    only_nan.infos.push_back(FpValueInterval::INFO_UPPER);
    EXPECT_EQ(only_nan.get_nan(), l_True);
    // An emptied interval is not NaN even though its lower bound is.
    FpValueInterval emptied = fresh;
    // A lower bound of 2 against an upper bound of 1 crosses the interval. The NaN from fresh is
    // still at the bottom of the lower stack but is no longer the current bound.
    emptied.lowers.push_back(num(2));
    emptied.infos.push_back(FpValueInterval::INFO_LOWER);
    emptied.uppers.push_back(num(1));
    emptied.infos.push_back(FpValueInterval::INFO_UPPER);
    EXPECT_EQ(emptied.get_nan(), l_False);
    EXPECT_EQ(emptied.to_str().back(), '3');
}

TEST(FpSplitPoints, ExamplesOfBothFunctions) {
    const Values v(F32);
    // Positions in v.all follow the packed order: NaN at 0, -inf at 1, and +inf last.
    IEEEFloat nan = v.all[0];
    IEEEFloat minf = v.all[1];
    IEEEFloat maxfin = IEEEFloat::max_value(F32);
    IEEEFloat neg_maxfin = maxfin;
    neg_maxfin.self_neg();
    IEEEFloat half_neg = IEEEFloat::from_number(QNumber(-7), F32, IEEEFloat::RNE); // -maxfin/2
    IEEEFloat pinf = v.all[v.size() - 1];
    IEEEFloat pz(F32, IEEEFloat::RNE);
    IEEEFloat nz = pz;
    nz.self_zero(true);
    struct Case {
        const char* name;
        // packed is the expected result of pick_mid_packed(a, b) and avg that of pick_mid_avg(a,
        // b). They are compared with packed_eq, which tells -0 from +0; several rows differ in
        // nothing but that sign.
        IEEEFloat a, b, packed, avg;
    };
    // The packed midpoint counts steps between representable values: 1, 1.25, 1.5, 1.75, 2 puts
    // 1.5 in the middle. Equal arguments move one step up, so (-0, -0) gives +0, while (+inf,
    // +inf) has no step left and stays where it is.
    const Case cases[] = {
        {"-x, +x", num(-2), num(2), pz, nz},
        {"-0, +0", nz, pz, pz, nz},
        {"NaN, -inf", nan, minf, minf, minf},
        {"1, 2", num(1), num(2), num(1.5), num(1.5)},
        {"2, 1", num(2), num(1), num(1.5), num(1.5)},
        {"-inf, +inf", minf, pinf, pz, pz},
        {"+inf, +inf", pinf, pinf, pinf, pz},
        {"-0, -0", nz, nz, pz, nz},
        {"maxfin, -maxfin", maxfin, neg_maxfin, pz, half_neg},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(packed_eq(utils::pick_mid_packed(c.a, c.b), c.packed))
            << c.name << ": " << utils::pick_mid_packed(c.a, c.b).to_str();
        EXPECT_TRUE(packed_eq(utils::pick_mid_avg(c.a, c.b), c.avg))
            << c.name << ": " << utils::pick_mid_avg(c.a, c.b).to_str();
    }
}

// Every pair of (3,2) in both orders: no exception, and a point between
// distinct arguments in the packed order.
TEST(FpSplitPoints, EveryPairLiesBetween) {
    const Values v(F32);
    for (int i = 0; i < v.size(); ++i)
        for (int j = 0; j < v.size(); ++j) {
            const IEEEFloat& a = v.all[i];
            const IEEEFloat& b = v.all[j];
            // The arguments come in both orders, so the limits are sorted by position before the
            // result is compared with them.
            const int lo = std::min(i, j);
            const int hi = std::max(i, j);
            const int p = v.index(utils::pick_mid_packed(a, b));
            // For an ascending pair of one sign the lower end is excluded. Neighbours at positions
            // 4 and 5 must give 5, so that cutting into [lo, p - 1] and [p, hi] leaves a value on
            // both sides. Pairs of mixed sign, or in descending order, get the weaker check below.
            if (i < j && a.get_sign() == b.get_sign()) {
                EXPECT_TRUE(lo < p && p <= hi) << a.to_str() << " " << b.to_str();
            } else if (i != j) {
                EXPECT_TRUE(lo <= p && p <= hi) << a.to_str() << " " << b.to_str();
            } else {
                // With equal arguments the point is the next position, held at the last one:
                // position 4 gives 5, and +inf gives itself.
                EXPECT_EQ(p, std::min(i + 1, v.size() - 1)) << a.to_str();
            }
            // The average is computed and looked up for all pairs, so an exception is noticed even
            // for those whose position is not checked below.
            const IEEEFloat avg = utils::pick_mid_avg(a, b);
            const int q = v.index(avg);
            if (i != j && !a.is_nan() && !b.is_nan() && !(a.is_zero() && b.is_zero()) &&
                !(a.is_inf() && b.is_inf())) {
                EXPECT_TRUE(lo <= q && q <= hi)
                    << a.to_str() << " " << b.to_str() << " -> " << avg.to_str();
            }
        }
}

TEST(FpSplitPoints, TerminalTerms) {
    TermManager tm;
    const Term* x = fp_var(tm, "x", F32);
    const Term* sum = tm.make_fp_add(tm.make_fprounding_even(), x, x);
    const Term* one = tm.make_fp_bits_number(num(1).get_bits(), 3, 2);
    // The condition and one branch contain sum, which is no terminal itself, yet the ite as a
    // whole counts as one.
    const Term* ite = tm.make_term_ite(tm.make_fp_lt(x, sum), sum, x);
    EXPECT_TRUE(utils::is_terminal(tm, x, true));
    EXPECT_TRUE(utils::is_terminal(tm, ite, true));
    EXPECT_FALSE(utils::is_terminal(tm, sum, false));
    // The last argument decides about numerals: the same term is terminal with false and not with
    // true.
    EXPECT_TRUE(utils::is_terminal(tm, one, false));
    EXPECT_FALSE(utils::is_terminal(tm, one, true));
}

struct FpDomainTest : ::testing::Test {
    FpDomainTest() : domain(&tm) {
        t = fp_var(tm, "t", F32);
        u = fp_var(tm, "u", F32);
    }
    // The sign of the literal carries the direction: a negated literal is a lower bound, term >=
    // v, and a positive one an upper bound, term <= v.
    const FpBoundElement* geq(const Term* term, double v) {
        return domain.new_element(TheoryLit(term, true), num(v));
    }
    const FpBoundElement* leq(const Term* term, double v) {
        return domain.new_element(TheoryLit(term, false), num(v));
    }
    // tm has to stay declared ahead of domain. Members are constructed in this order and destroyed
    // in reverse, so the manager that domain points to outlives it.
    TermManager tm;
    FpIntervalDomain domain;
    const Term* t;
    const Term* u;
};

TEST_F(FpDomainTest, Implication) {
    const FpBoundElement* a = geq(t, 1);
    struct Case {
        const FpBoundElement* a;
        const FpBoundElement* b;
        bool implies;
    };
    // Both zeros are built by hand because num cannot produce -0. In the packed order -0 lies
    // directly below +0, so t >= +0 implies t >= -0 but not the other way round.
    IEEEFloat nz(F32, IEEEFloat::RNE);
    nz.self_zero(true);
    const FpBoundElement* t_geq_pz =
        domain.new_element(TheoryLit(t, true), IEEEFloat(F32, IEEEFloat::RNE));
    const FpBoundElement* t_geq_nz = domain.new_element(TheoryLit(t, true), nz);
    // leq(a, b) asks whether a implies b. Among lower bounds on one term the larger value is the
    // stronger, so t >= 1 implies t >= 0.5; among upper bounds it is the smaller. Bounds on
    // different terms or in different directions do not imply each other.
    const Case cases[] = {
        {&domain.bottom, a, true},
        {a, &domain.top, true},
        {&domain.bottom, &domain.top, true},
        {&domain.top, a, false},
        {a, geq(u, 1), false},
        {a, leq(t, 1), false},
        {a, a, true},
        {a, geq(t, 0.5), true},
        {geq(t, 0.5), a, false},
        {leq(t, 0.5), leq(t, 1), true},
        {leq(t, 1), leq(t, 0.5), false},
        {t_geq_pz, t_geq_nz, true},
        {t_geq_nz, t_geq_pz, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(domain.leq(c.a, c.b), c.implies) << c.a->to_str() << " " << c.b->to_str();
}

// The (dropped, kept) literal pairs that remove_redundant rewrote the
// manager's current proof with, oldest first.
std::vector<std::pair<FpBoundLit, FpBoundLit>> redundancy_steps(FpIntervalProofManager& pm,
                                                                const FpIntervalProof* start) {
    std::vector<std::pair<FpBoundLit, FpBoundLit>> steps;
    const FpIntervalProof* p = pm.current_proof;
    // Walks from the newest proof back to start by pointer identity. Each step must resolve the
    // previous proof with a two-literal lemma (~dropped or kept), which says that dropped implies
    // kept. A proof of another shape yields an empty list, which fails the size checks of the
    // callers.
    while (p != start) {
        const auto* r = dynamic_cast<const FpIntervalRes*>(p);
        const auto* l = r ? dynamic_cast<const FpIntervalLemma*>(r->first) : nullptr;
        if (!l || r->chain.size() != 1 || l->lits.size() != 2)
            return {};
        // The pivot is the dropped literal itself. For t >= 2 replaced by t >= 1 the lemma reads
        // ~(t >= 2) or t >= 1, and the pivot is t >= 2.
        EXPECT_EQ(r->chain[0].first, ~l->lits[0]);
        // The walk meets the newest step first, so inserting at the front restores the order in
        // which the steps were made.
        steps.insert(steps.begin(), {~l->lits[0], l->lits[1]});
        p = r->chain[0].second;
    }
    return steps;
}

TEST_F(FpDomainTest, RemoveRedundant) {
    FpIntervalProofManager pm(&tm, &domain);
    // This lemma serves as an anchor for redundancy_steps. Its bounds are on u and take no part in
    // the steps checked below.
    FpIntervalProof* start = pm.new_tlemma(geq(u, 0), geq(u, -1));
    pm.current_proof = start;
    std::vector<const FpBoundElement*> clause = {geq(t, 2), geq(t, 1), leq(t, 5), leq(u, 3)};
    // The clause is a disjunction, so the stronger bound is the superfluous one: t >= 2 or t >= 1
    // says no more than t >= 1. The expected list is taken before the call, which edits clause in
    // place, and the survivors keep their order.
    const std::vector<const FpBoundElement*> expected = {clause[1], clause[2], clause[3]};
    domain.remove_redundant(clause, &pm);
    EXPECT_EQ(clause, expected);
    const auto steps = redundancy_steps(pm, start);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].first, pm.make_pivot_lit(geq(t, 2), false));
    EXPECT_EQ(steps[0].second, pm.make_pivot_lit(geq(t, 1), false));

    // A new anchor, so that the step recorded above is not counted again.
    FpIntervalProof* again = pm.current_proof;
    // Two equal bounds imply each other. Both stay in the clause, while the proof still gains one
    // step that rewrites one into the other.
    std::vector<const FpBoundElement*> equal = {geq(t, 1), geq(t, 1)};
    const auto both = equal;
    domain.remove_redundant(equal, &pm);
    EXPECT_EQ(equal, both);
    const auto twice = redundancy_steps(pm, again);
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].first, pm.make_pivot_lit(both[1], false));
    EXPECT_EQ(twice[0].second, pm.make_pivot_lit(both[0], false));

    std::vector<const FpBoundElement*> none;
    // Without a proof manager the clause is reduced in the same way and no steps are recorded. An
    // empty clause is accepted.
    domain.remove_redundant(none, nullptr);
    EXPECT_TRUE(none.empty());
    // Of two upper bounds the larger value is the weaker, so t <= 4 is kept.
    std::vector<const FpBoundElement*> plain = {leq(t, 1), leq(t, 4)};
    domain.remove_redundant(plain, nullptr);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(packed_eq(plain[0]->value, num(4)));
}

TEST_F(FpDomainTest, Texts) {
    const std::unique_ptr<zent::fp::FpBoundsConstraint> empty(domain.get_constraint({}));
    EXPECT_EQ(empty->to_str(), "C[ ]");
    const std::unique_ptr<zent::fp::FpBoundsConstraint> two(
        domain.get_constraint({geq(t, 1), leq(u, 3)}));
    EXPECT_EQ(two->to_str(),
              "C[ MI(t >= " + num(1).to_str() + ") MI(u <= " + num(3).to_str() + ") ]");
    const Term* atom = tm.make_fp_lt(t, u);
    EXPECT_EQ(FpTLitConstraint(TheoryLit(atom, true)).to_str(),
              "C[ !" + atom->to_str() + "{" + std::to_string(atom->get_id()) + "} ]");
    // top and bottom carry no term and a default value, so their texts are equal. Code that must
    // tell them apart has to compare addresses, not texts.
    EXPECT_EQ(domain.top.to_str(), "MI(<NULL> <= " + IEEEFloat().to_str() + ")");
    EXPECT_EQ(domain.bottom.to_str(), domain.top.to_str());
}

TEST_F(FpDomainTest, TrailEdgeCases) {
    FpBoundsTrail trail(domain);
    const Values v(F32);
    // -inf sits one position above NaN, so this weakest of the real lower bounds does nothing but
    // rule NaN out.
    trail.push(domain.new_element(TheoryLit(t, true), v.all[1])); // t >= -inf
    EXPECT_EQ(trail.get_interval(t).get_nan(), l_False);
    // An upper bound of NaN, the lowest position, leaves no other value for u.
    trail.push(domain.new_element(TheoryLit(u, false), v.all[0]));
    EXPECT_EQ(trail.get_interval(u).get_nan(), l_True);
    trail.push(geq(t, -1000)); // rounds to -inf: not tighter
    // A push that does not tighten the interval adds no entry to changed, so the third push leaves
    // the count at two.
    EXPECT_EQ(trail.changed.size(), 2u);
    trail.push(leq(t, 1));
    trail.push(geq(t, 2));
    EXPECT_EQ(trail.conflict, t);
    // Takes back t >= 2 alone. The conflict disappears with it, while the earlier t <= 1 remains
    // the upper bound.
    trail.pop();
    EXPECT_EQ(trail.conflict, nullptr);
    EXPECT_TRUE(packed_eq(trail.get_interval(t).upper(), num(1)));
    const Term* one = tm.make_fp_bits_number(num(1).get_bits(), 3, 2);
    // The numeral was never pushed on the trail; asking for its interval is enough to get the one
    // built from its value.
    EXPECT_TRUE(trail.get_interval(one).singleton());
}

// Random pushes and pops against intervals recomputed from the elements left.
TEST_F(FpDomainTest, TrailUndoesExactly) {
    const Values v(F32);
    const Term* terms[] = {t, u};
    FpBoundsTrail trail(domain);
    // The fixed seed makes each run repeat the same sequence, so the step number printed on
    // failure identifies the case.
    std::mt19937 rng(5);
    for (int step = 0; step < 3000; ++step) {
        if (!trail.elements.empty() && rng() % 3 == 0) {
            trail.pop();
            // A conflicting push is undone at the end of its own step, so no pop made here can
            // leave a conflict behind.
            EXPECT_EQ(trail.conflict, nullptr);
        } else {
            const Term* term = terms[rng() % 2];
            const bool lower = rng() % 2;
            trail.push(domain.new_element(TheoryLit(term, lower), v.all[rng() % v.size()]));
            const FpValueInterval& iv = trail.get_interval(term);
            // The trail had no conflict before this push, so a conflict now must come from this
            // term, and exactly when its interval became empty.
            EXPECT_EQ(trail.conflict != nullptr, iv.is_empty());
        }
        // Both terms are recomputed after each step, which also shows whether a change to one
        // disturbed the other.
        for (const Term* term : terms) {
            int lo = 0;
            int hi = v.size() - 1;
            // Starting from the whole format, the largest lower and the smallest upper position
            // are collected. Lower bounds at 3 and 7 with an upper bound at 5 give (7, 5): crossed
            // bounds are compared like any others.
            for (const FpBoundElement* e : trail.elements) {
                if (e->get_term() != term)
                    continue;
                if (e->is_lower())
                    lo = std::max(lo, v.index(e->value));
                else
                    hi = std::min(hi, v.index(e->value));
            }
            const auto range = v.range(trail.get_interval(term));
            ASSERT_EQ(range, std::make_pair(lo, hi)) << step;
        }
        // The conflict is removed only after the comparison, so empty intervals are checked as
        // well. Left in place, it would break the assumption of the next step that the trail is
        // free of conflict.
        if (trail.conflict)
            trail.pop();
    }
    while (!trail.elements.empty())
        trail.pop();
}

} // namespace

// Every projection against brute force over the formats (3,2) and (2,3):
// after a projection, each interval still holds the value its term takes in
// every solution of the constraint within the given intervals, under every
// rounding mode the rounding term may have, and no interval grows. Exact
// evaluation is checked against the operation tables.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/theory/fp/fpicp.h"
#include "zentrov/theory/fp/fpintervaldomain.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using namespace fptesting;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using zent::fp::FpIcp;
using zent::fp::FpIntervalDomain;
using zent::fp::FpValueElement;

// Checks interval projections by enumerating small formats instead of reasoning about them. The
// fixture numbers the values of a format, so an interval becomes a pair of positions, and
// tabulates arithmetic results as positions too. Each test loads start intervals into a fresh
// element, hands it over with start(), runs one projection and reads the outcome back through
// icp.domain(). It then walks the value combinations of the start intervals, skips those that
// violate the constraint and requires the others to survive. The enum selects what a projection
// can learn about rounding: a literal mode, a variable with no value, or a variable whose value
// was recorded beforehand.
enum class RmKind { Constant, Unknown, Recorded };

// A projection only narrows: the interval after it is empty or lies within
// the positions [before.first, before.second] it had.
bool icp_narrowed(const Values& v, std::pair<int, int> before, const zent::fp::FpValueInterval& after) {
    // Emptiness is tested first because an empty interval has no end positions to compare. It
    // counts as narrowed here; whether emptying was justified is decided by the solution checks in
    // the tests.
    if (after.is_empty())
        return true;
    // Both ends are inclusive. With before = (4, 9), an interval at positions 5 to 9 passes, while
    // 3 to 9 fails on its lower end even though its upper end did not move.
    const std::pair<int, int> r = v.range(after);
    return before.first <= r.first && r.second <= before.second;
}

// Googletest builds a new fixture for every test and format, so recorded rounding values and
// working domains never leak from one test into another. Within a test they do persist, which is
// why start() and rounding() reset what they use.
struct IcpSoundness : ::testing::TestWithParam<IEEEFloat::format> {
    IcpSoundness() : values(GetParam()), domain(&tm), icp(&logger, domain, true, 1) {
        x = fp_var(tm, "x", values.f);
        y = fp_var(tm, "y", values.f);
        // Two separate rounding variables are needed: rm_rec gets a value through
        // set_rounding_value(), whereas rm_var must stay without one. Sharing a single variable
        // would let a Recorded round leave its mode behind for a later Unknown round.
        rm_var = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
        rm_rec = tm.make_constant(tm.make_symbol("rm_rec", tm.get_fprounding_type()));
        // The index of each constant must equal the number that IEEEFloat uses for the same mode,
        // since m selects rm_const[m] here and is also assigned to a.rm when the tables are
        // filled. A swapped pair would compare a projection with results rounded under another
        // mode.
        rm_const[0] = tm.make_fprounding_even();
        rm_const[1] = tm.make_fprounding_zero();
        rm_const[2] = tm.make_fprounding_plus_inf();
        rm_const[3] = tm.make_fprounding_minus_inf();
        const int n = values.size();
        // The operations are numbered 0 add, 1 subtract, 2 multiply, 3 divide. The arithmetic test
        // repeats this order in its projection rows, its names and its choice of term, so all of
        // them have to change together.
        for (int op = 0; op < 4; ++op)
            for (int m = 0; m < 4; ++m) {
                table[op][m].resize(n * n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        // A copy is taken because the compound operators overwrite their left
                        // operand. That operand also carries the rounding mode, so rm has to be
                        // set before the operation; b stays a reference into the value list.
                        IEEEFloat a = values.all[i];
                        a.rm = m;
                        const IEEEFloat& b = values.all[j];
                        if (op == 0)
                            a += b;
                        else if (op == 1)
                            a -= b;
                        else if (op == 2)
                            a *= b;
                        else
                            a /= b;
                        // Storing the position rather than the value turns the later check into
                        // integer comparisons. With n = 10, the result for operands 2 and 5 is in
                        // slot 2 * 10 + 5 = 25.
                        table[op][m][i * n + j] = values.index(a);
                    }
            }
    }

    // The rounding term of a case and the modes it may have.
    const Term* rounding(RmKind kind, std::mt19937& rng, std::vector<int>& modes) {
        // Drawn before the switch, so every kind consumes one number from the generator, including
        // Unknown, which ignores it.
        const int m = static_cast<int>(rng() % 4);
        switch (kind) {
        case RmKind::Constant:
            modes = {m};
            return rm_const[m];
        case RmKind::Recorded:
            // The value is recorded again on every call, and the test counts on the latest one
            // replacing the earlier one. The mode returned in modes must match it, or the brute
            // force would demand solutions of a different rounding.
            icp.set_rounding_value(rm_rec, static_cast<IEEEFloat::rounding_mode>(m));
            modes = {m};
            return rm_rec;
        default:
            // With no value known, a projection has to keep the solutions of all four modes. If x
            // + y falls into the result interval only when rounding up, that pair must still
            // survive.
            modes = {0, 1, 2, 3};
            return rm_var;
        }
    }

    // Only the address of e is stored, so e must outlive the projection and every later
    // icp.domain() call of that round. Clearing the working domains keeps intervals narrowed by
    // the previous projection from being read as results of the next one.
    void start(FpValueElement& e) {
        icp.element = &e;
        icp.working_domains.clear();
    }

    // Members are initialised in declaration order: domain takes the address of tm, and icp takes
    // logger and domain, so these must come first. Destruction runs in reverse, which removes icp
    // before the objects it was given.
    Values values;
    TermManager tm;
    zent::Logger logger;
    FpIntervalDomain domain;
    FpIcp icp;
    const Term* x;
    const Term* y;
    const Term* rm_var;
    const Term* rm_rec;
    const Term* rm_const[4];
    // Indexed by operation, then mode, then i * n + j for operands all[i] and all[j]. For example,
    // table[3][1] holds quotients rounded toward zero.
    std::vector<int> table[4][4];
};

TEST_P(IcpSoundness, ArithmeticProjectionsKeepEverySolution) {
    using Proj = FpIcp::Projection;
    // Column 0 projects onto the result, columns 1 and 2 onto the operands. The exactness check
    // further down relies on the direct projection being column 0.
    const Proj projs[4][3] = {
        {&FpIcp::proj_add_direct, &FpIcp::proj_add_inv1, &FpIcp::proj_add_inv2},
        {&FpIcp::proj_sub_direct, &FpIcp::proj_sub_inv1, &FpIcp::proj_sub_inv2},
        {&FpIcp::proj_mul_direct, &FpIcp::proj_mul_inv1, &FpIcp::proj_mul_inv2},
        {&FpIcp::proj_div_direct, &FpIcp::proj_div_inv1, &FpIcp::proj_div_inv2}};
    const char* names[4] = {"add", "sub", "mul", "div"};
    // A fixed seed repeats the same generator sequence on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(7);
    const int n = values.size();
    for (int op = 0; op < 4; ++op)
        for (RmKind kind : {RmKind::Constant, RmKind::Unknown, RmKind::Recorded})
            for (int round = 0; round < 400; ++round) {
                std::vector<int> modes;
                const Term* rm = rounding(kind, rng, modes);
                // The term is built anew in each round because the rounding term is one of its
                // arguments and changes with the drawn mode.
                const Term* r = op == 0   ? tm.make_fp_add(rm, x, y)
                                : op == 1 ? tm.make_fp_sub(rm, x, y)
                                : op == 2 ? tm.make_fp_mul(rm, x, y)
                                          : tm.make_fp_div(rm, x, y);
                const auto ix = values.random_interval(rng);
                const auto iy = values.random_interval(rng);
                const auto ir = values.random_interval(rng);
                // The terms in d must be the very pointers used as keys of the element below,
                // since that is how a projection's arguments and result are tied to their
                // intervals.
                FpIcp::ProjData d;
                d.term = r;
                d.first_arg = x;
                d.second_arg = y;
                d.rounding = rm;
                for (int p = 0; p < 3; ++p) {
                    // Each projection starts again from the drawn intervals. Running the three in
                    // sequence on one element would let an early projection remove a value and
                    // hide whether a later one handles it properly.
                    FpValueElement e;
                    e[x] = values.interval(ix.first, ix.second);
                    e[y] = values.interval(iy.first, iy.second);
                    e[r] = values.interval(ir.first, ir.second);
                    start(e);
                    (icp.*projs[op][p])(d);
                    const auto& nx = icp.domain(x);
                    const auto& ny = icp.domain(y);
                    const auto& nr = icp.domain(r);
                    // Taken without an emptiness test, so the check below depends on range()
                    // giving an empty interval a pair that contains no position. Then a wrongly
                    // emptied interval fails for its first solution.
                    const auto rx = values.range(nx);
                    const auto ry = values.range(ny);
                    const auto rr = values.range(nr);
                    EXPECT_TRUE(icp_narrowed(values, ix, nx) && icp_narrowed(values, iy, ny) &&
                                icp_narrowed(values, ir, nr))
                        << names[op] << " projection " << p << " widened: x "
                        << values.interval(ix.first, ix.second) << " -> " << nx << ", y "
                        << values.interval(iy.first, iy.second) << " -> " << ny << ", r "
                        << values.interval(ir.first, ir.second) << " -> " << nr;
                    auto in = [](std::pair<int, int> range, int i) {
                        return range.first <= i && i <= range.second;
                    };
                    for (int i = ix.first; i <= ix.second; ++i)
                        for (int j = iy.first; j <= iy.second; ++j)
                            for (int m : modes) {
                                // A triple counts as a solution only if the rounded result lies in
                                // the start interval of r. With ir = (10, 12), k = 9 is skipped,
                                // while k = 11 obliges the projection to keep i in x, j in y and
                                // 11 in r.
                                const int k = table[op][m][i * n + j];
                                if (k < ir.first || k > ir.second)
                                    continue;
                                const bool kept = in(rx, i) && in(ry, j) && in(rr, k);
                                // ASSERT leaves the test at the first lost solution, which avoids
                                // a flood of messages from one faulty projection; the widening
                                // check uses EXPECT and lets the run go on.
                                ASSERT_TRUE(kept)
                                    << names[op] << " projection " << p << " mode " << m
                                    << " dropped x=" << values.all[i].to_str()
                                    << " y=" << values.all[j].to_str()
                                    << " r=" << values.all[k].to_str() << "\n x "
                                    << values.interval(ix.first, ix.second) << " -> " << nx
                                    << "\n y " << values.interval(iy.first, iy.second) << " -> "
                                    << ny << "\n r " << values.interval(ir.first, ir.second)
                                    << " -> " << nr;
                            }
                    // Single arguments under a known mode: the exact value.
                    if (p == 0 && modes.size() == 1 && ix.first == ix.second &&
                        iy.first == iy.second && ir.first != ir.second) {
                        // Soundness alone would accept a direct projection that never narrows, so
                        // this case also demands precision. A result interval that starts as a
                        // single value is left out because it would be a singleton without any
                        // work.
                        const int k = table[op][modes[0]][ix.first * n + iy.first];
                        // If the exact result lies outside the start interval, there is no
                        // solution and no value to compare with.
                        if (k >= ir.first && k <= ir.second) {
                            EXPECT_TRUE(nr.singleton() &&
                                        zent::fp::packed_eq(nr.lower(), values.all[k]))
                                << names[op] << " " << values.all[ix.first].to_str() << " "
                                << values.all[iy.first].to_str() << " gives " << nr;
                        }
                    }
                }
            }
}

TEST_P(IcpSoundness, PredicateProjectionsKeepEverySolution) {
    using Proj = FpIcp::Projection;
    struct Case {
        const char* name;
        Proj arg1;
        Proj arg2;
        std::function<bool(const IEEEFloat&, const IEEEFloat&)> holds;
    };
    // Two notions of equality need separate oracles: IEEE equality holds between +0 and -0 and
    // fails for NaN against itself, while the eq cases compare with packed_eq.
    auto ieee_eq = [](const IEEEFloat& a, const IEEEFloat& b) { return a == b; };
    auto same = [](const IEEEFloat& a, const IEEEFloat& b) { return zent::fp::packed_eq(a, b); };
    auto lt = [](const IEEEFloat& a, const IEEEFloat& b) { return a < b; };
    auto le = [](const IEEEFloat& a, const IEEEFloat& b) { return a <= b; };
    // Negation is taken on the truth value, not by swapping the comparison. NaN < 1 is false, so
    // "not lt" holds for that pair and its projections must keep NaN, which a rewrite to >= would
    // lose. The function is captured by value because the returned closure outlives the parameter.
    auto negate = [](std::function<bool(const IEEEFloat&, const IEEEFloat&)> f) {
        return [f](const IEEEFloat& a, const IEEEFloat& b) { return !f(a, b); };
    };
    const Case cases[] = {
        {"eq", &FpIcp::proj_eq_arg1, &FpIcp::proj_eq_arg2, same},
        {"not eq", &FpIcp::proj_eq_neg_arg1, &FpIcp::proj_eq_neg_arg2, negate(same)},
        {"fpeq", &FpIcp::proj_fpeq_arg1, &FpIcp::proj_fpeq_arg2, ieee_eq},
        {"not fpeq", &FpIcp::proj_fpeq_neg_arg1, &FpIcp::proj_fpeq_neg_arg2, negate(ieee_eq)},
        {"lt", &FpIcp::proj_lt_arg1, &FpIcp::proj_lt_arg2, lt},
        {"not lt", &FpIcp::proj_lt_neg_arg1, &FpIcp::proj_lt_neg_arg2, negate(lt)},
        {"le", &FpIcp::proj_le_arg1, &FpIcp::proj_le_arg2, le},
        {"not le", &FpIcp::proj_le_neg_arg1, &FpIcp::proj_le_neg_arg2, negate(le)},
    };
    std::mt19937 rng(11);
    const int n = values.size();
    for (const Case& c : cases) {
        // The truth of each pair is computed once per case and then looked up in all 600 rounds
        // for both projections.
        std::vector<char> truth(n * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                truth[i * n + j] = c.holds(values.all[i], values.all[j]);
        for (int round = 0; round < 600; ++round) {
            const auto ix = values.random_interval(rng);
            const auto iy = values.random_interval(rng);
            // A predicate has no result interval and no rounding, so only the two arguments are
            // filled in.
            FpIcp::ProjData d;
            d.first_arg = x;
            d.second_arg = y;
            // Both intervals are checked after either projection: one aimed at the first argument
            // must not drop solutions from the second.
            for (Proj proj : {c.arg1, c.arg2}) {
                FpValueElement e;
                e[x] = values.interval(ix.first, ix.second);
                e[y] = values.interval(iy.first, iy.second);
                start(e);
                (icp.*proj)(d);
                const auto rx = values.range(icp.domain(x));
                const auto ry = values.range(icp.domain(y));
                EXPECT_TRUE(icp_narrowed(values, ix, icp.domain(x)) &&
                            icp_narrowed(values, iy, icp.domain(y)))
                    << c.name << " widened: x " << values.interval(ix.first, ix.second) << " -> "
                    << icp.domain(x) << ", y " << values.interval(iy.first, iy.second) << " -> "
                    << icp.domain(y);
                for (int i = ix.first; i <= ix.second; ++i)
                    for (int j = iy.first; j <= iy.second; ++j) {
                        if (!truth[i * n + j])
                            continue;
                        ASSERT_TRUE(rx.first <= i && i <= rx.second && ry.first <= j &&
                                    j <= ry.second)
                            << c.name << " dropped " << values.all[i].to_str() << ", "
                            << values.all[j].to_str() << ": x -> " << icp.domain(x) << ", y -> "
                            << icp.domain(y);
                    }
            }
        }
    }
}

TEST_P(IcpSoundness, ClassificationProjectionsOverEveryInterval) {
    using Proj = FpIcp::Projection;
    struct Case {
        const char* name;
        Proj proj;
        std::function<bool(const IEEEFloat&)> holds;
    };
    const Case cases[] = {
        {"isnan", &FpIcp::proj_isnan, [](const IEEEFloat& v) { return v.is_nan(); }},
        {"not isnan", &FpIcp::proj_isnan_neg, [](const IEEEFloat& v) { return !v.is_nan(); }},
        {"isinf", &FpIcp::proj_isinf, [](const IEEEFloat& v) { return v.is_inf(); }},
        {"not isinf", &FpIcp::proj_isinf_neg, [](const IEEEFloat& v) { return !v.is_inf(); }},
        {"iszero", &FpIcp::proj_iszero, [](const IEEEFloat& v) { return v.is_zero(); }},
        {"not iszero", &FpIcp::proj_iszero_neg, [](const IEEEFloat& v) { return !v.is_zero(); }},
        {"issubnormal", &FpIcp::proj_issubnormal,
         [](const IEEEFloat& v) { return v.is_subnormal(); }},
        {"not issubnormal", &FpIcp::proj_issubnormal_neg,
         [](const IEEEFloat& v) { return !v.is_subnormal(); }},
    };
    const int n = values.size();
    // With a single argument, all n * (n + 1) / 2 nonempty intervals can be tried, so no random
    // draw is needed and every boundary between value classes is met from both sides.
    for (const Case& c : cases)
        for (int lo = 0; lo < n; ++lo)
            for (int hi = lo; hi < n; ++hi) {
                FpIcp::ProjData d;
                d.first_arg = x;
                FpValueElement e;
                e[x] = values.interval(lo, hi);
                start(e);
                (icp.*c.proj)(d);
                EXPECT_TRUE(icp_narrowed(values, {lo, hi}, icp.domain(x)))
                    << c.name << " widened " << values.interval(lo, hi) << " -> " << icp.domain(x);
                for (int i = lo; i <= hi; ++i) {
                    if (!c.holds(values.all[i]))
                        continue;
                    ASSERT_TRUE(values.holds(icp.domain(x), i))
                        << c.name << " dropped " << values.all[i].to_str() << " from "
                        << values.interval(lo, hi) << " -> " << icp.domain(x);
                }
            }
}

TEST_P(IcpSoundness, NegationProjectionsKeepEverySolution) {
    // Negation takes no rounding term, so one term serves all rounds and d.rounding is left unset.
    const Term* r = tm.make_fp_neg(x);
    std::mt19937 rng(13);
    FpIcp::ProjData d;
    d.term = r;
    d.first_arg = x;
    for (int round = 0; round < 3000; ++round) {
        const auto ix = values.random_interval(rng);
        const auto ir = values.random_interval(rng);
        for (FpIcp::Projection proj : {&FpIcp::proj_neg_direct, &FpIcp::proj_neg_inv}) {
            FpValueElement e;
            e[x] = values.interval(ix.first, ix.second);
            e[r] = values.interval(ir.first, ir.second);
            start(e);
            (icp.*proj)(d);
            EXPECT_TRUE(icp_narrowed(values, ix, icp.domain(x)) &&
                        icp_narrowed(values, ir, icp.domain(r)))
                << "negation widened: x " << values.interval(ix.first, ix.second) << " -> "
                << icp.domain(x) << ", r " << values.interval(ir.first, ir.second) << " -> "
                << icp.domain(r);
            for (int i = ix.first; i <= ix.second; ++i) {
                // Copied because self_neg() changes its object, and the shared value list must
                // stay intact for the following rounds.
                IEEEFloat v = values.all[i];
                v.self_neg();
                // Negation is exact, so each x has one result position and no loop over modes is
                // needed. If that position is outside ir, x is no solution and may be dropped.
                const int k = values.index(v);
                if (k < ir.first || k > ir.second)
                    continue;
                ASSERT_TRUE(values.holds(icp.domain(x), i) && values.holds(icp.domain(r), k))
                    << "negation dropped " << values.all[i].to_str() << ": x -> " << icp.domain(x)
                    << ", r -> " << icp.domain(r);
            }
        }
    }
}

// Conversions from this format into every other test format and back.
TEST_P(IcpSoundness, ConversionProjectionsKeepEverySolution) {
    // The list contains both formats of the suite, so each run also converts a format to itself.
    // The pair (4, 3) is at least as wide as either source in both fields, while (2, 2) is
    // narrower in one and forces rounding.
    const IEEEFloat::format targets[] = {{3, 2}, {2, 3}, {4, 3}, {2, 2}};
    std::mt19937 rng(17);
    for (const IEEEFloat::format& g : targets) {
        // The target has its own numbering. Positions in ir and k belong to this object and those
        // in ix to the fixture's values; the same number generally means different values in the
        // two.
        const Values to(g);
        for (RmKind kind : {RmKind::Constant, RmKind::Unknown, RmKind::Recorded})
            for (int round = 0; round < 300; ++round) {
                std::vector<int> modes;
                const Term* rm = rounding(kind, rng, modes);
                const Term* r = tm.make_fp_cast(g.e, g.s, rm, x);
                const auto ix = values.random_interval(rng);
                const auto ir = to.random_interval(rng);
                FpIcp::ProjData d;
                d.term = r;
                d.first_arg = x;
                d.rounding = rm;
                for (FpIcp::Projection proj : {&FpIcp::proj_cast_direct, &FpIcp::proj_cast_inv}) {
                    FpValueElement e;
                    e[x] = values.interval(ix.first, ix.second);
                    e[r] = to.interval(ir.first, ir.second);
                    start(e);
                    (icp.*proj)(d);
                    EXPECT_TRUE(icp_narrowed(values, ix, icp.domain(x)) &&
                                icp_narrowed(to, ir, icp.domain(r)))
                        << "conversion widened: x " << values.interval(ix.first, ix.second)
                        << " -> " << icp.domain(x) << ", r " << to.interval(ir.first, ir.second)
                        << " -> " << icp.domain(r);
                    for (int i = ix.first; i <= ix.second; ++i)
                        for (int m : modes) {
                            IEEEFloat v = values.all[i];
                            // set_format() receives no mode, so the one to round with has to be on
                            // the value before the conversion.
                            v.rm = m;
                            v.set_format(g);
                            const int k = to.index(v);
                            if (k < ir.first || k > ir.second)
                                continue;
                            ASSERT_TRUE(values.holds(icp.domain(x), i) &&
                                        to.holds(icp.domain(r), k))
                                << "conversion to (" << g.e << "," << g.s << ") mode " << m
                                << " dropped " << values.all[i].to_str() << " -> " << v.to_str()
                                << ": x " << values.interval(ix.first, ix.second) << " -> "
                                << icp.domain(x) << ", r " << to.interval(ir.first, ir.second)
                                << " -> " << icp.domain(r);
                        }
                    // A single argument under a known mode: the exact value.
                    if (proj == &FpIcp::proj_cast_direct && modes.size() == 1 &&
                        ix.first == ix.second && !values.all[ix.first].is_nan()) {
                        // As in the arithmetic test, a known mode and a single non-NaN argument
                        // must give exactly the converted value, not merely an interval around it.
                        IEEEFloat v = values.all[ix.first];
                        v.rm = modes[0];
                        v.set_format(g);
                        const int k = to.index(v);
                        // Nothing is required when the converted value misses the start interval,
                        // as the constraint then has no solution.
                        if (ir.first <= k && k <= ir.second) {
                            EXPECT_EQ(to.range(icp.domain(r)), std::make_pair(k, k))
                                << values.all[ix.first].to_str() << " gives " << icp.domain(r);
                        }
                    }
                }
            }
    }
}

// Both formats are small enough for pairs of values to be enumerated in every round. The cost of
// the arithmetic test grows with the square of the number of values, and the tables are rebuilt
// for each test, even those that do not read them.
INSTANTIATE_TEST_SUITE_P(SmallFormats, IcpSoundness,
                         ::testing::Values(IEEEFloat::format(3, 2), IEEEFloat::format(2, 3)));

} // namespace

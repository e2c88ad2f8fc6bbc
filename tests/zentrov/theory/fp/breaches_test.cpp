// Cases where the bounds that the plain rules compute would remove a value
// that the narrowed term takes in a solution; each value must stay.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpicp.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace fptesting;
using zent::Term;
using zent::TermManager;
using zent::fp::FpBoundsTrail;
using zent::fp::FpIcp;
using zent::fp::FpIntervalDomain;
using zent::fp::FpValueElement;

// F32 is a small format here, with 3 exponent and 2 fraction bits. A quotient that doesn't fit is
// rounded to nearest-even: 9 lies half-way between 8 and 10 and becomes 8. The numbers used below,
// such as 5 and 1/4, are exact.
IEEEFloat value(long num, long den, const IEEEFloat::format& f = F32) {
    return IEEEFloat::from_number(QNumber(num, den), f, IEEEFloat::RNE);
}

// GoogleTest builds a new fixture for each test, so terms and solver state never pass from one
// test to another.
struct Breaches : ::testing::Test {
    Breaches() : domain(&tm), icp(&logger, domain, true, 1) {
        x = fp_var(tm, "x", F32);
        y = fp_var(tm, "y", F32);
        nan.self_nan();
        pinf.self_inf(false);
        minf.self_inf(true);
    }
    // Bounds run from NaN, below -inf, up to +inf: [NaN, +inf] is the full range, while [-inf,
    // +inf] leaves NaN out.
    FpValueInterval interval(const IEEEFloat& lo, const IEEEFloat& hi) {
        FpValueInterval iv;
        iv.init(lo.get_format());
        iv.lowers.back() = lo;
        iv.uppers.back() = hi;
        return iv;
    }
    // Compares in the packed order because an IEEE less-than is false whenever NaN takes part,
    // which would make NaN a member of every interval.
    bool holds(const FpValueInterval& iv, const IEEEFloat& v) {
        return !zent::fp::packed_lt(v, iv.lower()) && !zent::fp::packed_lt(iv.upper(), v);
    }

    // Members are initialized in this order, whatever the constructor's list says: domain needs
    // tm, and icp needs logger and domain.
    TermManager tm;
    zent::Logger logger;
    FpIntervalDomain domain;
    FpIcp icp;
    const Term* x;
    const Term* y;
    IEEEFloat nan{F32, IEEEFloat::RNE};
    IEEEFloat pinf{F32, IEEEFloat::RNE};
    IEEEFloat minf{F32, IEEEFloat::RNE};
    IEEEFloat pzero{F32, IEEEFloat::RNE};
};

TEST_F(Breaches, QuotientsAndProductsKeepNaN) {
    struct Case {
        const char* name;
        bool divide;
        IEEEFloat xlo, xhi, ylo, yhi;
    };
    // NaN comes from inf / inf in the first two cases and from 0 / 0 in the third. In the last it
    // comes from 0 * +inf, with 0 strictly inside [-1, 5], so products of the end points alone
    // (-1, 5, -inf, +inf) don't show it.
    const Case cases[] = {
        {"+inf / [1, +inf]", true, pinf, pinf, value(1, 1), pinf},
        {"[1, +inf] / +inf", true, value(1, 1), pinf, pinf, pinf},
        {"[+0, 1] / +0", true, pzero, value(1, 1), pzero, pzero},
        {"[-1, 5] * [1, +inf]", false, value(-1, 1), value(5, 1), value(1, 1), pinf},
    };
    const Term* rm = tm.make_fprounding_even();
    for (const Case& c : cases) {
        const Term* r = c.divide ? tm.make_fp_div(rm, x, y) : tm.make_fp_mul(rm, x, y);
        FpValueElement e;
        e[x] = interval(c.xlo, c.xhi);
        e[y] = interval(c.ylo, c.yhi);
        // The result starts with the full range, so if NaN is missing afterwards, the projection
        // removed it.
        e[r] = interval(nan, pinf);
        icp.element = &e;
        // x and y are the same terms in every case, so intervals left from the previous case must
        // not reach this one.
        icp.working_domains.clear();
        FpIcp::ProjData d;
        d.term = r;
        d.first_arg = x;
        d.second_arg = y;
        d.rounding = rm;
        (icp.*(c.divide ? &FpIcp::proj_div_direct : &FpIcp::proj_mul_direct))(d);
        EXPECT_TRUE(holds(icp.domain(r), nan)) << c.name << ": " << icp.domain(r);
    }
}

// r = x * 0.25 >= -0: x = -(smallest subnormal) gives -0 under nearest-even.
TEST_F(Breaches, ProductRoundingToZeroKeepsItsArgument) {
    const Term* rm = tm.make_fprounding_even();
    const Term* r = tm.make_fp_mul(rm, x, y);
    IEEEFloat nzero = pzero;
    nzero.self_zero(true);
    // Bit pattern 1 is 1/16. The product -1/16 * 1/4 = -1/64 is nearer to zero than to -1/16,
    // hence -0.
    IEEEFloat minus_minsub = IEEEFloat::from_bits(QNumber(1), F32);
    minus_minsub.self_neg();
    FpValueElement e;
    e[x] = interval(minf, pinf);
    e[y] = interval(value(1, 4), value(1, 4));
    e[r] = interval(nzero, pinf);
    icp.element = &e;
    icp.working_domains.clear();
    FpIcp::ProjData d;
    d.term = r;
    d.first_arg = x;
    d.second_arg = y;
    d.rounding = rm;
    // Dividing the bound -0 by 1/4 without allowing for rounding would give x >= -0 and lose
    // -1/16.
    icp.proj_mul_inv1(d);
    EXPECT_TRUE(holds(icp.domain(x), minus_minsub)) << icp.domain(x);
}

// r = 1.0 from x = 1.0625 in (3,4) converted to (3,2) under nearest-even.
TEST_F(Breaches, ConversionIntoCoarserFormatKeepsRoundedArguments) {
    const IEEEFloat::format f34(3, 4);
    const Term* wide = fp_var(tm, "wide", f34);
    const Term* rm = tm.make_fprounding_even();
    const Term* r = tm.make_fp_cast(3, 2, rm, wide);
    FpValueElement e;
    IEEEFloat wnan(f34, IEEEFloat::RNE);
    wnan.self_nan();
    IEEEFloat winf(f34, IEEEFloat::RNE);
    winf.self_inf(false);
    e[wide] = interval(wnan, winf);
    e[r] = interval(value(1, 1), value(1, 1));
    icp.element = &e;
    icp.working_domains.clear();
    FpIcp::ProjData d;
    d.term = r;
    d.first_arg = wide;
    d.rounding = rm;
    icp.proj_cast_inv(d);
    // 0x31 is 0 011 0001, or 1.0625. The neighbours in the coarser format are 1 and 1.25, so it
    // rounds down to 1.
    EXPECT_TRUE(holds(icp.domain(wide), IEEEFloat::from_bits(QNumber(0x31), f34)))
        << icp.domain(wide) << " " << IEEEFloat::from_bits(QNumber(0x31), f34).to_str();
    // 0x34 is 1.25, which the coarser format holds exactly, so it can't give 1. This fails if the
    // projection merely leaves the full range in place.
    EXPECT_FALSE(holds(icp.domain(wide), IEEEFloat::from_bits(QNumber(0x34), f34)))
        << icp.domain(wide);
}

TEST_F(Breaches, BoundsClauses) {
    const zent::fp::FpBoundElement x_geq_1(zent::TheoryLit(x, true), value(1, 1));
    const zent::fp::FpBoundElement y_leq_0(zent::TheoryLit(y, false), pzero);
    const std::unique_ptr<zent::fp::FpBoundsConstraint> clause(
        domain.get_constraint({&x_geq_1, &y_leq_0}));
    // A clause without literals is an empty disjunction: false under any element, and never unit.
    const std::unique_ptr<zent::fp::FpBoundsConstraint> empty(domain.get_constraint({}));
    FpValueElement e;
    // y has no interval: its literal counts as true.
    e[x] = interval(nan, pinf);
    EXPECT_TRUE(icp.check_sat(e, *clause, 1, true));
    EXPECT_FALSE(icp.is_unit(e, clause.get()));
    // Both literals false.
    e[x] = interval(value(-2, 1), value(-1, 1));
    e[y] = interval(value(1, 1), value(2, 1));
    EXPECT_FALSE(icp.check_sat(e, *clause, 1, true));
    EXPECT_FALSE(icp.is_unit(e, clause.get()));
    // One open literal: it is applied.
    e[y] = interval(value(-1, 1), value(2, 1));
    // x in [-2, -1] still refutes x >= 1, while y in [-1, 2] leaves y <= 0 undecided. The check
    // that follows cuts y's upper bound from 2 to 0.
    EXPECT_TRUE(icp.is_unit(e, clause.get()));
    EXPECT_TRUE(icp.check_sat(e, *clause, 1, true));
    EXPECT_TRUE(zent::fp::packed_eq(icp.domain(y).upper(), pzero));
    EXPECT_FALSE(icp.check_sat(e, *empty, 1, true));
    EXPECT_FALSE(icp.is_unit(e, empty.get()));
}

TEST_F(Breaches, DebugDumpListsLeaves) {
    FpBoundsTrail trail(domain);
    const Term* sum = tm.make_fp_add(tm.make_fprounding_even(), x, y);
    const Term* one = tm.make_fp_bits_number(value(1, 1).get_bits(), 3, 2);
    // The terms are entered with y before x, yet the dump is expected to list x first, so its
    // order isn't that of entry.
    for (const Term* t : {sum, one, y, x})
        trail.get_interval(t);
    testing::internal::CaptureStdout();
    trail.debug_dump(true);
    const std::string leaves = testing::internal::GetCapturedStdout();
    // The exact match also shows that the numeral is left out along with the sum, though it has no
    // arguments.
    EXPECT_EQ(leaves, "BEGIN VALUE DOMAIN\n x := " + trail.get_interval(x).to_str() +
                          "\n y := " + trail.get_interval(y).to_str() + "\nEND VALUE DOMAIN\n");
    // GoogleTest allows one stdout capture at a time, so the first must have been fetched before
    // this one starts.
    testing::internal::CaptureStdout();
    trail.debug_dump(false);
    const std::string all = testing::internal::GetCapturedStdout();
    EXPECT_NE(all.find(one->to_shallow_str()), std::string::npos);
    EXPECT_NE(all.find(sum->to_shallow_str()), std::string::npos);
}

} // namespace

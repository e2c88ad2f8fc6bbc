// Exact results of projections on the documented examples.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/theory/fp/fpicp.h"

#include <gtest/gtest.h>

namespace {

using namespace fptesting;
using zent::Term;
using zent::TermManager;
using zent::fp::FpIcp;
using zent::fp::FpIntervalDomain;
using zent::fp::FpValueElement;

// Checks projections of FpIcp against exact expected intervals, written as readable value names
// and compared as positions in the ordered value list v. The fixture turns names into positions; a
// table then gives each case its projection, the starting intervals and the term to look at
// afterwards. Each case runs alone: its intervals go into a new element, the projection is called
// once through a member pointer, and the resulting domain is turned back into positions.
struct ProjectionExamples : ::testing::Test {
    ProjectionExamples() : v(F32), domain(&tm), icp(&logger, domain, true, 1) {
        x = fp_var(tm, "x", F32);
        y = fp_var(tm, "y", F32);
    }
    // Position of a named value: "nan", "-inf", "+inf", "-0", "+0",
    // "minsub", "-minsub", "maxsub", "-maxsub", or a decimal number.
    int at(const std::string& name) const {
        // NaN sits at position 0, below -inf, so an interval that starts at "nan" holds NaN as
        // well as the numbers up to its upper end, while one that starts at "-inf" leaves NaN out.
        if (name == "nan")
            return 0;
        if (name == "-inf")
            return 1;
        if (name == "+inf")
            return v.size() - 1;
        // The position of +0 is the anchor for the names around zero. The order there is -minsub,
        // -0, +0, minsub, at pz - 2, pz - 1, pz and pz + 1, so the two zeros are separate
        // neighbours.
        const int pz = v.index(IEEEFloat(F32, IEEEFloat::RNE));
        if (name == "-0")
            return pz - 1;
        if (name == "+0")
            return pz;
        if (name == "minsub")
            return pz + 1;
        if (name == "-minsub")
            return pz - 2;
        if (name == "maxsub" || name == "-maxsub") {
            IEEEFloat m = IEEEFloat::max_subnormal_value(F32);
            if (name[0] == '-')
                m.self_neg();
            return v.index(m);
        }
        return v.index(IEEEFloat::from_number(QNumber::from_str(name), F32, IEEEFloat::RNE));
    }
    // Both ends are inclusive, so equal names give a single value. The order of the ends is not
    // checked.
    std::pair<int, int> iv(const std::string& lo, const std::string& hi) const {
        return {at(lo), at(hi)};
    }

    // Members are built in declaration order: domain takes the address of tm, and icp takes logger
    // and domain, so these must stay declared ahead of their users.
    Values v;
    TermManager tm;
    zent::Logger logger;
    FpIntervalDomain domain;
    FpIcp icp;
    const Term* x;
    const Term* y;
};

TEST_F(ProjectionExamples, PredicatesAndOperations) {
    const Term* rm = tm.make_fprounding_even();
    const Term* sum = tm.make_fp_add(rm, x, y);
    const Term* product = tm.make_fp_mul(rm, x, y);
    const Term* quotient = tm.make_fp_div(rm, x, y);
    const Term* neg = tm.make_fp_neg(x);
    // A marker, not a real range: its lower end lies above its upper end, which no expected
    // interval in the table has.
    const std::pair<int, int> empty = {1, 0};
    struct Case {
        const char* name;
        FpIcp::Projection proj;
        const Term* r; // null for predicates
        // r_in is read only when r is set; predicates pass "all" as a filler. It matters for +inf
        // + -inf: the sum is NaN, r_in = [-inf, +inf] excludes NaN, and so the result is empty.
        std::pair<int, int> x, y, r_in;
        const Term* narrowed;
        std::pair<int, int> expected; // {1, 0}: any empty interval
    };
    const auto all = iv("nan", "+inf");
    // Bounds are exact neighbours in the format: the value below 5 is 4 and the one above 2 is
    // 2.5. Several cases turn on the two zeros. For x < y with y up to +0, x stops at -minsub,
    // since -0 < +0 is false; for x <= y with y up to -0, x still reaches +0. With y = -0 and x in
    // [+0, 1], == keeps +0 but = leaves nothing, because it tells the zeros apart.
    const Case cases[] = {
        {"x < y, y in [+0, 5]", &FpIcp::proj_lt_arg1, nullptr, all, iv("+0", "5"), all, x,
         iv("-inf", "4")},
        {"x < y, y in [-3, -0]", &FpIcp::proj_lt_arg1, nullptr, all, iv("-3", "-0"), all, x,
         iv("-inf", "-minsub")},
        {"x < y, y in [-3, +0]", &FpIcp::proj_lt_arg1, nullptr, all, iv("-3", "+0"), all, x,
         iv("-inf", "-minsub")},
        {"x <= y, hi(y) = -0", &FpIcp::proj_le_arg1, nullptr, all, iv("-3", "-0"), all, x,
         iv("-inf", "+0")},
        {"x <= y, y NaN", &FpIcp::proj_le_arg1, nullptr, all, iv("nan", "nan"), all, x, empty},
        {"x == y, y = -0", &FpIcp::proj_fpeq_arg1, nullptr, iv("+0", "1"), iv("-0", "-0"), all, x,
         iv("+0", "+0")},
        {"x = y, y = -0", &FpIcp::proj_eq_arg1, nullptr, iv("+0", "1"), iv("-0", "-0"), all, x,
         empty},
        {"x = y, y NaN", &FpIcp::proj_eq_arg1, nullptr, all, iv("nan", "nan"), all, x,
         iv("nan", "nan")},
        {"not x = y, y = 2, x in [2, 7]", &FpIcp::proj_eq_neg_arg1, nullptr, iv("2", "7"),
         iv("2", "2"), all, x, iv("2.5", "7")},
        {"not x = y, y = -0", &FpIcp::proj_eq_neg_arg1, nullptr, iv("-0", "7"), iv("-0", "-0"), all,
         x, iv("+0", "7")},
        {"isInfinite, x in [1, 5]", &FpIcp::proj_isinf, nullptr, iv("1", "5"), all, all, x, empty},
        {"isZero, x in [NaN, 3]", &FpIcp::proj_iszero, nullptr, iv("nan", "3"), all, all, x,
         iv("-0", "+0")},
        {"isSubnormal, x in [-inf, +inf]", &FpIcp::proj_issubnormal, nullptr, iv("-inf", "+inf"),
         all, all, x, iv("-maxsub", "maxsub")},
        {"isSubnormal, x in [+0, 1]", &FpIcp::proj_issubnormal, nullptr, iv("+0", "1"), all, all, x,
         iv("minsub", "maxsub")},
        {"-x, x in [1, 2]", &FpIcp::proj_neg_direct, neg, iv("1", "2"), all, all, neg,
         iv("-2", "-1")},
        {"x + y, x = +inf, y in [1, 2]", &FpIcp::proj_add_direct, sum, iv("+inf", "+inf"),
         iv("1", "2"), all, sum, iv("+inf", "+inf")},
        {"x + y, x = +inf, y = -inf", &FpIcp::proj_add_direct, sum, iv("+inf", "+inf"),
         iv("-inf", "-inf"), iv("-inf", "+inf"), sum, empty},
        {"x + y, x in [+0, +inf], y in [+0, 5]", &FpIcp::proj_add_direct, sum, iv("+0", "+inf"),
         iv("+0", "5"), all, sum, iv("+0", "+inf")},
        {"x * y, x = 5, y = -0", &FpIcp::proj_mul_direct, product, iv("5", "5"), iv("-0", "-0"),
         all, product, iv("-0", "-0")},
        {"x * y, x = +inf, y in [2, 3]", &FpIcp::proj_mul_direct, product, iv("+inf", "+inf"),
         iv("2", "3"), all, product, iv("+inf", "+inf")},
        {"x / y, x in [1, 2], y = -0", &FpIcp::proj_div_direct, quotient, iv("1", "2"),
         iv("-0", "-0"), all, quotient, iv("-inf", "-inf")},
        {"x / y, x = +0, y = +0", &FpIcp::proj_div_direct, quotient, iv("+0", "+0"), iv("+0", "+0"),
         all, quotient, iv("nan", "nan")},
    };
    for (const Case& c : cases) {
        FpValueElement e;
        e[x] = v.interval(c.x.first, c.x.second);
        e[y] = v.interval(c.y.first, c.y.second);
        if (c.r)
            e[c.r] = v.interval(c.r_in.first, c.r_in.second);
        // e lives for one iteration, so the pointer must be set again for each case. The shared
        // icp also keeps its working domains between calls; without the clear, a narrowing of x
        // from one case would leak into the next.
        icp.element = &e;
        icp.working_domains.clear();
        FpIcp::ProjData d;
        d.term = c.r;
        d.first_arg = x;
        // Negation is the one case without a second argument. Predicates have a null r, so they
        // get y here, even those such as isZero that concern x alone, and they get no rounding
        // term below.
        d.second_arg = c.r == neg ? nullptr : y;
        d.rounding = c.r && c.r != neg ? rm : nullptr;
        (icp.*c.proj)(d);
        const auto got = v.range(icp.domain(c.narrowed));
        // Any crossed pair counts as empty, so the test doesn't depend on which one the domain
        // uses to show it.
        if (c.expected == empty) {
            EXPECT_GT(got.first, got.second) << c.name << ": " << icp.domain(c.narrowed);
        } else {
            // Equality is required on both ends: an interval that is correct but wider than the
            // expected one fails too.
            EXPECT_EQ(got, c.expected) << c.name << ": " << icp.domain(c.narrowed);
        }
    }
}

} // namespace

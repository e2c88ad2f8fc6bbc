// Propagation of whole literals and deduction of bounds on leaves, checked
// against brute force over small term graphs; the chain limit, the queue of
// projections and the constraint dependencies.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpicp.h"
#include "zentrov/theory/fp/fpintervaldeduction.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace fptesting;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using zent::fp::FpBoundElement;
using zent::fp::FpBoundsTrail;
using zent::fp::FpIcp;
using zent::fp::FpIntervalConstraintDepManager;
using zent::fp::FpIntervalDeductionManager;
using zent::fp::FpIntervalDomain;
using zent::fp::FpTLitConstraint;
using zent::fp::FpValueElement;

// A solution: the value (position) of every term of interest.
using Solution = std::map<const Term*, int>;

// One literal together with a brute-force model of it. leaves and formats run in parallel, leaf i
// taking its values from formats[i], and the positions passed to solve follow the same order. The
// Values pointers refer to the fixture, so a case must not outlive it.
struct GraphCase {
    const char* name;
    TheoryLit lit;
    std::vector<const Term*> leaves;
    std::vector<const Values*> formats; // of the leaves
    const Term* rm;
    // Appends the solutions with the given leaf positions.
    std::function<void(const std::vector<int>&, std::vector<Solution>&)> solve;
};

struct Propagation : ::testing::Test {
    Propagation() : v32(F32), v23(F23) {
        x = fp_var(tm, "x", F32);
        y = fp_var(tm, "y", F32);
        z = fp_var(tm, "z", F32);
        w = fp_var(tm, "w", F23);
        // An unspecified rounding term. Tests can leave it open, so that any mode is possible, or
        // fix its value with set_rounding_value.
        rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    }

    // Works on a copy, so the shared table of values keeps its own modes. The mode must be set
    // before the addition or the format change that is to round with it.
    IEEEFloat apply_mode(IEEEFloat v, int m) {
        v.rm = m;
        return v;
    }

    // x + y <= z, and -x == cast(w), each under the rounding term given.
    std::vector<GraphCase> cases(const Term* round, std::vector<int> modes) {
        // The lambdas below copy modes and the term pointers but reach v32 and v23 through the
        // fixture, so they stay usable after this function returns.
        std::vector<GraphCase> out;
        const Term* sum = tm.make_fp_add(round, x, y);
        const Term* le = tm.make_fp_le(sum, z);
        const Term* neg = tm.make_fp_neg(x);
        const Term* cast = tm.make_fp_cast(3, 2, round, w);
        const Term* eq = tm.make_fp_equal(neg, cast);
        // Both polarities share the same terms, so the negated literal is checked on the very
        // graph of the positive one.
        for (bool negated : {false, true}) {
            out.push_back(
                {"x + y <= z",
                 TheoryLit(le, negated),
                 {x, y, z},
                 {&v32, &v32, &v32},
                 round,
                 [=](const std::vector<int>& p, std::vector<Solution>& sols) {
                     for (int m : modes) {
                         IEEEFloat s = apply_mode(v32.all[p[0]], m);
                         s += v32.all[p[1]];
                         // Comparing with negated keeps the assignments under which the literal
                         // holds: with s = 3 and z = 2, s <= z is false, which is a solution of
                         // the negated literal. The value of sum is stored too, so that intervals
                         // of inner terms can be checked and not just those of leaves.
                         if ((s <= v32.all[p[2]]) != negated)
                             sols.push_back({{x, p[0]}, {y, p[1]}, {z, p[2]}, {sum, v32.index(s)}});
                     }
                 }});
            out.push_back(
                {"-x == cast(w)",
                 TheoryLit(eq, negated),
                 {x, w},
                 {&v32, &v23},
                 round,
                 [=](const std::vector<int>& p, std::vector<Solution>& sols) {
                     // The same leaf values may appear once per mode, since the cast can round
                     // differently and give the inner term another value.
                     for (int m : modes) {
                         IEEEFloat n = v32.all[p[0]];
                         n.self_neg();
                         IEEEFloat c = apply_mode(v23.all[p[1]], m);
                         // Changing the format rounds the value from the format of w to that of x,
                         // using the mode set one line above.
                         c.set_format(F32);
                         if ((n == c) != negated)
                             sols.push_back(
                                 {{x, p[0]}, {w, p[1]}, {neg, v32.index(n)}, {cast, v32.index(c)}});
                     }
                 }});
        }
        return out;
    }

    // w is the one term here with the second format; sums, negations and casts all have the format
    // of x. A new term in another format needs a case of its own, as positions from different
    // tables cannot be compared.
    const Values& values_of(const Term* t) { return t == w ? v23 : v32; }

    TermManager tm;
    zent::Logger logger;
    Values v32;
    Values v23;
    const Term* x;
    const Term* y;
    const Term* z;
    const Term* w;
    const Term* rm;
};

// Random bounds on the leaves, then full propagation and one deduction:
// every narrowed interval keeps the values of every solution, and a
// conflict only when there is none.
TEST_F(Propagation, CheckSatAndDeduceKeepEverySolution) {
    std::mt19937 rng(3);
    // Kind 0 uses a constant rounding term, kind 1 an open one with all four modes enumerated, and
    // kind 2 the same open term with its value fixed to one random mode.
    for (int kind = 0; kind < 3; ++kind) {
        // Drawn for all kinds, also where it is not used, which keeps the number of random draws
        // independent of the kind at this point.
        const int mode = static_cast<int>(rng() % 4);
        const Term* round = kind == 0 ? tm.make_fprounding_even() : rm;
        const std::vector<int> modes =
            kind == 1 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{kind == 0 ? 0 : mode};
        for (const GraphCase& c : cases(round, modes))
            for (int round_no = 0; round_no < 8; ++round_no) {
                // All objects are new in each round, so no cached projection or chain count
                // carries over. domain comes first because the others are built on it.
                FpIntervalDomain domain(&tm);
                FpBoundsTrail trail(domain);
                FpIntervalDeductionManager deduction(&logger, domain, 0);
                FpIcp full(&logger, domain, true, 1);
                // The solutions for this kind are enumerated under one mode, so both propagators
                // have to be told that same value.
                if (kind == 2) {
                    deduction.set_rounding_value(rm, static_cast<IEEEFloat::rounding_mode>(mode));
                    full.set_rounding_value(rm, static_cast<IEEEFloat::rounding_mode>(mode));
                }
                std::vector<std::pair<int, int>> ranges;
                for (std::size_t i = 0; i < c.leaves.size(); ++i) {
                    const auto r = c.formats[i]->random_interval(rng);
                    ranges.push_back(r);
                    // Two bounds per leaf turn the random positions into the starting interval on
                    // the trail.
                    trail.push(domain.new_element(TheoryLit(c.leaves[i], true),
                                                  c.formats[i]->all[r.first]));
                    trail.push(domain.new_element(TheoryLit(c.leaves[i], false),
                                                  c.formats[i]->all[r.second]));
                }
                std::vector<Solution> sols;
                std::vector<int> p(c.leaves.size());
                // Enumerates the product of all ranges by recursion, using p itself as the loop
                // counters. Ranges of three and two positions give six calls of solve, each seeing
                // a complete assignment.
                std::function<void(std::size_t)> enumerate = [&](std::size_t i) {
                    if (i == p.size()) {
                        c.solve(p, sols);
                        return;
                    }
                    for (p[i] = ranges[i].first; p[i] <= ranges[i].second; ++p[i])
                        enumerate(i + 1);
                };
                enumerate(0);

                const FpTLitConstraint constraint(c.lit);
                // check_sat gets a copy, so that the deduction further down starts from the
                // trail's own intervals and not from narrowed ones.
                FpValueElement copy = trail.values;
                const bool sat = full.check_sat(copy, constraint, 0, false);
                // The check goes one way. A conflict is wrong as soon as a solution exists, but
                // missing a conflict is allowed, since intervals may keep values that belong to no
                // solution.
                EXPECT_TRUE(sat || sols.empty()) << c.name << ": conflict with a solution";
                if (sat)
                    for (const Solution& s : sols)
                        for (const auto& tv : s) {
                            // A term without a working domain was not narrowed and so cannot have
                            // lost a value.
                            auto it = full.working_domains.find(tv.first);
                            if (it == full.working_domains.end())
                                continue;
                            const auto r = values_of(tv.first).range(it->second);
                            // Compared by position: a solution with x at 4 needs a range such as
                            // (2, 6), while (5, 6) would have lost it.
                            ASSERT_TRUE(r.first <= tv.second && tv.second <= r.second)
                                << c.name << (c.lit.is_negated() ? " negated" : "") << ": "
                                << tv.first->to_shallow_str() << " loses "
                                << values_of(tv.first).all[tv.second].to_str() << " in "
                                << it->second;
                        }

                std::vector<const FpBoundElement*> out;
                const bool ok = deduction.deduce(trail, &constraint, out);
                EXPECT_TRUE(ok || sols.empty()) << c.name << ": deduced a conflict";
                for (const FpBoundElement* e : out) {
                    const Values& vals = values_of(e->get_term());
                    // Positions replace the values here, so NaN and the two zeros are ordered like
                    // all other values in the comparison.
                    const int b = vals.index(e->value);
                    for (const Solution& s : sols) {
                        // at() throws if a bound names a term that the solution does not list, so
                        // a deduction on an unexpected term does not go unnoticed when solutions
                        // exist.
                        const int val = s.at(e->get_term());
                        ASSERT_TRUE(e->is_lower() ? b <= val : val <= b)
                            << c.name << ": " << e->to_str() << " excludes "
                            << vals.all[val].to_str();
                    }
                    // The caller has to release the elements that deduce returned, and must do so
                    // while domain is still alive.
                    domain.free_element(e);
                }
            }
    }
}

TEST_F(Propagation, ChainLimitDropsTheFourthBound) {
    std::ostringstream text;
    logger.set_stream(text);
    // The message searched for at the end is written to the log, so verbosity and section are set
    // before the first call.
    logger.set_verbosity(3);
    logger.enable_section("FPACDCL");
    FpIntervalDomain domain(&tm);
    FpIcp icp(&logger, domain, true, 1);
    icp.set_single_propoagation_limit(2);
    const FpTLitConstraint lt(TheoryLit(tm.make_fp_lt(x, y), false));
    // Each call lowers the upper bound of y by one, so x < y gives a tighter bound on x every
    // time: x <= 5, 4, 3.5 and then 2.5.
    const double uppers[] = {6, 5, 4, 3};
    for (int call = 0; call < 4; ++call) {
        // The element is rebuilt for each call with x from -1 to 7 and y from 0 upwards. As y
        // already lies above the lower bound of x, nothing is left to narrow on y, and the chain
        // runs on x alone.
        FpValueElement e;
        e[x] = v32.interval(v32.index(IEEEFloat::from_number(QNumber(-1), F32, IEEEFloat::RNE)),
                            v32.index(IEEEFloat::from_number(QNumber(7), F32, IEEEFloat::RNE)));
        e[y] = v32.interval(v32.index(IEEEFloat(F32, IEEEFloat::RNE)),
                            v32.index(IEEEFloat::from_number(
                                QNumber(static_cast<long>(uppers[call])), F32, IEEEFloat::RNE)));
        ASSERT_TRUE(icp.check_sat(e, lt, 1, true));
        // The chain length is 0, 1, 2 and 3 over the four calls. With a limit of 2 the first three
        // keep their result; the fourth drops the narrowed x, yet check_sat still reports no
        // conflict.
        EXPECT_EQ(icp.working_domains.find(x) != icp.working_domains.end(), call < 3) << call;
        EXPECT_EQ(icp.chain_length, call);
    }
    EXPECT_NE(text.str().find("Not deducing x because detected chain of size 3 (limit is 2)"),
              std::string::npos)
        << text.str();
    // Another leaf resets the chain.
    FpValueElement e;
    e[x] = v32.interval(0, v32.size() - 1);
    e[y] = v32.interval(0, v32.size() - 1);
    // y <= z cannot hold when y is NaN, so y, which starts at position 0, is narrowed. The
    // narrowed leaf is now y instead of x, and counting starts again at 0.
    const FpTLitConstraint le(TheoryLit(tm.make_fp_le(y, z), false));
    ASSERT_TRUE(icp.check_sat(e, le, 1, true));
    EXPECT_EQ(icp.chain_length, 0);
    EXPECT_EQ(icp.last_leaf, y);
}

TEST_F(Propagation, ProjectionsAreBuiltOncePerLiteral) {
    FpIntervalDomain domain(&tm);
    FpIcp icp(&logger, domain, true, 1);
    const Term* lt = tm.make_fp_lt(x, y);
    FpValueElement e;
    // init_propagation is called directly here and not by way of check_sat, so the test attaches
    // the element itself.
    icp.element = &e;
    icp.init_propagation(TheoryLit(lt, false));
    // x < y yields one projection for each of its two arguments.
    ASSERT_EQ(icp.queue.size(), 2u);
    EXPECT_EQ(icp.queue[0]->proj, &FpIcp::proj_lt_arg1);
    icp.init_propagation(TheoryLit(lt, false));
    // The second call with the same literal finds the stored projections: still one entry, holding
    // two and not four. The size is checked before the lookup by literal, which could add an
    // entry.
    EXPECT_EQ(icp.constraints_by_lit.size(), 1u);
    EXPECT_EQ(icp.constraints_by_lit[TheoryLit(lt, false)].size(), 2u);
    // Both literals of one atom: each projection once.
    const Term* sum = tm.make_fp_add(rm, x, y);
    const Term* le = tm.make_fp_le(sum, z);
    icp.init_propagation(TheoryLit(le, true));
    EXPECT_EQ(icp.queue.size(), 5u); // direct, two predicates, two inverses
    icp.init_propagation(TheoryLit(le, false));
    EXPECT_EQ(icp.constraints_by_lit[TheoryLit(le, false)].size(), 5u);
    // The queue is refilled by each call and not extended; otherwise it would hold ten entries by
    // now.
    EXPECT_EQ(icp.queue.size(), 5u);
    // The direct projection, which computes the sum from x and y, comes first, and the queue ends
    // with an inverse one, which goes from the sum back to an argument.
    EXPECT_EQ(icp.queue[0]->proj, &FpIcp::proj_add_direct);
    EXPECT_TRUE(icp.queue[4]->inverse);
    // A literal without a predicate tag gets nothing.
    icp.init_propagation(TheoryLit(tm.make_equal(rm, tm.make_fprounding_even()), false));
    EXPECT_EQ(icp.queue.size(), 2u); // the equality of rounding terms: no FP arguments
}

TEST_F(Propagation, DeductionAndDependencies) {
    FpIntervalDomain domain(&tm);
    FpBoundsTrail trail(domain);
    FpIntervalDeductionManager deduction(&logger, domain, 0);
    const FpTLitConstraint lt(TheoryLit(tm.make_fp_lt(x, y), false));
    // A fresh x < y: the first narrowing is x's NaN, against the whole format.
    std::vector<const FpBoundElement*> out;
    // The trail is empty, so all intervals start as the whole format. x < y rules out NaN for y as
    // well, but the result holds bounds on x alone, the leaf that was narrowed first.
    ASSERT_TRUE(deduction.deduce(trail, &lt, out));
    // x < y with y up to +inf: x is no NaN and below +inf, the lower bound first.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->to_str(), "MI(x >= " + v32.all[1].to_str() + ")");
    EXPECT_EQ(out[1]->to_str(), "MI(x <= " + IEEEFloat::max_value(F32).to_str() + ")");
    domain.free_element(out[0]);
    domain.free_element(out[1]);
    // A conflict on the trail: false, out untouched.
    trail.push(domain.new_element(TheoryLit(z, true), v32.all[v32.size() - 1]));
    trail.push(domain.new_element(TheoryLit(z, false), v32.all[1]));
    ASSERT_NE(trail.conflict, nullptr);
    // A recognisable content for out, which shows whether the failed call cleared it or added to
    // it. The pointer is just a marker and is not freed.
    const std::vector<const FpBoundElement*> marker = {&domain.top};
    out = marker;
    EXPECT_FALSE(deduction.deduce(trail, &lt, out));
    EXPECT_EQ(out, marker);

    FpIntervalConstraintDepManager deps(&tm, domain);
    const Term* sum = tm.make_fp_add(rm, x, y);
    const FpTLitConstraint le(TheoryLit(tm.make_fp_le(sum, z), false));
    deps.register_constraint(&le);
    // Constraints are listed under the leaves of their terms. The rounding term counts as one of
    // them, while the inner sum does not.
    for (const Term* t : {x, y, z, rm})
        EXPECT_EQ(deps.deps[t], std::vector<const zent::fp::FpConstraint*>{&le}) << t->to_str();
    // Uses find because the index operator would create the very entry whose absence is being
    // checked.
    EXPECT_TRUE(deps.deps.find(sum) == deps.deps.end());
    const FpBoundElement a(TheoryLit(x, true), v32.all[3]);
    const FpBoundElement b(TheoryLit(w, false), v23.all[3]);
    const std::unique_ptr<zent::fp::FpBoundsConstraint> clause(domain.get_constraint({&a, &b}));
    deps.register_constraint(clause.get());
    // x occurs in both constraints and lists two, w occurs in the clause alone, and y keeps the
    // single entry it had before.
    EXPECT_EQ(deps.deps[x].size(), 2u);
    EXPECT_EQ(deps.deps[w].size(), 1u);
    EXPECT_EQ(deps.deps[y].size(), 1u);
}

} // namespace

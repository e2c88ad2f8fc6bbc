/*
 * Tests integer linear equations, each read as a sum plus a constant equal to zero, and the system
 * that solves sets of them over the integers. Fixed cases pin texts, substitution, tie-breaks,
 * popping and refusal, while random systems are verified by putting the answers back into the
 * equations. A system draws its artificial variables from a provider. Equations are added first; a
 * non-incremental system then needs check(), while an incremental one decides as each equation
 * arrives. After that either the unsat proof or the model is read.
 */
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/diophantine.h"
#include "zentrov/theory/la/freshvar.h"
#include "zentrov/theory/la/lazequation.h"
#include "zentrov/theory/la/linearterm.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace zent {
namespace laz {
namespace {

QNumber q(long n) {
    return QNumber(n);
}

// Builds an equation from pairs of variable and coefficient. A zero k is not stored, which matters
// because an equation with a stored zero prints as "0 = 0" and one with nothing in it as "EMPTY".
Equation eqn(std::vector<std::pair<int, long>> entries, long k) {
    Equation e;
    for (auto& p : entries) {
        e.eq.add_var(q(p.second), p.first);
    }
    if (k != 0) {
        e.eq.add_const(q(k));
    }
    return e;
}

// Hands out ids from 100 up; records what comes back.
class CountingProvider : public FreshVarProvider {
public:
    // Freed ids are not handed out again, so each id in freed names a single variable.
    int new_var() override { return next++; }
    void free_var(int v) override { freed.push_back(v); }
    // Tests may lower this, but it has to stay above the variables of their own equations.
    int next = 100;
    std::vector<int> freed;
};

TEST(LazEquationTest, Texts) {
    EXPECT_EQ(Equation().to_str(), "EMPTY");
    EXPECT_EQ(eqn({{1, 2}, {4, -1}}, 3).to_str(), "2*x1 + -1*x4 + 3 = 0");
    Equation zero;
    zero.eq.add_const(q(0));
    EXPECT_EQ(zero.to_str(), "0 = 0");
    EXPECT_EQ(eqn({}, 5).to_str(), "5 = 0");
    Equation half;
    half.eq.add_var(QNumber(1) / QNumber(2), -3);
    std::ostringstream out;
    out << half;
    EXPECT_EQ(out.str(), "1/2*x-3 = 0");
}

TEST(LazEquationTest, SubstituteAndCombine) {
    Equation e = eqn({{1, 3}, {3, 1}}, 0);
    // The second equation defines x1: -x1 + 2*x2 + 1 = 0 gives x1 = 2*x2 + 1, so 3*x1 + x3 becomes
    // 6*x2 + x3 + 3.
    e.substitute_var(1, eqn({{1, -1}, {2, 2}}, 1));
    EXPECT_EQ(e.to_str(), "6*x2 + 1*x3 + 3 = 0");
    Equation untouched = eqn({{2, 1}}, 4);
    untouched.substitute_var(7, eqn({{7, -1}}, 9));
    EXPECT_EQ(untouched.to_str(), "1*x2 + 4 = 0");

    const Equation base = eqn({{1, 2}, {2, -3}}, 5);
    Equation copy = base;
    // Adding -1 times itself must remove the entries and the constant, not leave zero coefficients
    // behind.
    copy.comb_with(base, q(-1));
    EXPECT_FALSE(copy.eq.has_const());
    EXPECT_TRUE(copy.eq.empty());
    Equation k = eqn({{1, 1}}, 1);
    // 2*(x1 + 1) + 3*(x2 + 1) = 2*x1 + 3*x2 + 5.
    k.comb_with(q(2), eqn({{2, 1}}, 1), q(3));
    EXPECT_EQ(k.to_str(), "2*x1 + 3*x2 + 5 = 0");
}

TEST(DiophantineTest, GcdNotDividingConstantIsInfeasibleAtOnce) {
    CountingProvider p;
    for (bool incremental : {false, true}) {
        DiophantineSystem d(&p, incremental);
        // 2*x1 + 4*x2 is even and cannot be 3, so adding already fails in both modes, without
        // check(). The proof is the equation itself, times 1.
        const bool added = d.add_equation(4, eqn({{1, 2}, {2, 4}}, -3));
        EXPECT_FALSE(added);
        std::vector<int> ids;
        std::vector<QNumber> mult;
        d.get_unsat_proof(ids, &mult);
        EXPECT_EQ(ids, std::vector<int>{4});
        EXPECT_EQ(mult, std::vector<QNumber>{q(1)});
    }
}

TEST(DiophantineTest, ModelOfThreeXPlusFiveY) {
    CountingProvider p;
    // The equation uses x1 and x2, so artificial variables start at 3.
    p.next = 3;
    DiophantineSystem d(&p, false);
    ASSERT_TRUE(d.add_equation(1, eqn({{1, 3}, {2, 5}}, -7)));
    ASSERT_TRUE(d.check());
    d.build_model();
    Equation x, y;
    ASSERT_TRUE(d.get_model_value(1, x));
    ASSERT_TRUE(d.get_model_value(2, y));
    // A model value is an expression in the free parameters, here x4. Putting both back gives 3*(4
    // - 5*x4) + 5*(3*x4 - 1) = 7 for every x4.
    EXPECT_EQ(x.to_str(), "-5*x4 + 4 = 0");
    EXPECT_EQ(y.to_str(), "3*x4 + -1 = 0");
    EXPECT_FALSE(d.get_model_value(4, x));
    EXPECT_TRUE(d.is_artificial_var(3));
    EXPECT_TRUE(d.is_artificial_var(4));
    d.reset();
    EXPECT_EQ(d.size(), 0u);
    // reset gives the artificial variables back newest first.
    EXPECT_EQ(p.freed, (std::vector<int>{4, 3}));
}

TEST(DiophantineTest, TrivialEquationAndTieBreaks) {
    CountingProvider p;
    DiophantineSystem d(&p, false);
    Equation zero;
    zero.eq.add_const(q(0));
    ASSERT_TRUE(d.add_equation(1, zero));
    ASSERT_TRUE(d.add_equation(2, eqn({{5, 2}, {3, -2}}, 0)));
    ASSERT_TRUE(d.add_equation(3, eqn({{3, 2}, {6, 4}}, 0)));
    std::ostringstream out;
    d.dump_tableau(out);
    // Before check the queue is empty.
    EXPECT_NE(out.str().find("BEGIN DIOPHANTINE TABLEAU\nequations:\n"), std::string::npos);
    EXPECT_NE(out.str().find("\nvar_queue:\n\nequations_stack:\nEND DIOPHANTINE TABLEAU\n"),
              std::string::npos);
    ASSERT_TRUE(d.check());
    // x3 in equation 2 goes first: |2| ties, smaller var, smaller id.
    EXPECT_EQ(d.substituted_eqs.find(2)->second, 3);
    // Equation 1 is 0 = 0: it is accepted, but has no variable to solve for and so gets no
    // substitution.
    EXPECT_EQ(d.substituted_eqs.find(1), d.substituted_eqs.end());
}

TEST(DiophantineTest, PopRemovesWhatAnEquationBrought) {
    CountingProvider p;
    DiophantineSystem d(&p, true);
    // 0 stands for no equation, so the ids in use start above it.
    EXPECT_EQ(d.get_last_added_equation(), 0);
    ASSERT_TRUE(d.add_equation(5, eqn({{1, 1}, {2, -1}}, 0)));
    ASSERT_TRUE(d.add_equation(7, eqn({{2, 3}, {3, 5}}, -7)));
    EXPECT_EQ(d.get_last_added_equation(), 7);
    // 3*x2 + 5*x3 = 7 has no coefficient of 1 or -1, so solving it brings in artificial variables
    // and further equations. They are counted in the size, but the stack lists only the ids that
    // were added from outside.
    EXPECT_GT(d.size(), 2u);
    std::ostringstream out;
    d.dump_tableau(out);
    EXPECT_NE(out.str().find("equations_stack:\n5\n7\n"), std::string::npos);
    EXPECT_EQ(d.pop_equation(), 7);
    EXPECT_EQ(d.get_last_added_equation(), 5);
    EXPECT_EQ(d.size(), 1u);
    // Popping 7 takes back the substitution of x2 that it brought, while that of x1 from equation
    // 5 stays.
    EXPECT_FALSE(d.has_substitution(2));
    EXPECT_TRUE(d.has_substitution(1));
    EXPECT_FALSE(p.freed.empty());
    for (int v : p.freed) {
        EXPECT_FALSE(d.is_artificial_var(v));
    }
    EXPECT_EQ(d.pop_equation(), 5);
    EXPECT_EQ(d.size(), 0u);
    EXPECT_FALSE(d.has_substitution(1));
}

// Value of the expression under the given assignment. The constant comes from get_const(), entries
// with negative ids are skipped, and at() throws when a variable has no value.
QNumber eval(const Equation& e, const std::map<int, QNumber>& values) {
    QNumber s = e.eq.get_const();
    for (const auto& p : e.eq) {
        if (p.var >= 0) {
            s += p.coeff * values.at(p.var);
        }
    }
    return s;
}

// Random systems: a feasible answer must come with a parametric model that
// gives integer solutions for every integer choice of the parameters; an
// infeasible one with multipliers whose combination has no integer solution.
TEST(DiophantineTest, RandomSystemsCheckThemselves) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coef(-6, 6);
    for (int round = 0; round < 400; ++round) {
        for (bool incremental : {false, true}) {
            CountingProvider p;
            p.next = 10;
            DiophantineSystem d(&p, incremental);
            const int neq = 1 + round % 3;
            std::vector<Equation> eqs;
            bool ok = true;
            for (int i = 1; i <= neq && ok; ++i) {
                Equation e;
                for (int v = 1; v <= 4; ++v) {
                    if (rng() % 3 != 0) {
                        e.eq.add_var(q(coef(rng)), v);
                    }
                }
                // The constant is even, between -12 and 12, so a common factor of 2 alone does not
                // make an equation infeasible.
                const int k = coef(rng) * 2;
                if (k != 0) {
                    e.eq.add_const(q(k));
                }
                // Stored before it is added, so that equation i is at eqs[i - 1] even when the
                // system refuses it, as the proof may name it.
                eqs.push_back(e);
                ok = d.add_equation(i, e);
            }
            if (ok && !incremental) {
                ok = d.check();
            }
            if (!ok) {
                std::vector<int> ids;
                std::vector<QNumber> mult;
                d.get_unsat_proof(ids, &mult);
                ASSERT_FALSE(ids.empty());
                Equation sum;
                for (std::size_t i = 0; i < ids.size(); ++i) {
                    sum.comb_with(eqs[ids[i] - 1], mult[i]);
                }
                QNumber g(0);
                for (const auto& e : sum.eq) {
                    // The multipliers may be fractions, but the combined coefficients must be
                    // integers, or the divisibility test below would prove nothing.
                    ASSERT_TRUE(e.coeff.is_integer());
                    g = gcd(g, abs(e.coeff));
                }
                const QNumber k = sum.eq.get_const();
                // With no variables left the constant must be nonzero, as in 5 = 0. Otherwise the
                // gcd must not divide it, as in 2*x1 + 4*x2 - 3 = 0.
                ASSERT_TRUE(sgn(g) == 0 ? sgn(k) != 0 : !g.divides(k)) << sum.to_str();
                continue;
            }
            d.build_model();
            for (int trial = 0; trial < 3; ++trial) {
                std::map<int, QNumber> params;
                // Covers the equations' own variables as well as the artificial ones handed out
                // from 10 on, since a model value may mention either.
                for (int v = 1; v < p.next; ++v) {
                    params[v] = q(coef(rng));
                }
                std::map<int, QNumber> values;
                for (int v = 1; v <= 4; ++v) {
                    Equation val;
                    if (d.get_model_value(v, val)) {
                        values[v] = eval(val, params);
                    } else {
                        // A variable without a model value is unconstrained and serves as its own
                        // parameter.
                        values[v] = params[v];
                    }
                    ASSERT_TRUE(values[v].is_integer());
                }
                for (const auto& e : eqs) {
                    ASSERT_EQ(eval(e, values), q(0)) << e.to_str();
                }
            }
        }
    }
}

TEST(FreshVarProviderTest, FreedIdsComeBackUnlessTheMapperReclaimedThem) {
    TermManager tm;
    la::LinearTermMapper mapper(tm);
    // Creates variables 1 to 7, so the mapper's next id is 8.
    while (mapper.get_next_var() < 8) {
        mapper.new_var();
    }
    TermMapperFreshVarProvider p(mapper);
    p.free_var(7);
    // 9 is not below the mapper's next id, so it must not be reused: the provider gives 7 again
    // and then takes a new 8 from the mapper.
    p.free_var(9);
    EXPECT_EQ(p.new_var(), 7);
    EXPECT_EQ(p.new_var(), 8);
    EXPECT_EQ(mapper.get_next_var(), 9);
}

} // namespace
} // namespace laz
} // namespace zent

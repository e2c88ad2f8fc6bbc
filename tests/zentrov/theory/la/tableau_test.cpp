/*
 * Tests a tableau of exact rational equations, each solved for one basic variable, through adding
 * rows, pivoting, substituting, setting variables aside, restoring and removing them. Fixed cases
 * compare printed rows and columns with results worked out by hand, where plain integers name the
 * variables. Most scenarios finish with a shared check that recomputes the column index from the
 * rows. Equations added before the first check wait in a queue, so those tests call check() before
 * they look at rows. A seeded random test then mixes the operations and evaluates the result
 * against the definitions it started from.
 */
#include "tests/zentrov/theory/la/la_testing.h"
#include "zentrov/theory/la/tableau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace zent {
namespace la {
namespace {

using latesting::q;
using latesting::row;

// A variable that occurs in no row gives an empty vector, which the tests use to show that a
// column is gone. Callers compare the result in order.
std::vector<int> column(const Tableau& t, int v) {
    return std::vector<int>(t.basics_of_begin(v), t.basics_of_end(v));
}

// Passing false leaves the basic variable's own -1 term out of the text; the set-aside equations
// below are printed with true and do show it.
std::string row_text(const Tableau& t, int b) {
    return t.get_row(b)->to_str(false);
}

// Rows hold their basic variable with -1 and otherwise non-basic variables;
// the columns list exactly the rows containing each non-basic variable.
void expect_consistent(const Tableau& t) {
    std::map<int, std::set<int>> expected;
    for (auto it = t.basic_begin(); it != t.basic_end(); ++it) {
        int b = *it;
        const Equation* r = t.get_row(b);
        EXPECT_EQ(r->get_basic_var(), b);
        EXPECT_EQ(r->get_coeff(b), q(-1));
        EXPECT_FALSE(t.is_eliminated(b));
        for (const auto& e : *r) {
            if (e.var != b) {
                EXPECT_FALSE(t.is_basic(e.var)) << "x" << e.var << " in the row of x" << b;
                EXPECT_FALSE(t.is_eliminated(e.var));
                expected[e.var].insert(b);
            }
        }
    }
    std::vector<int> all = t.get_all_variables();
    EXPECT_EQ(all.size(), t.get_num_variables());
    std::size_t nonbasic = 0;
    for (int v : all) {
        if (!t.is_basic(v)) {
            ++nonbasic;
            std::vector<int> col = column(t, v);
            // Sets make the order within a column irrelevant. Looking up expected[v] also adds an
            // empty entry for a variable that no row holds, which the count below relies on.
            EXPECT_EQ(std::set<int>(col.begin(), col.end()), expected[v]) << "column of x" << v;
        }
    }
    // Each non-basic variable visited above now has an entry, so the sizes differ when a row holds
    // a variable that get_all_variables leaves out.
    EXPECT_EQ(nonbasic, expected.size());
}

TEST(TableauTest, PivotOfTwoRows) {
    // x = 1, y = 2, b = 3, c = 4: b = x + y, c = x - y.
    Tableau t(0);
    Equation b = row(3, {{1, 1}, {2, 1}});
    Equation c = row(4, {{1, 1}, {2, -1}});
    t.add_row(3, &b);
    t.add_row(4, &c);
    // Solving x3 = x1 + x2 for x1 gives x1 = x3 - x2; put into x4 = x1 - x2, that gives x4 = x3 -
    // 2*x2.
    t.pivot(3, 1);
    EXPECT_TRUE(t.is_basic(1));
    EXPECT_FALSE(t.is_basic(3));
    EXPECT_EQ(row_text(t, 1), "-1*x2 + 1*x3 = 0");
    EXPECT_EQ(row_text(t, 4), "-2*x2 + 1*x3 = 0");
    EXPECT_EQ(column(t, 2), (std::vector<int>{1, 4}));
    EXPECT_EQ(column(t, 3), (std::vector<int>{1, 4}));
    EXPECT_EQ(column(t, 1), std::vector<int>{});
    expect_consistent(t);
}

TEST(TableauTest, SubstitutionDropsCancelledColumns) {
    // r = x + y; substituting x = z - y cancels y, whose column goes.
    Tableau t(0);
    Equation r = row(5, {{1, 1}, {2, 1}});
    t.add_row(5, &r);
    Equation def = row(1, {{3, 1}, {2, -1}});
    t.substitute_var(1, def);
    EXPECT_EQ(row_text(t, 5), "1*x3 = 0");
    EXPECT_EQ(column(t, 2), std::vector<int>{});
    EXPECT_FALSE(t.has_variable(2));
    EXPECT_EQ(column(t, 3), std::vector<int>{5});
    expect_consistent(t);
}

TEST(TableauTest, CountsAndTexts) {
    Tableau t(0);
    EXPECT_EQ(t.to_str(), "ROWS:\n\nCOLS:\n");
    Equation s1 = row(3, {{1, 1}, {2, 1}});
    Equation s2 = row(4, {{1, 1}});
    t.add_row(3, &s1);
    t.add_row(4, &s2);
    // Basic and non-basic variables both count: x1 and x2 from the sums, x3 and x4 as row owners.
    EXPECT_EQ(t.get_num_variables(), 4u);
    EXPECT_EQ(column(t, 7), std::vector<int>{});

    Tableau u(0);
    Equation s7;
    s7.add_var(q(2), 1);
    s7.add_var(q(-1, 2), 3);
    // Built term by term, the row needs its own -1 for x7 before x7 is made basic.
    s7.add_var(q(-1), 7);
    s7.change_basic_var(7);
    u.add_row(7, &s7);
    EXPECT_EQ(u.to_str(), "ROWS:\ns: 7 <--> 2*x1 + -1/2*x3 = 0\n\nCOLS:\n");
}

// With false an equation only waits, hence zero rows until check(); with true it enters at once
// and is rewritten through the existing rows. That rewriting is a single pass: x6 = x5 + x1 has x5
// replaced by x3 + x4, and the x4 this brings in stays although it is basic. The tableau is
// therefore not in solved form here, and expect_consistent would fail.
TEST(TableauTest, EquationsBeforeTheFirstCheckGoInUnchanged) {
    Tableau t(0);
    t.add_equation(row(4, {{1, 1}, {2, 1}}), false, nullptr);
    t.add_equation(row(5, {{4, 1}, {3, 1}}), false, nullptr);
    EXPECT_EQ(t.get_num_rows(), 0u);
    t.check();
    // Unchanged although x4 is basic.
    EXPECT_EQ(row_text(t, 5), "1*x3 + 1*x4 = 0");
    std::vector<int> out;
    t.add_equation(row(6, {{5, 1}, {1, 1}}), true, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(row_text(t, 6), "1*x1 + 1*x3 + 1*x4 = 0");
}

TEST(TableauTest, EliminationPivotsOnTheShortestRow) {
    // x = 1, y = 2, z = 3, s1 = 4, s2 = 5.
    Tableau t(0);
    t.add_equation(row(4, {{1, 1}, {2, 1}, {3, 1}}), false, nullptr);
    t.add_equation(row(5, {{1, 1}, {2, 1}}), false, nullptr);
    t.check();
    VarSet vars;
    vars.insert(1);
    vars.insert(9); // in no row: not eliminated
    // x1 occurs in both rows and the one of x5 has fewer terms, so x1 = x5 - x2 is set aside. The
    // row of x4 becomes x5 + x3, which leaves x2 in the set-aside equation alone.
    t.eliminate_variables(vars);
    EXPECT_TRUE(t.is_eliminated(1));
    EXPECT_FALSE(t.is_eliminated(9));
    EXPECT_EQ(t.get_eliminated().size(), 1u);
    EXPECT_EQ(t.get_eliminated_equation(1)->to_str(true), "-1*x1 + -1*x2 + 1*x5 = 0");
    EXPECT_EQ(row_text(t, 4), "1*x3 + 1*x5 = 0");
    EXPECT_EQ(column(t, 2), std::vector<int>{});
    EXPECT_TRUE(t.is_elim_integral());
    expect_consistent(t);
}

// Rows s1 = x + y and s2 = y + z; x and y eliminated, x first.
void eliminate_x_then_y(Tableau& t) {
    t.add_equation(row(4, {{1, 1}, {2, 1}}), false, nullptr);
    t.add_equation(row(5, {{2, 1}, {3, 1}}), false, nullptr);
    t.check();
    VarSet vars;
    vars.insert(1);
    vars.insert(2);
    t.eliminate_variables(vars);
    ASSERT_TRUE(t.is_eliminated(1));
    ASSERT_TRUE(t.is_eliminated(2));
}

TEST(TableauTest, UneliminateRestoresLaterEliminationsFirst) {
    Tableau t(0);
    eliminate_x_then_y(t);
    EXPECT_EQ(t.get_eliminated_equation(1)->to_str(true), "-1*x1 + -1*x2 + 1*x4 = 0");
    std::vector<int> out;
    // The equation of x1 needs x2, so x2 comes back first and x1 becomes x4 - (x5 - x3). The
    // output names the extra variable restored, not the requested x1.
    t.uneliminate(1, &out);
    EXPECT_EQ(out, std::vector<int>{2});
    EXPECT_FALSE(t.is_eliminated(1));
    EXPECT_FALSE(t.is_eliminated(2));
    EXPECT_EQ(row_text(t, 1), "1*x3 + 1*x4 + -1*x5 = 0");
    expect_consistent(t);
}

TEST(TableauTest, NewEquationRestoresNewestFirst) {
    Tableau t(0);
    eliminate_x_then_y(t);
    std::vector<int> out;
    // Mentioning x1 and x2 brings both back before the row is rewritten; their sum (x4 - x2) + x2
    // collapses to x4.
    t.add_equation(row(6, {{1, 1}, {2, 1}}), true, &out);
    EXPECT_EQ(out, (std::vector<int>{2, 1}));
    EXPECT_EQ(row_text(t, 6), "1*x4 = 0");
    expect_consistent(t);
}

TEST(TableauTest, FractionalEliminationClearsIntegrality) {
    Tableau t(0);
    t.add_equation(row(3, {{1, 2}, {2, 1}}), false, nullptr);
    t.check();
    VarSet vars;
    vars.insert(1);
    t.eliminate_variables(vars);
    EXPECT_EQ(t.get_eliminated_equation(1)->to_str(true), "-1*x1 + -1/2*x2 + 1/2*x3 = 0");
    // Solving x3 = 2*x1 + x2 for x1 yields halves, which clears the flag. It stays cleared even
    // after x1 is restored below.
    EXPECT_FALSE(t.is_elim_integral());
    t.add_equation(row(4, {{1, 1}}), true, nullptr);
    EXPECT_FALSE(t.is_eliminated(1));
    EXPECT_FALSE(t.is_elim_integral());
}

TEST(TableauTest, RemoveVariableProjectsItOut) {
    // s = x + y with y set aside as y = s - x; removing s for good must
    // leave nothing that a new variable with the id of s would inherit.
    Tableau t(0);
    t.add_equation(row(3, {{1, 1}, {2, 1}}), false, nullptr);
    t.check();
    VarSet vars;
    vars.insert(2);
    t.eliminate_variables(vars);
    ASSERT_TRUE(t.is_eliminated(2));
    std::vector<int> restored;
    int left = 0;
    // The set-aside x2 = x3 - x1 mentions x3, so x2 is restored first and then loses its row along
    // with x3. Had that equation survived, the new x3 = x1 + x4 would force x2 = x4.
    t.remove_variable(3, &restored, &left);
    EXPECT_EQ(restored, std::vector<int>{2});
    EXPECT_EQ(left, 2);
    EXPECT_FALSE(t.is_eliminated(2));
    EXPECT_FALSE(t.has_variable(2));
    EXPECT_FALSE(t.has_variable(3));
    // A new s = x + z: y stays free.
    t.add_equation(row(3, {{1, 1}, {4, 1}}), true, nullptr);
    EXPECT_EQ(row_text(t, 3), "1*x1 + 1*x4 = 0");
    EXPECT_FALSE(t.has_variable(2));
    expect_consistent(t);

    // A basic variable is removed with its own row.
    Tableau u(0);
    u.add_equation(row(3, {{1, 1}, {2, 1}}), false, nullptr);
    u.add_equation(row(4, {{1, 1}}), false, nullptr);
    u.check();
    u.remove_variable(3);
    EXPECT_FALSE(u.is_basic(3));
    EXPECT_EQ(u.get_num_rows(), 1u);
    expect_consistent(u);
}

// Random definitions s_i = sum over x_j, then random pivots, eliminations,
// restorations and removals: the rows stay in solved form with exact
// columns, and every solution of the rows and set-aside rows satisfies the
// definitions that were not removed.
TEST(TableauTest, RandomOperationsKeepTheSystem) {
    // The fixed seed makes runs repeatable with a given standard library; uniform_int_distribution
    // may draw differently under another.
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        // Sizes run over 2 to 5 plain variables and 1 to 5 definitions; 60 rounds meet each of the
        // 20 pairings three times. Plain variables are 1..n, defined ones n+1..n+m.
        const int n = 2 + round % 4;
        const int m = 1 + round % 5;
        Tableau t(0);
        std::map<int, Equation> defs;
        std::uniform_int_distribution<long> coef(-3, 3);
        for (int i = 0; i < m; ++i) {
            int s = n + 1 + i;
            std::vector<std::pair<int, QNumber>> sum;
            for (int j = 1; j <= n; ++j) {
                long a = coef(rng);
                if (a != 0) {
                    sum.push_back({j, a});
                }
            }
            // If all coefficients come out zero, one variable is put in so that no definition is
            // empty.
            if (sum.empty()) {
                sum.push_back({1 + i % n, 1});
            }
            defs[s] = row(s, sum);
            // Sums use plain variables only, so going in unchanged still gives solved form.
            t.add_equation(defs[s], false, nullptr);
        }
        t.check();
        std::set<int> removed;
        for (int step = 0; step < 12; ++step) {
            int op = static_cast<int>(rng() % 4);
            std::vector<int> all = t.get_all_variables();
            if (all.empty()) {
                break;
            }
            if (op <= 1) {
                std::vector<int> basics(t.basic_begin(), t.basic_end());
                if (basics.empty()) {
                    continue;
                }
                int b = basics[rng() % basics.size()];
                std::vector<int> cand;
                for (const auto& e : *t.get_row(b)) {
                    if (e.var != b) {
                        cand.push_back(e.var);
                    }
                }
                // A row whose terms have all cancelled offers nothing to pivot on.
                if (!cand.empty()) {
                    t.pivot(b, cand[rng() % cand.size()]);
                }
            } else if (op == 2 && step < 4) {
                VarSet vars;
                vars.insert(all[rng() % all.size()]);
                t.eliminate_variables(vars);
            } else if (op == 2) {
                std::vector<int> out;
                for (const auto& e : t.get_eliminated()) {
                    if (t.is_eliminated(e.first)) {
                        t.uneliminate(e.first, &out);
                        // Stop at once, since uneliminate may change the container being walked.
                        break;
                    }
                }
            } else {
                // Remove a slack defined by the newest remaining definition.
                if (defs.size() > removed.size() + 1) {
                    int s = defs.rbegin()->first;
                    while (removed.count(s)) {
                        --s;
                    }
                    t.remove_variable(s);
                    removed.insert(s);
                }
            }
            expect_consistent(t);
            // EXPECT failures inside the helper do not stop the test, so end here with the tableau
            // printed at the first bad step.
            if (::testing::Test::HasFailure()) {
                FAIL() << "round " << round << " step " << step << " op " << op << "\n"
                       << t.to_str();
            }
        }
        // Evaluate: non-basic variables random, basic ones from their rows,
        // eliminated ones from their set-aside rows, newest first.
        std::map<int, QNumber> value;
        auto val = [&](int v) -> QNumber {
            auto it = value.find(v);
            return it == value.end() ? q(0) : it->second;
        };
        for (int v = 1; v <= n + m; ++v) {
            if (!t.is_basic(v) && !t.is_eliminated(v)) {
                // Values lie in -5..5. The cast comes before the subtraction because the
                // generator's result is unsigned and would wrap below zero.
                value[v] = q(static_cast<long>(rng() % 11) - 5);
            }
        }
        // The basic variable has coefficient -1, so its value is the sum of the other terms.
        auto eval_row = [&](const Equation& r, int b) {
            QNumber sum;
            for (const auto& e : r) {
                if (e.var != b) {
                    sum += e.coeff * val(e.var);
                }
            }
            return sum;
        };
        std::vector<int> elim_order;
        for (const auto& e : t.get_eliminated()) {
            if (t.is_eliminated(e.first) &&
                std::find(elim_order.begin(), elim_order.end(), e.first) == elim_order.end()) {
                elim_order.push_back(e.first);
            }
        }
        // Basic rows first need the eliminated values only where they
        // occur, which they never do; set-aside rows use later ones.
        for (auto it = t.basic_begin(); it != t.basic_end(); ++it) {
            value[*it] = eval_row(*t.get_row(*it), *it);
        }
        // With x1 = x4 - x2 set aside before x2 = x5 - x3 and x3 = 1, x4 = 4, x5 = 3, going
        // backwards gives x2 = 2, then x1 = 2. Going forwards, x1 would read x2 as 0 and come out
        // as 4.
        for (auto it = elim_order.rbegin(); it != elim_order.rend(); ++it) {
            value[*it] = eval_row(*t.get_eliminated_equation(*it), *it);
        }
        // The check uses the definitions as first written, not the tableau's rows. A removed
        // variable is no longer tied to its sum, so it is skipped.
        for (const auto& d : defs) {
            if (removed.count(d.first)) {
                continue;
            }
            EXPECT_EQ(val(d.first), eval_row(d.second, d.first)) << "round " << round;
        }
    }
}

} // namespace
} // namespace la
} // namespace zent

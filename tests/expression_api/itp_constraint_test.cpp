/*
 * Checks interpolation through ItpConstraint by meaning and not by text, since one cut can have
 * many valid interpolants. The calls follow a fixed order: create a group, make it current, assert
 * formulas into it, obtain an unsatisfiable answer, then ask for the interpolant of a set of
 * groups. The first test does this for every cut of several paths and judges each result with
 * separate Constraint queries. The other two cover a refused group number and a request made when
 * the formulas are satisfiable.
 */
#include "expression_api/itp_constraint.h"

#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node_types.h"
#include "tests/expression_api/constraint_fixture.h"

#include <algorithm>
#include <set>

namespace {

using brannoc::Constraint;
using brannoc::ItpConstraint;

class ItpConstraintTest : public ConstraintFixture {
protected:
    void SetUp() override {
        ConstraintFixture::SetUp();
        for (const char* name : {"x", "y", "z", "w"}) {
            declare_integer(name);
        }
        declare_boolean("p");
    }

    // The declared variables that occur in the expression, time steps removed.
    std::set<std::string> variables(const brannoc::Expression& e) {
        std::set<std::string> names;
        collect(scalar_body(e), names);
        return names;
    }

private:
    node_ptr scalar_body(const brannoc::Expression& e) {
        return brannoc::ScalarExpressionImpl::get(e).body();
    }
    // Walks the expression depth first and gathers names in a set, so repeated variables count
    // once. A null node ends a branch, as with the absent right child of a unary operator.
    void collect(node_ptr n, std::set<std::string>& names) {
        if (n == nullptr) {
            return;
        }
        switch (node_get_type(n)) {
        case ATOM:
        case DOT:
            // Identifiers that are not variables are passed over. The walk stops here either way,
            // so the parts of a DOT are never looked at separately.
            if (SymbTable_is_symbol_var(api->brannoc_symbol_table(), n)) {
                names.insert(handle(n)->to_string());
            }
            return;
        case NUMBER:
        case NUMBER_SIGNED_WORD:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_REAL:
        case NUMBER_FRAC:
        case NUMBER_EXP:
        case TRUE:
        case FALSE:
        case BIT:
            return;
        default:
            collect(car(n), names);
            collect(cdr(n), names);
        }
    }
};

// The interpolant of every prefix is implied by the prefix, inconsistent with the rest of the
// path, and over the variables that both share.
TEST_F(ItpConstraintTest, InterpolantsOfUnsatisfiablePaths) {
    auto eq = [this](const char* a, int k) { return op(EQUAL, v(a), n(k)); };
    auto plus = [this](const char* a, int k) { return op(PLUS, v(a), n(k)); };
    std::vector<std::vector<ExprPtr>> paths;
    // x = 1, y = x + 1 | z = y + 1, z < 0
    paths.emplace_back();
    // x = 1 forces y = 2 and z = 3, against z < 0. For the cut after two formulas only y is
    // shared, so y = 2 would be one valid interpolant.
    paths.back().push_back(eq("x", 1));
    paths.back().push_back(op(EQUAL, v("y"), plus("x", 1)));
    paths.back().push_back(op(EQUAL, v("z"), plus("y", 1)));
    paths.back().push_back(op(LT, v("z"), n(0)));
    // y <= x, x <= 3 | y >= 5, w = y
    paths.emplace_back();
    // The first three formulas already conflict: y <= x <= 3 against y >= 5. At the last cut the
    // rest is just w = y, which can be met for any y, so only an interpolant equivalent to FALSE
    // can contradict it.
    paths.back().push_back(op(LE, v("y"), v("x")));
    paths.back().push_back(op(LE, v("x"), n(3)));
    paths.back().push_back(op(GE, v("y"), n(5)));
    paths.back().push_back(op(EQUAL, v("w"), v("y")));
    // x + y <= 2, x >= 1, y >= 2 + w, w >= 0
    paths.emplace_back();
    // The first two formulas give y <= 1, the last two y >= 2.
    paths.back().push_back(op(LE, op(PLUS, v("x"), v("y")), n(2)));
    paths.back().push_back(op(GE, v("x"), n(1)));
    paths.back().push_back(op(GE, v("y"), op(PLUS, n(2), v("w"))));
    paths.back().push_back(op(GE, v("w"), n(0)));
    // p, p -> y > 0 (Boolean and integer), y = z, z < 0
    paths.emplace_back();
    // The first two formulas give y > 0, and y = z carries that over to z < 0. The Boolean p must
    // not appear in the interpolant once both formulas that use it are in the prefix.
    paths.back().push_back(v("p"));
    paths.back().push_back(lor(lnot(v("p")), op(GT, v("y"), n(0))));
    paths.back().push_back(op(EQUAL, v("y"), v("z")));
    paths.back().push_back(op(LT, v("z"), n(0)));
    // A counter: x = 0, y = x + 1, z = y + 1, z > 5
    paths.emplace_back();
    // The chain gives z = 2, which contradicts z > 5.
    paths.back().push_back(eq("x", 0));
    paths.back().push_back(op(EQUAL, v("y"), plus("x", 1)));
    paths.back().push_back(op(EQUAL, v("z"), plus("y", 1)));
    paths.back().push_back(op(GT, v("z"), n(5)));

    for (size_t k = 0; k < paths.size(); ++k) {
        const std::vector<ExprPtr>& path = paths[k];
        std::unique_ptr<ItpConstraint> c(ItpConstraint::new_itp_constraint(*api));
        std::vector<int> groups;
        for (const ExprPtr& formula : path) {
            // Each formula gets a group of its own, so a single refutation can be cut at any
            // position without asserting the path again.
            int group = c->create_itp_group();
            ASSERT_GE(group, 0);
            ASSERT_TRUE(c->set_current_itp_group(*api, group));
            EXPECT_TRUE(c->assert_expression(*formula));
            groups.push_back(group);
        }
        ASSERT_TRUE(c->is_unsatisfiable()) << "path " << k;
        // The cut runs from 1 to size - 1, which keeps both sides non-empty: a path of four
        // formulas is cut after 1, 2 and 3.
        for (size_t cut = 1; cut < path.size(); ++cut) {
            SCOPED_TRACE("path " + std::to_string(k) + " cut " + std::to_string(cut));
            std::vector<int> a_groups(groups.begin(), groups.begin() + cut);
            // The caller owns the returned expression, and ExprPtr takes it over.
            ExprPtr interpolant(c->interpolant(a_groups));
            ASSERT_NE(interpolant, nullptr);
            // Both conjunctions start from TRUE and take in the formulas on their own side of the
            // cut.
            ExprPtr a = ExprPtr(b.expression_true(*api));
            std::set<std::string> a_vars;
            std::set<std::string> b_vars;
            for (size_t i = 0; i < path.size(); ++i) {
                std::set<std::string> vars = variables(*path[i]);
                (i < cut ? a_vars : b_vars).insert(vars.begin(), vars.end());
            }
            ExprPtr rest = ExprPtr(b.expression_true(*api));
            for (size_t i = 0; i < path.size(); ++i) {
                if (i < cut) {
                    a = land(a, path[i]);
                } else {
                    rest = land(rest, path[i]);
                }
            }
            EXPECT_TRUE(Constraint::entails(*api, *a, *interpolant)) << interpolant->to_string();
            EXPECT_TRUE(Constraint::is_unsatisfiable(*api, *land(interpolant, rest)))
                << interpolant->to_string();
            // A variable found on one side only is a failure. In the first path cut after two
            // formulas, the prefix has x and y and the rest has y and z, so only y may occur.
            for (const std::string& name : variables(*interpolant)) {
                EXPECT_TRUE(a_vars.count(name) != 0 && b_vars.count(name) != 0)
                    << name << " in " << interpolant->to_string();
            }
        }
    }
}

TEST_F(ItpConstraintTest, RefusedGroupLeavesTheCurrentOne) {
    std::unique_ptr<ItpConstraint> c(ItpConstraint::new_itp_constraint(*api));
    int first = c->create_itp_group();
    int second = c->create_itp_group();
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    ASSERT_TRUE(c->set_current_itp_group(*api, first));
    c->assert_expression(*op(EQUAL, v("x"), n(1)));
    ASSERT_TRUE(c->set_current_itp_group(*api, second));
    EXPECT_FALSE(c->set_current_itp_group(*api, -1));
    // Still in the second group.
    c->assert_expression(*op(GT, v("x"), n(4)));
    ASSERT_TRUE(c->is_unsatisfiable());
    ExprPtr interpolant(c->interpolant({first}));
    // This tells which group received x > 4. Had the refused call switched back to the first
    // group, that group would hold x = 1 and x > 4 together, its interpolant would be FALSE, and x
    // = 1 would not entail it.
    EXPECT_TRUE(Constraint::entails(*api, *op(EQUAL, v("x"), n(1)), *interpolant));
    EXPECT_TRUE(Constraint::is_unsatisfiable(*api, *land(interpolant, op(GT, v("x"), n(4)))));
}

// Without a refutation there is no interpolant: the asserted formulas are written out and the
// library error is raised rather than an expression decoded from the error term.
TEST_F(ItpConstraintTest, FailedExtractionIsALibraryError) {
    std::unique_ptr<ItpConstraint> c(ItpConstraint::new_itp_constraint(*api));
    int group = c->create_itp_group();
    ASSERT_TRUE(c->set_current_itp_group(*api, group));
    // The two formulas share no variable and hold together, for example with x = 1 and y = 5, so
    // no refutation exists.
    c->assert_expression(*op(EQUAL, v("x"), n(1)));
    c->assert_expression(*op(GT, v("y"), n(4)));
    ASSERT_TRUE(c->is_satisfiable());
    testing::internal::CaptureStdout();
    // The delete matters only if the call returns an expression instead of raising; it is then
    // released and the test fails on the flag. The capture ends right after, before any check that
    // could leave the test early.
    bool raised = raises_library_error([&] { delete c->interpolant({group}); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(raised);
    const std::string heading =
        "Zentrov returned an error in interpolants extraction, the asserted formulas were:\n";
    // This has to be an ASSERT: substr below throws if the output is shorter than the heading.
    ASSERT_EQ(out.compare(0, heading.size(), heading), 0) << out;
    // One line per asserted formula.
    std::string rest = out.substr(heading.size());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 2) << rest;
    EXPECT_NE(errors_text().find("interpolant extraction failed"), std::string::npos)
        << errors_text();
}

} // namespace

// The term mapper and the constraint mapper.
#include "tests/zentrov/theory/la/la_testing.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/constraintmapper.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zent {
namespace la {
namespace {

using latesting::q;

// Turns atoms into linear constraints and checks the bounds that a solver receives from them.
// LinearTermMapper numbers variables, writes an atom as a sum compared with a constant and hands
// out constraint ids. ConstraintMapper then tells a Solver a bound on a variable, or on a slack
// whose row defines the sum. Both mappers draw on one variable numbering, so a slack takes the
// next number after the variables mapped so far. The numbers in the expected texts therefore
// depend on the order of calls within each test; gtest builds a new fixture for each one.
class MapperTest : public ::testing::Test {
protected:
    MapperTest() : mapper(tm), cmapper(mapper) {
        // Making terms gives out no mapper numbers: a test that maps nothing first still starts at
        // variable 1.
        x = var("x", tm.get_integer_type());
        y = var("y", tm.get_integer_type());
        r = var("r", tm.get_rational_type());
        u = var("u", tm.get_rational_type());
    }

    const Term* var(const char* name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    const Term* num(long n, long d = 1) { return tm.make_number(q(n, d)); }
    const Term* times(long k, const Term* t) { return tm.make_times(num(k), t); }
    // Compares relation, coefficients, numbering and constant in one string. The call also maps
    // variables it has not met, so its order among other calls matters.
    std::string linear(const Term* atom, bool negated = false) {
        return mapper.make_linear(atom, negated).to_str();
    }

    // Members are constructed in the order declared here: mapper takes tm and cmapper takes
    // mapper, so neither may move above what it is built from.
    TermManager tm;
    LinearTermMapper mapper;
    ConstraintMapper cmapper;
    const Term* x;
    const Term* y;
    const Term* r;
    const Term* u;
};

// The four numbers are fixed before the table is built, so no expected text depends on which atom
// is walked first.
TEST_F(MapperTest, NormalFormsAndIntegerTightening) {
    // Variables in the order of the walk: x1 = x, x2 = y, x3 = r, x4 = u.
    EXPECT_EQ(mapper.variable(x, false), 1);
    EXPECT_EQ(mapper.variable(y, false), 2);
    EXPECT_EQ(mapper.variable(r, false), 3);
    EXPECT_EQ(mapper.variable(u, false), 4);
    // Constants gather on the right: x + 3 <= 2y + 1/2 becomes x - 2y <= -5/2, which over integers
    // rounds down to -3. Its negation, > -5/2, rounds up to >= -2. One rational variable stops the
    // rounding, so x + r <= 5/2 keeps its constant. An equality is not rounded either: x + y = 1/2
    // stays as it is, though no integers satisfy it.
    struct Case {
        const Term* atom;
        bool negated;
        const char* text;
    } cases[] = {
        {tm.make_leq(num(5), x), false, "-1*x1 <= -5"},
        {tm.make_leq(num(5), x), true, "-1*x1 >= -4"},
        {tm.make_leq(x, num(5, 2)), false, "1*x1 <= 2"},
        {tm.make_leq(r, num(5, 2)), false, "1*x3 <= 5/2"},
        {tm.make_leq(tm.make_plus(x, r), num(5, 2)), false, "1*x1 + 1*x3 <= 5/2"},
        {tm.make_leq(tm.make_plus(x, num(3)), tm.make_plus(times(2, y), num(1, 2))), false,
         "1*x1 + -2*x2 <= -3"},
        {tm.make_leq(tm.make_plus(x, num(3)), tm.make_plus(times(2, y), num(1, 2))), true,
         "1*x1 + -2*x2 >= -2"},
        {tm.make_equal(tm.make_plus(x, y), num(1, 2)), false, "1*x1 + 1*x2 = 1/2"},
        {tm.make_equal(tm.make_plus(x, times(-1, y)), num(0)), true, "!(1*x1 + -1*x2 = 0)"},
        {tm.make_leq(times(2, r), num(5, 2)), false, "2*x3 <= 5/2"},
        {tm.make_leq(r, u), true, "1*x3 + -1*x4 > 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linear(c.atom, c.negated), c.text) << c.atom->to_str();
    }
}

TEST_F(MapperTest, VariablesFollowTheWalk) {
    // The second argument of a sum is visited before the first.
    LinearTerm lt = mapper.make_linear(tm.make_leq(tm.make_plus(x, y), r), false);
    EXPECT_EQ(mapper.variable(y, true), 1);
    EXPECT_EQ(mapper.variable(x, true), 2);
    EXPECT_EQ(mapper.variable(r, true), 3);
    EXPECT_EQ(mapper.term(1), y);
    // A number that was never given out yields null, not an error.
    EXPECT_EQ(mapper.term(9), nullptr);
}

TEST_F(MapperTest, EmptySums) {
    // x + x - 2x cancels, which leaves 0 = 0. The truth of such a term rests on its constant
    // alone, so x - x = 1 below is false.
    LinearTerm zero = mapper.make_linear(
        tm.make_equal(tm.make_plus(tm.make_plus(x, x), times(-2, x)), num(0)), false);
    EXPECT_TRUE(zero.equation.empty());
    EXPECT_TRUE(zero.is_true());
    EXPECT_FALSE(zero.is_false());
    LinearTerm one =
        mapper.make_linear(tm.make_equal(tm.make_plus(x, times(-1, x)), num(1)), false);
    EXPECT_TRUE(one.is_false());
    EXPECT_FALSE(one.is_true());
    // 0*y <= 1 still gives y a variable.
    mapper.make_linear(tm.make_leq(times(0, y), num(1)), false);
    EXPECT_TRUE(mapper.is_mapped(y));

    // With no variables the left side prints as nothing, hence the leading space in the expected
    // texts. The case table holds references, so these terms must outlive it.
    LinearTerm le;
    le.op = LinearTerm::LE;
    le.constant = q(5);
    LinearTerm ne = le;
    ne.op = LinearTerm::NE;
    // A default term has no relation yet: it prints a question mark and is neither true nor false,
    // although its sum is empty.
    LinearTerm none;
    struct Case {
        const LinearTerm& lt;
        const char* text;
    } texts[] = {{le, " <= 5"}, {ne, "!( = 5)"}, {none, " ? 0"}};
    for (const Case& c : texts) {
        EXPECT_EQ(c.lt.to_str(), c.text);
    }
    EXPECT_FALSE(none.is_true());
    EXPECT_FALSE(none.is_false());
}

TEST_F(MapperTest, RelationTables) {
    // The index is the operator code. Both tables undo themselves: inversion takes 0 to 4 and 4
    // back to 0, flipping takes 0 to 5 and 5 back to 0.
    int inverted[] = {4, 5, 3, 2, 0, 1};
    int flipped[] = {5, 4, 2, 3, 1, 0};
    for (int o = 0; o < 6; ++o) {
        EXPECT_EQ(LinearTerm::invert_op(o), inverted[o]);
        EXPECT_EQ(LinearTerm::flip_op(o), flipped[o]);
    }
    // A code outside 0 to 5 falls back to EQ.
    EXPECT_EQ(LinearTerm::invert_op(7), LinearTerm::EQ);
    EXPECT_EQ(LinearTerm::flip_op(7), LinearTerm::EQ);
}

TEST_F(MapperTest, NonlinearProducts) {
    const Term* xy = tm.make_times(x, y);
    LinearTerm lt = mapper.make_linear(tm.make_leq(times(3, xy), num(1)), false);
    // The whole product counts as one variable, with the factor 3 as its coefficient. Its number
    // is looked up, so the test does not depend on whether x and y were numbered on the way.
    int v = mapper.variable(xy, true);
    EXPECT_EQ(lt.to_str(), "3*x" + std::to_string(v) + " <= 1");
    EXPECT_EQ(mapper.get_nonlinear_vars(), std::vector<int>{v});
    mapper.make_linear(tm.make_equal(xy, num(2)), false);
    // A second atom over the same product adds no duplicate entry.
    EXPECT_EQ(mapper.get_nonlinear_vars(), std::vector<int>{v});
    // The bound is inclusive: v itself is released, so the product leaves both the list and the
    // map.
    mapper.free_vars_upto(v);
    EXPECT_TRUE(mapper.get_nonlinear_vars().empty());
    EXPECT_FALSE(mapper.is_mapped(xy));
}

TEST_F(MapperTest, Errors) {
    const Term* p = tm.make_constant(tm.make_symbol("p", tm.get_bool_type()));
    const Term* q1 = tm.make_constant(tm.make_symbol("q", tm.get_bool_type()));
    const Term* w = tm.make_constant(tm.make_symbol("w", tm.get_bv_type(8)));
    const Term* z = tm.make_constant(tm.make_symbol("z", tm.get_bv_type(8)));
    // Carrying the PLUS tag is not enough to be read as a sum: this symbol has fitting rational
    // arguments and is still refused.
    const Symbol* odd_plus = tm.add_interpreted_symbol(
        "oddplus",
        tm.get_function_type({tm.get_rational_type(), tm.get_rational_type()},
                             tm.get_rational_type()),
        SymbolTag::PLUS);
    const Term* odd = tm.make_term(odd_plus, {r, u});
    struct Case {
        const Term* atom;
        std::string message;
    } cases[] = {
        {tm.make_and(p, q1),
         std::string("unsupported symbol: ") + tm.make_and(p, q1)->get_symbol()->get_name()},
        {tm.make_equal(w, z), "unknown term type: " + w->to_str()},
        {tm.make_leq(odd, num(1)), "unsupported term: " + odd->to_str()},
    };
    for (const Case& c : cases) {
        // If nothing is thrown, this text stays and the comparison fails with a readable message.
        std::string got = "(no error)";
        try {
            mapper.make_linear(c.atom, false);
        } catch (const LinearTermMapper::error& e) {
            got = e.get_msg();
        }
        EXPECT_EQ(got, c.message);
    }
}

TEST_F(MapperTest, ConstraintIdsInStackOrder) {
    std::ostringstream log;
    mapper.get_logger().set_stream(log);
    mapper.get_logger().set_verbosity(2);
    mapper.get_logger().enable_section("MAPPER");
    const Term* a = tm.make_leq(x, num(3));
    const Term* b = tm.make_equal(r, u);
    LinearTerm lt;
    EXPECT_EQ(mapper.map_term(a, false, &lt, true), 1);
    EXPECT_EQ(mapper.map_term(a, false, &lt, true), 1);
    // The negated literal gets an id of its own. The linear term may be null, which the log shows
    // as NULL.
    EXPECT_EQ(mapper.map_term(a, true, nullptr, true), 2);
    // Three calls leave two log lines, because the repeated literal finds its id and logs nothing.
    EXPECT_EQ(log.str(), "MAPPER - term: " + tm.to_shallow_str_literal(a) +
                             " mapped to: 1*x1 <= 3 (constr: 1)\nMAPPER - term: !" +
                             tm.to_shallow_str_literal(a) + " mapped to: NULL (constr: 2)\n");
    EXPECT_EQ(mapper.map_term(b, false, &lt, true), 3);
    EXPECT_EQ(mapper.constraint_to_lit(2), TheoryLit(a, true));
    EXPECT_EQ(mapper.lit_to_constraint(TheoryLit(b, false)), 3);
    // Ids outside the range in use, negative or too large, give the undefined literal.
    EXPECT_EQ(mapper.constraint_to_lit(-1), tlit_Undef);
    EXPECT_EQ(mapper.constraint_to_lit(99), tlit_Undef);
    // x is Int: x > 3 is tightened.
    EXPECT_EQ(mapper.linear_term(2).to_str(), "1*x1 >= 4");
    mapper.unmap_term(b);
    // Zero means that the literal has no constraint. Id 3 was the newest, so mapping b again gets
    // it back.
    EXPECT_EQ(mapper.lit_to_constraint(TheoryLit(b, false)), 0);
    EXPECT_EQ(mapper.map_term(b, false, &lt, true), 3);
    // Interface equalities take ids of their own and give them back.
    // x1 = x, x2 = r, x3 = u, x4 = y.
    EXPECT_EQ(mapper.map_teq(x, y, &lt, true), 4);
    EXPECT_EQ(lt.to_str(), "1*x1 + -1*x4 = 0");
    // Asking again for the same pair returns the same id, and here too the linear term may be
    // null.
    EXPECT_EQ(mapper.map_teq(x, y, nullptr, false), 4);
    EXPECT_EQ(mapper.map_teq(r, u, &lt, false), 5);
    EXPECT_EQ(lt.to_str(), "1*x2 + -1*x3 = 0");
    mapper.unmap_teq(r, u, this);
    EXPECT_EQ(mapper.get_next_constraint(), 5);
    // Zero names no constraint, yet the newest id is given back: the next id steps from 5 to 4.
    mapper.free_constraint(0);
    EXPECT_EQ(mapper.get_next_constraint(), 4);
}

TEST_F(MapperTest, GetLinearKeepsNoNewVariables) {
    LinearTerm lt;
    EXPECT_FALSE(mapper.get_linear(tm.make_leq(x, num(1)), lt));
    // x was unmapped, so get_linear fails and leaves the numbering as it found it. Once x has a
    // number, the same atom succeeds.
    EXPECT_EQ(mapper.get_next_var(), 1);
    mapper.variable(x, false);
    EXPECT_TRUE(mapper.get_linear(tm.make_leq(x, num(1)), lt));
    EXPECT_EQ(lt.to_str(), "1*x1 <= 1");
}

// The bound that tell_constraint gives the solver for a linear term.
struct Told {
    int var;
    int kind;
    std::string bound;
};

// A missing constraint comes back as zeros and an empty bound, so a test fails on a comparison and
// not on a null pointer. Variable numbers start at 1, so 0 cannot be mistaken for one.
Told told(Solver& s, int c) {
    const RangeConstraint* rc = s.get_constraint(c);
    return rc ? Told{rc->var, rc->kind(), rc->bound.to_str()} : Told{0, 0, ""};
}

TEST_F(MapperTest, BoundsOnVariablesAndSlacks) {
    Solver s(false, 0);
    // Otherwise a variable without bounds could be set aside, and the row read from the tableau
    // below would change.
    s.set_remove_unconstrained(false);
    int vr = mapper.variable(r, false);
    int vu = mapper.variable(u, false);
    // A bound <a,b> means a plus b times an infinitesimal. Coefficients 1 and -1 put the bound on
    // the variable itself: -r <= 3 becomes r >= -3. 2r gets slack 3, and r + u slack 4. -r - u <=
    // 2 is the negated sum, so it reuses slack 4 as a lower bound of -2. The negation of u <= r is
    // u - r > 0, a strict lower bound on slack 5.
    struct Case {
        const Term* atom;
        bool negated;
        int var;
        int kind;
        const char* bound;
    } cases[] = {
        {tm.make_leq(r, num(3)), false, vr, Solver::UPPER, "<3,0>"},
        {tm.make_leq(times(-1, r), num(3)), false, vr, Solver::LOWER, "<-3,0>"},
        {tm.make_leq(times(2, r), num(3)), false, 3, Solver::UPPER, "<3,0>"},
        {tm.make_leq(tm.make_plus(r, u), num(1)), false, 4, Solver::UPPER, "<1,0>"},
        {tm.make_leq(tm.make_plus(times(-1, r), times(-1, u)), num(2)), false, 4, Solver::LOWER,
         "<-2,0>"},
        {tm.make_leq(u, r), true, 5, Solver::LOWER, "<0,1>"},
        {tm.make_equal(r, num(1)), true, vr, Solver::DISEQ, "<1,0>"},
    };
    int c = 1;
    for (const Case& k : cases) {
        LinearTerm lt;
        // Each literal here is new, so map_term gives out 1, 2, 3 and so on, in step with c.
        mapper.map_term(k.atom, k.negated, &lt, true);
        EXPECT_TRUE(cmapper.tell_constraint(s, c, lt));
        Told t = told(s, c);
        EXPECT_EQ(t.var, k.var) << lt;
        EXPECT_EQ(t.kind, k.kind) << lt;
        EXPECT_EQ(t.bound, k.bound) << lt;
        // Told again: nothing happens.
        EXPECT_FALSE(cmapper.tell_constraint(s, c, lt));
        ++c;
    }
    EXPECT_EQ(cmapper.get_equation(3)->to_str(false), "2*x1 = 0");
    EXPECT_EQ(cmapper.get_equation(4)->to_str(false), "1*x1 + 1*x2 = 0");
    // Defining equations have negative ids that count down, which keeps them apart from the
    // positive constraint ids.
    EXPECT_EQ(cmapper.get_constraint(3), -1);
    EXPECT_EQ(cmapper.get_constraint(4), -2);
    // Slacks are not listed among the variables.
    EXPECT_EQ(cmapper.get_all_vars(), (std::vector<int>{vr, vu}));
    EXPECT_TRUE(s.initialize());
    EXPECT_EQ(s.get_tableau().get_row(3)->to_str(true), "2*x1 + -1*x3 = 0");
    // The constraint that found its slack in the cache retracts its bound
    // only.
    cmapper.retract_constraint(&s, 5);
    EXPECT_EQ(s.get_constraint(5), nullptr);
    // Constraint 4 still bounds this slack, so its row, told as -2, has to stay.
    EXPECT_TRUE(cmapper.is_equation_var(4));
    EXPECT_TRUE(s.has_told_equation(-2));
}

TEST_F(MapperTest, StrictBoundsOverTheIntegers) {
    // sum x - y < 0 built directly.
    LinearTerm lt;
    lt.op = LinearTerm::LT;
    lt.equation.add_var(q(1), 1).add_var(q(-1), 2);
    for (bool is_int : {false, true}) {
        Solver s(false, 0);
        // New mappers for each pass restart the numbering. The two new_var calls reserve 1 and 2
        // for the hand-built sum, so the slack is 3 both times.
        LinearTermMapper m(tm);
        ConstraintMapper cm(m);
        m.new_var();
        m.new_var();
        EXPECT_TRUE(cm.tell_constraint(s, 1, lt, is_int));
        Told t = told(s, 1);
        EXPECT_EQ(t.var, 3);
        EXPECT_EQ(t.kind, Solver::UPPER);
        // Over integers x - y < 0 means x - y <= -1. Over rationals the bound stays at 0, less an
        // infinitesimal.
        EXPECT_EQ(t.bound, is_int ? "<-1,0>" : "<0,-1>");
    }
}

TEST_F(MapperTest, ProofLoggingGivesEqualitiesRowsOfTheirOwn) {
    Solver s(true, 0);
    cmapper.set_proof_logging(true);
    int vr = mapper.variable(r, false);
    LinearTerm a, b, c;
    mapper.map_term(tm.make_equal(r, num(1)), false, &a, true);
    mapper.map_term(tm.make_equal(times(-1, r), num(-1)), false, &c, true);
    EXPECT_TRUE(cmapper.tell_constraint(s, 1, a));
    // The same term under another id shares the slack of the first.
    EXPECT_TRUE(cmapper.tell_constraint(s, 2, a));
    EXPECT_TRUE(cmapper.tell_constraint(s, 3, c));
    Told t1 = told(s, 1);
    EXPECT_EQ(t1.var, 2);
    EXPECT_EQ(t1.kind, Solver::EQUAL);
    EXPECT_EQ(t1.bound, "<1,0>");
    EXPECT_EQ(told(s, 2).var, 2);
    // -r = -1 says the same as r = 1 but gets slack 3, and its bound stays at -1 as written.
    // Without proof logging a coefficient of -1 would not need a slack, as the bounds test shows
    // for -r <= 3.
    EXPECT_EQ(told(s, 3).var, 3);
    EXPECT_EQ(cmapper.get_equation(2)->to_str(false), "1*x" + std::to_string(vr) + " = 0");
    EXPECT_EQ(told(s, 3).bound, "<-1,0>");
}

TEST_F(MapperTest, EmptySumsGetAZeroSlack) {
    Solver s(false, 0);
    LinearTerm a = mapper.make_linear(tm.make_leq(tm.make_plus(r, times(-1, r)), num(5)), false);
    // This becomes 0 <= -7, just as 5 <= x becomes -1*x1 <= -5. Both constraints are thus upper
    // bounds on one slack and do not clash when pushed; the check fails because the slack is held
    // at 0.
    LinearTerm b = mapper.make_linear(tm.make_leq(num(7), tm.make_plus(r, times(-1, r))), false);
    EXPECT_TRUE(cmapper.tell_constraint(s, 1, a));
    EXPECT_TRUE(cmapper.tell_constraint(s, 2, b));
    Told t1 = told(s, 1);
    Told t2 = told(s, 2);
    EXPECT_EQ(t1.var, t2.var);
    EXPECT_EQ(t1.bound, "<5,0>");
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.check(false));
    EXPECT_TRUE(s.push_constraint(2));
    EXPECT_FALSE(s.check(false));
}

TEST_F(MapperTest, RetractingTheNewestSlackReleasesItsIds) {
    Solver s(false, 0);
    LinearTerm lt = mapper.make_linear(tm.make_leq(tm.make_plus(r, u), num(1)), false);
    EXPECT_TRUE(cmapper.tell_constraint(s, 1, lt));
    int slack = 3;
    EXPECT_EQ(told(s, 1).var, slack);
    // Variables made after the slack go with it.
    mapper.variable(x, false);
    mapper.variable(y, false);
    // Slack 3 is followed by x as 4 and y as 5. Retracting must drop entry 4 along with the slack,
    // while entry 1 lies below it and stays.
    s.get_mutation_vars().insert(slack + 1);
    s.get_mutation_vars().insert(1);
    EXPECT_EQ(mapper.get_next_var(), slack + 3);
    cmapper.retract_constraint(&s, 1);
    // Releasing slack 3 also releases the numbers above it, so the next number falls from 6 to 3.
    EXPECT_EQ(mapper.get_next_var(), slack);
    EXPECT_FALSE(mapper.is_mapped(x));
    EXPECT_FALSE(s.get_mutation_vars().contains(slack + 1));
    EXPECT_TRUE(s.get_mutation_vars().contains(1));
    EXPECT_FALSE(s.has_told_equation(-1));
    EXPECT_EQ(s.get_constraint(1), nullptr);
    EXPECT_FALSE(cmapper.is_equation_var(slack));
    // The defining id comes back too.
    EXPECT_TRUE(cmapper.tell_constraint(s, 1, lt));
    // The first retraction gave -1 back, so the row told again takes the same id and does not move
    // on to -2.
    EXPECT_EQ(cmapper.get_constraint(slack), -1);

    // Without a solver only the mapper's records go.
    cmapper.retract_constraint(nullptr, 1);
    EXPECT_FALSE(cmapper.is_equation_var(slack));
    EXPECT_TRUE(s.has_told_equation(-1));
}

TEST_F(MapperTest, VariableLists) {
    // The list stays sorted and keeps the repeated 2 once.
    for (int v : {5, 2, 9, 2}) {
        cmapper.insert_var(v);
    }
    EXPECT_EQ(cmapper.get_all_vars(), (std::vector<int>{2, 5, 9}));
    cmapper.free_vars_upto(10);
    EXPECT_EQ(cmapper.get_all_vars().size(), 3u);
    // Drops 5 and whatever lies above it, so 9 goes too and 2 remains.
    cmapper.free_vars_upto(5);
    EXPECT_EQ(cmapper.get_all_vars(), std::vector<int>{2});
    cmapper.remove_vars_upto(1);
    EXPECT_TRUE(cmapper.get_all_vars().empty());
}

} // namespace
} // namespace la
} // namespace zent

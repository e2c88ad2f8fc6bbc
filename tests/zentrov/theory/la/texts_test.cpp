// The texts of the linear-arithmetic core, in one table.
#include "tests/zentrov/theory/la/la_testing.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace zent {
namespace la {
namespace {

using latesting::q;
using latesting::row;

// Runs the call and hands back the message of an Exception it throws. A call that returns normally
// gives "(no error)", so a missing exception shows up as a readable mismatch in the table.
std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.get_msg();
    }
    return "(no error)";
}

// Everything a call writes to the standard output.
std::string stdout_of(const std::function<void()>& call) {
    // GoogleTest allows one stdout capture at a time, so calls to this helper can't be nested.
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

std::string equation_text() {
    Equation e;
    // The variables go in as 3, then 1, and the expected text starts with x1: the printed order
    // follows the index, not the order of adding.
    e.add_var(q(-1, 2), 3).add_var(q(2), 1).add_const(q(5));
    return e.to_str(false);
}

std::string constant_text() {
    Equation e;
    e.add_const(q(5));
    return e.to_str(false);
}

std::string tableau_text(bool with_row) {
    Tableau t(0);
    // Built outside the if, because add_row gets its address and the row has to be alive still
    // when to_str runs.
    Equation r = row(7, {{1, q(2)}, {3, q(-1, 2)}});
    if (with_row) {
        t.add_row(7, &r);
    }
    return t.to_str();
}

std::string linear_text(LinearTerm::Op op, std::vector<std::pair<int, QNumber>> sum,
                        const QNumber& k) {
    LinearTerm lt;
    lt.op = op;
    for (auto& e : sum) {
        // The pairs hold variable then coefficient, while add_var takes the coefficient first: {3,
        // 2} becomes 2*x3.
        lt.equation.add_var(e.second, e.first);
    }
    lt.constant = k;
    std::ostringstream out;
    out << lt;
    return out.str();
}

std::string mapper_error(int which) {
    TermManager tm;
    LinearTermMapper m(tm);
    const Term* p = tm.make_constant(tm.make_symbol("p", tm.get_bool_type()));
    const Term* w = tm.make_constant(tm.make_symbol("w", tm.get_bv_type(4)));
    const Term* r = tm.make_constant(tm.make_symbol("r", tm.get_rational_type()));
    const Symbol* plus = tm.add_interpreted_symbol(
        "otherplus",
        tm.get_function_type({tm.get_rational_type(), tm.get_rational_type()},
                             tm.get_rational_type()),
        SymbolTag::PLUS);
    // One atom for each refusal of make_linear, chosen by index: a conjunction, an equality
    // between bit-vectors, and a comparison whose left side uses the extra symbol tagged PLUS.
    const Term* atoms[] = {tm.make_and(p, p), tm.make_equal(w, w),
                           tm.make_leq(tm.make_term(plus, {r, r}), r)};
    std::string msg = message_of([&] { m.make_linear(atoms[which], false); });
    // Keeps the fixed part up to and including ": " and drops the details after it. Without that
    // separator npos + 2 wraps to 1, so "(no error)" would shrink to "(" and still fail the
    // comparison.
    return msg.substr(0, msg.find(": ") + 2);
}

// x2 fixed at delta, x1 in [0, delta] kept from 0 and from x2.
std::string retries_message() {
    Solver s(false, 0);
    // The first argument is the id that push_constraint takes later, so each bound is told before
    // its id is pushed. DNumber(0, 1) is zero plus one delta.
    s.tell_lower_bound(1, 1, DNumber(0, 0));
    s.tell_upper_bound(2, 1, DNumber(0, 1));
    s.tell_lower_bound(3, 2, DNumber(0, 1));
    s.tell_upper_bound(4, 2, DNumber(0, 1));
    s.tell_diseq_bound(5, 1, DNumber(0, 0));
    for (int id : {1, 2, 3, 4, 5}) {
        s.push_constraint(id);
    }
    s.check(false);
    // x1 - x2, passed to build_model as an equation that must not hold.
    Equation diff;
    diff.add_var(q(1), 1).add_var(q(-1), 2);
    return message_of([&] { s.build_model({diff}); });
}

std::string model_message() {
    Solver s(false, 0);
    // x1 is fixed at 0 and build_model is asked to keep x1 away from 0, which no number of retries
    // can achieve.
    s.tell_equal_bound(1, 1, DNumber(0, 0));
    s.push_constraint(1);
    s.check(false);
    Equation x;
    x.add_var(q(1), 1);
    return message_of([&] { s.build_model({x}); });
}

// s3 = x1 + x2, s4 = x1 - x2 with s3 >= 5 and s4 <= -2: two pivots.
std::unique_ptr<Solver> pivoted() {
    // Both rows hold three variables, one sum and x1 and x2. The printed density follows from
    // that: 6 entries in a table of 2 rows by 4 variables give 0.75.
    auto s = std::make_unique<Solver>(false, 0);
    s->set_remove_unconstrained(false);
    s->tell_equation(-1, row(3, {{1, q(1)}, {2, q(1)}}));
    s->tell_equation(-2, row(4, {{1, q(1)}, {2, q(-1)}}));
    s->tell_lower_bound(1, 3, DNumber(5, 0));
    s->tell_upper_bound(2, 4, DNumber(-2, 0));
    s->push_constraint(1);
    s->push_constraint(2);
    s->check(false);
    return s;
}

std::string stat_names() {
    std::vector<std::pair<std::string, std::string>> stats;
    pivoted()->get_stats(stats);
    std::string names;
    for (auto& st : stats) {
        names += st.first + ";";
    }
    return names;
}

std::string printed_stats() {
    std::ostringstream out;
    pivoted()->print_stats(out);
    return out.str();
}

std::string traces() {
    // The second argument is 1 here and 0 in the other helpers; the trace lines are expected with
    // 1. The bound is told before the capture starts, so the text covers just the push and the
    // check.
    Solver s(false, 1);
    s.tell_diseq_bound(3, 1, DNumber(0, 0));
    return stdout_of([&] {
        s.push_constraint(3);
        s.check(true);
    });
}

std::string bound_stack_text() {
    VariableBounds b;
    // The expected text lists this entry first and then one with id -1 and infinite bounds, which
    // is present before anything is pushed.
    b.push_bounds(4, true, DNumber::minus_inf, DNumber(3, -1));
    return b.to_str();
}

TEST(TextsTest, Table) {
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {DNumber().to_str(), "<0,0>"},
        {DNumber(3, -1).to_str(), "<3,-1>"},
        {DNumber(q(1, 2), 2).to_str(), "<1/2,2>"},
        {DNumber::plus_inf.to_str(), "+INF"},
        {DNumber::minus_inf.to_str(), "-INF"},
        {equation_text(), "2*x1 + -1/2*x3 + 5 = 0"},
        {Equation().to_str(true), "EMPTY"},
        {constant_text(), "5 = 0"},
        {tableau_text(false), "ROWS:\n\nCOLS:\n"},
        {tableau_text(true), "ROWS:\ns: 7 <--> 2*x1 + -1/2*x3 = 0\n\nCOLS:\n"},
        {linear_text(LinearTerm::NE, {{1, q(1)}, {2, q(-1)}}, q(0)), "!(1*x1 + -1*x2 = 0)"},
        {linear_text(LinearTerm::LE, {{3, q(2)}}, q(5, 2)), "2*x3 <= 5/2"},
        {mapper_error(0), "unsupported symbol: "},
        {mapper_error(1), "unknown term type: "},
        {mapper_error(2), "unsupported term: "},
        {retries_message(), "adjust_model_for_disequalities: too many iterations"},
        {model_message(), "build_model: too many iterations"},
        {stat_names(), "num tableau rows;num tableau variables;avg tableau row length;"
                       "max tableau row length;num pivot operations;"},
        {printed_stats(), "Num of rows in the tableau: 2\nNum of variables: 4\n"
                          "Avg num of variables in a row: 3\nMax num of variables in a row: 3\n"
                          "Problem density: 0.75\nNum of pivot operations: 2\n"},
        {traces(), "LA- push_diseq_bound: 3\nLA - check\n"},
        {bound_stack_text(), "{ <4,1,-INF,<3,-1>> ; <-1,0,-INF,+INF> } "},
    };
    // The helpers have all run by now, since their results fill the array. An exception that
    // escapes one of them therefore ends the test before the first comparison.
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

} // namespace
} // namespace la
} // namespace zent

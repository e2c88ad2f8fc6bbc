/*
 * Builds transitions from the edges of small BIP models and compares them with formulas put
 * together by hand in the same expression library. A test fills a ModelText, load() makes the
 * model and a builder for it, step_of or edges_named picks the edges, and the guard, update
 * formula and variable set of the result are compared through equals. Other tests go below
 * build_transition, to evaluate for single expressions and to SymSub and SymUp, which read and
 * write a shared LvalMap. Results come back as raw pointers that the caller must free, hence the
 * unique_ptr or delete around each call.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "src/symexec/lval_map.h"
#include "src/symexec/model_error.h"
#include "src/symexec/sym_sub.h"
#include "src/symexec/sym_up.h"
#include "tests/src/symexec/symexec_fixture.h"

namespace tarnwick::testing {
namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;

class TransitionBuilderTest : public SymexecTest {
protected:
    ExpressionPtr number(const std::string& text) {
        return own(eb().expression_number(*api, text));
    }
    // The shifted variable stands for the value after the step, so an update such as y = y + 1 is
    // the equation next(y) == y + 1, with plain y the value before.
    ExpressionPtr next(const brannoc::Expression& v) { return own(eb().expression_shift(*api, v)); }
    ExpressionPtr equal(const brannoc::Expression& a, const brannoc::Expression& b) {
        return own(eb().expression_equal(*api, a, b));
    }
    ExpressionPtr conjunction(const brannoc::Expression& a, const brannoc::Expression& b) {
        return own(eb().expression_and(*api, a, b));
    }
    // Compares as sets, whatever the order. The sizes must agree first, then each name must have a
    // member, so an extra variable in the transition fails as well as a missing one. The names
    // passed in must be distinct for this to hold.
    bool same_variables(const Transition& t, const std::vector<std::string>& names) {
        if (t.variables().size() != names.size()) {
            return false;
        }
        for (const std::string& name : names) {
            ExpressionPtr v = variable(name);
            bool found = false;
            for (const brannoc::Expression* member : t.variables()) {
                // Compared by content, because variable() hands out its own expression object and
                // the addresses need not match.
                found = found || member->equals(*v);
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(TransitionBuilderTest, GuardUpdateAndVariablesOfAnIncrement) {
    ModelText text;
    text.a_guard = "y > 0";
    text.a_action = "y = y + 1;";
    load(text);
    std::unique_ptr<Transition> t(builder->build_transition(step_of("c1")));
    // A variable of a component that is not exported is named with a dollar sign, y$c1; one that a
    // port exports is named like x_global_c1.
    ExpressionPtr y = variable("y$c1");
    ExpressionPtr zero = number("0");
    ExpressionPtr one = number("1");
    ExpressionPtr guard = own(eb().expression_gt(*api, *y, *zero));
    ExpressionPtr sum = own(eb().expression_plus(*api, *y, *one));
    ExpressionPtr update = equal(*next(*y), *sum);
    // A null guard must stop the test here, since the next line dereferences it.
    ASSERT_NE(t->guard(), nullptr);
    EXPECT_TRUE(t->guard()->equals(*guard)) << t->guard()->to_string();
    EXPECT_TRUE(t->formula()->equals(*update)) << t->formula()->to_string();
    EXPECT_TRUE(same_variables(*t, {"y$c1"}));
    EXPECT_TRUE(t->expression_map().empty());
}

// Actions run in sequence, so y = x reads the value that x = y has just stored. The new y is
// therefore the old y, and the expected equation is next(y) == y; treating both assignments as
// simultaneous would give next(y) == x.
TEST_F(TransitionBuilderTest, SecondAssignmentReadsTheFirst) {
    ModelText text;
    text.a_action = "x = y; y = x;";
    load(text);
    std::unique_ptr<Transition> t(builder->build_transition(step_of("c1")));
    ExpressionPtr x = variable("x_global_c1");
    ExpressionPtr y = variable("y$c1");
    ExpressionPtr x_step = equal(*next(*x), *y);
    ExpressionPtr y_step = equal(*next(*y), *y);
    ExpressionPtr one_order = conjunction(*x_step, *y_step);
    ExpressionPtr other_order = conjunction(*y_step, *x_step);
    // The comparison can tell a && b from b && a, and the order of the equations has no meaning
    // here, so either one passes.
    EXPECT_TRUE(t->formula()->equals(*one_order) || t->formula()->equals(*other_order))
        << t->formula()->to_string();
    EXPECT_TRUE(same_variables(*t, {"x_global_c1", "y$c1"}));
}

// With neither guard nor action the transition still carries expressions, both of them true,
// instead of null pointers. An empty variable set means that the step changes nothing.
TEST_F(TransitionBuilderTest, EdgeWithoutGuardOrAction) {
    load(ModelText());
    std::unique_ptr<Transition> t(builder->build_transition(step_of("c2")));
    EXPECT_TRUE(eb().is_expression_true(*api, *t->guard()));
    EXPECT_TRUE(eb().is_expression_true(*api, *t->formula()));
    EXPECT_TRUE(t->variables().empty());
}

TEST_F(TransitionBuilderTest, PortParameterAndQualifiedNameReadTheSameVariable) {
    load(ModelText());
    ASTIdExpression plain(new ASTName("x"));
    ASTQualifiedIdExpression qualified(new ASTName("c1"), new ASTName("x"));
    ASTIdExpression local(new ASTName("y"));
    // The plain name needs the component's scope to be resolved, while the qualified one brings
    // its component along and is evaluated without a scope.
    ExpressionPtr from_component = own(builder->evaluate(plain, scope_of("c1")));
    ExpressionPtr from_connector = own(builder->evaluate(qualified));
    ExpressionPtr expected = variable("x_global_c1");
    EXPECT_TRUE(from_component->equals(*expected)) << from_component->to_string();
    EXPECT_TRUE(from_connector->equals(*expected)) << from_connector->to_string();
    ExpressionPtr y = own(builder->evaluate(local, scope_of("c1")));
    EXPECT_TRUE(y->equals(*variable("y$c1"))) << y->to_string();
}

TEST_F(TransitionBuilderTest, SubstitutionAndUpdateOverTheMap) {
    load(ModelText());
    SymSub sub(*api);
    SymUp up(*api);
    const Scope& c1 = scope_of("c1");
    LvalMap map;
    ASTBinaryExpression sum(new ASTIdExpression(new ASTName("y")), ASTBinaryExpression::OP_PLUS,
                            new ASTLiteralExpression("1", ASTLiteralExpression::LIT_INT));
    // The map starts empty. Reading y for the first time enters y's own variable and its type into
    // the map, which the checks on select and type below rely on.
    ExpressionPtr result = own(sub.substitute(c1, map, sum));
    ExpressionPtr y = variable("y$c1");
    EXPECT_TRUE(result->equals(*own(eb().expression_plus(*api, *y, *number("1")))));
    // Entries are keyed by the symbol of the logic name y$c1, not by the name y as written in the
    // model.
    const SimpLval lval(*Symbol::symbol("y$c1"));
    ASSERT_NE(map.select(lval), nullptr);
    EXPECT_TRUE(map.select(lval)->equals(*y));
    ASSERT_NE(map.type(lval), nullptr);
    EXPECT_TRUE(map.type(lval)->is_integer());

    // After y = 5, y * 2 reads the 5; a - b keeps its operands' order.
    ASTIdExpression target(new ASTName("y"));
    // release() gives up ownership of the new value, so the test must not free it afterwards.
    up.update(c1, map, target, number("5").release());
    ASTBinaryExpression twice(new ASTIdExpression(new ASTName("y")), ASTBinaryExpression::OP_MULT,
                              new ASTLiteralExpression("2", ASTLiteralExpression::LIT_INT));
    ExpressionPtr product = own(sub.substitute(c1, map, twice));
    // Both the unfolded product 5 * 2 and the folded number 10 are right, so the test does not
    // depend on whether the library simplifies.
    EXPECT_TRUE(product->equals(*own(eb().expression_times(*api, *number("5"), *number("2")))) ||
                product->equals(*number("10")))
        << product->to_string();
    ASTBinaryExpression difference(new ASTIdExpression(new ASTName("x")),
                                   ASTBinaryExpression::OP_MINUS,
                                   new ASTIdExpression(new ASTName("y")));
    // A fresh map is needed because the first one now binds y to 5 and would turn x - y into x -
    // 5.
    LvalMap empty;
    ExpressionPtr minus = own(sub.substitute(c1, empty, difference));
    EXPECT_TRUE(minus->equals(
        *own(eb().expression_minus(*api, *variable("x_global_c1"), *variable("y$c1")))));
}

// At most one trailing letter is dropped, so "ab" keeps its a, and a text of a single character
// stays whole even if it is a letter. Letters further inside, as in "1a2b", are not touched.
TEST(SymSubLiterals, SuffixesOfNumbers) {
    const std::vector<std::pair<std::string, std::string>> suffixes = {
        {"12u", "12"}, {"7", "7"}, {"x", "x"}, {"ab", "a"}, {"", ""}, {"1a2b", "1a2"}};
    for (const auto& entry : suffixes) {
        EXPECT_EQ(SymSub::remove_arith_literal_suffix(entry.first), entry.second) << entry.first;
    }
}

// No value may pass through a double on its way. 2.5e-3 is 25/10000, reduced to 1/400, and
// 1.0e-400 is smaller than the smallest positive double, which would turn it into 0.
TEST_F(TransitionBuilderTest, LiteralsBecomeNumbersOfTheirValue) {
    load(ModelText());
    // Integers as integer constants, floats as the exact fraction of their decimal text.
    const std::vector<std::pair<ASTLiteralExpression, std::string>> cases = {
        {ASTLiteralExpression("0x1F", ASTLiteralExpression::LIT_INT), "31"},
        {ASTLiteralExpression("10u", ASTLiteralExpression::LIT_INT), "10"},
        {ASTLiteralExpression("2147483646", ASTLiteralExpression::LIT_INT), "2147483646"},
        {ASTLiteralExpression("2.5e-3", ASTLiteralExpression::LIT_FLOAT), "f'1/400"},
        {ASTLiteralExpression("1.0000001", ASTLiteralExpression::LIT_FLOAT), "f'10000001/10000000"},
        {ASTLiteralExpression("3.", ASTLiteralExpression::LIT_FLOAT), "f'3/1"},
        {ASTLiteralExpression("1.0e-400", ASTLiteralExpression::LIT_FLOAT),
         "f'1/1" + std::string(400, '0')},
    };
    // Out of range: refused before it reaches the builder.
    for (const ASTLiteralExpression& huge :
         {ASTLiteralExpression("1.e99999", ASTLiteralExpression::LIT_FLOAT),
          ASTLiteralExpression("2147483647", ASTLiteralExpression::LIT_INT)}) {
        // The integer limit is sharp: 2147483646 is accepted in the table above and the next
        // number is refused. The delete only matters if no exception comes, when it frees the
        // result before the test reports the failure.
        EXPECT_THROW(delete builder->evaluate(huge), ModelError) << huge.value();
    }
    for (const auto& entry : cases) {
        ExpressionPtr result = own(builder->evaluate(entry.first));
        ExpressionPtr expected = own(eb().build_expression(*api, entry.second));
        // Guards against an expected text that the library cannot read, which would otherwise be
        // dereferenced as null.
        ASSERT_NE(expected, nullptr) << entry.second;
        EXPECT_TRUE(result->equals(*expected)) << entry.first.value() << " " << result->to_string();
    }
}

// The edge's first build fills the cache and later calls return a copy, so stat().built counts
// real builds and not calls.
TEST_F(TransitionBuilderTest, CacheClonesAndCountsOneBuildPerEdge) {
    ModelText text;
    text.a_guard = "y > 0";
    text.a_action = "y = y + 1;";
    load(text);
    const CFAEdge& edge = step_of("c1");
    std::unique_ptr<Transition> first(builder->build_transition(edge));
    std::unique_ptr<Transition> second(builder->build_transition(edge));
    // The copies must be separate down to the formula, because each caller owns and frees its own
    // transition.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->formula(), second->formula());
    EXPECT_TRUE(first->formula()->equals(*second->formula()));
    EXPECT_TRUE(first->guard()->equals(*second->guard()));
    EXPECT_TRUE(same_variables(*second, {"y$c1"}));
    EXPECT_EQ(builder->stat().built, 1u);

    // Entries are dropped by the location that the edge leaves, so the next call for this edge
    // builds again and the count goes from 1 to 2. The first transition stays valid, since it
    // belongs to the test.
    builder->remove_from_cache(edge.from());
    std::unique_ptr<Transition> third(builder->build_transition(edge));
    EXPECT_EQ(builder->stat().built, 2u);
    EXPECT_TRUE(third->formula()->equals(*first->formula()));
    builder->clear_cache();
    delete builder->build_transition(edge);
    EXPECT_EQ(builder->stat().built, 3u);

    // Lists are never cached.
    const std::vector<const CFAEdge*> list = {&edge, &interaction_edge()};
    // The count rises by one for each list, not for each edge in it: two calls with two edges each
    // take it from 3 to 5.
    delete builder->build_transition(list);
    delete builder->build_transition(list);
    EXPECT_EQ(builder->stat().built, 5u);
}

// With nothing built the average must print as 0s, without a division by the zero count. With 4
// builds in 0.5 seconds it is 0.125, and both inputs are exact in binary, so the text is stable.
TEST(TransitionBuilderStat, Text) {
    TransitionBuilderStat stat;
    std::ostringstream empty;
    empty << stat;
    EXPECT_EQ(empty.str(), "Transition builder : \n"
                           "  Number of transition building : 0\n"
                           "  Total time for transition building : 0s\n"
                           "  Average time for transition building : 0s\n");
    stat.built = 4;
    stat.total_time = 0.5;
    std::ostringstream some;
    some << stat;
    EXPECT_EQ(some.str(), "Transition builder : \n"
                          "  Number of transition building : 4\n"
                          "  Total time for transition building : 0.5s\n"
                          "  Average time for transition building : 0.125s\n");
    stat.reset();
    EXPECT_EQ(stat.built, 0u);
    EXPECT_EQ(stat.total_time, 0);
}

// The line of the model text that holds `needle`, counted from 1.
std::uint32_t line_of(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string line;
    // The first matching line wins, so a needle that occurs more than once names its earliest
    // line.
    for (std::uint32_t number = 1; std::getline(in, line); ++number) {
        if (line.find(needle) != std::string::npos) {
            return number;
        }
    }
    // Lines count from 1, so 0 means that the needle does not occur.
    return 0;
}

// Boolean literals and boolean data have no translation, wherever they turn up. The error must
// carry the text of the part that failed, which is not always the whole guard: b == true reports
// just "true", while b && y > 0 reports the whole conjunction.
TEST_F(TransitionBuilderTest, UntranslatableExpressionsRaiseAModelError) {
    struct Case {
        ModelText text;
        std::vector<std::string> edges;
        std::string expression; // the printed text carried by the error
        std::string line;       // a text on the line that the error names
    };
    // It replaces the component's data as a whole, so x and y have to be declared again next to b.
    const std::string bool_data = "  data int x\n  data int y\n  data bool b\n";
    std::vector<Case> cases;
    auto add = [&](std::string guard, std::string action, std::string expression,
                   std::string line) {
        Case c;
        c.text.a_data = bool_data;
        c.text.a_guard = guard;
        c.text.a_action = action;
        c.edges = {"c1"};
        c.expression = expression;
        c.line = line;
        cases.push_back(c);
    };
    add("true", "", "true", "on p from");
    add("", "b = false;", "false", "on p from");
    add("b", "", "b", "on p from");
    add("b && y > 0", "", "(b&&(y>0))", "on p from");
    add("!b", "", "(!b)", "on p from");
    add("b == true", "", "true", "on p from");
    add("", "b = y > 0;", "(b=(y>0)) ; ", "on p from");
    add("", "if (b) then y = 1; fi", "b", "on p from");
    // Here translation fails inside a branch, after y = 1 has already been executed, and the error
    // names the inner assignment alone.
    add("", "y = 1; if (y > 0) then b = !(y == 1); fi", "(b=(!(y==1))) ; ", "on p from");
    {
        // The component's edge translates and the connector's guard fails, so the error must give
        // the line of the connector and not that of the first edge.
        Case c;
        c.text.k_guard = "true";
        c.edges = {"c1", "k"};
        c.expression = "true";
        c.line = "on f1 f2";
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Loading again for each case starts the count of builds at 0, which the checks after the
        // catch depend on.
        load(c.text);
        const std::vector<const CFAEdge*> edges = edges_named(c.edges);
        try {
            // A single edge takes the cached overload and several edges take the one for lists, so
            // both paths are seen to raise the error.
            delete (edges.size() == 1 ? builder->build_transition(*edges[0])
                                      : builder->build_transition(edges));
            ADD_FAILURE() << "no model error";
        } catch (const ModelError& error) {
            EXPECT_EQ(error.text(), c.expression);
            EXPECT_EQ(error.line(), line_of(model_text(c.text), c.line));
            EXPECT_NE(std::string(error.what()).find("line " + std::to_string(error.line())),
                      std::string::npos);
        }
        // A build that ends in an exception must not be counted.
        EXPECT_EQ(builder->stat().built, 0u);
        // The builder stays usable and built nothing for the edge.
        delete builder->build_transition(step_of("c2"));
        EXPECT_EQ(builder->stat().built, 1u);
    }
}

} // namespace
} // namespace tarnwick::testing

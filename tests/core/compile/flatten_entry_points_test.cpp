// Constant resolution, DEFINE chains, ranges, value lists and expressions read from text.

#include "tests/core/compile/flatten_env.h"
#include "core/prop/prop_type.h"

#include <climits>
#include <vector>

namespace {

// Checks the functions that turn names and text into finished expressions: folding constants,
// following DEFINE chains, building number lists and reading formulas. A test declares a small
// model by hand through the inherited helpers, then mostly runs rows of text, context and expected
// result against it. The text readers answer bad input with null plus a printed message, which
// take_errors() fetches, whereas circular definitions raise an error that error_of() catches.
class FlattenEntryPointsTest : public FlattenEnv {
protected:
    std::vector<int> numbers(node_ptr list) {
        std::vector<int> result;
        for (; list != nullptr; list = cdr(list)) {
            result.push_back(node_get_int(car(list)));
        }
        return result;
    }
};

TEST_F(FlattenEntryPointsTest, ConstantsFoldThroughDefinesAndParameters) {
    state_var("x", range(0, 9));
    // The values build on each other: N is 4, so M is 4 * 2 - 1 = 7. The actual of m.p is written
    // in the main context and gives 4 + 1 = 5, and m.q, read inside m, gives 5 * 10 = 50.
    define("N", "", "4");
    define("M", "", "N * 2 - 1");
    define("W", "", "0ud8_5");
    define("inc", "", "x + 1");
    parameter("m.p", "", "N + 1");
    define("m.q", "m", "p * 10");
    state_array(
        "a", [this] { return range(0, 9); }, 0, 9);
    // A null value means the text does not resolve to a number. x, inc and a[N] depend on a state
    // variable. N = 4 has constant operands but is a comparison, so it gives null on its own,
    // although the case row above uses the same test to pick 10.
    const struct {
        const char* text;
        const char* context;
        node_ptr value;
    } rows[] = {
        {"N + 1", "", num(5)},
        {"N * 2", "", num(8)},
        {"M", "", num(7)},
        {"W", "", uword_value(5, 8)},
        {"W + 0ud8_1", "", uword_value(6, 8)},
        {"q", "m", num(50)},
        {"p - 1", "m", num(4)},
        {"p - N", "m", nullptr}, // N is not a name of m
        {"case N = 4 : 10; TRUE : 20; esac", "", num(10)},
        {"x", "", nullptr},
        {"inc", "", nullptr},
        {"a[N]", "", nullptr},
        {"N = 4", "", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        node_ptr value = CompileFlatten_resolve_number(st, parse(row.text), context(row.context));
        // Word constants compare by value.
        EXPECT_EQ(row.value == nullptr ? "(null)" : shown(row.value),
                  value == nullptr ? "(null)" : shown(value));
    }
    EXPECT_EQ(nullptr, CompileFlatten_resolve_number(st, nullptr, nullptr));
    // The CONTEXT node carries its own instance, so q is looked up in m even though the context
    // argument is null.
    EXPECT_EQ(num(50), CompileFlatten_resolve_number(
                           st, NodeMgr_new_node(nodes, CONTEXT, qname("m"), atom("q")), nullptr));
}

TEST_F(FlattenEntryPointsTest, RangesAndValueLists) {
    // A lower bound above the upper one gives the empty list, which is null.
    EXPECT_EQ(nullptr, CompileFlatten_expand_range(env, 3, 1));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), numbers(CompileFlatten_expand_range(env, 1, 3)));
    EXPECT_EQ((std::vector<int>{-1, 0}), numbers(CompileFlatten_expand_range(env, -1, 0)));
    // The last values before the limits end the range.
    EXPECT_EQ((std::vector<int>{INT_MAX - 2, INT_MAX - 1, INT_MAX}),
              numbers(CompileFlatten_expand_range(env, INT_MAX - 2, INT_MAX)));
    EXPECT_EQ((std::vector<int>{INT_MIN, INT_MIN + 1}),
              numbers(CompileFlatten_expand_range(env, INT_MIN, INT_MIN + 1)));
    // Ranges are shared.
    EXPECT_EQ(CompileFlatten_expand_range(env, 1, 3), CompileFlatten_expand_range(env, 1, 3));

    // The cells carry line numbers 10, 20 and 30, which makes it possible to see which source cell
    // a copied cell came from.
    node_ptr values = NodeMgr_new_lined_node(
        nodes, CONS, num(1),
        NodeMgr_new_lined_node(nodes, CONS, num(2),
                               NodeMgr_new_lined_node(nodes, CONS, num(3), nullptr, 30), 20),
        10);
    node_ptr copy = CompileFlatten_normalise_value_list(env, values);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), numbers(copy));
    EXPECT_EQ(30, node_get_lineno(copy));
    EXPECT_EQ(10, node_get_lineno(cdr(cdr(copy))));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), numbers(values));
    EXPECT_EQ(nullptr, CompileFlatten_normalise_value_list(env, nullptr));
}

TEST_F(FlattenEntryPointsTest, DefineChainsEndAtNamesOrExpressions) {
    state_var("m.y", boolean());
    state_var("x", boolean());
    // d1 leads to m.d2, whose body y is read inside m, so the chain ends at m.y. The parameter m.p
    // starts one step earlier, at d1, and ends at the same name.
    define("m.d2", "m", "y");
    define("d1", "", "m.d2");
    define("sum", "", "x | m.y");
    parameter("m.p", "", "d1");
    // Three kinds of cycle: a DEFINE naming itself, two DEFINEs naming each other, and a parameter
    // bound to its own name.
    define("loop", "", "loop");
    define("loop_a", "", "loop_b");
    define("loop_b", "", "loop_a");
    SymbLayer_declare_parameter(layer, qname("self_param"), nullptr, atom("self_param"));
    // A chain passes through next(), which stays around the final name. It stops at a body that is
    // an operator, as for sum, whose operands appear with their full names.
    const struct {
        const char* text;
        const char* context;
        const char* result;
    } rows[] = {
        {"d1", "", "m.y"},
        {"next(d1)", "", "next(m.y)"},
        {"p", "m", "m.y"},
        {"next(p)", "m", "next(m.y)"},
        {"x", "", "x"},
        {"sum", "", "(x | m.y)"},
        {"y & TRUE", "m", "(m.y & TRUE)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.result, shown(CompileFlatten_resolve_define_chains(st, parse(row.text),
                                                                         context(row.context))));
    }
    // Chains without a context that lead back to themselves end as circular definitions.
    for (const char* name : {"loop", "loop_a", "self_param"}) {
        SCOPED_TRACE(name);
        std::string text =
            error_of([&] { CompileFlatten_resolve_define_chains(st, qname(name), nullptr); });
        EXPECT_NE(std::string::npos, text.find("recursively defined: ")) << text;
    }
}

TEST_F(FlattenEntryPointsTest, ExpressionsReadFromText) {
    state_var("x", boolean());
    state_var("y", boolean());
    // Null text is not an error: it stands for TRUE, whichever reader is asked.
    EXPECT_EQ(find(TRUE), Compile_compile_simpwff_from_string(env, st, nullptr));
    EXPECT_EQ(find(TRUE), Compile_compile_nextwff_from_string(env, st, nullptr));
    EXPECT_EQ(find(TRUE), Compile_compile_spec_from_string(env, st, nullptr, Prop_Ctl));

    // Earlier output is dropped here so that the empty result expected below speaks for this one
    // expression.
    take_errors();
    node_ptr simple = Compile_compile_simpwff_from_string(env, st, "x & !y");
    ASSERT_NE(nullptr, simple);
    // The readers return the expression wrapped in a CONTEXT node and not yet flattened, so it is
    // flattened before it is compared as text.
    EXPECT_EQ(CONTEXT, node_get_type(simple));
    EXPECT_EQ("(x & !y)", shown(Compile_FlattenSexp(st, simple, nullptr)));
    EXPECT_EQ("", take_errors());

    // Two stages can refuse the text, with different messages: next(x) is rejected as syntax for a
    // simple expression, while x + 1 parses but adds a number to a boolean and fails the type
    // check.
    EXPECT_EQ(nullptr, Compile_compile_simpwff_from_string(env, st, "next(x)"));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: formula must be \"simple expression\".\n"));
    EXPECT_EQ(nullptr, Compile_compile_simpwff_from_string(env, st, "x + 1"));
    std::string violation = take_errors();
    EXPECT_NE(std::string::npos, violation.find("Type System Violation\n")) << violation;

    node_ptr next = Compile_compile_nextwff_from_string(env, st, "next(x) = y");
    ASSERT_NE(nullptr, next);
    EXPECT_EQ("next(x) = y", shown(Compile_FlattenSexp(st, next, nullptr)));
    EXPECT_EQ(nullptr, Compile_compile_nextwff_from_string(env, st, "x ="));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: formula must be \"next expression\".\n"));

    // The flat column is the printer's exact output, including the blank it puts before LTL
    // operators.
    const struct {
        const char* text;
        PropType type;
        const char* flat;
    } specs[] = {
        {"AG (x -> EF y)", Prop_Ctl, "AG (x -> EF y)"},
        {"G (x -> F y)", Prop_Ltl, " G (x ->  F y)"},
        {"x -> next(y)", Prop_Invar, "(x -> next(y))"},
    };
    for (const auto& spec : specs) {
        SCOPED_TRACE(spec.text);
        node_ptr read = Compile_compile_spec_from_string(env, st, spec.text, spec.type);
        // The streamed part is evaluated only when the assertion fails, so the errors are not
        // consumed on success.
        ASSERT_NE(nullptr, read) << take_errors();
        EXPECT_EQ(spec.flat, shown(Compile_FlattenSexp(st, read, nullptr)));
    }
    EXPECT_EQ(nullptr, Compile_compile_spec_from_string(env, st, "AG (", Prop_Ctl));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: expected a \"CTL\" expression.\n"));
    // This text is well-formed LTL, so it gets past the parser and is stopped by the type check,
    // unlike the unfinished formula above.
    EXPECT_EQ(nullptr, Compile_compile_spec_from_string(env, st, "G (x + 1)", Prop_Ltl));
    EXPECT_NE(std::string::npos, take_errors().find("Type System Violation\n"));
}

// PSL text goes to the PSL reader, whose whole tree is the result.
node_ptr psl_tree = nullptr;
// Expects the text as argv[1] with argc 2. It answers one fixed text with psl_tree and status 0,
// and anything else with a null tree and status 1, which gives the test both a success and a
// failure.
int read_psl(BrannocEnv_ptr, int argc, const char** argv, node_ptr* result) {
    *result = argc == 2 && std::string(argv[1]) == "always x" ? psl_tree : nullptr;
    return *result != nullptr ? 0 : 1;
}

TEST_F(FlattenEntryPointsTest, PslTextGoesToThePslReader) {
    state_var("x", boolean());
    psl_tree = find(PSL_OP_ALWAYS, find(CONTEXT, nullptr, atom("x")), nullptr);
    // The table of entry points is shared, so it is copied here and put back at the end; otherwise
    // later tests in the process would call read_psl. Only EXPECT checks stand in between, because
    // a failing ASSERT would return before the restore.
    ParserEntryPoints saved = EntryPoints_parser();
    EntryPoints_parser().Parser_read_psl_from_string = read_psl;
    EXPECT_EQ(psl_tree, Compile_compile_spec_from_string(env, st, "always x", Prop_Psl));
    EXPECT_EQ(nullptr, Compile_compile_spec_from_string(env, st, "never", Prop_Psl));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: expected a \"PSL\" expression.\n"));
    EntryPoints_parser() = saved;
}

TEST_F(FlattenEntryPointsTest, PropertyKindNames) {
    // The names are not all derived from the enumerators: Prop_Compute prints as "Quantitative".
    const struct {
        PropType type;
        const char* text;
    } rows[] = {{Prop_NoType, "NoType"}, {Prop_Ctl, "CTL"},     {Prop_Ltl, "LTL"},
                {Prop_Psl, "PSL"},       {Prop_Invar, "Invar"}, {Prop_Compute, "Quantitative"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(row.text, PropType_to_string(row.type));
    }
}

// EXPECT_EXIT runs the call in a child process, so ending with status 4 does not stop the test
// program. The second case takes the same way out for a number that is no named kind.
TEST(FlattenEntryPointsDeathTest, CompIdHasNoName) {
    EXPECT_EXIT(PropType_to_string(Prop_CompId), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(PropType_to_string((PropType)100), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

} // namespace

/*
 * Reads sort texts by declaring a constant of each sort, then compares the type of the declared
 * symbol with one built directly by the term manager. Types are compared as pointers, so both must
 * come from the same TermManager. The fixture keeps one reader for all scripts of a test, so a
 * sort declared or defined by one run can be used in later ones, also after a script that failed.
 */
#include "zentrov/parser/smtlib2parser.h"

#include "tests/zentrov/parser/parsertesting.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using parsertesting::error_of;
using zent::DataType;
using zent::SmtLib2Parser;
using zent::TermManager;

namespace {

class SmtLib2Sorts : public ::testing::Test {
protected:
    // The reader is given a pointer to tm, so tm has to stay declared before it.
    SmtLib2Sorts() : reader(&tm, false) {}

    // Reads a script with the fixture's reader (which keeps its sorts).
    void run(const std::string& script) {
        std::istringstream in(script);
        reader.parse(in);
    }
    std::string error(const std::string& script) {
        // Runs the script with the same reader, so whatever it declared before failing stays in
        // place for the next call.
        return error_of([&] { run(script); });
    }
    // The sort of a constant declared with the sort text.
    const DataType* sort(const std::string& text) {
        // Symbols stay in the signature, so each call needs a name not used before: v0, v1 and so
        // on.
        std::string name = "v" + std::to_string(counter++);
        run("(declare-fun " + name + " () " + text + ")");
        // A sort that is refused throws in run, so the lookup is reached only once the symbol is
        // declared.
        return tm.get_signature()->get_symbol(name.c_str())->get_type();
    }

    TermManager tm;
    SmtLib2Parser reader;
    int counter = 0;
};

TEST_F(SmtLib2Sorts, PredefinedAndIndexed) {
    EXPECT_EQ(tm.get_bool_type(), sort("Bool"));
    EXPECT_EQ(tm.get_integer_type(), sort("Int"));
    EXPECT_EQ(tm.get_rational_type(), sort("Real"));
    EXPECT_EQ(tm.get_fprounding_type(), sort("RoundingMode"));
    EXPECT_EQ(tm.get_bv_type(32), sort("(_ BitVec 32)"));
    // The second index in SMT-LIB counts the hidden bit of the significand, the term manager's
    // width does not: 24 there is 23 here.
    EXPECT_EQ(tm.get_fp_type(8, 23), sort("(_ FloatingPoint 8 24)"));
    EXPECT_EQ(tm.get_array_type(tm.get_integer_type(), tm.get_rational_type()),
              sort("(Array Int Real)"));
    for (const char* text : {"(_ BitVec 0)", "(_ FloatingPoint 8 1)", "(_ FloatingPoint 1 24)"}) {
        // Position 0 means that the message starts with these words; the rest is not compared.
        EXPECT_EQ(
            0u,
            error("(declare-fun bad () " + std::string(text) + ")").find("Unknown indexed sort"))
            << text;
    }
}

TEST_F(SmtLib2Sorts, DeclaredSortsAndConstructors) {
    run("(declare-sort U 0)(declare-sort List 1)");
    const DataType* u = tm.get_simple_type("U", true);
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(u, sort("U"));
    // A compound type lists its constructor first and the arguments behind it.
    const DataType* list_int =
        tm.get_compound_type({tm.get_simple_type("List", true), tm.get_integer_type()});
    EXPECT_EQ(list_int, sort("(List Int)"));
    EXPECT_EQ(tm.get_compound_type({tm.get_simple_type("List", true), list_int}),
              sort("(List (List Int))"));
    // Declaring again is no error; another arity replaces the constructor.
    run("(declare-sort U 0)(declare-sort List 2)");
    // List now takes two arguments, while u, looked up before the second declaration of U, is
    // still the same type.
    EXPECT_EQ(tm.get_compound_type({tm.get_simple_type("List", true), tm.get_integer_type(), u}),
              sort("(List Int U)"));
}

TEST_F(SmtLib2Sorts, DefinedSorts) {
    run("(define-sort Pair (X Y) (Array X Y))(define-sort I () Int)");
    // A defined sort is replaced by its body: with X as Int and Y as Real, Pair is just the array
    // type.
    EXPECT_EQ(tm.get_array_type(tm.get_integer_type(), tm.get_rational_type()),
              sort("(Pair Int Real)"));
    EXPECT_EQ(tm.get_integer_type(), sort("I"));
    // The parameters are unknown again after the definition.
    EXPECT_EQ(nullptr, tm.get_simple_type("X", true));
    EXPECT_EQ("unknown sort: X (line: 1)", error("(declare-fun bad () X)"));
    run("(declare-sort List 1)(define-sort L2 (E) (List (List E)))");
    const DataType* list = tm.get_simple_type("List", true);
    // The argument is put in for E at the inner place, giving a List of a List of 4-bit vectors.
    EXPECT_EQ(tm.get_compound_type({list, tm.get_compound_type({list, tm.get_bv_type(4)})}),
              sort("(L2 (_ BitVec 4))"));
}

TEST_F(SmtLib2Sorts, ParameterNamedLikeAnExistingSortLeavesItAlone) {
    run("(declare-sort U 0)(define-sort F (U Int) (Array U Int))");
    const DataType* u = tm.get_simple_type("U", true);
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(u, sort("U"));
    EXPECT_EQ(tm.get_integer_type(), sort("Int"));
    // Inside F the names U and Int mean the parameters. In (F Real U) the first is Real and the
    // second is the declared U, which gives an array from Real to U.
    EXPECT_EQ(tm.get_array_type(tm.get_rational_type(), u), sort("(F Real U)"));
}

TEST_F(SmtLib2Sorts, FailedDefinitionLeavesNoParameterSort) {
    // The body fails when X is already known as a parameter, so the clean-up has to happen on the
    // error path too.
    EXPECT_EQ("sort Foo is not parametric (line: 1)", error("(define-sort F (X) (Foo X))"));
    EXPECT_EQ(nullptr, tm.get_simple_type("X", true));
    EXPECT_EQ("unknown sort: X (line: 1)", error("(declare-fun bad () X)"));
}

TEST_F(SmtLib2Sorts, FunctionSorts) {
    run("(declare-fun g (Int Real) Bool)");
    const zent::Symbol* g = tm.get_signature()->get_symbol("g");
    ASSERT_NE(nullptr, g);
    // The symbol's type joins the argument sorts and the result sort in one function type.
    EXPECT_EQ(
        tm.get_function_type({tm.get_integer_type(), tm.get_rational_type()}, tm.get_bool_type()),
        g->get_type());
    // Refusals of the term manager pass without the line.
    EXPECT_EQ("Functions with Bool arguments not supported", error("(declare-fun h (Bool) Int)"));
    EXPECT_EQ("Arrays with Bool as argument are not supported",
              error("(declare-fun h () (Array Int Bool))"));
}

TEST_F(SmtLib2Sorts, Refusals) {
    run("(declare-sort U 0)(declare-sort List 1)(define-sort Pair (X Y) (Array X Y))"
        "(define-sort I () Int)");
    struct Row {
        const char* sort;
        const char* message;
    };
    // A declared or defined sort with the wrong count names the count, even I, which takes none. U
    // and Int have no parameters at all and are called not parametric. The refusal of (List Bool)
    // comes from the term manager, so it has no line.
    const Row rows[] = {
        {"(List Int Int)", "wrong number of parameters for sort List (line: 1)"},
        {"List", "wrong number of parameters for sort List (line: 1)"},
        {"(Pair Int)", "wrong number of parameters for sort Pair (line: 1)"},
        {"(I Int)", "wrong number of parameters for sort I (line: 1)"},
        {"(Int Int)", "sort Int is not parametric (line: 1)"},
        {"(U Int)", "sort U is not parametric (line: 1)"},
        {"(Array Int)", "wrong number of parameters for sort Array (line: 1)"},
        {"(List Bool)", "Higher-order compound types not supported"},
        {"Foo", "unknown sort: Foo (line: 1)"},
        {"(_ Foo 1)", "Unknown indexed sort Foo 1 (line: 1)"},
        {"(_ BitVec 8 8)", "Unknown indexed sort BitVec 8 8 (line: 1)"},
    };
    for (const Row& row : rows) {
        // Each script is refused, so the name bad can be used again for the next row.
        EXPECT_EQ(row.message, error("(declare-fun bad () " + std::string(row.sort) + ")"))
            << row.sort;
    }
}

} // namespace

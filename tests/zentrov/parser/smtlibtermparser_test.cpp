// The term builder on its own: resolution order, bindings, fresh
// variables and numerals.
#include "zentrov/parser/smtlibtermparser.h"

#include "zentrov/parser/parserinterface.h"

#include "tests/zentrov/parser/parsertesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using parsertesting::constant;
using parsertesting::error_of;
using zent::ParserInterface;
using zent::QNumber;
using zent::SmtLibTermParser;
using zent::Term;
using zent::TermManager;

namespace {

using Terms = std::vector<const Term*>;
using Indices = std::vector<QNumber>;

// Drives the builder through its own calls, with no SMT-LIB text parsed, and compares results by
// term pointer. That works because asking the manager twice for the same term yields the same
// address, so every expected term must come from the same tm that the builder uses. The constants
// and the function are created in the manager and not announced to the builder, which finds them
// by name. Let namespaces are a stack that a test must push before it binds a name and pop to end
// the binding. Refusals are checked through builder_error, which turns an exception into text.
class SmtLibTermBuilder : public ::testing::Test {
protected:
    // The flag selects the dialect. With false, RNE and the other rounding mode names are
    // predefined and bit0 is unknown; with true it is the other way round.
    SmtLibTermBuilder() : builder(&tm, false) {
        x = constant(tm, "x", tm.get_integer_type());
        p = constant(tm, "p", tm.get_bool_type());
        // An Int to Int function gives the tests a symbol with non-zero arity, needed for the
        // refusals of a bare f and of a wrong result sort.
        f = tm.make_symbol("f",
                           tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    }

    // A null sort puts no demand on the result. A non-null sort must match the sort of the term
    // found, otherwise the builder refuses with "bad type requested".
    const Term* name(const std::string& text, const zent::DataType* sort = nullptr) {
        return builder.make_term(text, sort, {}, {});
    }
    const Term* apply(const std::string& text, const Terms& args) {
        return builder.make_term(text, nullptr, {}, args);
    }
    // Stands for the form (_ text indices), with args as the operands it is applied to. Indices
    // are rationals, so a test can also pass a value that is no integer.
    const Term* indexed(const std::string& text, const Indices& indices, const Terms& args = {}) {
        return builder.make_term(text, nullptr, indices, args);
    }
    // The message of the ParserInterface::error that call throws.
    static std::string builder_error(const std::function<void()>& call) {
        // The prefix "other error: " separates a refusal by the term manager from one by the
        // builder, so an expected text also fixes which layer refused. An exception of neither
        // type is not caught here and fails the test.
        try {
            call();
        } catch (const ParserInterface::error& e) {
            return e.get_msg();
        } catch (const zent::Exception& e) {
            return "other error: " + e.get_msg();
        }
        // A call that throws nothing yields this text, which differs from each expected message,
        // so a missing refusal shows up as a failed comparison.
        return "(no error)";
    }

    // tm must stay declared before builder. Members are constructed in declaration order and
    // destroyed in reverse, so the manager is ready when the builder receives its address and
    // outlives it.
    TermManager tm;
    SmtLibTermParser builder;
    const Term* x;
    const Term* p;
    const zent::Symbol* f;
};

TEST_F(SmtLibTermBuilder, BitVectorLiterals) {
    EXPECT_EQ(tm.make_bv_number(5, 3), indexed("bv5", {QNumber(3)}));
    struct Row {
        Indices indices;
        Terms args;
    };
    // Each row breaks one condition of a literal bvN: a width of zero, two indices instead of one,
    // an operand, a width of 2147483648, which is one more than a 32-bit signed int holds, and a
    // width of 1/2. The digits are fine in all of them, so the builder reports the symbol as
    // unknown and not the number as bad.
    const Row refused[] = {
        {{QNumber(0)}, {}},           {{QNumber(3), QNumber(4)}, {}}, {{QNumber(3)}, {x}},
        {{QNumber(2147483648L)}, {}}, {{QNumber(1, 2)}, {}},
    };
    for (const Row& row : refused) {
        EXPECT_EQ("unknown indexed symbol: bv5",
                  builder_error([&] { indexed("bv5", row.indices, row.args); }));
    }
    EXPECT_EQ("unknown indexed symbol: foo", builder_error([&] { indexed("foo", {QNumber(3)}); }));
    // Not decimal digits: an error of the builder, never a foreign exception.
    for (const char* text : {"bvz", "bv", "bv-5", "bv1/2", "bv1.5", "bv 5"}) {
        // text + 2 skips the letters bv, because the message quotes only the digit part. For
        // "bv-5" that is "-5", and for "bv" alone nothing follows the colon.
        EXPECT_EQ("bad value for number in base 10: " + std::string(text + 2),
                  builder_error([&] { indexed(text, {QNumber(8)}); }))
            << text;
    }
    // The term manager refuses a value too wide for its width.
    EXPECT_EQ("other error: the number 8 doesn't fit in 3 bits",
              builder_error([&] { indexed("bv8", {QNumber(3)}); }));
}

TEST_F(SmtLibTermBuilder, Numerals) {
    // With three arguments the call takes digits, width and base and gives a bit-vector. Empty
    // digits read as zero here, while the literal "bv" without digits is refused.
    EXPECT_EQ(tm.make_bv_number(0, 8), builder.make_number_term("", 8, 2));
    // Letter case may be mixed: f is 15 and F is 15, so the value is 15 * 16 + 15 = 255, the
    // largest that 8 bits hold.
    EXPECT_EQ(tm.make_bv_number(255, 8), builder.make_number_term("fF", 8, 16));
    EXPECT_EQ(tm.make_bv_number(10, 4), builder.make_number_term("1010", 4, 2));
    // A leading zero does not switch to octal; the base argument alone decides, so 042 is 42.
    EXPECT_EQ(tm.make_bv_number(42, 8), builder.make_number_term("042", 8, 10));
    // With two arguments there is no width and the result is an arithmetic number. A decimal point
    // is accepted and kept exact: 1.5 becomes 3/2.
    EXPECT_EQ(tm.make_number(QNumber(3, 2)), builder.make_number_term("1.5", 10));
    EXPECT_EQ(tm.make_number(12), builder.make_number_term("12", 10));
    struct Row {
        const char* text;
        unsigned base;
        const char* message;
    };
    // The first two rows hold a digit outside their base. In the last row 17 would be valid octal,
    // so it is the base itself that is refused, with a message naming the base and not the text.
    const Row rows[] = {
        {"102", 2, "bad value for number in base 2: 102"},
        {"1g", 16, "bad value for number in base 16: 1g"},
        {"17", 8, "unsupported base for number: 8"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.message,
                  builder_error([&] { builder.make_number_term(row.text, 8, row.base); }));
    }
    EXPECT_EQ("only base-10 numbers implemented",
              builder_error([&] { builder.make_number_term("12", 16); }));
}

TEST_F(SmtLibTermBuilder, ResolutionOrder) {
    // true and false only when nothing else has the name.
    EXPECT_EQ(tm.make_true(), name("true"));
    // A namespace has to be open before a let binding is defined; without one the builder answers
    // "parse error".
    builder.push_let_namespace();
    builder.define_let_binding("true", x, true);
    EXPECT_EQ(x, name("true"));
    builder.pop_let_namespace();
    EXPECT_EQ(tm.make_true(), name("true"));

    // A parameter binding shadows a definition until its namespace is popped,
    // and an inner binding the outer one.
    const Term* one = tm.make_number(1);
    builder.define_binding("d", one);
    builder.push_let_namespace();
    // The last argument says whether the binding is a definition's parameter (true) or a let
    // (false). Here d goes through the first kind and e through the second, and both must follow
    // the same scoping.
    builder.define_let_binding("d", x, true);
    EXPECT_EQ(x, name("d"));
    builder.define_let_binding("e", x, false);
    builder.push_let_namespace();
    builder.define_let_binding("d", p, true);
    builder.define_let_binding("e", p, false);
    EXPECT_EQ(p, name("d"));
    EXPECT_EQ(p, name("e"));
    builder.pop_let_namespace();
    EXPECT_EQ(x, name("d"));
    EXPECT_EQ(x, name("e"));
    builder.pop_let_namespace();
    EXPECT_EQ(one, name("d"));
    // Unlike d, e has no definition beneath its let bindings, so popping the last namespace leaves
    // the name unknown.
    EXPECT_EQ("unknown symbol: e", builder_error([&] { name("e"); }));

    // A declared function named like an interpreted symbol shadows it.
    tm.make_symbol("bvnot", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    // The argument x is an Int, which the bit-vector operation could not take. Comparing the root
    // symbol shows that the declared function was applied.
    EXPECT_EQ(tm.get_signature()->get_symbol("bvnot"), apply("bvnot", {x})->get_symbol());
}

TEST_F(SmtLibTermBuilder, BindingErrors) {
    using Builder = SmtLibTermParser;
    // x, and the result of f, are Int, so asking for this sort provokes the sort refusals below.
    const zent::DataType* real = tm.get_rational_type();
    struct Row {
        const char* what;
        std::function<void(Builder&)> call;
        const char* message;
    };
    // Some calls first set up a binding and then make the step that must fail. The text expected
    // is that of the last step, so a set-up step that threw early would show up as a different
    // message.
    const Row rows[] = {
        {"no namespace", [&](Builder& b) { b.define_let_binding("a", x, false); }, "parse error"},
        {"twice in one namespace",
         [&](Builder& b) {
             b.push_let_namespace();
             b.define_let_binding("a", x, false);
             b.define_let_binding("a", x, false);
         },
         "symbol `a' already defined"},
        {"definition of a let-bound name",
         [&](Builder& b) {
             b.push_let_namespace();
             b.define_let_binding("l", x, false);
             b.define_binding("l", x);
         },
         "symbol `l' already defined"},
        {"definition of a declared name", [&](Builder& b) { b.define_binding("x", p); },
         "symbol `x' already defined"},
        {"let-bound name applied",
         [&](Builder& b) {
             b.push_let_namespace();
             b.define_let_binding("l", x, false);
             b.make_term("l", nullptr, {}, {x});
         },
         "wrong number of arguments for symbol `l'"},
        {"defined constant applied",
         [&](Builder& b) {
             b.define_binding("d", x);
             b.make_term("d", nullptr, {}, {x});
         },
         "wrong number of arguments for symbol `d'"},
        {"function as constant", [&](Builder& b) { b.make_term("f", nullptr, {}, {}); },
         "symbol `f' has non-zero arity"},
        {"constant of another sort", [&](Builder& b) { b.make_term("x", real, {}, {}); },
         "bad type requested for symbol `x'"},
        {"binding of another sort",
         [&](Builder& b) {
             b.define_binding("d", x);
             b.make_term("d", real, {}, {});
         },
         "bad type requested for symbol `d'"},
        {"function of another sort", [&](Builder& b) { b.make_term("f", real, {}, {x}); },
         "bad type requested for symbol `f'"},
        {"undefine of an unknown name", [&](Builder& b) { b.undefine_binding("nothing"); },
         "symbol `nothing' is not defined"},
        {"unknown constant", [&](Builder& b) { b.make_term("nothing", nullptr, {}, {}); },
         "unknown symbol: nothing"},
        {"unknown function", [&](Builder& b) { b.make_term("nothing", nullptr, {}, {x}); },
         "unknown symbol: nothing"},
        {"rounding mode without a name", [&](Builder& b) { b.make_term("RNA", nullptr, {}, {}); },
         "unknown symbol: RNA"},
        {"SMT-LIB 1 name", [&](Builder& b) { b.make_term("bit0", nullptr, {}, {}); },
         "unknown symbol: bit0"},
    };
    for (const Row& row : rows) {
        // A new builder for each row keeps namespaces and definitions left behind by one row out
        // of the next. The manager is shared, so x, p and f stay resolvable in every row.
        Builder b(&tm, false);
        EXPECT_EQ(row.message, builder_error([&] { row.call(b); })) << row.what;
    }
}

// A let binder shadows a declared or defined name as a definition's parameter does, for the scope
// of its namespace only.
TEST_F(SmtLibTermBuilder, LetAndParameterBindingsShadowDeclaredAndDefinedNames) {
    builder.define_binding("d", p);
    // Both passes use the same builder, so the second also depends on the first having restored x
    // and d when its namespace was popped.
    for (bool is_parameter : {false, true}) {
        SCOPED_TRACE(is_parameter ? "parameter" : "let");
        builder.push_let_namespace();
        // The variable is Bool while the declared x is Int, so the shadowing name may even change
        // sort.
        const Term* v = builder.make_fresh_variable(tm.get_bool_type());
        builder.define_let_binding("x", v, is_parameter);
        builder.define_let_binding("d", x, is_parameter);
        EXPECT_EQ(v, name("x"));
        EXPECT_EQ(x, name("d"));
        builder.pop_let_namespace();
        EXPECT_EQ(x, name("x"));
        EXPECT_EQ(p, name("d"));
    }
}

TEST_F(SmtLibTermBuilder, DefinedFunctionsExpandBySubstitution) {
    builder.push_let_namespace();
    const Term* a = builder.make_fresh_variable(tm.get_integer_type());
    // The order is that of reading a definition: open a namespace, bind the parameter to a fresh
    // variable, build the body over that variable, close the namespace, then define the name with
    // the variable list and the body.
    builder.define_let_binding("a", a, true);
    const Term* body = tm.make_plus(a, x);
    builder.pop_let_namespace();
    builder.define_binding("g", {a}, body);
    // The argument replaces the parameter variable in the stored body: a + x with a := 3 becomes 3
    // + x. The x in the body is a declared constant and stays as it is.
    EXPECT_EQ(tm.make_plus(tm.make_number(3), x), apply("g", {tm.make_number(3)}));
    EXPECT_EQ("other error: Incompatible arguments to substitute", builder_error([&] {
                  apply("g", {x, x});
              }));
    // Removing the definition frees the name.
    builder.undefine_binding("g");
    EXPECT_EQ("unknown symbol: g", builder_error([&] { apply("g", {x}); }));
    // g comes back as a plain constant where it was a function of one parameter, so nothing of the
    // old parameter list may survive the removal.
    builder.define_binding("g", x);
    EXPECT_EQ(x, name("g"));
}

TEST_F(SmtLibTermBuilder, PredefinedNamesOfEachDialect) {
    EXPECT_EQ(tm.make_fprounding_even(), name("RNE"));
    EXPECT_EQ(tm.make_fprounding_even(), name("roundNearestTiesToEven"));
    EXPECT_EQ(tm.make_fprounding_zero(), name("RTZ"));
    EXPECT_EQ(tm.make_fprounding_plus_inf(), name("roundTowardPositive"));
    EXPECT_EQ(tm.make_fprounding_minus_inf(), name("RTN"));
    // Defined functions without parameters: applied, the substitution refuses.
    EXPECT_EQ("other error: Incompatible arguments to substitute",
              builder_error([&] { apply("RNE", {x}); }));

    // This second builder shares the manager with the first. Predefined names therefore belong to
    // each builder, since RNE resolves in one and is unknown in the other.
    SmtLibTermParser smtlib1(&tm, true);
    EXPECT_EQ(tm.make_bv_number(0, 1), smtlib1.make_term("bit0", nullptr, {}, {}));
    EXPECT_EQ(tm.make_bv_number(1, 1), smtlib1.make_term("bit1", nullptr, {}, {}));
    EXPECT_EQ("unknown symbol: RNE",
              builder_error([&] { smtlib1.make_term("RNE", nullptr, {}, {}); }));
}

TEST_F(SmtLibTermBuilder, ParameterVariablesArePooledPerSort) {
    const zent::DataType* integer = tm.get_integer_type();
    builder.push_let_namespace();
    const Term* v = builder.make_fresh_variable(integer);
    builder.define_let_binding("a", v, true);
    builder.pop_let_namespace();
    // Popping the namespace returned v to the pool, so the next request for an Int gets it back.
    // That request takes it out again, and the one after must get a different variable.
    EXPECT_EQ(v, builder.make_fresh_variable(integer));
    EXPECT_NE(v, builder.make_fresh_variable(integer));
    const Term* real = builder.make_fresh_variable(tm.get_rational_type());
    EXPECT_NE(v, real);
    // A pool that ignored sorts could hand out an Int variable here, and a body built over it
    // would be ill-typed.
    EXPECT_EQ(tm.get_rational_type(), real->get_symbol()->get_output_type());
}

// A parameter bound again by a let inside its body goes back to the pool
// once, when the last binding holding it ends.
// Long binary and hexadecimal texts of one random value read as the value
// accumulated digit by digit; leading zeros, both letter cases and a bad
// digit at the very end are covered.
TEST_F(SmtLibTermBuilder, LongDigitTextsReadAsTheirValue) {
    // The fixed seed makes the generated digits the same in each run, so a failure can be
    // reproduced.
    std::mt19937 rng(20261229);
    // 16 hexadecimal digits fill 64 bits exactly, so 15, 16 and 17 lie just below, at and just
    // above that size. The binary text is four times as long as the hexadecimal one.
    for (std::size_t digits : {1u, 15u, 16u, 17u, 64u, 1000u, 3001u}) {
        std::string hex;
        for (std::size_t i = 0; i < digits; ++i) {
            hex += "0123456789abcdefABCDEF"[rng() % 22];
        }
        // A leading zero adds no value but still counts towards the width of 4 * digits, which is
        // 0000 in the binary text.
        if (digits > 2) {
            hex[0] = '0';
        }
        std::string bin;
        QNumber value;
        for (char c : hex) {
            // Setting bit 0x20 maps an upper case letter to its lower case one: 'F' is 0x46,
            // becomes 0x66, which is 'f', and gives 5 + 10 = 15.
            const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            // The value grows from the most significant digit: for 1F it is 1, then 1 * 16 + 15 =
            // 31.
            value *= QNumber(16);
            value += QNumber(d);
            // Bits are appended from the highest down, so the digit a, which is 10, adds 1010.
            for (int b = 3; b >= 0; --b) {
                bin += (d >> b) & 1 ? '1' : '0';
            }
        }
        const Term* expected = tm.make_bv_number(value, 4 * digits);
        EXPECT_EQ(expected, builder.make_number_term(hex, 4 * digits, 16)) << digits;
        EXPECT_EQ(expected, builder.make_number_term(bin, 4 * digits, 2)) << digits;
        EXPECT_EQ("bad value for number in base 2: " + bin + "2",
                  builder_error([&] { builder.make_number_term(bin + "2", 4 * digits + 1, 2); }));
    }
}

TEST_F(SmtLibTermBuilder, DoublyBoundVariableIsReleasedOnce) {
    const zent::DataType* integer = tm.get_integer_type();
    builder.push_let_namespace();
    const Term* v = builder.make_fresh_variable(integer);
    builder.define_let_binding("a", v, true);
    builder.push_let_namespace();
    // v is now held by a in the outer namespace and by b in the inner one. Popping the inner one
    // ends only b's hold.
    builder.define_let_binding("b", v, false);
    builder.pop_let_namespace();
    // Still bound to a: not available.
    const Term* w = builder.make_fresh_variable(integer);
    EXPECT_NE(v, w);
    builder.pop_let_namespace();
    const Term* first = builder.make_fresh_variable(integer);
    const Term* second = builder.make_fresh_variable(integer);
    // Had each of the two bindings returned v to the pool, it would be there twice, and first and
    // second would be the same variable standing for two different parameters.
    EXPECT_EQ(v, first);
    EXPECT_NE(first, second);
}

// A pooled variable that a let binds under another name is not handed out.
TEST_F(SmtLibTermBuilder, PooledVariableHeldByALetIsNotHandedOut) {
    const zent::DataType* integer = tm.get_integer_type();
    builder.push_let_namespace();
    const Term* v = builder.make_fresh_variable(integer);
    builder.define_let_binding("a", v, true);
    builder.pop_let_namespace();
    builder.push_let_namespace();
    builder.define_let_binding("held", v, false);
    // v went into the pool when a was popped, but the let has taken it up again. Handing it out
    // would let a new parameter capture the term bound to held.
    EXPECT_NE(v, builder.make_fresh_variable(integer));
    builder.pop_let_namespace();
    // Ending the let makes v available again without any further step.
    EXPECT_EQ(v, builder.make_fresh_variable(integer));
}

TEST_F(SmtLibTermBuilder, TermsToKeep) {
    builder.push_let_namespace();
    const Term* v = builder.make_fresh_variable(tm.get_integer_type());
    builder.define_let_binding("a", v, true);
    builder.define_binding("d", x);
    Terms kept;
    // Collected while the namespace is still open, so the variable bound to a is in use. The list
    // must also cover the value of the definition d and the predefined rounding modes.
    builder.collect_terms_to_keep(kept);
    // Only presence is checked, so the builder may add other terms or repeat some.
    for (const Term* t : {v, x, tm.make_fprounding_even(), tm.make_fprounding_zero()}) {
        EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), t));
    }
    builder.pop_let_namespace();
}

} // namespace

/*
 * Builds expression trees by hand and compares the text the core expression printer gives for
 * them, character by character. The fixture's helpers turn operator codes, lists and strings into
 * nodes through the environment's shared node and string managers, and wff then prints a tree to
 * text. Tables of named rows cover the operators, and a loop prints the rows one after another.
 * Separate tests hold what a row cannot show: very long names, case chains, word constants that
 * follow the output format option, codes refused with an error, PSL operands and node formatting
 * inside a stream.
 */
#include "core/node/printers/master_printer.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds short builders on top of the shared environment so that a whole tree fits in one table row.
// The environment supplies find, atom, number and wff as well as the managers used below.
class WffPrinterTest : public NodePkgEnv {
public:
    // Children left out stay null, and the printer looks at that: op(MINUS, a) prints as unary
    // "-a" while op(MINUS, a, b) prints as "a - b". Some rows pass a raw NODE_FROM_INT value as a
    // child, as the bit and index forms hold integers there and not number nodes.
    node_ptr op(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return find(type, left, right);
    }
    node_ptr list(const std::vector<node_ptr>& elements) {
        node_ptr result = nullptr;
        // The chain is built from its tail because a cons cell needs its rest first. For {a, b}
        // the loop makes cons(b, null) and then cons(a, that), so the list reads in the given
        // order. An empty vector gives null.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            result = NodeMgr_cons(nodes, *it, result);
        }
        return result;
    }
    // The left child is a string from the string manager and not a node, hence the cast. The
    // fraction and real leaves print that text unchanged: "1e3" stays "1e3" and is not turned into
    // a number.
    node_ptr text_leaf(int type, const char* text) {
        return find(type, (node_ptr)UStringMgr_find_string(strings, text));
    }
};

// The name is used only in the failure message. The expression needs the fixture's managers, so
// the tables are local arrays inside the test bodies and not static data.
struct WffPrintCase {
    const char* name;
    node_ptr expression;
    const char* expected;
};

// An arithmetic operand is bracketed unless it binds tighter than its parent: "a + b * c" needs
// nothing, while the same operator nested on either side is bracketed to keep the tree's shape, as
// in "(a + b) + c" and "a + (b + c)". Logical connectives print their own brackets even at the top
// level, which is why "(a & b)" has them and "a < b" does not.
TEST_F(WffPrinterTest, OperatorsPrecedenceAndParentheses) {
    node_ptr a = atom("a"), b = atom("b"), c = atom("c"), x = atom("x"), y = atom("y");
    node_ptr one = number(1);
    // Missing operands are part of the contract. AND treats a null child as neutral: with none it
    // prints TRUE, and with one it prints just that child. OR with no left child still goes
    // through the infix path and gives "(b)".
    WffPrintCase cases[] = {
        {"sum times", op(TIMES, op(PLUS, a, b), c), "(a + b) * c"},
        {"sum of product", op(PLUS, a, op(TIMES, b, c)), "a + b * c"},
        {"left-nested sum", op(PLUS, op(PLUS, a, b), c), "(a + b) + c"},
        {"right-nested sum", op(PLUS, a, op(PLUS, b, c)), "a + (b + c)"},
        {"mod of product", op(MOD, a, op(TIMES, b, c)), "a mod b * c"},
        {"product of mod", op(TIMES, op(MOD, a, b), c), "(a mod b) * c"},
        {"and", op(AND, a, b), "(a & b)"},
        {"not and", op(NOT, op(AND, a, b)), "!(a & b)"},
        {"and of comparison", op(AND, op(EQUAL, x, one), y), "(x = 1 & y)"},
        {"not comparison", op(NOT, op(EQUAL, x, one)), "!(x = 1)"},
        {"or", op(OR, a, b), "(a | b)"},
        {"and in or", op(OR, op(AND, a, b), c), "((a & b) | c)"},
        {"implies", op(IMPLIES, a, b), "(a -> b)"},
        {"iff", op(IFF, a, b), "(a <-> b)"},
        {"xor", op(XOR, a, b), "(a xor b)"},
        {"xnor", op(XNOR, a, b), "(a xnor b)"},
        {"and without children", op(AND), "TRUE"},
        {"and without right", op(AND, op(OR, a, b)), "(a | b)"},
        {"and without left", op(AND, nullptr, b), "b"},
        {"infix without left", op(OR, nullptr, b), "(b)"},
        {"eqdef", op(EQDEF, a, op(PLUS, b, c)), "a := b + c"},
        {"eqdef inside relation", op(EQUAL, op(EQDEF, a, b), c), "(a := b) = c"},
        {"twodots", op(TWODOTS, one, number(3)), "1 .. 3"},
        {"notequal", op(NOTEQUAL, a, b), "a != b"},
        {"lt", op(LT, a, b), "a < b"},
        {"gt", op(GT, a, b), "a > b"},
        {"le", op(LE, a, b), "a <= b"},
        {"ge", op(GE, a, b), "a >= b"},
        {"setin", op(SETIN, a, op(UNION, b, c)), "a in b union c"},
        {"union of setin", op(UNION, op(SETIN, a, b), c), "(a in b) union c"},
        {"shifts", op(LSHIFT, op(RSHIFT, a, b), op(LROTATE, b, op(RROTATE, c, a))),
         "(a >> b) << (b <<< (c >>> a))"},
        {"minus", op(MINUS, a, b), "a - b"},
        {"divide", op(DIVIDE, a, b), "a / b"},
        {"concatenation", op(CONCATENATION, a, op(PLUS, b, c)), "a :: (b + c)"},
        {"unary minus", op(MINUS, a), "-a"},
        {"unary plus", op(PLUS, a), "+a"},
        {"unary minus of sum", op(MINUS, op(PLUS, a, b)), "-(a + b)"},
        {"uminus", op(UMINUS, a), "-a"},
        {"uminus of uminus", op(UMINUS, op(UMINUS, a)), "-(-a)"},
        {"not not", op(NOT, op(NOT, a)), "!(!a)"},
    };
    // The loop variable hides the node named c that the table above uses. That is harmless here
    // because the rows have already been built.
    for (const WffPrintCase& c : cases) {
        // EXPECT and not ASSERT, so one wrong row does not stop the rest of the table from being
        // checked.
        EXPECT_EQ(c.expected, wff(c.expression)) << c.name;
    }
}

// Blanks are part of the expected text. The one-letter unary operators start with a space, as in "
// X a", the two-letter path operators do not, and the bracketed forms such as "E [ a U b ] " end
// with one. Code that joins these pieces relies on that spacing.
TEST_F(WffPrinterTest, TemporalOperators) {
    node_ptr a = atom("a"), b = atom("b"), p = atom("p");
    // One COLON node serves the bounded rows, and the parent decides how it looks: G, F, H and O
    // print it as "[1,3]", while EBF, EBG, ABF and ABG print it as "1..3". For EBU and ABU the two
    // operands are themselves packed in a COLON on the left, so that the right child is free for
    // the bounds.
    node_ptr bounds = op(COLON, number(1), number(3));
    WffPrintCase cases[] = {
        {"EX", op(EX, a), "EX a"},
        {"AX", op(AX, a), "AX a"},
        {"EF", op(EF, a), "EF a"},
        {"AF", op(AF, a), "AF a"},
        {"EG", op(EG, a), "EG a"},
        {"AG over EX", op(AG, op(EX, a)), "AG (EX a)"},
        {"X", op(X, a), " X a"},
        {"Y", op(Y, a), " Y a"},
        {"Z", op(Z, a), " Z a"},
        {"G", op(G, a), " G a"},
        {"F", op(F, a), " F a"},
        {"H", op(H, a), " H a"},
        {"O", op(O, a), " O a"},
        {"G bounded", op(G, p, bounds), " G [1,3] p"},
        {"F bounded", op(F, op(AND, a, b), bounds), " F [1,3] (a & b)"},
        {"H bounded", op(H, p, bounds), " H [1,3] p"},
        {"O bounded", op(O, p, bounds), " O [1,3] p"},
        {"EBF", op(EBF, p, bounds), "EBF 1..3 p"},
        {"EBG", op(EBG, p, bounds), "EBG 1..3 p"},
        {"ABF", op(ABF, p, bounds), "ABF 1..3 p"},
        {"ABG under not", op(NOT, op(ABG, p, bounds)), "!(ABG 1..3 p)"},
        {"S", op(S, a, b), "(a S b)"},
        {"U", op(U, a, b), "(a U b)"},
        {"T", op(T, a, b), "(a T b)"},
        {"V", op(V, a, b), "(a V b)"},
        {"EU", op(EU, a, b), "E [ a U b ] "},
        {"AU", op(AU, a, op(AND, a, b)), "A [ a U (a & b) ] "},
        {"EBU", op(EBU, op(COLON, a, b), bounds), "E [ a BU 1..3 b ] "},
        {"ABU", op(ABU, op(COLON, a, b), bounds), "A [ a BU 1..3 b ] "},
        {"MINU", op(MINU, a, b), "MIN [ a , b ] "},
        {"MAXU", op(MAXU, a, b), "MAX [ a , b ] "},
        {"next inside X", op(X, op(NEXT, a)), " X next(a)"},
        {"VAR", op(VAR, a), "VAR a"},
        {"IVAR", op(IVAR, a), "IVAR a"},
        {"FUN", op(FUN, a), "FUN a"},
    };
    for (const WffPrintCase& c : cases) {
        EXPECT_EQ(c.expected, wff(c.expression)) << c.name;
    }
}

// Covers leaves, types and call-like forms, where the text depends on which children are present
// and what kind they are. The null row matters as well: printing no expression must give empty
// text and not fail.
TEST_F(WffPrinterTest, LeavesTypesAndOtherForms) {
    node_ptr a = atom("a"), b = atom("b"), w = atom("w");
    node_ptr failure = ErrorMgr_failure_make(errors, "division by zero", FAILURE_DIV_BY_ZERO, 7);
    // Two kinds of row need care. The indexed atom borrows the name held in the left child of a
    // plain atom and adds a raw integer, giving "x_3". UNSIGNED_WORD has two readings: with a
    // number child it is the type "word[8]", and with a list it is a concatenation with one
    // word1(...) per element, which gains brackets under NOT.
    WffPrintCase cases[] = {
        {"null", nullptr, ""},
        {"no value", NODE_NO_VALUE, "*no value*"},
        {"atom with index", find(ATOM, car(atom("x")), NODE_FROM_INT(3)), "x_3"},
        {"negative number", number(-5), "-5"},
        {"true", find(TRUE), "TRUE"},
        {"false", find(FALSE), "FALSE"},
        {"self", find(SELF), "self"},
        {"boolean", find(BOOLEAN), "boolean"},
        {"integer", find(INT), "integer"},
        {"real", find(REAL), "real"},
        {"continuous", find(CONTINUOUS), "continuous"},
        {"constants", op(CONSTANTS, list({a, b})), "CONSTANTS a, b;"},
        {"attime", op(ATTIME, a, number(3)), "@3{a}"},
        {"failure", failure, "FAILURE(\"division by zero\", line 7)"},
        {"context", op(CONTEXT, atom("m"), op(AND, a, b)), "(a & b) IN m"},
        {"context without module", op(CONTEXT, nullptr, a), "a"},
        {"array", op(ARRAY, a, number(1)), "a[1]"},
        {"scalar", op(SCALAR, list({a, b})), "{a, b}"},
        {"cons", list({a, b, atom("c")}), "a, b, c"},
        {"ifthenelse", op(IFTHENELSE, op(COLON, a, b), atom("c")), " (a ? b : c) "},
        {"next", op(NEXT, op(PLUS, a, b)), "next(a + b)"},
        {"init", op(SMALLINIT, a), "init(a)"},
        {"bool", op(CAST_BOOL, a), "bool(a)"},
        {"word1", op(CAST_WORD1, a), "word1(a)"},
        {"signed", op(CAST_SIGNED, a), "signed(a)"},
        {"unsigned", op(CAST_UNSIGNED, a), "unsigned(a)"},
        {"floor", op(FLOOR, a), "floor(a)"},
        {"extend", op(EXTEND, a, number(4)), "extend(a , 4)"},
        {"dot without context", op(DOT, nullptr, a), "a"},
        {"dot", op(DOT, op(DOT, nullptr, atom("m")), a), "m.a"},
        {"bit", op(BIT, w, NODE_FROM_INT(2)), "w.2"},
        {"word type", op(UNSIGNED_WORD, number(8)), "word[8]"},
        {"word of bits", op(UNSIGNED_WORD, list({a, op(NOT, b)})), "word1(a) :: word1(!b)"},
        {"word of bits under not", op(NOT, op(UNSIGNED_WORD, list({a, b}))),
         "!(word1(a) :: word1(b))"},
        {"fraction", text_leaf(NUMBER_FRAC, "f'1/3"), "f'1/3"},
        {"real constant", text_leaf(NUMBER_REAL, "1.5"), "1.5"},
        {"exponential", text_leaf(NUMBER_EXP, "1e3"), "1e3"},
        {"bit selection", op(BIT_SELECTION, w, op(COLON, number(3), number(0))), "w[3 : 0]"},
        {"bit selection of sum", op(BIT_SELECTION, op(PLUS, a, b), op(COLON, number(3), number(0))),
         "(a + b)[3 : 0]"},
        {"read", op(WAREAD, a, number(1)), "READ(a, 1)"},
        {"write", op(WAWRITE, a, op(COLON, number(1), number(2))), "WRITE(a, 1, 2)"},
        {"uwconst", op(UWCONST, number(3), number(8)), "uwconst(3, 8)"},
        {"swconst", op(SWCONST, number(-3), number(8)), "swconst(-3, 8)"},
        {"resize", op(WRESIZE, a, number(8)), "resize(a, 8)"},
        {"sizeof", op(WSIZEOF, a), "sizeof(a)"},
        {"toint", op(CAST_TOINT, a), "toint(a)"},
        {"count", op(COUNT, list({a, b})), "count(a, b)"},
        {"typeof", op(TYPEOF, a), "typeof(a)"},
        {"array def", op(ARRAY_DEF, list({a, b})), "[a, b]"},
        {"function", op(NFUNCTION, atom("f"), list({a, b})), "f(a, b)"},
        {"function type", op(NFUNCTION_TYPE, list({find(INT)}), find(BOOLEAN)), "integer(boolean)"},
        {"word array type", op(WORDARRAY_TYPE, number(3), find(BOOLEAN)),
         "array word[3] of boolean"},
        {"constarray", op(CONSTARRAY, a, number(0)), "CONSTARRAY(a, 0)"},
        {"int array type", op(INTARRAY_TYPE, find(INT)), "array integer of integer"},
        {"to unsigned word", op(CAST_TO_UNSIGNED_WORD, a, number(8)), "word[8](a)"},
    };
    for (const WffPrintCase& c : cases) {
        EXPECT_EQ(c.expected, wff(c.expression)) << c.name;
    }
}

// A name prints part by part along its left children, however many parts it has.
TEST_F(WffPrinterTest, NamesOfAnyDepth) {
    node_ptr w = atom("w");
    // Read the tree from the inside out: m, then .a, [1], .b and finally bit 2. The innermost DOT
    // has a null left child, so m is printed without a leading dot.
    EXPECT_EQ("m.a[1].b.2", wff(op(BIT, op(DOT, op(ARRAY, op(DOT, op(DOT, nullptr, atom("m")),
                                                                  atom("a")),
                                                           number(1)),
                                                  atom("b")),
                                          NODE_FROM_INT(2))));
    // A printer that called itself once per part would need a call stack this deep and would be
    // likely to run out of it. The left chain therefore has to be walked with a loop or an
    // explicit stack.
    const int parts = 300000;
    node_ptr name = op(DOT, nullptr, atom("c"));
    std::string expected = "c";
    for (int i = 1; i < parts; ++i) {
        // The steps alternate, and the expected text grows along with the tree: i = 1 gives
        // "c[1]", i = 2 gives "c[1].w", i = 3 gives "c[1].w[3]". The new node takes the old name
        // as its left child, so the depth grows on the left only.
        name = op(i % 2 == 0 ? DOT : ARRAY, name, i % 2 == 0 ? w : number(i % 10));
        expected += i % 2 == 0 ? ".w" : "[" + std::to_string(i % 10) + "]";
    }
    EXPECT_EQ(expected, wff(name));
}

// A case is a chain of CASE nodes with a COLON of condition and value on the left and the
// remainder on the right. What ends the chain decides whether a default arm is printed.
TEST_F(WffPrinterTest, CaseExpressions) {
    node_ptr p = atom("p"), q = atom("q"), a = atom("a"), b = atom("b"), d = atom("d");
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 3);
    // A failure node at the end stands for "no arm matched", so it is left out of the text. An
    // ordinary expression there, like d in the next tree, becomes the arm "TRUE : d;".
    node_ptr without_default = op(CASE, op(COLON, p, a), op(CASE, op(COLON, q, b), failure));
    node_ptr with_default = op(CASE, op(COLON, p, a), op(CASE, op(COLON, q, b), d));
    EXPECT_EQ("case\np : a;\nq : b;\nesac", wff(without_default));
    EXPECT_EQ("case\np : a;\nq : b;\nTRUE : d;\nesac", wff(with_default));
    // An if-then-else in the chain is one more arm.
    node_ptr mixed = op(CASE, op(COLON, p, a), op(IFTHENELSE, op(COLON, q, b), d));
    EXPECT_EQ("case\np : a;\nq : b;\nTRUE : d;\nesac", wff(mixed));
    // A chain that simply ends has no default either.
    EXPECT_EQ("case\np : a;\nesac", wff(op(CASE, op(COLON, p, a), nullptr)));
}

TEST_F(WffPrinterTest, WordConstantsUseTheOutputFormatAndSign) {
    // The word number is stored directly as the left child of the constant node, which is why it
    // is cast to a node pointer.
    auto word = [this](uint64_t value, int width) {
        return (node_ptr)WordNumberMgr_integer_to_word_number(words, value, width);
    };
    node_ptr unsigned_word = find(NUMBER_UNSIGNED_WORD, word(5, 8));
    // As a signed 8-bit word, 0xFF is -1, so the decimal form is a minus sign and the magnitude:
    // "-0sd8_1".
    node_ptr negative = find(NUMBER_SIGNED_WORD, word(0xFF, 8));
    node_ptr positive = find(NUMBER_SIGNED_WORD, word(1, 8));
    EXPECT_EQ("0ud8_5", wff(unsigned_word));
    EXPECT_EQ("-0sd8_1", wff(negative));
    // A minus in front of a negative word is followed by a space, which keeps the two signs apart.
    EXPECT_EQ("- -0sd8_1", wff(find(UMINUS, negative)));
    // The option is read at printing time, so the same nodes change their look without being
    // rebuilt. In base 16 the negative word shows its bit pattern, FF, with no sign. The operator
    // in front still gets its space because the value is negative, whereas the positive word gives
    // "-0sh8_1" without one.
    set_output_word_format(opts, 16);
    EXPECT_EQ("0uh8_5", wff(unsigned_word));
    EXPECT_EQ("0sh8_FF", wff(negative));
    EXPECT_EQ("- 0sh8_FF", wff(find(UMINUS, negative)));
    EXPECT_EQ("-0sh8_1", wff(find(UMINUS, positive)));
    EXPECT_EQ("-0uh8_5", wff(find(UMINUS, unsigned_word)));
    set_output_word_format(opts, 2);
    // Base 2 pads to the full width: 5 in eight bits is 00000101.
    EXPECT_EQ("0ub8_00000101", wff(unsigned_word));
}

TEST_F(WffPrinterTest, UnsupportedCodesAreInternalErrors) {
    // The nodes are made without children, so the code alone must lead to the error. A code that
    // gains a printed form has to leave this list.
    const int unsupported[] = {100, 101, 115, 120, 122, 124, 125, 126, 127, 128,
                               129, 139, 145, 146, 153, 155, 156, 157, 158, 159,
                               162, 209, 211, 231, 239, 240, 247, 249, 251, 255};
    for (int type : unsupported) {
        bool thrown = false;
        // The printer has to do two things: write the message to the error stream and leave by an
        // exception. The text is collected and the flag is set through the pointer, so both can be
        // checked after the call.
        std::string text = error_output([&] { wff(find(type)); }, &thrown);
        EXPECT_TRUE(thrown) << type;
        EXPECT_NE(
            std::string::npos,
            text.find("printer_wff_core_print_node: not supported type = " + std::to_string(type)))
            << text;
    }
    // Counter-examples that must not fail: an empty constants list still prints its keyword and
    // semicolon.
    EXPECT_EQ("CONSTANTS ;", wff(find(CONSTANTS)));
    EXPECT_EQ("word[8](a)", wff(find(CAST_TO_UNSIGNED_WORD, atom("a"), number(8))));
}

TEST_F(WffPrinterTest, PslNodeInsideCoreExpressionGoesToThePslPrinter) {
    // The outer AND belongs to the core printer, and its left operand is a PSL operator. The
    // result shows both styles in one text, with the core brackets outside and the PSL form
    // "always (p)" inside.
    node_ptr p = atom("p");
    EXPECT_EQ("(always (p) & p)", wff(find(AND, find(PSL_OP_ALWAYS, p), p)));
}

TEST_F(WffPrinterTest, NodeFormattingInStreamsUsesThePrinter) {
    FILE* file = std::tmpfile();
    OStream_ptr stream = OStream_create(file);
    // %N takes the next argument as a node and formats it with the given printer. The %d after it
    // checks that the remaining arguments are still read in step.
    OStream_nprintf(stream, printer(ENV_WFF_PRINTER), "[%N] %d",
                    find(AND, atom("a"), find(NOT, atom("b"))), 3);
    // The stream is flushed before the file is read back, and C requires a repositioning call such
    // as rewind when a FILE goes from writing to reading.
    OStream_flush(stream);
    std::rewind(file);
    char buffer[64] = {};
    ASSERT_NE(nullptr, std::fgets(buffer, sizeof(buffer), file));
    EXPECT_STREQ("[(a & !b)] 3", buffer);
    OStream_destroy(stream);
}

} // namespace

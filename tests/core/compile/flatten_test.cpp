// The flattener: qualified names, parameters, DEFINEs in both modes, array subscripts and values,
// assignments, word constants and casts, with evaluation oracles for the unrolled forms.

#include "tests/core/compile/flatten_env.h"
#include "core/compile/flattening/FlattenerBase.h"
#include "core/compile/flattening/flattening_pkg.h"
#include "core/compile/symb_table/NFunction.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Adds nothing to the base fixture; it gives the tests of this file a suite of their own.
class FlattenTest : public FlattenEnv {};

// main: x, an instance m1 of a module with parameters p := x and n := 3, a variable y, an array a
// and DEFINEs written inside the instance; d at top level uses the instance's DEFINE.
class HierarchyTest : public FlattenTest {
protected:
    // Each declaration names the context its text is read in. The actuals of p and n belong to the
    // top level, hence the empty context, while the DEFINE bodies are read in m1 and may use p, n,
    // y and a without a prefix.
    void SetUp() override {
        FlattenTest::SetUp();
        state_var("x", boolean());
        state_var("m1.y", range(0, 7));
        parameter("m1.p", "", "x");
        parameter("m1.n", "", "3");
        // Indices 0 to 2. With n being 3, the a[n - 1] in the DEFINE below is a[2], the last
        // element.
        state_array(
            "m1.a", [this] { return boolean(); }, 0, 2);
        define("m1.out", "m1", "p & y < n");
        define("m1.sel", "m1", "a[1] | next(a[n - 1])");
        define("m1.twice", "m1", "out & sel");
        define("d", "", "m1.out | !x");
        // Two elements, so ad[1] stands for !m1.out.
        array_define("ad", "", {"x", "!m1.out"});
    }
};

// Each row gives the text, the context, and the result with DEFINEs kept and with DEFINEs
// expanded. Parameters and constant subscripts are resolved in both modes: a[n - 2] in m1 is
// m1.a[1] either way. The modes differ for DEFINEs: twice stays m1.twice in one, and in the other
// becomes the bodies of out and sel joined by &. An empty result marks a row that has to fail.
TEST_F(HierarchyTest, FlattensToQualifiedNamesInBothModes) {
    const struct {
        const char* text;
        const char* context;
        const char* kept;
        const char* expanded;
    } rows[] = {
        {"p & y < n", "m1", "(x & m1.y < 3)", "(x & m1.y < 3)"},
        {"out", "m1", "m1.out", "(x & m1.y < 3)"},
        {"twice", "m1", "m1.twice", "((x & m1.y < 3) & (m1.a[1] | next(m1.a[2])))"},
        {"next(y) = y + n", "m1", "next(m1.y) = m1.y + 3", "next(m1.y) = m1.y + 3"},
        {"a[n - 2] & m1.out", "", "", ""},
        {"a[n - 2]", "m1", "m1.a[1]", "m1.a[1]"},
        {"next(a[2]) -> p", "m1", "(next(m1.a[2]) -> x)", "(next(m1.a[2]) -> x)"},
        {"d", "", "d", "((x & m1.y < 3) | !x)"},
        {"ad[1]", "", "ad[1]", "!(x & m1.y < 3)"},
        {"m1.sel", "", "m1.sel", "(m1.a[1] | next(m1.a[2]))"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.kept[0] == '\0') {
            // a is not declared at the top level.
            EXPECT_NE("no error", error_of([&] { flat(row.text, row.context); }));
            continue;
        }
        EXPECT_EQ(row.kept, shown(flat(row.text, row.context)));
        EXPECT_EQ(row.expanded, shown(expanded(row.text, row.context)));
    }
    // One parsed tree is flattened in both modes, so the first call must leave its input intact
    // for the second. The DEFINE lies under two temporal operators, which shows that the expansion
    // reaches into them.
    node_ptr ctl = parse_ctl("EX (p & AG out)");
    EXPECT_EQ("EX (x & AG m1.out)", shown(Compile_FlattenSexp(st, ctl, context("m1"))));
    EXPECT_EQ("EX (x & AG (x & m1.y < 3))",
              shown(Compile_FlattenSexpExpandDefine(st, ctl, context("m1"))));
}

TEST_F(HierarchyTest, NamesAreSharedAndDefinitionsMemoised) {
    // Names, element names and leaves are the shared nodes.
    EXPECT_EQ(qname("m1.y"), flat("y", "m1"));
    EXPECT_EQ(qname("m1.a[1]"), flat("a[1]", "m1"));
    EXPECT_EQ(num(3), flat("n", "m1"));
    EXPECT_EQ(qname("x"), flat("p", "m1"));
    // The expanded body of a DEFINE is computed once and handed out again.
    node_ptr body = Flatten_GetDefinition(st, qname("m1.twice"), true);
    EXPECT_EQ(body, Flatten_GetDefinition(st, qname("m1.twice"), true));
    // Without expansion a DEFINE stands for itself. A variable and a whole array give their own
    // name even when expansion is asked for.
    EXPECT_EQ(qname("m1.twice"), Flatten_GetDefinition(st, qname("m1.twice"), false));
    EXPECT_EQ(qname("x"), Flatten_GetDefinition(st, qname("x"), true));
    EXPECT_EQ(qname("m1.a"), Flatten_GetDefinition(st, qname("m1.a"), true));
    // The memo forgets a body on request and computes it again.
    Flatten_remove_symbol_info(env, qname("m1.twice"));
    // Compares the texts, not the addresses: the body is computed anew, and the test does not
    // demand the same node for it.
    EXPECT_EQ(shown(body), shown(Flatten_GetDefinition(st, qname("m1.twice"), true)));
    // A name without a declaration is an error, not a null result.
    EXPECT_NE(std::string::npos, error_of([&] {
                                     Flatten_GetDefinition(st, qname("nowhere"), true);
                                 }).find("\"nowhere\" undefined"));
}

TEST_F(FlattenTest, NothingAndNonExpressionsFlattenToNothing) {
    // A null expression is valid input and gives null. Declaration nodes such as VAR and BOOLEAN,
    // and a PSL operator without a walker of its own, do so too.
    EXPECT_EQ(nullptr, Compile_FlattenSexp(st, nullptr, nullptr));
    EXPECT_EQ(nullptr, Compile_FlattenSexp(st, find(VAR, nullptr, nullptr), nullptr));
    EXPECT_EQ(nullptr, Compile_FlattenSexp(st, find(BOOLEAN), nullptr));
    EXPECT_EQ(nullptr, Compile_FlattenSexp(st, find(PSL_OP_ALWAYS, find(TRUE)), nullptr));
    // Property wrappers give their formula, flattened in the context they carry.
    state_var("m.v", boolean());
    // The call passes no context, so the m in m.v can come only from the CONTEXT node inside the
    // property. The result is the bare variable, without the INVARSPEC and CONTEXT around it.
    node_ptr spec = find(INVARSPEC, find(CONTEXT, qname("m"), atom("v")), nullptr);
    EXPECT_EQ(qname("m.v"), Compile_FlattenSexp(st, spec, nullptr));
    // Leaves are shared; ranges and bits come back as they are.
    node_ptr range_node = NodeMgr_new_node(nodes, TWODOTS, num(1), num(2));
    EXPECT_EQ(range_node, Compile_FlattenSexp(st, range_node, nullptr));
    EXPECT_EQ(num(4), Compile_FlattenSexp(
                          st, NodeMgr_new_node(nodes, NUMBER, NODE_FROM_INT(4), nullptr), nullptr));
}

// c1 uses c2, which uses c1 again. The error names c1, the DEFINE met a second time, and lists
// both definitions on the way there. self_ref closes the circle in a single step.
TEST_F(FlattenTest, CircularDefinesAreReportedInBothModes) {
    state_var("x", boolean());
    define("c1", "", "c2 & x");
    define("c2", "", "!c1");
    define("self_ref", "", "self_ref + 1");
    // Without expansion the result would be just the name c1, yet the circle is reported all the
    // same: the body is examined in both modes.
    for (bool expand : {false, true}) {
        SCOPED_TRACE(expand);
        std::string first = error_of([&] { expand ? expanded("c1") : flat("c1"); });
        EXPECT_NE(std::string::npos, first.find("recursively defined: c1")) << first;
        EXPECT_NE(std::string::npos, first.find("in definition of c2")) << first;
        EXPECT_NE(std::string::npos, first.find("in definition of c1")) << first;
        // The failed request leaves nothing behind that would change the next answer.
        EXPECT_EQ(first, error_of([&] { expand ? expanded("c1") : flat("c1"); }));
        std::string direct = error_of([&] { expand ? expanded("self_ref") : flat("self_ref"); });
        EXPECT_NE(std::string::npos, direct.find("recursively defined: self_ref")) << direct;
    }
    // A DEFINE that only uses a circular one is an error too, naming the one met again.
    define("user", "", "x | c2");
    // The walk goes from user to c2, then to c1, and back to c2. So c2 is the one reported,
    // although the circle is the same as above.
    std::string text = error_of([&] { flat("user"); });
    EXPECT_NE(std::string::npos, text.find("recursively defined: c2")) << text;
}

// Every value of the index picks its element or the out-of-bounds failure: arrays with negative
// lower bounds, indices of unsigned and signed words and of integer ranges.
TEST_F(FlattenTest, VariableSubscriptsChooseTheElementOrFail) {
    // Two lower bounds below zero, so that negative index values can select an element and not
    // just fail. The second array is wider than most of the word types and has words as elements.
    state_array(
        "a", [this] { return boolean(); }, -2, 3);
    state_array(
        "wide", [this] { return word(4); }, -6, 6);
    struct Index {
        const char* name;
        SymbType_ptr type;
        std::vector<std::pair<long long, node_ptr>> values;
    };
    std::vector<Index> indices;
    for (bool is_signed : {false, true}) {
        for (int width : {1, 2, 3, 4}) {
            // The index takes every value of its type. For width 3 these are 0 to 7 unsigned and
            // -4 to 3 signed; for width 1 signed they are -1 and 0.
            Index index{nullptr, word(width, is_signed), {}};
            long long low = is_signed ? -(1LL << (width - 1)) : 0;
            long long high = is_signed ? (1LL << (width - 1)) - 1 : (1LL << width) - 1;
            for (long long v = low; v <= high; ++v) {
                index.values.push_back(
                    {v, is_signed ? sword_value(v, width) : uword_value((uint64_t)v, width)});
            }
            indices.push_back(index);
        }
    }
    // Goes past both ends of both arrays, so failures are met below and above the bounds.
    Index ranged{nullptr, range(-9, 8), {}};
    for (long long v = -9; v <= 8; ++v) {
        ranged.values.push_back({v, num((int)v)});
    }
    indices.push_back(ranged);
    // An integer has no bounds of its own, so a sample from -10 to 10 stands in for its values.
    Index unbounded{nullptr, integer(), {}};
    for (long long v = -10; v <= 10; ++v) {
        unbounded.values.push_back({v, num((int)v)});
    }
    indices.push_back(unbounded);

    int count = 0;
    for (Index& index : indices) {
        // One input variable for each index type, i0 to i9, each used with both arrays.
        std::string index_name = "i" + std::to_string(count++);
        input_var(index_name, index.type);
        for (const char* array : {"a", "wide"}) {
            long long low = std::string(array) == "a" ? -2 : -6;
            long long high = std::string(array) == "a" ? 3 : 6;
            SCOPED_TRACE(std::string(array) + "[" + index_name + "]");
            node_ptr unrolled = flat(std::string(array) + "[" + index_name + "]");
            // Here next is applied to the whole array and the index stays outside it. The chosen
            // element must be next(a[v]), with the index itself read in the current state.
            node_ptr next_unrolled = flat("next(" + std::string(array) + ")[" + index_name + "]");
            for (const auto& value : index.values) {
                // Binds the index variable to one constant, which decides each condition of the
                // unrolled form and leaves a single branch.
                std::map<node_ptr, node_ptr> assignment{{qname(index_name), value.second}};
                node_ptr chosen = evaluate(unrolled, assignment);
                node_ptr next_chosen = evaluate(next_unrolled, assignment);
                // For an unsigned word of width 3 over a, the values 0 to 3 choose an element and
                // 4 to 7 must fail.
                if (value.first >= low && value.first <= high) {
                    node_ptr element = find(ARRAY, qname(array), num((int)value.first));
                    EXPECT_EQ(element, chosen) << value.first << ": " << shown(chosen);
                    EXPECT_EQ(find(NEXT, element), next_chosen) << value.first;
                } else {
                    // Stops the test before a null node is asked for its type.
                    ASSERT_NE(nullptr, chosen);
                    EXPECT_EQ(FAILURE, node_get_type(chosen))
                        << value.first << ": " << shown(chosen);
                    // The failure carries a message and a kind, and both are checked.
                    EXPECT_STREQ("array access out of bounds",
                                 ErrorMgr_failure_get_msg(errors, chosen));
                    EXPECT_EQ(FAILURE_ARRAY_OUT_OF_BOUNDS,
                              ErrorMgr_failure_get_kind(errors, chosen));
                }
            }
        }
    }
}

// a[i] with i an unsigned word[2] over an array -1..5 tests only 0 to 3, the lowest outermost.
TEST_F(FlattenTest, WordIndicesTestOnlyTheValuesTheWordCanTake) {
    state_array(
        "a", [this] { return boolean(); }, -1, 5);
    // The index type can hold 0 to 3, and all of these lie within the bounds.
    input_var("i", word(2));
    node_ptr unrolled = flat("a[i]");
    std::vector<uint64_t> tested;
    node_ptr rest = unrolled;
    // Walks the chain of conditionals from the outside in. A CASE holds its condition and value as
    // a pair in its car and the remaining cases in its cdr.
    while (node_get_type(rest) == CASE) {
        node_ptr condition = car(car(rest));
        ASSERT_EQ(EQUAL, node_get_type(condition)) << shown(unrolled);
        node_ptr constant = cdr(condition);
        // The index is compared with constants of the word type, not with integers.
        ASSERT_EQ(NUMBER_UNSIGNED_WORD, node_get_type(constant));
        tested.push_back(WordNumber_get_unsigned_value((WordNumber_ptr)car(constant)));
        rest = cdr(rest);
    }
    // The values -1, 4 and 5 are missing because a two-bit unsigned word cannot take them.
    EXPECT_EQ((std::vector<uint64_t>{0, 1, 2, 3}), tested);
    // The chain still ends in a failure, even though its four conditions cover every value of the
    // index.
    EXPECT_EQ(FAILURE, node_get_type(rest));
}

// toint of every word up to width 6 equals the host's reading of its bits.
TEST_F(FlattenTest, WordToIntegerEqualsTheHostValue) {
    for (bool is_signed : {false, true}) {
        for (int width = 1; width <= 6; ++width) {
            std::string var = std::string(is_signed ? "s" : "u") + std::to_string(width);
            state_var(var, word(width, is_signed));
            node_ptr rewritten = flat("toint(" + var + ")");
            // Goes through all bit patterns of the width, 64 of them for width 6.
            for (uint64_t bits = 0; bits < (1u << width); ++bits) {
                long long host = (long long)bits;
                // A set top bit counts negative in a signed word. For width 3, the bits 110 are 6
                // for the host, and 6 - 8 gives -2.
                if (is_signed && (bits >> (width - 1)) != 0) {
                    host -= 1LL << width;
                }
                node_ptr constant = is_signed ? sword_value(host, width) : uword_value(bits, width);
                node_ptr value = evaluate(rewritten, {{qname(var), constant}});
                EXPECT_EQ(num((int)host), value) << var << " = " << bits << ": " << shown(value);
            }
        }
    }
}

// The limits follow from what a 32-bit signed integer can hold: the largest unsigned word of width
// 31 is 2147483647, which still fits, and a signed word of width 32 covers exactly the same range
// as the integer. One bit more is refused in both cases.
TEST_F(FlattenTest, WordToIntegerWidthLimits) {
    state_var("u31", word(31));
    state_var("u32", word(32));
    state_var("s32", word(32, true));
    state_var("s33", word(33, true));
    EXPECT_EQ("no error", error_of([&] { flat("toint(u31)"); }));
    EXPECT_EQ("no error", error_of([&] { flat("toint(s32)"); }));
    const char* message = "Invalid word to int cast. (Max word width is 32 for signed words, 31 "
                          "for unsigned words): ";
    EXPECT_NE(std::string::npos, error_of([&] { flat("toint(u32)"); }).find(message));
    EXPECT_NE(std::string::npos, error_of([&] { flat("toint(s33)"); }).find(message));
    // Called directly with a type that is not a word, the conversion answers null and reports
    // nothing.
    EXPECT_EQ(nullptr,
              CompileFlatten_word_to_int(env, qname("u31"), SymbTablePkg_boolean_type(env)));
}

// uwconst and swconst accept exactly the values the width can represent, for every width.
TEST_F(FlattenTest, WordConstantsAcceptExactlyWhatTheWidthHolds) {
    // Includes 0 and 65, the widths just outside what is accepted.
    for (int width = 0; width <= 65; ++width) {
        // Small values and the ends of the int range are tried with every width. The values around
        // the powers of two that matter for the width are added below.
        std::vector<long long> candidates = {0,       1,       -1,          2,          -2,
                                             INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
        if (width >= 1 && width <= 64) {
            // Needs more than 64 bits: for width 64, full is 2 to the power of 64, which a 64-bit
            // type cannot hold.
            __int128 half = (__int128)1 << (width - 1);
            __int128 full = (__int128)1 << width;
            for (__int128 v : {half - 1, half, half + 1, full - 1, full, full + 1, -half, -half - 1,
                               -half + 1}) {
                // The value is passed on as an int when the number node is made, so larger
                // candidates are left out.
                if (v >= INT_MIN && v <= INT_MAX) {
                    candidates.push_back((long long)v);
                }
            }
        }
        for (long long v : candidates) {
            for (bool is_signed : {false, true}) {
                SCOPED_TRACE(std::string(is_signed ? "swconst(" : "uwconst(") + std::to_string(v) +
                             ", " + std::to_string(width) + ")");
                node_ptr expr =
                    NodeMgr_new_node(nodes, is_signed ? SWCONST : UWCONST, num((int)v), num(width));
                node_ptr result = nullptr;
                std::string error =
                    error_of([&] { result = Compile_FlattenSexp(st, expr, nullptr); });
                // The width is examined before the value, so these two widths give the range error
                // for every candidate.
                if (width < 1 || width > 64) {
                    EXPECT_NE(std::string::npos,
                              error.find("width specifier is out of range [0, 64]"))
                        << error;
                    // Also keeps width 0 away from the shift below, which would be by -1 and so
                    // undefined.
                    continue;
                }
                __int128 half = (__int128)1 << (width - 1);
                __int128 full = (__int128)1 << width;
                // The expected rule, worked out independently of the flattener. For width 4,
                // uwconst takes 0 to 15 and swconst takes -8 to 7; a negative value is refused for
                // every unsigned width.
                bool accepted = v >= 0 ? (__int128)v < (is_signed ? half : full)
                                       : is_signed && (__int128)v >= -half;
                if (!accepted) {
                    EXPECT_NE(std::string::npos,
                              error.find("value specifier of swconst/uwconst operator is not "
                                         "representable with provided width"))
                        << error;
                    continue;
                }
                ASSERT_EQ("no error", error);
                ASSERT_EQ(is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                          node_get_type(result));
                auto number = (WordNumber_ptr)car(result);
                EXPECT_EQ(width, WordNumber_get_width(number));
                // Width 64 is treated separately because shifting a 64-bit value by 64 is
                // undefined.
                uint64_t mask = width == 64 ? ~0ULL : (1ULL << width) - 1;
                // Compares the stored bits. For -1 with width 4, the mask is 15 and so is the
                // expected value.
                EXPECT_EQ((uint64_t)v & mask, WordNumber_get_unsigned_value(number));
            }
        }
    }
    // The width may be a constant expression or a word constant; the value must be a number.
    define("W", "", "2 + 2");
    EXPECT_EQ(uword_value(15, 4), flat("uwconst(15, W)"));
    EXPECT_EQ(uword_value(3, 4), flat("uwconst(3, 0ud8_4)"));
    // A variable of the right type is still no constant, so it is refused in either position, with
    // a different message for each.
    state_var("v", integer());
    EXPECT_NE(std::string::npos, error_of([&] { flat("uwconst(1, v)"); })
                                     .find("width specifier of swconst/uwconst operator is not a "
                                           "constant"));
    EXPECT_NE(std::string::npos, error_of([&] { flat("swconst(v, 4)"); })
                                     .find("value specifier of swconst/uwconst operator is not an "
                                           "integer constant"));
    EXPECT_NE(std::string::npos,
              error_of([&] {
                  // The width here is 2 to the power of 32. Cut down to 32 bits it would be 0, so
                  // the test asks for the error about int and not the one about the range of
                  // widths.
                  flat("uwconst(1, 0ud64_4294967296)");
              }).find("width specifier of swconst/uwconst operator is not representable as int"));
}

// Each row holds an expression and a part of the message it must give. The array has the indices 0
// to 5. The subscript 4294967296 would become 0 if cut to 32 bits and so pass as valid; the
// message must show the full value. Indexing the boolean x is refused for a constant and for a
// variable index alike.
TEST_F(FlattenTest, ErrorsOfTheRules) {
    state_var("x", boolean());
    state_var("n", integer());
    state_var("w", word(4));
    state_array(
        "a", [this] { return boolean(); }, 0, 5);
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"a[7]", "array index has value 7 which is outside of allowed range [0, 5]\n"},
        {"a[-1]", "array index has value -1 which is outside of allowed range [0, 5]\n"},
        {"a[0ud64_4294967296]",
         "array index has value 4294967296 which is outside of allowed range [0, 5]\n"},
        {"a[0sd64_2147483648]",
         "array index has value 2147483648 which is outside of allowed range [0, 5]\n"},
        {"x[1]", "left hand side of index sub-scripting is not an array"},
        {"x[n]", "left hand side of index sub-scripting is not an array"},
        {"nowhere", "\"nowhere\" undefined"},
        {"self", "flattener_core_flatten: invalid usage of identifier \"self\"\n"},
        {"extend(w, n)", "extend expression with non constant size specifier: n\n"},
        {"resize(w, n)", "resize expression with non constant size specifier: n\n"},
        {"sizeof(x)", "sizeof operator applied to a non-word operand: x\n"},
        {"bool(w)", "Invalid boolean cast (Expected word1, boolean or integer expression): w"},
        {"count(x, n)", "Expected boolean expressions in count operator: n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string text = error_of([&] { flat(row.text); });
        EXPECT_NE(std::string::npos, text.find(row.message)) << text;
    }
    // A bounded operator needs an ordered range from a non-negative bound.
    node_ptr bounded = NodeMgr_new_node(nodes, EBF, atom("x"), find(TWODOTS, num(3), num(1)));
    std::string text = error_of([&] { Compile_FlattenSexp(st, bounded, nullptr); });
    EXPECT_NE(std::string::npos, text.find("Invalid subrange: 3 .. 1")) << text;
    node_ptr ordered = NodeMgr_new_node(nodes, EBF, atom("x"), find(TWODOTS, num(1), num(3)));
    EXPECT_EQ(EBF, node_get_type(Compile_FlattenSexp(st, ordered, nullptr)));
}

// Casts to and from boolean become conditionals, and casts that change nothing disappear: toint(n)
// and floor(n) are just n. sizeof(w) is the number 4.
TEST_F(FlattenTest, CastsCountAndSizes) {
    state_var("x", boolean());
    state_var("y", boolean());
    state_var("n", range(0, 3));
    state_var("w", word(4));
    state_var("b", word(1));
    // Two results are less obvious. count(x, y) is a sum whose first term belongs to the last
    // operand. The size in extend(w, 2 + 2) has to be constant, but it stays as written and is not
    // replaced by 4.
    const struct {
        const char* text;
        const char* flat;
    } rows[] = {
        {"bool(x)", "x"},
        {"bool(n)", "case n = 0 : FALSE; TRUE : TRUE; esac"},
        {"bool(b)", "case b = 0ud1_0 : FALSE; TRUE : TRUE; esac"},
        {"toint(x)", "case x : 1; TRUE : 0; esac"},
        {"toint(n)", "n"},
        {"sizeof(w)", "4"},
        {"floor(n)", "n"},
        {"count(x, y)", "case y : 1; TRUE : 0; esac + case x : 1; TRUE : 0; esac"},
        {"extend(w, 2 + 2)", "extend(w , 2 + 2)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.flat, shown(flat(row.text)));
    }
}

TEST_F(FlattenTest, IndicesArePushedIntoConditionals) {
    state_var("c", boolean());
    state_array(
        "x", [this] { return boolean(); }, 0, 3);
    state_array(
        "y", [this] { return boolean(); }, 0, 3);
    // A conditional between two whole arrays: x if c holds, otherwise y. The last part is the
    // failure for the case that no condition holds; the printed form does not show it.
    node_ptr choice = NodeMgr_new_node(
        nodes, CASE, NodeMgr_new_node(nodes, COLON, atom("c"), atom("x")),
        NodeMgr_new_node(
            nodes, CASE, NodeMgr_new_node(nodes, COLON, find(TRUE), atom("y")),
            ErrorMgr_failure_make(errors, "case conditions are not exhaustive", 1, 0)));
    // The index 2 moves into both branches, so each of them becomes a single element.
    node_ptr selected = NodeMgr_new_node(nodes, ARRAY, choice, num(2));
    EXPECT_EQ("case c : x[2]; TRUE : y[2]; esac",
              shown(Compile_FlattenSexp(st, selected, nullptr)));
    // With next around the conditional, the conditions are moved to the next state as well as the
    // branches, down to next(TRUE).
    node_ptr next_selected =
        NodeMgr_new_node(nodes, ARRAY, NodeMgr_new_node(nodes, NEXT, choice, nullptr), num(2));
    EXPECT_EQ("case next(c) : next(x[2]); next(TRUE) : next(y[2]); esac",
              shown(Compile_FlattenSexp(st, next_selected, nullptr)));
    // A variable index pushed into the branches unrolls in each of them.
    state_var("i", range(0, 1));
    node_ptr by_variable = NodeMgr_new_node(nodes, ARRAY, choice, atom("i"));
    node_ptr unrolled = Compile_FlattenSexp(st, by_variable, nullptr);
    // With c false the first branch is skipped, and i = 1 then selects within y. The second check
    // takes the other branch with the other index value.
    EXPECT_EQ(qname("y[1]"), evaluate(unrolled, {{qname("c"), find(FALSE)}, {qname("i"), num(1)}}));
    EXPECT_EQ(qname("x[0]"), evaluate(unrolled, {{qname("c"), find(TRUE)}, {qname("i"), num(0)}}));
}

// Array values made by WRITE and CONSTARRAY over arrays with bounds, read, compared and assigned
// element by element.
TEST_F(FlattenTest, ArrayValuesKeepTheirBoundsAndOperands) {
    // The indices start at 2, so a result that counted its entries from 0 would show up in the
    // checks below.
    state_array(
        "a", [this] { return range(0, 9); }, 2, 4);
    state_array(
        "b", [this] { return range(0, 9); }, 2, 4);
    state_var("k", range(0, 6));
    // The entries are now a[2], 7 and a[4].
    node_ptr written = flat("WRITE(a, 3, 7)");
    ASSERT_EQ(ARRAY_VALUE, node_get_type(written));
    // A WRITE is a node with the array in its car and a second WAWRITE node in its cdr, which
    // holds the index and the new value. This one puts 8 at index 4 of the value made above.
    node_ptr twice =
        NodeMgr_new_node(nodes, WAWRITE, written, NodeMgr_new_node(nodes, WAWRITE, num(4), num(8)));
    node_ptr rewritten = Compile_FlattenSexp(st, twice, nullptr);
    // The second WRITE made a new value; the first is unchanged.
    EXPECT_EQ("(b[2] = a[2] & (b[3] = 7 & b[4] = a[4]))",
              shown(Compile_FlattenSexp(st, NodeMgr_new_node(nodes, EQUAL, qname("b"), written),
                                        nullptr)));
    // Reading back gives the 8 of the second WRITE, the 7 of the first and, at index 2, the
    // original element.
    EXPECT_EQ(num(8),
              Compile_FlattenSexp(st, NodeMgr_new_node(nodes, WAREAD, rewritten, num(4)), nullptr));
    EXPECT_EQ(num(7),
              Compile_FlattenSexp(st, NodeMgr_new_node(nodes, WAREAD, rewritten, num(3)), nullptr));
    EXPECT_EQ(qname("a[2]"),
              Compile_FlattenSexp(st, NodeMgr_new_node(nodes, WAREAD, rewritten, num(2)), nullptr));
    // A constant index is checked against the bounds of the original array, 2 to 4, although the
    // value is no longer that array.
    std::string out_of_range = error_of([&] {
        Compile_FlattenSexp(st, NodeMgr_new_node(nodes, WAREAD, written, num(5)), nullptr);
    });
    EXPECT_NE(std::string::npos,
              out_of_range.find("array index has value 5 which is outside of allowed range [2, 4]"))
        << out_of_range;
    // A variable index over a value chooses its entry for every index value.
    node_ptr read =
        Compile_FlattenSexp(st, NodeMgr_new_node(nodes, WAREAD, written, atom("k")), nullptr);
    for (int k = 0; k <= 6; ++k) {
        node_ptr value = evaluate(read, {{qname("k"), num(k)}});
        if (k == 3) {
            EXPECT_EQ(num(7), value);
        } else if (k == 2 || k == 4) {
            EXPECT_EQ(find(ARRAY, qname("a"), num(k)), value);
        } else {
            EXPECT_EQ(FAILURE, node_get_type(value)) << k;
        }
    }
    // A variable index in WRITE keeps the old entry where it differs.
    node_ptr by_variable = flat("WRITE(a, k, 0)");
    for (int k = 2; k <= 4; ++k) {
        node_ptr entry =
            Compile_FlattenSexp(st, NodeMgr_new_node(nodes, WAREAD, by_variable, num(k)), nullptr);
        // Each entry is read twice: once with k equal to its index, which gives the new 0, and
        // once with k different, which gives the old element. The other value is 3 for entry 2 and
        // 2 for the rest.
        EXPECT_EQ(num(0), evaluate(entry, {{qname("k"), num(k)}}));
        EXPECT_EQ(find(ARRAY, qname("a"), num(k)),
                  evaluate(entry, {{qname("k"), num(k == 2 ? 3 : 2)}}));
    }
    // CONSTARRAY over an array with bounds: every entry the value, at the array's indices.
    node_ptr constant = flat("CONSTARRAY(typeof(a), 5)");
    ASSERT_EQ(ARRAY_VALUE, node_get_type(constant));
    // Arrays differ if they differ in at least one place, so the comparisons are joined by | here,
    // where equality joins them by &.
    EXPECT_EQ("(b[2] != 5 | (b[3] != 5 | b[4] != 5))",
              shown(Compile_FlattenSexp(st, NodeMgr_new_node(nodes, NOTEQUAL, qname("b"), constant),
                                        nullptr)));
    EXPECT_EQ("(a[2] = b[2] & (a[3] = b[3] & a[4] = b[4]))", shown(flat("a = b")));
    // The next around the array moves to each of its elements; the other side stays in the current
    // state.
    EXPECT_EQ("(next(a[2]) != b[2] | (next(a[3]) != b[3] | next(a[4]) != b[4]))",
              shown(flat("next(a) != b")));
}

TEST_F(FlattenTest, WholeArrayAssignmentsBecomeOneAssignmentPerElement) {
    state_array(
        "a", [this] { return boolean(); }, 0, 2);
    state_array(
        "b", [this] { return boolean(); }, 0, 2);
    state_var("x", boolean());
    // An ordinary assignment in front, to show that it is kept while its neighbour is split up.
    node_ptr first = NodeMgr_new_node(
        nodes, EQDEF, NodeMgr_new_node(nodes, SMALLINIT, atom("x"), nullptr), find(TRUE));
    node_ptr whole = NodeMgr_new_node(nodes, EQDEF,
                                      NodeMgr_new_node(nodes, NEXT, atom("a"), nullptr), atom("b"));
    node_ptr list = NodeMgr_new_node(nodes, AND, first, whole);
    // The single assignment for the array is replaced by three, with the highest index first, each
    // joined to what precedes it by a further &.
    EXPECT_EQ("((((init(x) := TRUE) & (next(a[2]) := b[2])) & (next(a[1]) := b[1])) & "
              "(next(a[0]) := b[0]))",
              shown(Compile_FlattenSexp(st, list, nullptr)));
    // An assignment that is not to a whole array stays as it is.
    node_ptr plain = NodeMgr_new_node(nodes, CONS, first, nullptr);
    EXPECT_EQ(CONS, node_get_type(Compile_FlattenSexp(st, plain, nullptr)));
}

// The bounds 3 and 2 describe an array without elements. Equality over no elements is TRUE and
// inequality is FALSE, the neutral results of & and |.
TEST_F(FlattenTest, EmptyIndexRangesGiveTheNeutralResults) {
    SymbLayer_declare_variable_array(layer, qname("e"), SymbType_create_array(boolean(), 3, 2));
    SymbLayer_declare_variable_array(layer, qname("f"), SymbType_create_array(boolean(), 3, 2));
    state_var("x", boolean());
    EXPECT_EQ(find(TRUE), flat("e = f"));
    EXPECT_EQ(find(FALSE), flat("e != f"));
    // A non-empty assignment has to come first, so that the list still has something to give when
    // the second part vanishes. The result is this assignment alone, without an & around it.
    node_ptr head = NodeMgr_new_node(nodes, EQDEF, atom("x"), find(TRUE));
    node_ptr list =
        NodeMgr_new_node(nodes, AND, head, NodeMgr_new_node(nodes, EQDEF, atom("e"), atom("f")));
    // The assignment to the empty array adds nothing.
    EXPECT_EQ("x := TRUE", shown(Compile_FlattenSexp(st, list, nullptr)));
}

TEST_F(FlattenTest, AssignmentTargetsMustBeVariables) {
    state_var("x", boolean());
    state_var("w", word(4));
    state_var("i", range(0, 1));
    state_array(
        "a", [this] { return boolean(); }, 0, 1);
    define("d", "", "x");
    // The allowed case comes first: next of a variable is a valid target.
    EXPECT_EQ("next(x) := !x",
              shown(Compile_FlattenSexp(
                  st,
                  NodeMgr_new_node(nodes, EQDEF, NodeMgr_new_node(nodes, NEXT, atom("x"), nullptr),
                                   NodeMgr_new_node(nodes, NOT, atom("x"), nullptr)),
                  nullptr)));
    // A DEFINE is refused even though this one merely stands for the variable x. An element is
    // refused when its index is a variable, and a bit selection is refused with constant bounds
    // too.
    const struct {
        node_ptr target;
        const char* message;
    } rows[] = {
        {atom("d"), "A variable is expected in left-hand-side of assignment:\n"},
        {NodeMgr_new_node(nodes, ARRAY, atom("a"), atom("i")),
         "Expressions not allowed in array subscripts on left hand side of assignments"},
        {NodeMgr_new_node(nodes, BIT_SELECTION, atom("w"),
                          NodeMgr_new_node(nodes, COLON, num(1), num(0))),
         "Error: Current version does not support assignment of bit selections.\n"},
    };
    for (const auto& row : rows) {
        std::string text = error_of([&] {
            Compile_FlattenSexp(st, NodeMgr_new_node(nodes, EQDEF, row.target, find(TRUE)),
                                nullptr);
        });
        EXPECT_NE(std::string::npos, text.find(row.message)) << text;
    }
    std::string bits = error_of([&] {
        error_bit_selection_assignment_not_supported(
            env, NodeMgr_new_lined_node(nodes, BIT_SELECTION, qname("w"),
                                        find(COLON, num(1), num(0)), 12));
    });
    EXPECT_EQ("\nfile stdin: line 12: Bit selection 'w[1 : 0]':\nError: Current version does not "
              "support assignment of bit selections.\n\n",
              bits);
}

} // namespace

namespace {

// An instance passed as a parameter: inside a, q names the instance b, so q.v is b.v; DEFINEs of
// a nested instance refer to the parameter and to their own instance.
TEST_F(FlattenTest, InstancesPassedAsParameters) {
    state_var("b.v", range(0, 3));
    state_var("a.inner.t", boolean());
    // The actual b is the name of an instance; there is no symbol b itself, just b.v.
    parameter("a.q", "", "b");
    // This actual is read in a, where q is known, so r leads in two steps from q.v to b.v.
    parameter("a.inner.r", "a", "q.v");
    define("a.inner.big", "a.inner", "r > 2 & t");
    define("a.pick", "a", "inner.big | q.v = 0");
    // The row for pick goes through all of it: inner.big becomes b.v > 2 & a.inner.t, and q.v
    // becomes b.v. In the last row q is used inside a.inner, which has just the parameter r, so it
    // has to fail.
    const struct {
        const char* text;
        const char* context;
        const char* kept;
        const char* expanded;
    } rows[] = {
        {"q.v + 1", "a", "b.v + 1", "b.v + 1"},
        {"r", "a.inner", "b.v", "b.v"},
        {"big", "a.inner", "a.inner.big", "(b.v > 2 & a.inner.t)"},
        {"pick", "a", "a.pick", "((b.v > 2 & a.inner.t) | b.v = 0)"},
        {"next(q.v) = r", "a.inner", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.kept[0] == '\0') {
            // q is no name of the nested instance.
            EXPECT_NE("no error", error_of([&] { flat(row.text, row.context); }));
            continue;
        }
        EXPECT_EQ(row.kept, shown(flat(row.text, row.context)));
        EXPECT_EQ(row.expanded, shown(expanded(row.text, row.context)));
    }
}

// Bounds at the ends of the int range and indices of 64-bit words unroll without overflow.
TEST_F(FlattenTest, SubscriptsAtTheIntegerLimits) {
    // The lower bound is the smallest int and the upper bound of the next array is the largest.
    // Unrolling must not step below the one or above the other while counting through the indices.
    state_array(
        "low", [this] { return boolean(); }, INT_MIN, INT_MIN + 1);
    state_array(
        "high", [this] { return boolean(); }, INT_MAX - 1, INT_MAX);
    input_var("i", integer());
    input_var("s64", word(64, true));
    input_var("u64", word(64));
    state_array(
        "a", [this] { return boolean(); }, -2, 3);
    // Each row names the index variable, the value it is given and the array whose element must be
    // chosen.
    const struct {
        const char* text;
        node_ptr index;
        int value;
        const char* element;
    } rows[] = {
        {"low[i]", qname("i"), INT_MIN, "low"},   {"low[i]", qname("i"), INT_MIN + 1, "low"},
        {"high[i]", qname("i"), INT_MAX, "high"}, {"high[i]", qname("i"), INT_MAX - 1, "high"},
        {"a[s64]", qname("s64"), -2, "a"},        {"a[u64]", qname("u64"), 3, "a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        node_ptr unrolled = flat(row.text);
        node_ptr value = num(row.value);
        // The constant has to match the type of the index: a 64-bit word for s64 and u64, a plain
        // number for i.
        if (row.index == qname("s64")) {
            value = sword_value(row.value, 64);
        } else if (row.index == qname("u64")) {
            value = uword_value((uint64_t)row.value, 64);
        }
        EXPECT_EQ(find(ARRAY, qname(row.element), num(row.value)),
                  evaluate(unrolled, {{row.index, value}}));
    }
    // All 64 bits are set. Read as signed this would be -1, which lies within the bounds -2 to 3,
    // so the test fails if the sign is confused.
    EXPECT_EQ(FAILURE,
              node_get_type(evaluate(flat("a[u64]"), {{qname("u64"), uword_value(~0ULL, 64)}})));
    // One below the lower bound, so the smallest step outside must already fail.
    EXPECT_EQ(FAILURE,
              node_get_type(evaluate(flat("a[s64]"), {{qname("s64"), sword_value(-3, 64)}})));
}

// Walkers registered for other node types take those over; the bases are pure.
TEST_F(FlattenTest, OtherWalkersAndPackageStartUp) {
    auto master = (MasterCompileFlattener_ptr)BrannocEnv_get_value(env, ENV_FLATTENER);
    // A base walker without a flatten method of its own, registered for node types from
    // NODE_TYPE_PSL_FIRST on.
    FlattenerBase_ptr pure = FlattenerBase_create(env, "pure", NODE_TYPE_PSL_FIRST, 2);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master), NODE_WALKER(pure));
    // The operator is placed below an &, so the core flattener has to pass its operand on to the
    // walker registered for that type.
    node_ptr sere = find(PSL_OP_SERE_BRACES, find(TRUE));
    std::string text =
        error_of([&] { Compile_FlattenSexp(st, find(AND, sere, find(TRUE)), nullptr); });
    EXPECT_NE(std::string::npos,
              text.find("FlattenerBase: Pure virtual method flatten not implemented"))
        << text;
    // A type no walker handles flattens to nothing.
    EXPECT_EQ(nullptr, Compile_FlattenSexp(st, find(PSL_OP_ALWAYS, find(TRUE)), nullptr));

    // Makes the package write about its start and end; the level is set back to 0 before the last
    // check.
    set_option("verbose_level", "5");
    std::string log = logged([&] {
        // Stops and starts the package, and the log must show it in that order. The pointer
        // fetched at the top belongs to the cleared instance, so it must not be used from here on.
        FlatteningPkg_quit(env);
        FlatteningPkg_init(env);
    });
    set_option("verbose_level", "0");
    EXPECT_EQ("Clearing the Flattener instance in the given environment...\n"
              "Instantiating the Flattener instance within the given environment...\n"
              "MasterNodeWalker: registering walker 'Flattener core'... ok\n",
              log);
    // The restarted package flattens again with its core walker alone.
    EXPECT_EQ(find(TRUE), Compile_FlattenSexp(st, find(TRUE), nullptr));
}

} // namespace

namespace {

// Calls keep their function's full name, also when a parameter names the function.
TEST_F(FlattenTest, FunctionCalls) {
    state_var("m.x", boolean());
    SymbType_ptr argument = SymbTablePkg_boolean_type(env);
    // Takes one boolean and returns a boolean. The types are passed as an array with its length,
    // here a single element.
    SymbLayer_declare_function(
        layer, qname("fn"), nullptr,
        SymbType_create_nfunction(
            env, NFunction_create_uninterpreted(1, &argument, SymbTablePkg_boolean_type(env))));
    // The actual of g is the function's name itself, not a call.
    parameter("m.g", "", "fn");
    // g becomes fn, which keeps its top-level name, while the argument x is read in m and becomes
    // m.x.
    EXPECT_EQ("fn(m.x)", shown(flat("g(x)", "m")));
    // The function is uninterpreted and has no body to put in its place, so expansion leaves the
    // call as it is.
    EXPECT_EQ("fn(m.x)", shown(expanded("fn(m.x)")));
}

} // namespace

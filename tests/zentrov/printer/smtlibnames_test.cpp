/*
 * Checks the text the SMT-LIB 1 and SMT-LIB 2 printers give for single items: names, numerals,
 * sorts and operators. A shared fixture holds one term manager that makes the items and one
 * printer per format that works on them. Three tests build tables whose rows join a label, a
 * callable that prints one item and the expected text, and hand them to expect_cases. The last
 * test walks its own table, because there the result is the message of an exception. No whole
 * document is printed here, so no sort has been declared when its name is asked for.
 */
#include "zentrov/printer/smtlibprinter.h"

#include "tests/zentrov/printer/printertesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using printertesting::constant;
using printertesting::error_of;
using printertesting::expect_cases;
using zent::Configuration;
using zent::DataType;
using zent::QNumber;
using zent::SmtLib1TermPrinter;
using zent::SmtLib2TermPrinter;
using zent::SmtLibTermPrinter;
using zent::Symbol;
using zent::TermManager;
using zent::TermPrinter;

namespace {

// GoogleTest builds a fresh fixture for each TEST_F, so names and sorts registered in one test's
// term manager cannot reach another test.
class ZentSmtLibNames : public ::testing::Test {
protected:
    // The null settings pointer of v2 matters: the rows marked "without settings" use it to reach
    // the default number formats.
    ZentSmtLibNames() : v1(&tm, nullptr, "", ""), v2(&tm, nullptr, "", "", true, nullptr) {}

    // A printer of its own per number format: numeral texts are recorded.
    std::unique_ptr<SmtLib2TermPrinter> v2_with(int bv_format, int fp_format) {
        // The fixture owns the settings because the printer gets a plain address. When the vector
        // grows it moves the owning pointers, not the objects they point to, so addresses handed
        // out earlier stay valid.
        settings.emplace_back(new Configuration::Printer());
        settings.back()->bv_number_format = bv_format;
        settings.back()->fp_number_format = fp_format;
        return std::unique_ptr<SmtLib2TermPrinter>(
            new SmtLib2TermPrinter(&tm, settings.back().get(), "", "", true, nullptr));
    }

    // Format 0 gives the decimal form, 1 binary and 2 hexadecimal; an unknown value such as 7
    // falls back to decimal. Hexadecimal needs a width divisible by four: 5 in 12 bits becomes
    // three digits, #x005, while 5 in 7 bits comes out in binary as #b0000101. Leading zeros are
    // kept, since the number of digits carries the width.
    std::string bv(int bv_format, long value, unsigned long width) {
        return v2_with(bv_format, 0)
            ->to_smtlib(tm.make_bv_number(QNumber(value), width)->get_symbol());
    }

    // The widths e and m count stored bits, and the printed sort adds the hidden one, so 8 and 23
    // print as 8 24. Format 0 writes the whole pattern, 1 the three fields and 2 a decimal. Worked
    // values: 1065353216 is 0x3f800000, with sign 0, exponent field 127 and fraction 0, hence 1.0;
    // 0xbfc00000 has sign 1, exponent field 127 and the top fraction bit set, hence -1.5.
    // Infinities are written by name under format 0 as well as 1.
    std::string fp(int fp_format, long bits, unsigned long e, unsigned long m) {
        return v2_with(0, fp_format)
            ->to_smtlib(tm.make_fp_bits_number(QNumber(bits), e, m)->get_symbol());
    }

    // The printer changes the number it is given, so n has to be a named variable and the check
    // rebuilds the value from num and den. For -3 and 4 the text is (- (/ 3 4)) and n is left as
    // 3/4; a caller that still needs the sign must keep its own copy.
    std::string rational(SmtLibTermPrinter& p, long num, long den) {
        QNumber n(num, den);
        std::string text = p.to_smtlib(n);
        EXPECT_EQ(abs(QNumber(num, den)), n) << "the argument holds the absolute value";
        return text;
    }

    // Declared ahead of the printers because members are built in declaration order and destroyed
    // in reverse: the manager has to exist when they take its address and to outlive them.
    TermManager tm;
    SmtLib1TermPrinter v1;
    SmtLib2TermPrinter v2;
    // One entry per v2_with call. The helpers drop their printer at the end of the return
    // statement, so none is left when the fixture destroys these objects.
    std::vector<std::unique_ptr<Configuration::Printer>> settings;
};

// SMT-LIB 2 leaves a name bare if it uses letters, digits and the listed punctuation, does not
// begin with a digit and is not a reserved word. Other names go between bars, with an inner bar
// escaped, but the empty name stays empty. A leading bar is dropped when a numeral or a further
// bar and numeral follow: |5 gives |5|, and ||5 loses one bar and has the other escaped. In |x the
// bar belongs to the name and is escaped.
TEST_F(ZentSmtLibNames, NamesAndNumerals) {
    // The inner lambda copies n because it runs after name2 has returned, when the temporary
    // string built from the literal is gone.
    auto name2 = [&](const std::string& n) { return [this, n] { return v2.to_smtlib(n); }; };
    auto name1 = [&](const std::string& n) { return [this, n] { return v1.to_smtlib(n); }; };
    // SMT-LIB 1 has no quoting, so an unusual character becomes _h, its code and _: a blank is
    // code 32, which turns "x y" into x_h32_y. A name that does not start with a letter or
    // underscore first gets an underscore. The byte 0xe9 shows both steps: 233 read as a signed
    // char is 233 - 256 = -23, giving _ followed by _h-23_.
    expect_cases({
        {"plain name", name2("x"), "x"},
        {"name with !", name2("x!1"), "x!1"},
        {"operator name", name2("+"), "+"},
        {"dotted name", name2("a.b"), "a.b"},
        {"<=>", name2("<=>"), "<=>"},
        {"all punctuation", name2("~!@$%^&*_-+=<>.?/"), "~!@$%^&*_-+=<>.?/"},
        {"leading digit", name2("1x"), "|1x|"},
        {"blank", name2("a b"), "|a b|"},
        {"parentheses", name2("(x)"), "|(x)|"},
        {"hash", name2("#a"), "|#a|"},
        {"byte above 127", name2("caf\xc3\xa9"), "|caf\xc3\xa9|"},
        {"bar", name2("a|b"), "|a\\|b|"},
        {"empty", name2(""), ""},
        {"reserved word", name2("let"), "|let|"},
        {"underscore alone", name2("_"), "|_|"},
        {"command word", name2("check-sat"), "|check-sat|"},
        {"word that only begins like one", name2("lets"), "lets"},
        // The readers declare a script's 5 as |5 (the numeral 5 is the symbol 5).
        {"script symbol like a numeral",
         [&] { return v2.to_smtlib(tm.make_symbol("|5", tm.get_integer_type())); }, "|5|"},
        {"script symbol with a leading bar",
         [&] { return v2.to_smtlib(tm.make_symbol("||5", tm.get_integer_type())); }, "|\\|5|"},
        {"declared name with a leading bar",
         [&] { return v2.to_smtlib(tm.make_symbol("|x", tm.get_integer_type())); }, "|\\|x|"},
        {"SMT-LIB 1 plain", name1("a.b_c"), "a.b_c"},
        {"SMT-LIB 1 blank", name1("x y"), "x_h32_y"},
        {"SMT-LIB 1 colon", name1("x:1"), "x_h58_1"},
        {"SMT-LIB 1 leading digit", name1("1x"), "_1x"},
        {"SMT-LIB 1 leading underscore", name1("_x"), "_x"},
        {"SMT-LIB 1 byte above 127", name1("\xe9"), "__h-23_"},
        {"SMT-LIB 1 empty", name1(""), "_"},
        {"integer", [&] { return rational(v2, 7, 1); }, "7"},
        {"negative integer", [&] { return rational(v2, -7, 1); }, "(- 7)"},
        {"fraction", [&] { return rational(v2, 1, 3); }, "(/ 1 3)"},
        {"negative fraction", [&] { return rational(v2, -3, 4); }, "(- (/ 3 4))"},
        {"SMT-LIB 1 negative", [&] { return rational(v1, -3, 4); }, "(~ (/ 3 4))"},
        {"numeral term", [&] { return v2.to_smtlib(tm.make_number(-2)->get_symbol()); }, "(- 2)"},
        {"bv decimal", [&] { return bv(0, 5, 8); }, "(_ bv5 8)"},
        {"bv binary", [&] { return bv(1, 5, 8); }, "#b00000101"},
        {"bv hexadecimal", [&] { return bv(2, 255, 16); }, "#x00ff"},
        {"bv hexadecimal, width 7", [&] { return bv(2, 5, 7); }, "#b0000101"},
        {"bv hexadecimal, width 12", [&] { return bv(2, 5, 12); }, "#x005"},
        {"bv zero decimal", [&] { return bv(0, 0, 4); }, "(_ bv0 4)"},
        {"bv zero binary", [&] { return bv(1, 0, 4); }, "#b0000"},
        {"bv zero hexadecimal", [&] { return bv(2, 0, 4); }, "#x0"},
        {"bv unknown format", [&] { return bv(7, 5, 8); }, "(_ bv5 8)"},
        {"bv without settings", [&] { return v2.to_smtlib(tm.make_bv_number(5, 8)->get_symbol()); },
         "(_ bv5 8)"},
        {"bv SMT-LIB 1", [&] { return v1.to_smtlib(tm.make_bv_number(5, 8)->get_symbol()); },
         "bv5[8]"},
        {"fp 1.0 bits", [&] { return fp(0, 1065353216, 8, 23); },
         "((_ to_fp 8 24) (_ bv1065353216 32))"},
        {"fp 1.0 fields", [&] { return fp(1, 1065353216, 8, 23); },
         "(fp #b0 #b01111111 #b00000000000000000000000)"},
        {"fp -2.0 fields", [&] { return fp(1, 0xc0000000L, 8, 23); },
         "(fp #b1 #b10000000 #b00000000000000000000000)"},
        {"fp 1.0 decimal", [&] { return fp(2, 1065353216, 8, 23); }, "((_ to_fp 8 24) RTZ 1)"},
        {"fp -0 decimal", [&] { return fp(2, 0x80000000L, 8, 23); }, "((_ to_fp 8 24) RTZ (- 0))"},
        {"fp -1.5 decimal", [&] { return fp(2, 0xbfc00000L, 8, 23); },
         "((_ to_fp 8 24) RTZ (- 1.5))"},
        {"fp +oo", [&] { return fp(1, 0x7f800000L, 8, 23); }, "(_ +oo 8 24)"},
        {"fp -oo", [&] { return fp(0, 0xff800000L, 8, 23); }, "(_ -oo 8 24)"},
        {"fp NaN", [&] { return v2.to_smtlib(tm.make_fp_nan(5, 10)->get_symbol()); },
         "(_ NaN 5 11)"},
        {"fp without settings",
         [&] {
             // 0x3c00 is 15360, which is 1.0 in the 16-bit format: the exponent field is 15, equal
             // to the bias, and the fraction is 0. Without settings the text has the same shape as
             // format 0.
             return v2.to_smtlib(tm.make_fp_bits_number(QNumber(0x3c00L), 5, 10)->get_symbol());
         },
         "((_ to_fp 5 11) (_ bv15360 16))"},
    });
}

// Covers sorts nested in sorts as well as plain ones, since the text of an array is built from the
// texts of its index and element sorts.
TEST_F(ZentSmtLibNames, Sorts) {
    const DataType* i = tm.get_integer_type();
    const DataType* bv8 = tm.get_bv_type(8);
    const DataType* bv32 = tm.get_bv_type(32);
    const DataType* user = tm.get_simple_type("U", false);
    auto sort2 = [&](const DataType* t) { return [this, t] { return v2.to_smtlib(t); }; };
    auto sort1 = [&](const DataType* t) { return [this, t] { return v1.to_smtlib(t); }; };
    // SMT-LIB 1 array names carry index width, then element width, so 32-bit indices over 8-bit
    // elements give Array[32:8]; integer arrays are plain Array. For a predicate sort the Bool
    // result is left out and the blank after the last argument stays, which is why "Int Int " ends
    // in a blank. A function sort ends with its result instead.
    expect_cases({
        {"Bool", sort2(tm.get_bool_type()), "Bool"},
        {"Int", sort2(i), "Int"},
        {"Real", sort2(tm.get_rational_type()), "Real"},
        {"rounding mode", sort2(tm.get_fprounding_type()), "RoundingMode"},
        {"bit-vector", sort2(bv8), "(_ BitVec 8)"},
        {"floating point", sort2(tm.get_fp_type(11, 52)), "(_ FloatingPoint 11 53)"},
        {"array", sort2(tm.get_array_type(i, tm.get_array_type(bv32, bv8))),
         "(Array Int (Array (_ BitVec 32) (_ BitVec 8)))"},
        // A user sort the printer has not declared keeps its own name, which
        // the readers know; an array over it names it too.
        {"undeclared user sort", sort2(user), "U"},
        {"undeclared user sort needing bars", sort2(tm.get_simple_type("my sort", false)),
         "|my sort|"},
        {"array over an undeclared user sort", sort2(tm.get_array_type(user, user)),
         "(Array U U)"},
        {"SMT-LIB 1 Int", sort1(i), "Int"},
        {"SMT-LIB 1 bit-vector", sort1(bv8), "BitVec[8]"},
        {"SMT-LIB 1 integer array", sort1(tm.get_array_type(i, i)), "Array"},
        {"SMT-LIB 1 bit-vector array", sort1(tm.get_array_type(bv32, bv8)), "Array[32:8]"},
        {"SMT-LIB 1 predicate sort", sort1(tm.get_function_type({i, i}, tm.get_bool_type())),
         "Int Int "},
        {"SMT-LIB 1 function sort", sort1(tm.get_function_type({i}, bv8)), "Int BitVec[8]"},
    });
}

// The indexed operators are the delicate part: the symbol holds more numbers than the text shows,
// and the two formats place the index differently.
TEST_F(ZentSmtLibNames, Operators) {
    const DataType* i = tm.get_integer_type();
    const DataType* bv8 = tm.get_bv_type(8);
    auto op2 = [&](const Symbol* s) { return [this, s] { return v2.to_smtlib(s); }; };
    auto op1 = [&](const Symbol* s) { return [this, s] { return v1.to_smtlib(s); }; };
    const Symbol* congruence = tm.make_int_modular_congruence_symbol(QNumber(6));
    // The arguments are high bit, low bit and operand width. The width is not printed, as the
    // operand's sort already gives it.
    const Symbol* extract = tm.make_bv_extract_symbol(7, 4, 8);
    const Symbol* rol = tm.make_bv_rotate_left_symbol(3, 8);
    const Symbol* ror = tm.make_bv_rotate_right_symbol(2, 8);
    const Symbol* zext = tm.make_bv_zero_extend_symbol(8, 8);
    // The first argument is the number of added bits and is the one printed: 4 here, not the
    // operand width 8.
    const Symbol* sext = tm.make_bv_sign_extend_symbol(4, 8);
    // SMT-LIB 2 must spell out the array sort of a constant array, because the element value alone
    // does not fix the index sort. SMT-LIB 1 writes plain const for integers and const with both
    // widths for bit-vectors.
    const Symbol* int_const = tm.make_array_const_symbol(i, i);
    const Symbol* bv_const = tm.make_array_const_symbol(tm.get_bv_type(32), bv8);
    // Conversions print the target format, not the source: the cast from 8, 23 to 11, 52 gives 11
    // 53, and the signed source width 32 is left out. The cast, the signed source and the IEEE bit
    // pattern share the name to_fp, which SMT-LIB tells apart by the sorts of the arguments; an
    // unsigned source needs to_fp_unsigned.
    expect_cases({
        {"iff", op2(tm.get_iff_symbol()), "="},
        {"SMT-LIB 1 iff", op1(tm.get_iff_symbol()), "iff"},
        {"floor", op2(tm.get_floor_symbol()), "to_int"},
        {"integer sum", op2(tm.get_integer_sum_symbol()), "+"},
        {"rational order", op1(tm.get_rational_order_symbol()), "<="},
        {"equality of a user sort", op2(tm.make_equality_symbol(tm.get_simple_type("U", false))),
         "="},
        {"term ite", op1(tm.make_term_ite_symbol(i)), "ite"},
        {"user function", op2(tm.make_symbol("f x", tm.get_function_type({i}, i))), "|f x|"},
        {"bvadd", op2(tm.make_bv_add_symbol(8)), "bvadd"},
        {"bvshl", op1(tm.make_bv_lshl_symbol(8)), "bvshl"},
        {"select", op2(tm.make_array_read_symbol(i, i)), "select"},
        {"store", op1(tm.make_array_write_symbol(i, i)), "store"},
        {"fp.leq", op2(tm.make_fp_le_symbol(8, 23)), "fp.leq"},
        {"ubv_to_int", op2(tm.make_int_from_ubv_symbol(8)), "ubv_to_int"},
        {"rounding mode", op2(tm.get_fprounding_zero()), "RTZ"},
        {"divisible", op2(congruence), "(_ divisible 6)"},
        {"SMT-LIB 1 divisible", op1(congruence), "divisible[6]"},
        {"extract", op2(extract), "(_ extract 7 4)"},
        {"SMT-LIB 1 extract", op1(extract), "extract[7:4]"},
        {"rotate_left", op2(rol), "(_ rotate_left 3)"},
        {"SMT-LIB 1 rotate_right", op1(ror), "rotate_right[2]"},
        {"zero_extend", op2(zext), "(_ zero_extend 8)"},
        {"SMT-LIB 1 sign_extend", op1(sext), "sign_extend[4]"},
        {"integer constant array", op2(int_const), "(as const (Array Int Int))"},
        {"SMT-LIB 1 integer constant array", op1(int_const), "const"},
        {"SMT-LIB 1 bit-vector constant array", op1(bv_const), "const[32:8]"},
        {"fp cast", op2(tm.make_fp_cast_symbol(8, 23, 11, 52)), "(_ to_fp 11 53)"},
        {"fp from sbv", op2(tm.make_fp_from_sbv_symbol(32, 8, 23)), "(_ to_fp 8 24)"},
        {"fp from ubv", op2(tm.make_fp_from_ubv_symbol(32, 8, 23)), "(_ to_fp_unsigned 8 24)"},
        {"fp to bv", op2(tm.make_fp_to_bv_symbol(8, 23, 16)), "(_ fp.to_sbv 16)"},
        {"fp from ieee bv", op2(tm.make_fp_from_ieeebv_symbol(5, 10)), "(_ to_fp 5 11)"},
        {"fp as ieee bv", op2(tm.make_fp_as_ieeebv_symbol(5, 10)), "FP_AS_IEEEBV"},
        {"int to bv", op2(tm.make_int_to_bv_symbol(12)), "(_ to_bv 12)"},
    });
}

// These items have no SMT-LIB 1 form, so the printer must throw TermPrinter::error rather than
// write text a reader would reject.
TEST_F(ZentSmtLibNames, Refusals) {
    const DataType* i = tm.get_integer_type();
    const DataType* bv8 = tm.get_bv_type(8);
    const DataType* fp32 = tm.get_fp_type(8, 23);
    const Symbol* one = tm.make_fp_bits_number(QNumber(1065353216L), 8, 23)->get_symbol();
    const Symbol* add = tm.make_fp_add_symbol(8, 23);
    const Symbol* to_bv = tm.make_int_to_bv_symbol(4);
    const Symbol* mixed_const = tm.make_array_const_symbol(i, bv8);
    // error_of turns the outcome into a string: the message of the exception, or "(no error)" when
    // the call returns normally.
    auto refusal = [](std::function<void()> call) { return error_of<TermPrinter::error>(call); };
    struct Refusal {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    // Names and sort texts in the expected messages are taken from the symbols and sorts
    // themselves, so the rows check the wording without fixing how built-in names are spelled. The
    // callables hold references to the locals above, which is sound because they run before this
    // function ends.
    std::vector<Refusal> cases = {
        {"fp numeral", [&] { v1.to_smtlib(one); },
         std::string("can't print interpreted symbol ") + one->get_name() + "in SMT-LIB format"},
        {"fp operator", [&] { v1.to_smtlib(add); },
         std::string("can't print interpreted symbol ") + add->get_name() + "in SMT-LIB format"},
        {"int to bv", [&] { v1.to_smtlib(to_bv); },
         std::string("can't print interpreted symbol ") + to_bv->get_name() + "in SMT-LIB format"},
        {"rounding mode", [&] { v1.to_smtlib(tm.get_fprounding_even()); },
         std::string("can't print interpreted symbol ") + tm.get_fprounding_even()->get_name() +
             "in SMT-LIB format"},
        {"mixed constant array", [&] { v1.to_smtlib(mixed_const); },
         std::string("can't print interpreted symbol ") + mixed_const->get_name() +
             "in SMT-LIB format"},
        {"Bool sort", [&] { v1.to_smtlib(tm.get_bool_type()); },
         "SMT-LIB v1 format doesn't have an explicit Bool type"},
        {"array index", [&] { v1.to_smtlib(tm.get_array_type(tm.get_rational_type(), bv8)); },
         "unsupported index type for Array: Real"},
        {"array element", [&] { v1.to_smtlib(tm.get_array_type(bv8, i)); },
         "unsupported element type for Array: Int"},
        {"fp sort", [&] { v1.to_smtlib(fp32); },
         "type " + fp32->to_str() + " unsupported in SMT-LIB v1"},
        {"rounding-mode sort", [&] { v1.to_smtlib(tm.get_fprounding_type()); },
         "type " + tm.get_fprounding_type()->to_str() + " unsupported in SMT-LIB v1"},
    };
    for (const Refusal& c : cases) {
        // The row's label is added to the failure output, since one loop serves the whole table
        // and the message alone may not tell which row failed.
        EXPECT_EQ(c.message, refusal(c.call)) << c.name;
    }
    // Nothing is recorded for a refusal: asking again refuses again.
    EXPECT_EQ(cases[0].message, refusal(cases[0].call));
    // The numeral refused by SMT-LIB 1 prints in SMT-LIB 2, which shows that the refusal belongs
    // to the format and not to the symbol.
    EXPECT_EQ("(no error)", refusal([&] { v2.to_smtlib(one); }));
}

} // namespace

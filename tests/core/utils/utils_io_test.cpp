/*
 * Checks a printf-style formatter that adds a %N conversion for nodes. One table feeds single
 * conversions to the measuring function and compares length, class and modifier; the later tests
 * format whole strings and compare both the text and the returned count. The node printer is
 * handed in with each call, so calls without %N can pass null. Refused conversions end the
 * process, so they run in death tests, which look at the exit code and error output of a child
 * process.
 */
#include "core/utils/utils_io.h"

#include "tests/support/captured_file.h"
#include "tests/support/fake_nodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::CapturedFile;
using test_support::FakeNodePackage;
using test_support::FakePrinter;

struct ParamLenCase {
    const char* spec;
    int length;
    int param_class;
    int modifier;
};

class ParamLen : public ::testing::TestWithParam<ParamLenCase> {};

TEST_P(ParamLen, MeasuresClassifiesAndTakesTheModifier) {
    const ParamLenCase& c = GetParam();
    int param_class = -1;
    int modifier = -1;
    EXPECT_EQ(UtilsIO_get_param_len(c.spec, &param_class, &modifier), c.length);
    EXPECT_EQ(param_class, c.param_class);
    EXPECT_EQ(modifier, c.modifier);
}

// The length runs from the percent sign through the conversion letter: "%d rest" gives 2, and
// "%-08.3x" gives 7 with its flags, width and precision. A third h falls back to H instead of
// staying at HH. "%ls" is measured like the others here, although formatting with it ends the
// process.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ParamLen,
    ::testing::Values(ParamLenCase{"%d rest", 2, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_NONE},
                      ParamLenCase{"%-08.3x", 7, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_NONE},
                      ParamLenCase{"%hd", 3, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_H},
                      ParamLenCase{"%hhd", 4, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_HH},
                      ParamLenCase{"%hhhd", 5, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_H},
                      ParamLenCase{"%ld", 3, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_L},
                      ParamLenCase{"%llu", 4, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_LL},
                      ParamLenCase{"%zd", 3, UTILS_IO_CLASS_INTEGER, UTILS_IO_MOD_Z},
                      ParamLenCase{"%c", 2, UTILS_IO_CLASS_CHARACTER, UTILS_IO_MOD_NONE},
                      ParamLenCase{"%10s", 4, UTILS_IO_CLASS_STRING, UTILS_IO_MOD_NONE},
                      ParamLenCase{"%p", 2, UTILS_IO_CLASS_POINTER, UTILS_IO_MOD_NONE},
                      ParamLenCase{"%5.2f", 5, UTILS_IO_CLASS_FLOATING, UTILS_IO_MOD_NONE},
                      ParamLenCase{"%Lg", 3, UTILS_IO_CLASS_FLOATING, UTILS_IO_MOD_LONG_DOUBLE},
                      ParamLenCase{"%ls", 3, UTILS_IO_CLASS_STRING, UTILS_IO_MOD_L}));

// Formats with a null printer, so fmt must not contain %N. The length check holds only while the
// text fits in the buffer, because the formatter returns the uncut length.
std::string format(const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    int length = UtilsIO_node_vsnprintf(nullptr, buffer, sizeof(buffer), fmt, args);
    va_end(args);
    EXPECT_EQ(length, (int)std::string(buffer).size());
    return buffer;
}

TEST(UtilsIO, EachConversionTakesOneArgumentOfItsWidth) {
    // Variadic arguments carry no type, so one read at the wrong width could spoil those after it;
    // the closing -7 shows that nothing slipped. %hhd keeps the low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(format("%hhd|%zd|%lld|%d", 300, (size_t)1 << 40, 1LL << 50, -7),
              std::string("44|1099511627776|1125899906842624|-7"));
    EXPECT_EQ(format("%5.2f|%Lf", 3.14159, 2.5L), " 3.14|2.500000");
    // %% takes no argument, so 255 is left for %x.
    EXPECT_EQ(format("%c%s%%%x", 'a', "bc", 255), "abc%ff");
    EXPECT_EQ(format("%lu", 18446744073709551615UL), "18446744073709551615");
}

TEST(UtilsIO, SnprintfCutsTheTextAndReturnsItsWholeLength) {
    char buffer[4];
    EXPECT_EQ(UtilsIO_node_snprintf(nullptr, buffer, sizeof(buffer), "abcdef"), 6);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(UtilsIO_node_snprintf(nullptr, buffer, sizeof(buffer), "%%"), 1);
    EXPECT_STREQ(buffer, "%");
    // The whole text is "12345-xy", 8 characters. The cut falls inside the number, yet the pieces
    // after it still count.
    EXPECT_EQ(UtilsIO_node_snprintf(nullptr, buffer, sizeof(buffer), "%d-%s", 12345, "xy"), 8);
    EXPECT_STREQ(buffer, "123");
}

TEST(UtilsIO, NodeConversionPrintsWithTheCallsPrinter) {
    FakeNodePackage nodes;
    FakePrinter plain{""};
    FakePrinter tagged{"#"};
    node_ptr x = nodes.atom("x");
    char buffer[64];
    EXPECT_EQ(
        UtilsIO_node_snprintf(FakeNodePackage::printer(plain), buffer, sizeof(buffer), "v=%N;", x),
        4);
    EXPECT_STREQ(buffer, "v=x;");
    // The same node now prints with a prefix, so the printer comes from the call and is not
    // remembered from the previous one.
    UtilsIO_node_snprintf(FakeNodePackage::printer(tagged), buffer, sizeof(buffer), "%N %d %N", x,
                          3, x);
    EXPECT_STREQ(buffer, "#x 3 #x");

    // Cut in the middle of a node's text: the node counts with its whole length.
    char small[3];
    EXPECT_EQ(UtilsIO_node_snprintf(FakeNodePackage::printer(plain), small, sizeof(small), "%N",
                                    nodes.atom("long_name")),
              9);
    EXPECT_STREQ(small, "lo");

    CapturedFile out;
    EXPECT_EQ(UtilsIO_node_fprintf(FakeNodePackage::printer(tagged), out.get(), "[%N]\n", x), 5);
    EXPECT_EQ(out.text(), "[#x]\n");
}

TEST(UtilsIO, NodeThePrinterCannotPrintContributesNothing) {
    FakeNodePackage nodes;
    FakePrinter failing{"", true};
    char buffer[16];
    EXPECT_EQ(UtilsIO_node_snprintf(FakeNodePackage::printer(failing), buffer, sizeof(buffer),
                                    "<%N>", nodes.atom("x")),
              2);
    EXPECT_STREQ(buffer, "<>");
}

class UtilsIODeathTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UtilsIODeathTest, ConversionOutsideTheTableIsUnreachableCode) {
    const char* spec = GetParam();
    EXPECT_EXIT(
        {
            char buffer[32];
            UtilsIO_node_snprintf(nullptr, buffer, sizeof(buffer), spec, 1, 2);
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
}

// Some of these are valid for the standard printf, such as %lf, but are refused here. %N is in the
// list because this test passes no printer.
INSTANTIATE_TEST_SUITE_P(RefusedConversions, UtilsIODeathTest,
                         ::testing::Values("%ls", "%Ld", "%n", "%jd", "%5N", "%*d", "%lf", "%hs",
                                           "%qd", "%", "%N"));

} // namespace

/*
 * Feeds command lines to the option registry and checks the stored values, the returned index and
 * the exact text on standard error. The registry and the API's option set are shared by the whole
 * process, so the fixture releases them around each test and registers one option of each type
 * anew. Tests go through parse(), which builds an argument vector, restarts getopt and captures
 * the errors, and then read the values back with the typed getters. Later tests cover type
 * queries, the printed option list, releasing the registry and the misuse that ends the program.
 */
#include "src/utils/sw_options.h"

#include "expression_api/options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <getopt.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vostrel::Options;

// Outcome of one parse. The index is that of the first argument that is not an option, counted in
// the reordered list with the program name at 0, or -1 when parsing failed. Two accepted options
// and nothing else therefore give 3.
struct ParseResult {
    int index;
    std::string errors;
    std::vector<std::string> arguments; // after the parser reordered them
};

class OptionRegistryTest : public ::testing::Test {
protected:
    // Releasing first discards a registry that another test may have left behind, so values and
    // registrations do not leak in. The C++ type of each default selects the option's type: false
    // is boolean, -1.0f real, 0 integer, 5u unsigned. Dropping a suffix would change which texts
    // the option accepts.
    void SetUp() override {
        Options::release_options();
        Options& options = Options::get_instance();
        options.add_option("dump_cfa", false, "Dump the CFA dot file");
        options.add_option("dump_art", false, "Dump the result ART");
        options.add_option("dump_precision", false, "Dump analysis precision (default false)");
        options.add_option("time_limit", -1.0f, "Set the time limit");
        options.add_option("verbosity_level", 0, "Set verbosity level to <arg> (default 0)");
        options.add_option("bound", 5u, "An unsigned bound");
        options.add_option("label", "none", "A text");
        options.add_enum_option("abstraction_type", 0, "Set the technique used for abstraction");
        options.add_enumerand("abstraction_type", 0, "AllSmt");
        options.add_enumerand("abstraction_type", 1, "Cartesian");
        // The number 4 leaves a gap after 1, so a test can tell the registered number from the
        // position in the list, which would be 2.
        options.add_enumerand("abstraction_type", 4, "HYBRID");
        // With no names registered, every text given for this option has to be refused.
        options.add_enum_option("valueless", 3, "An enumeration without values");
    }
    void TearDown() override { Options::release_options(); }

    static Options& options() { return Options::get_instance(); }

    // The arguments are taken by value because argv points into these strings and getopt needs
    // writable pointers. It reorders the pointers and not the strings, which is why the result is
    // read back from argv and not from the vector.
    static ParseResult parse(std::vector<std::string> arguments) {
        // The program name must go in before pointers are taken, since inserting can move the
        // strings. It also becomes the prefix of getopt's own messages.
        arguments.insert(arguments.begin(), "orvanth4bip");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // An argument vector ends with a null pointer that the argument count leaves out. The
        // copying loop below stops one short of it, because a string cannot be built from null.
        argv.push_back(nullptr);
        // Zero makes GNU getopt reinitialize its hidden scanning state, including the bookkeeping
        // for moved arguments. Without it, a second parse in the same process would go on from
        // where the last one ended.
        optind = 0; // a fresh scan of a new command line
        ::testing::internal::CaptureStderr();
        const int index = options().parse_options(static_cast<int>(arguments.size()), argv.data());
        ParseResult result{index, ::testing::internal::GetCapturedStderr(), {}};
        for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
            result.arguments.emplace_back(argv[i]);
        }
        return result;
    }
};

// Reads the API set directly instead of through the registry. SetUp has already created the
// registry, so the defaults it passes on must be in place before any parsing.
TEST_F(OptionRegistryTest, RegistryDefaultsReplaceTheApiDefaults) {
    const brannoc::Options& api = brannoc::Options::get_instance();
    EXPECT_FALSE(api.get_bool_option("simple_structural_analysis_preassert_conjuncts"));
    EXPECT_FALSE(api.get_bool_option("simple_structural_analysis_enable_incrementality"));
    EXPECT_FALSE(api.get_bool_option("structural_analysis_conjunct_analysis"));
    EXPECT_EQ(api.get_int_option("hybrid_threshold"), 2);
    // Not registered by the checker: the API's defaults stay.
    EXPECT_TRUE(api.get_bool_option("bdd_encoding_word_bits"));
    EXPECT_TRUE(api.get_bool_option("use_uf"));
}

TEST_F(OptionRegistryTest, ApiOptionsAreReadAndWrittenInTheApiSet) {
    ParseResult result = parse({"--hybrid_threshold=7", "--hybrid_cs_opt=false"});
    ASSERT_EQ(result.index, 3);
    const brannoc::Options& api = brannoc::Options::get_instance();
    EXPECT_EQ(api.get_int_option("hybrid_threshold"), 7);
    EXPECT_FALSE(api.get_bool_option("hybrid_cs_opt"));
    // The registry answers for an option it does not hold itself by asking the API set, so both
    // routes give 7.
    EXPECT_EQ(options().get_int_option("hybrid_threshold"), 7);
    EXPECT_TRUE(options().is_option_int("hybrid_threshold"));
    EXPECT_TRUE(options().has_option("use_uf"));
}

TEST_F(OptionRegistryTest, ApiOptionsWithoutHelpAreNotAcceptedOnTheCommandLine) {
    ParseResult result = parse({"--use_uf=false"});
    EXPECT_EQ(result.index, -1);
    EXPECT_EQ(result.errors, "orvanth4bip: unrecognized option '--use_uf=false'\n");
    // The option exists in the API set, yet the command line cannot reach it, and the refused
    // false leaves the value true.
    EXPECT_TRUE(brannoc::Options::get_instance().get_bool_option("use_uf"));
}

TEST_F(OptionRegistryTest, BooleanValues) {
    struct Case {
        std::vector<std::string> arguments;
        bool value;
    };
    const std::vector<Case> cases = {
        {{"--dump_cfa"}, true},    {{"--dump_cfa=true"}, true},
        {{"--dump_cfa=1"}, true},  {{"--dump_cfa=false"}, false},
        {{"--dump_cfa=0"}, false}, {{"--dump_cfa", "--dump_cfa=0"}, false},
    };
    // The last row gives the option twice, and the later --dump_cfa=0 wins over the earlier bare
    // form, which alone means true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // Starting from the opposite value makes sure that the parse, and not a leftover of the
        // previous row, produced the expected one.
        options().update_option("dump_cfa", !c.value);
        ParseResult result = parse(c.arguments);
        EXPECT_EQ(result.index, static_cast<int>(c.arguments.size()) + 1);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(options().get_bool_option("dump_cfa"), c.value);
    }
}

// A boolean's value is optional, and getopt takes an optional value only when it is attached with
// an equals sign. The separate word stays an ordinary argument, so the index 2 points at it and
// the option is true for being present, not because of the word.
TEST_F(OptionRegistryTest, BooleanTakesNoSeparateValue) {
    ParseResult result = parse({"--dump_cfa", "true"});
    EXPECT_EQ(result.index, 2);
    EXPECT_EQ(result.arguments[2], "true");
    EXPECT_TRUE(options().get_bool_option("dump_cfa"));
}

TEST_F(OptionRegistryTest, RequiredValueAttachedOrSeparate) {
    ParseResult separate = parse({"--time_limit", "10", "model.bip"});
    // The separate form uses two slots after the program name, so the file name is at 3. The
    // attached form uses one slot, which gives 2 below.
    EXPECT_EQ(separate.index, 3);
    EXPECT_EQ(options().get_float_option("time_limit"), 10.0f);
    ParseResult attached = parse({"--time_limit=2.5"});
    EXPECT_EQ(attached.index, 2);
    EXPECT_EQ(options().get_float_option("time_limit"), 2.5f);
}

// Every finite number written is a value: one near zero is rounded to the nearest float, as
// every value is, and one beyond the largest float is the largest float of its sign.
TEST_F(OptionRegistryTest, RealValues) {
    const float largest = std::numeric_limits<float>::max();
    // 3.4e38 lies just under the largest float and is kept as written, while 1e50 fits a double
    // but not a float and 1e99999 fits neither, so both stop at the limit. The comparison uses ==,
    // under which -0.0f equals 0.0f, so the -1e-60 row checks the size and not the sign.
    const std::vector<std::pair<std::string, float>> cases = {
        {"--time_limit=5", 5.0f},         {"--time_limit=-5", -5.0f},
        {"--time_limit=+.5", 0.5f},       {"--time_limit=5.", 5.0f},
        {"--time_limit=1e2", 100.0f},     {"--time_limit=2.5E-1", 0.25f},
        {"--time_limit=1e-300", 0.0f},    {"--time_limit=-1e-60", -0.0f},
        {"--time_limit=3.4e38", 3.4e38f}, {"--time_limit=1e50", largest},
        {"--time_limit=-1e60", -largest}, {"--time_limit=1e99999", largest},
    };
    for (const auto& [argument, value] : cases) {
        SCOPED_TRACE(argument);
        ParseResult result = parse({argument});
        EXPECT_EQ(result.index, 2);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(options().get_float_option("time_limit"), value);
    }
}

TEST_F(OptionRegistryTest, NumericValues) {
    struct Case {
        std::string argument;
        const char* option;
        long long expected; // as read by get_int_option / get_unsigned_option
    };
    // The rows sit on the exact limits of 32 bits. An unsigned option accepts -0, so it is the
    // value that decides and not the presence of a minus sign. The expected numbers are long long
    // because neither int nor unsigned holds both -2147483648 and 4294967295.
    const std::vector<Case> cases = {
        {"--verbosity_level=-12", "verbosity_level", -12},
        {"--verbosity_level=+4", "verbosity_level", 4},
        {"--verbosity_level=2147483647", "verbosity_level", 2147483647},
        {"--verbosity_level=-2147483648", "verbosity_level", -2147483648LL},
        {"--bound=0", "bound", 0},
        {"--bound=-0", "bound", 0},
        {"--bound=4294967295", "bound", 4294967295LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ParseResult result = parse({c.argument});
        EXPECT_EQ(result.index, 2);
        EXPECT_EQ(result.errors, "");
        if (options().is_option_int(c.option)) {
            EXPECT_EQ(options().get_int_option(c.option), c.expected);
        } else {
            EXPECT_EQ(options().get_unsigned_option(c.option), c.expected);
        }
    }
}

TEST_F(OptionRegistryTest, WrongValuesAreReportedWithTheOptionName) {
    struct Case {
        std::string argument;
        std::string errors;
    };
    // Each message has two lines: the full option name, then the kind of value expected with the
    // refused text in quotes, so stray blanks stay visible. Cut to 32 bits, 4294967297 would pass
    // as 1 and 4294967296 as 0. The names true and false must be lower case, unlike enumeration
    // names, which match in any case.
    const std::vector<Case> cases = {
        {"--verbosity_level=x3",
         "Wrong argument for option --verbosity_level\nExpected integer: got \"x3\"\n"},
        {"--verbosity_level=", "Wrong argument for option --verbosity_level\n"
                               "Expected integer: got \"\"\n"},
        // The whole text is the number: nothing before or after it.
        {"--verbosity_level=3x",
         "Wrong argument for option --verbosity_level\nExpected integer: got \"3x\"\n"},
        {"--verbosity_level= 3", "Wrong argument for option --verbosity_level\n"
                                 "Expected integer: got \" 3\"\n"},
        {"--verbosity_level=3 ", "Wrong argument for option --verbosity_level\n"
                                 "Expected integer: got \"3 \"\n"},
        {"--verbosity_level=1.0", "Wrong argument for option --verbosity_level\n"
                                  "Expected integer: got \"1.0\"\n"},
        {"--verbosity_level=0x10", "Wrong argument for option --verbosity_level\n"
                                   "Expected integer: got \"0x10\"\n"},
        {"--verbosity_level=-", "Wrong argument for option --verbosity_level\n"
                                "Expected integer: got \"-\"\n"},
        {"--bound=7u", "Wrong argument for option --bound\n"
                       "Expected integer greater or equal to zero: got \"7u\"\n"},
        {"--time_limit=5x",
         "Wrong argument for option --time_limit\nExpected real number: got \"5x\"\n"},
        {"--time_limit=5.0s",
         "Wrong argument for option --time_limit\nExpected real number: got \"5.0s\"\n"},
        {"--time_limit= 5",
         "Wrong argument for option --time_limit\nExpected real number: got \" 5\"\n"},
        {"--time_limit=1e",
         "Wrong argument for option --time_limit\nExpected real number: got \"1e\"\n"},
        {"--time_limit=.",
         "Wrong argument for option --time_limit\nExpected real number: got \".\"\n"},
        {"--time_limit=0x1p3",
         "Wrong argument for option --time_limit\nExpected real number: got \"0x1p3\"\n"},
        {"--time_limit=infinity",
         "Wrong argument for option --time_limit\nExpected real number: got \"infinity\"\n"},
        {"--verbosity_level=99999999999999999999",
         "Wrong argument for option --verbosity_level\n"
         "Expected integer: got \"99999999999999999999\"\n"},
        // Values beyond 32 bits are refused rather than cut to their low bits.
        {"--verbosity_level=4294967297", "Wrong argument for option --verbosity_level\n"
                                         "Expected integer: got \"4294967297\"\n"},
        {"--verbosity_level=2147483648", "Wrong argument for option --verbosity_level\n"
                                         "Expected integer: got \"2147483648\"\n"},
        {"--verbosity_level=-2147483649", "Wrong argument for option --verbosity_level\n"
                                          "Expected integer: got \"-2147483649\"\n"},
        {"--bound=-1", "Wrong argument for option --bound\n"
                       "Expected integer greater or equal to zero: got \"-1\"\n"},
        {"--bound=4294967296", "Wrong argument for option --bound\n"
                               "Expected integer greater or equal to zero: got \"4294967296\"\n"},
        {"--bound=many", "Wrong argument for option --bound\n"
                         "Expected integer greater or equal to zero: got \"many\"\n"},
        {"--time_limit=abc",
         "Wrong argument for option --time_limit\nExpected real number: got \"abc\"\n"},
        {"--time_limit=nan",
         "Wrong argument for option --time_limit\nExpected real number: got \"nan\"\n"},
        {"--time_limit=-inf",
         "Wrong argument for option --time_limit\nExpected real number: got \"-inf\"\n"},
        {"--dump_cfa=maybe",
         "Wrong argument for option --dump_cfa\nExpected true or false: got \"maybe\"\n"},
        {"--dump_cfa=TRUE",
         "Wrong argument for option --dump_cfa\nExpected true or false: got \"TRUE\"\n"},
        {"--dump_cfa=no",
         "Wrong argument for option --dump_cfa\nExpected true or false: got \"no\"\n"},
        {"--dump_cfa=", "Wrong argument for option --dump_cfa\nExpected true or false: got \"\"\n"},
        {"--abstraction_type=foo", "Wrong argument for option --abstraction_type\n"
                                   "Expected valid enumerand: got \"foo\"\n"},
        {"--abstraction_type=CarteSIAN1", "Wrong argument for option --abstraction_type\n"
                                          "Expected valid enumerand: got \"CarteSIAN1\"\n"},
        {"--valueless=anything", "Wrong argument for option --valueless\n"
                                 "Expected valid enumerand: got \"anything\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ParseResult result = parse({c.argument});
        EXPECT_EQ(result.index, -1);
        EXPECT_EQ(result.errors, c.errors);
    }
    // All rows ran on one registry, so the untouched defaults show that no refused text was
    // stored, not even in part: 3x did not leave a 3 behind.
    EXPECT_EQ(options().get_int_option("verbosity_level"), 0);
    EXPECT_EQ(options().get_unsigned_option("bound"), 5u);
    EXPECT_EQ(options().get_float_option("time_limit"), -1.0f);
    EXPECT_EQ(options().get_int_option("abstraction_type"), 0);
}

TEST_F(OptionRegistryTest, RangeIsJudgedFromTheValueAlone) {
    // The C library's number conversions report overflow through errno and do not clear it on
    // success. A parser that trusted a stale ERANGE would refuse the plain 5 below or replace it
    // with a limit.
    errno = ERANGE;
    ParseResult result = parse({"--time_limit=5", "--verbosity_level=1"});
    EXPECT_EQ(result.index, 3);
    EXPECT_EQ(options().get_float_option("time_limit"), 5.0f);
}

// Integer and unsigned options may be read through each other's getter, unlike other mismatched
// types, which end the program. The value -1 is stored as 32 one bits and so reads as 4294967295.
TEST_F(OptionRegistryTest, IntegerReadAsUnsignedGivesTheSameBits) {
    parse({"--verbosity_level=-1"});
    EXPECT_EQ(options().get_int_option("verbosity_level"), -1);
    EXPECT_EQ(options().get_unsigned_option("verbosity_level"), 0xFFFFFFFFu);
    EXPECT_EQ(options().get_int_option("bound"), 5);
}

TEST_F(OptionRegistryTest, EnumerationValuesMatchWithoutCase) {
    // The entry without an equals sign stands for the separate form; the loop adds the value as
    // its own argument, which makes the expected index 3 instead of 2.
    for (const char* argument : {"--abstraction_type=cartesian", "--abstraction_type=CARTESIAN",
                                 "--abstraction_type", "--abstraction_type=Cartesian"}) {
        SCOPED_TRACE(argument);
        // Without this reset, the 1 stored by the previous spelling would hide one that was
        // accepted but not stored.
        options().update_option("abstraction_type", 0);
        std::vector<std::string> arguments = {argument};
        if (std::string(argument) == "--abstraction_type") {
            arguments.push_back("cArTeSiAn");
        }
        ParseResult result = parse(arguments);
        EXPECT_EQ(result.index, static_cast<int>(arguments.size()) + 1);
        EXPECT_EQ(options().get_int_option("abstraction_type"), 1);
    }
    parse({"--abstraction_type=hybrid"});
    // The result is the number registered with the name, 4, whatever case the name was registered
    // in.
    EXPECT_EQ(options().get_int_option("abstraction_type"), 4);
}

TEST_F(OptionRegistryTest, TextValueIsKeptUnchanged) {
    // Only the first equals sign separates name and value. The leading blanks, the capitals and
    // the second equals sign belong to the text.
    parse({"--label=  Mixed Case =x"});
    EXPECT_EQ(options().get_string_option("label"), "  Mixed Case =x");
}

TEST_F(OptionRegistryTest, UnambiguousAbbreviationsAreAccepted) {
    // getopt accepts any prefix that fits a single option: --dump_p cannot be dump_cfa or
    // dump_art. The prefix may also take its value as a separate argument, so all four arguments
    // are used and the index is 5.
    ParseResult result = parse({"--dump_p", "--verb=2", "--abs", "cartesian"});
    EXPECT_EQ(result.index, 5);
    EXPECT_TRUE(options().get_bool_option("dump_precision"));
    EXPECT_EQ(options().get_int_option("verbosity_level"), 2);
    EXPECT_EQ(options().get_int_option("abstraction_type"), 1);
}

TEST_F(OptionRegistryTest, ValueNamesAreNotAbbreviated) {
    // Prefix matching applies to option names alone. The value is compared as a whole, so cart is
    // refused even though just one registered name begins with it.
    ParseResult result = parse({"--abstraction_type=cart"});
    EXPECT_EQ(result.index, -1);
    EXPECT_EQ(result.errors, "Wrong argument for option --abstraction_type\n"
                             "Expected valid enumerand: got \"cart\"\n");
}

TEST_F(OptionRegistryTest, AmbiguousUnknownAndIncompleteOptionsStopParsing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    // The possibilities are listed in name order, although dump_cfa was registered before
    // dump_art. Option names are matched with case, so --DUMP_CFA is unknown, and there is no
    // short option for -v.
    const std::vector<Case> cases = {
        {{"--dump", "--verbosity_level=3"},
         "orvanth4bip: option '--dump' is ambiguous; possibilities: '--dump_art' '--dump_cfa' "
         "'--dump_precision'\n"},
        {{"--nothing", "--verbosity_level=3"}, "orvanth4bip: unrecognized option '--nothing'\n"},
        {{"--DUMP_CFA"}, "orvanth4bip: unrecognized option '--DUMP_CFA'\n"},
        {{"--verbosity_level"}, "orvanth4bip: option '--verbosity_level' requires an argument\n"},
        {{"-v"}, "orvanth4bip: invalid option -- 'v'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        ParseResult result = parse(c.arguments);
        EXPECT_EQ(result.index, -1);
        EXPECT_EQ(result.errors, c.errors);
        // In the first two rows a valid --verbosity_level=3 follows the bad option. The level
        // staying 0 proves that parsing stopped at the first error instead of skipping it.
        EXPECT_EQ(options().get_int_option("verbosity_level"), 0);
    }
}

TEST_F(OptionRegistryTest, ValuesBeforeTheFailingOptionStaySet) {
    // Values are stored as they are met and not rolled back: dump_art keeps true after the
    // failure, and dump_cfa, which comes after it, is never reached.
    ParseResult result = parse({"--dump_art", "--time_limit=x", "--dump_cfa"});
    EXPECT_EQ(result.index, -1);
    EXPECT_TRUE(options().get_bool_option("dump_art"));
    EXPECT_FALSE(options().get_bool_option("dump_cfa"));
}

TEST_F(OptionRegistryTest, NonOptionsFollowTheOptionsAfterParsing) {
    ParseResult result = parse({"model.bip", "--dump_cfa", "other", "--verbosity_level", "4"});
    // Of the six entries, the program name, --dump_cfa, --verbosity_level and its 4 move to slots
    // 0 to 3. The two plain arguments follow at 4 and 5 in their original order, so a caller can
    // read them from the index onwards.
    ASSERT_EQ(result.index, 4);
    EXPECT_EQ(result.arguments[4], "model.bip");
    EXPECT_EQ(result.arguments[5], "other");
    EXPECT_TRUE(options().get_bool_option("dump_cfa"));
    EXPECT_EQ(options().get_int_option("verbosity_level"), 4);
}

TEST_F(OptionRegistryTest, DoubleDashEndsTheOptions) {
    ParseResult result = parse({"--dump_art", "--", "--dump_cfa", "-x"});
    // The double dash is used up itself, so the index skips slot 2 and points at --dump_cfa, which
    // is now a plain argument.
    ASSERT_EQ(result.index, 3);
    EXPECT_EQ(result.arguments[3], "--dump_cfa");
    EXPECT_EQ(result.arguments[4], "-x");
    EXPECT_TRUE(options().get_bool_option("dump_art"));
    EXPECT_FALSE(options().get_bool_option("dump_cfa"));
}

TEST_F(OptionRegistryTest, TypeQueries) {
    EXPECT_TRUE(options().is_option_bool("dump_cfa"));
    EXPECT_TRUE(options().is_option_float("time_limit"));
    EXPECT_TRUE(options().is_option_int("verbosity_level"));
    EXPECT_TRUE(options().is_option_unsigned("bound"));
    EXPECT_TRUE(options().is_option_string("label"));
    EXPECT_TRUE(options().is_option_enum("abstraction_type"));
    // An enumeration is read with get_int_option but does not count as an integer option, so code
    // that picks a getter by type has to ask for both.
    EXPECT_FALSE(options().is_option_int("abstraction_type"));
    EXPECT_TRUE(options().has_option_type("abstraction_type", vostrel::ENUM));
    // Options of the API's set keep no value cell in the registry.
    EXPECT_FALSE(options().has_option_type("hybrid_threshold", vostrel::INTEGER));
    EXPECT_TRUE(options().is_option_bool("hybrid_cs_opt"));
    EXPECT_FALSE(options().is_option_enum("hybrid_cs_opt"));
    EXPECT_FALSE(options().has_option("no_such_option"));
    EXPECT_FALSE(options().is_option_bool("no_such_option"));
}

TEST_F(OptionRegistryTest, OptionListFormat) {
    // The fixture's options are dropped so that the list holds only what a new registry shows by
    // itself.
    Options::release_options();
    Options& fresh = Options::get_instance();
    std::ostringstream out;
    out << fresh;
    const std::string list = out.str();
    // The longest name, 59 characters, sets the field width to 74.
    const std::string longest = "low_level_structural_analysis_enable_dagostino_optimization";
    ASSERT_EQ(longest.size(), 59u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(list.rfind("Options:\n   --hybrid_backjumping [=true/false]", 0), 0u);
    EXPECT_NE(list.find("   --" + longest +
                        " [=true/false] \n        Enable D'Agostino "
                        "optimization in low-level structural abstraction (default true)\n\n"),
              std::string::npos);
    // The name with its argument mark and one blank takes 23 characters, 16 for the name and 7 for
    // the rest, so 51 blanks fill the field of 74.
    EXPECT_NE(list.find("   --hybrid_threshold <arg> " + std::string(74 - 23, ' ') +
                        "\n        Specify the threshold for BDDArrays in hybrid abstraction "
                        "(default 2)\n\n"),
              std::string::npos);
    EXPECT_EQ(list.find("use_uf"), std::string::npos);
    EXPECT_EQ(list.find("bdd_encoding_word_bits"), std::string::npos);

    std::ostringstream help;
    fresh.print_help(help);
    // The help entry is added by print_help() and is missing from the plain list. Its name has 4
    // characters, so 70 blanks reach the same width of 74.
    EXPECT_EQ(help.str(),
              list + "   --help" + std::string(70, ' ') + "\n        Displays this message\n");
}

TEST_F(OptionRegistryTest, EveryListedEntryTakesThreeLines) {
    std::ostringstream out;
    options().print(out);
    std::istringstream in(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Options:");
    int entries = 0;
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind("   --", 0), 0u);
        // Three blanks and two dashes make 5, then comes the field: the longest name, 59, plus 15
        // for the value mark and a blank. None of the fixture's names is longer, so the width is
        // the same as in a fresh registry.
        EXPECT_EQ(line.size(), 5u + 59u + 15u);
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line.rfind("        ", 0), 0u);
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "");
        ++entries;
    }
    // A fresh registry already lists 13 entries and SetUp adds 9. An option added to SetUp has to
    // be counted here too.
    EXPECT_EQ(entries, 13 + 9);
}

TEST_F(OptionRegistryTest, ReleaseStartsAFreshRegistryAndApiSet) {
    parse({"--hybrid_threshold=9", "--dump_cfa"});
    // SetUp does not run again after this release, so dump_cfa is unknown to the new registry, and
    // the threshold is back from 9 to the registered 2.
    Options::release_options();
    EXPECT_EQ(Options::get_instance().get_int_option("hybrid_threshold"), 2);
    EXPECT_FALSE(Options::get_instance().has_option("dump_cfa"));
}

// Each death check runs its statement in a child process and matches what that process writes to
// standard error, so the registry of the test itself survives for the next check.
TEST_F(OptionRegistryTest, BrokenInvariantsStopTheProgram) {
    EXPECT_DEATH(options().get_bool_option("no_such_option"), "option no_such_option has no value");
    EXPECT_DEATH(options().get_string_option("dump_cfa"),
                 "option dump_cfa read as a type it does not hold");
    EXPECT_DEATH(options().get_float_option("hybrid_cs_opt"),
                 "option hybrid_cs_opt read as a type it does not hold");
    EXPECT_DEATH(options().add_option("dump_cfa", 1, "again, as an integer"),
                 "option dump_cfa registered again with another type");
    // The number 9 is new, but the name differs from the registered Cartesian only in case. As
    // values are looked up without case, accepting both would leave the text with two meanings.
    EXPECT_DEATH(options().add_enumerand("abstraction_type", 9, "cartesian"),
                 "value cartesian of option abstraction_type registered twice");
}

} // namespace

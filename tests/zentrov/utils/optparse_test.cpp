/*
 * Checks how text is split into tokens and how command-line options are registered, parsed, ranked
 * by level, read back and printed as help. Most parser tests share a fixture with one option for
 * each value type used here and feed it either a key and text through parse_option or a made-up
 * argument list through parse_args. Values come back through typed getters, whose return value
 * tells whether the option was set. The Boolean style is fixed when a parser is built, so tests of
 * the other styles create their own parsers.
 */
#include "zentrov/utils/optparse.h"
#include "zentrov/utils/tokenizer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using zent::OptionParser;

// Collects the tokens in order. A limit of 0 splits at every separator; a limit of 1 splits once,
// so "k=v=w" gives "k" and "v=w".
std::vector<std::string> tokens(const std::string& text, const std::string& delims,
                                unsigned limit = 0) {
    zent::str::Tokenizer::TokenizerImpl<zent::str::Tokenizer::IsDelim> t(
        text, zent::str::Tokenizer::IsDelim(delims), limit);
    std::vector<std::string> out;
    for (auto it = t.begin(); it != t.end(); ++it)
        out.push_back(*it);
    return out;
}

using Tokens = std::vector<std::string>;

TEST(Tokenizer, SplitsAtEverySeparator) {
    // Without a limit, n separators give n + 1 tokens, so empty text still yields one empty token.
    EXPECT_EQ(tokens("", ","), Tokens{""});
    EXPECT_EQ(tokens("a,b", ","), (Tokens{"a", "b"}));
    EXPECT_EQ(tokens("a,", ","), (Tokens{"a", ""}));
    EXPECT_EQ(tokens(",a", ","), (Tokens{"", "a"}));
    EXPECT_EQ(tokens("a,,b", ","), (Tokens{"a", "", "b"}));
    EXPECT_EQ(tokens("k=v=w", "=", 1), (Tokens{"k", "v=w"}));
    EXPECT_EQ(tokens("a;b,c", ",;"), (Tokens{"a", "b", "c"}));

    const std::string text = "x \t y\n";
    zent::str::Tokenizer::TokenizerImpl<zent::str::Tokenizer::IsSpace> t(
        text, zent::str::Tokenizer::IsSpace());
    Tokens out;
    for (auto it = t.begin(); it != t.end(); ++it)
        out.push_back(*it);
    // Four white-space characters give five tokens; neighbouring separators are not merged, and
    // the final newline leaves an empty token.
    EXPECT_EQ(out, (Tokens{"x", "", "", "y", ""}));
}

// Registers six options in one help group. Their order and number matter to the tests that check
// order and group numbers.
class Parser : public ::testing::Test {
protected:
    explicit Parser(zent::OptionBoolStyle style = zent::OPT_BOOL_VALUE) : p(style) {
        p.set_cur_help_group("Main:");
        p.add_option("flag_b", zent::OPT_BOOL, "A Boolean.");
        p.add_option("count", zent::OPT_UINT, "A count.");
        p.add_option("delta", zent::OPT_INT, "A signed number.");
        p.add_option("ratio", zent::OPT_FLOAT, "A ratio.");
        p.add_option("name", zent::OPT_STR, "A name.");
        p.add_option("quiet", zent::OPT_FLAG, "A flag.");
    }
    // Puts a program name in front, because parse_args takes its arguments from the second entry
    // on. The vector is taken by value, so the insertion does not touch the caller's list. Without
    // a rest vector the plain arguments are dropped.
    void parse(std::vector<const char*> args, std::vector<std::string>* rest = nullptr,
               int level = 0) {
        args.insert(args.begin(), "prog");
        std::vector<std::string> ignored;
        p.parse_args(static_cast<int>(args.size()), args.data(), rest ? *rest : ignored, level);
    }
    OptionParser p;
};

TEST_F(Parser, RegistrationAndGroups) {
    // A key that is already taken is refused, and the first registration keeps its type and help
    // text.
    EXPECT_FALSE(p.add_option("count", zent::OPT_STR, "Other."));
    zent::OptionType type;
    ASSERT_TRUE(p.has_option("count", &type));
    EXPECT_EQ(type, zent::OPT_UINT);
    EXPECT_EQ(p.get_option_help("count"), "A count.");
    EXPECT_EQ(p.get_option_help("none"), "");
    p.add_option("later", zent::OPT_BOOL, "Later.");
    EXPECT_EQ(p.get_option("later")->order, 7); // the refused key used no number
    EXPECT_EQ(p.get_option("later")->group, 1);
    p.set_cur_help_group("Second:");
    // Naming an existing heading again returns to its group instead of opening another, so "k"
    // below lands in group 1.
    p.set_cur_help_group("Main:");
    // Here the lookup key and the name shown in help differ; later calls find the option by "k".
    p.add_option("k", "shown", zent::OPT_INT, "Keyed apart.");
    EXPECT_EQ(p.get_option("k")->group, 1);
    EXPECT_EQ(p.get_option("k")->name, "shown");
    EXPECT_TRUE(p.set_option_help("k", "New."));
    EXPECT_EQ(p.get_option_help("k"), "New.");
    EXPECT_FALSE(p.set_option_help("none", "x"));
    EXPECT_TRUE(p.del_option("k"));
    EXPECT_FALSE(p.del_option("k"));
    EXPECT_FALSE(p.has_option("k"));
}

TEST_F(Parser, TypedValues) {
    struct Row {
        const char* key;
        const char* text;
        bool accepted;
    };
    // About 1e39, above the largest float of about 3.4e38. The string must outlive the table,
    // which keeps a pointer to its characters.
    const std::string beyond_single_precision(39, '9');
    // OPT_UINT stops at 2147483647, the largest int, since it is read back through an int getter.
    // 4294967297 is 2^32 + 1 and would become 1 if it were narrowed before the range check. A lone
    // "-" or "." is accepted, while OPT_FLOAT takes neither a sign nor an exponent.
    const Row rows[] = {
        {"flag_b", "true", true},
        {"flag_b", "false", true},
        {"flag_b", "TRUE", false},
        {"flag_b", "", false},
        {"count", "0", true},
        {"count", "2147483647", true},
        {"count", "2147483648", false},
        {"count", "4294967297", false},
        {"count", "-1", false},
        {"count", "+1", false},
        {"count", "", false},
        {"count", " 1", false},
        {"count", "99999999999999999999999", false},
        {"delta", "-2147483648", true},
        {"delta", "-2147483649", false},
        {"delta", "-", true},
        {"delta", "1-", false},
        {"delta", "--1", false},
        {"ratio", "1.5", true},
        {"ratio", ".5", true},
        {"ratio", "5.", true},
        {"ratio", ".", true},
        {"ratio", "1", true},
        {"ratio", "-1.5", false},
        {"ratio", "1e5", false},
        {"ratio", "1.2.3", false},
        {"ratio", "", false},
        {"ratio", beyond_single_precision.c_str(), false}, // beyond single precision
        {"name", "", true},
        {"name", "any # text", true},
        {"quiet", "", true},
        {"quiet", "x", false},
    };
    for (const Row& r : rows) {
        // Names the row in a failure message, since all rows share the same two expectations.
        SCOPED_TRACE(std::string(r.key) + " <" + r.text + ">");
        if (r.accepted) {
            EXPECT_NO_THROW(p.parse_option(r.key, r.text, 0));
        } else {
            EXPECT_THROW(p.parse_option(r.key, r.text, 0), OptionParser::error);
        }
    }
}

TEST_F(Parser, StoredValuesAndGetters) {
    bool b = true;
    int i = 7;
    float f = 7;
    std::string s = "kept";
    // A getter returns false for an unset or unknown option and leaves its target alone, so
    // callers can preload a default.
    EXPECT_FALSE(p.get_bool_option("flag_b", &b));
    EXPECT_FALSE(p.get_int_option("count", &i));
    EXPECT_FALSE(p.get_float_option("ratio", &f));
    EXPECT_FALSE(p.get_str_option("name", &s));
    EXPECT_FALSE(p.get_flag_option("quiet"));
    EXPECT_FALSE(p.get_int_option("none", &i));
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, "kept");

    p.parse_option("flag_b", "false", 0);
    // A number without digits reads as zero, for the integer here and for the lone point below.
    p.parse_option("delta", "-", 0);
    p.parse_option("ratio", ".", 0);
    p.parse_option("name", "x y", 0);
    p.parse_option("quiet", "", 0);
    EXPECT_TRUE(p.get_bool_option("flag_b", &b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(p.get_int_option("delta", &i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(p.get_float_option("ratio", &f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(p.get_str_option("name", &s));
    EXPECT_EQ(s, "x y");
    EXPECT_TRUE(p.get_flag_option("quiet"));
    p.parse_option("ratio", "0.02", 0);
    EXPECT_TRUE(p.get_float_option("ratio", &f));
    // 0.02 has no exact binary form. Widened to double, the nearest float shows these digits, so
    // the comparison fails if the parser is off by even one float step.
    EXPECT_EQ(static_cast<double>(f), 0.019999999552965164);

    // Copies of options own their texts.
    zent::Option copy = *p.get_option("name");
    // Replacing the original's text must not reach the copy, which would happen if both shared one
    // character buffer.
    p.parse_option("name", "changed", 0);
    ASSERT_NE(copy.value.s, nullptr);
    EXPECT_STREQ(copy.value.s, "x y");
    // Assigning an unset option over a copy that holds text must clear its set mark too.
    copy = *p.get_option("count");
    EXPECT_FALSE(copy.set);
}

// A lower level number has the higher priority. The stored level moves with the value, so after
// the level 0 assignment a later value at level 5 has no effect.
TEST_F(Parser, PriorityLevels) {
    int v = 0;
    p.parse_option("count", "1", 1);
    p.parse_option("count", "2", 2); // weaker: dropped
    ASSERT_TRUE(p.get_int_option("count", &v));
    EXPECT_EQ(v, 1);
    // The text is checked before the level: "x" throws although a valid value at level 2 would
    // have been dropped.
    EXPECT_THROW(p.parse_option("count", "x", 2), OptionParser::error);
    p.parse_option("count", "3", 1); // equal: the later wins
    p.get_int_option("count", &v);
    EXPECT_EQ(v, 3);
    p.parse_option("count", "4", 0);
    p.get_int_option("count", &v);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(p.get_option("count")->level, 0);
    parse({"-count=9"}, nullptr, 5);
    p.get_int_option("count", &v);
    EXPECT_EQ(v, 4);
}

TEST_F(Parser, CommandLineValueStyle) {
    std::vector<std::string> rest;
    // Arguments that are not options, the empty one included, go to rest in their order. The value
    // is all that follows the first '=', so name becomes "a=b". A flag takes no value, which
    // leaves "x" a plain argument. On the command line the Boolean may be in upper case, which
    // parse_option refuses.
    parse({"file1", "-flag_b=TRUE", "", "-count=12", "-ratio=2.5", "-name=a=b", "-quiet", "x"},
          &rest);
    EXPECT_EQ(rest, (std::vector<std::string>{"file1", "", "x"}));
    bool b = false;
    int i = 0;
    std::string s;
    EXPECT_TRUE(p.get_bool_option("flag_b", &b) && b);
    EXPECT_TRUE(p.get_int_option("count", &i) && i == 12);
    EXPECT_TRUE(p.get_str_option("name", &s) && s == "a=b");
    EXPECT_TRUE(p.get_flag_option("quiet"));

    // Only the program name: nothing changes.
    OptionParser empty(zent::OPT_BOOL_VALUE);
    const char* only[] = {"prog"};
    std::vector<std::string> none;
    empty.parse_args(1, only, none, 0);
    EXPECT_TRUE(none.empty());
    // The arguments before a failing one keep their effect.
    std::vector<std::string> partial;
    // Arguments are handled from left to right. "a" is collected and delta is set before "-flag_b"
    // fails for lack of a value, so "b" is not reached.
    EXPECT_THROW(parse({"a", "-delta=5", "-flag_b", "b"}, &partial), OptionParser::error);
    EXPECT_EQ(partial, std::vector<std::string>{"a"});
    EXPECT_TRUE(p.get_int_option("delta", &i) && i == 5);
}

TEST(ParserStyles, NoPrefixAndPlusMinus) {
    OptionParser np(zent::OPT_BOOL_NO_PREFIX);
    np.add_option("b", zent::OPT_BOOL, "");
    np.add_option("n", zent::OPT_INT, "");
    const char* a1[] = {"prog", "-b", "-no_b"};
    std::vector<std::string> rest;
    // The count of 2 hides "-no_b" from this call. The second call passes 3, and the later "-no_b"
    // overrides "-b" at the same level.
    np.parse_args(2, a1, rest, 0);
    bool b = false;
    EXPECT_TRUE(np.get_bool_option("b", &b) && b);
    np.parse_args(3, a1, rest, 0);
    EXPECT_TRUE(np.get_bool_option("b", &b) && !b);
    const char* a2[] = {"prog", "-no_n"};
    // The no_ prefix works for Booleans; "n" is an integer, so this is an error.
    EXPECT_THROW(np.parse_args(2, a2, rest, 0), OptionParser::error);
    const char* a3[] = {"prog", "-b=true"};
    EXPECT_THROW(np.parse_args(2, a3, rest, 0), OptionParser::error);

    OptionParser pm(zent::OPT_BOOL_PLUS_MINUS);
    pm.add_option("b", zent::OPT_BOOL, "");
    pm.add_option("n", zent::OPT_INT, "");
    // In this style '+' switches a Boolean on and '-' switches it off, and options with values
    // must start with '+' as well.
    const char* a4[] = {"prog", "+b", "+n=-5"};
    pm.parse_args(3, a4, rest, 0);
    int n = 0;
    EXPECT_TRUE(pm.get_bool_option("b", &b) && b);
    EXPECT_TRUE(pm.get_int_option("n", &n) && n == -5);
    const char* a5[] = {"prog", "-b"};
    pm.parse_args(2, a5, rest, 0);
    EXPECT_TRUE(pm.get_bool_option("b", &b) && !b);
    const char* a6[] = {"prog", "-n=5"};
    EXPECT_THROW(pm.parse_args(2, a6, rest, 0), OptionParser::error);
    const char* a7[] = {"prog", "+b=true"};
    EXPECT_THROW(pm.parse_args(2, a7, rest, 0), OptionParser::error);
}

// The split is made at the first '='. The output prefix starts as "old" to show that the call
// overwrites it even when there is no prefix.
TEST_F(Parser, SplitOption) {
    std::string name, value, prefix = "old";
    p.split_option("-name=a=b", &name, &value, &prefix);
    EXPECT_EQ(name, "name");
    EXPECT_EQ(value, "a=b");
    EXPECT_EQ(prefix, "");
    p.split_option("xno_opt", &name, &value, &prefix); // the first character is not examined
    EXPECT_EQ(name, "no_opt");
    OptionParser np(zent::OPT_BOOL_NO_PREFIX);
    // This parser has no options, so the prefix is split off by style alone, without looking the
    // name up.
    np.split_option("-no_opt", &name, &value, &prefix);
    EXPECT_EQ(prefix, "no_");
    EXPECT_EQ(name, "opt");
}

// The message texts are checked with the setter's, in one table; here the
// fields an error keeps.
TEST_F(Parser, ErrorKeepsOptionValueAndCommandLine) {
    try {
        parse({"-count=x"});
        // FAIL returns from the test, so if no exception comes, the second half is not run.
        FAIL() << "no error";
    } catch (const OptionParser::error& e) {
        EXPECT_EQ(e.option(), "count");
        EXPECT_EQ(e.value(), "x");
        EXPECT_EQ(e.cmdline(), "-count=x");
    }
    try {
        p.parse_option("nope", "v", 0);
        FAIL() << "no error";
    } catch (const OptionParser::error& e) {
        EXPECT_EQ(e.option(), "nope");
        EXPECT_EQ(e.value(), "v");
        // A direct call has no argument to quote, so the command-line field stays empty.
        EXPECT_EQ(e.cmdline(), "");
    }
}

TEST_F(Parser, OptionsSet) {
    zent::hsh::HashSet<std::string> set;
    set.insert("elsewhere");
    p.parse_option("name", "", 0);
    p.parse_option("count", "3", 0);
    // The names are added to what the set already holds: "elsewhere", "name" and "count" make
    // three. An option set to empty text counts as set.
    p.get_options_set(set);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_NE(set.find("elsewhere"), set.end());
    EXPECT_NE(set.find("count"), set.end());
    EXPECT_EQ(set.find("ratio"), set.end());
}

// Renders the help into a string. With an empty header no header line is printed.
std::string help(const OptionParser& parser, zent::OptionPrintOrder order,
                 zent::OptionPrintStyle style, const std::string& header = "") {
    std::ostringstream out;
    parser.print_help(out, header, order, style);
    return out.str();
}

TEST(ParserHelp, Layouts) {
    OptionParser p(zent::OPT_BOOL_VALUE);
    // "Second:" is created before "First:", so the grouped output can tell creation order from
    // alphabetical order.
    p.set_cur_help_group("Second:");
    p.add_option("zeta", zent::OPT_FLOAT, "Short.");
    p.set_cur_help_group("First:");
    p.add_option("alpha", zent::OPT_BOOL,
                 "A help text long enough to need wrapping at the width of the indented style, "
                 "which is seventy columns.");
    p.add_option("mid", zent::OPT_STR, "Two\nlines.");
    p.add_option("empty", zent::OPT_FLAG, "");

    // The tab style prints help texts unchanged, with no wrapping and with their own line breaks.
    // An option without help still gets its tab.
    EXPECT_EQ(help(p, zent::OPT_ORDER_ADDED, zent::OPT_PRINT_TAB, "Options:"),
              "Options:\n"
              " -zeta=FLOAT \tShort.\n"
              " -alpha=BOOL \tA help text long enough to need wrapping at the width of the "
              "indented style, which is seventy columns.\n"
              " -mid=STR \tTwo\nlines.\n"
              " -empty \t\n");
    // The help starts on its own line behind ten blanks. Wrapped lines end in a blank, while texts
    // that fit or bring their own line breaks do not.
    EXPECT_EQ(help(p, zent::OPT_ORDER_NAME, zent::OPT_PRINT_INDENTED),
              " -alpha=BOOL \n"
              "          A help text long enough to need wrapping at the width of the indented \n"
              "          style, which is seventy columns. \n"
              " -empty \n"
              "          \n"
              " -mid=STR \n"
              "          Two\n"
              "          lines.\n"
              " -zeta=FLOAT \n"
              "          Short.\n");
    // Aligned: one blank after the widest head (12 columns), help wrapped at
    // 80 - 13; groups in the order of their creation.
    EXPECT_EQ(help(p, zent::OPT_ORDER_GROUP, zent::OPT_PRINT_ALIGNED),
              "Second:\n"
              " -zeta=FLOAT Short.\n"
              "\n"
              "First:\n"
              " -alpha=BOOL A help text long enough to need wrapping at the width of the \n"
              "             indented style, which is seventy columns. \n"
              " -empty      \n"
              " -mid=STR    Two\n"
              "             lines.\n");
    // The types come in the order Boolean, float, string, flag. There is one option per type, so
    // names decide nothing here.
    EXPECT_EQ(help(p, zent::OPT_ORDER_TYPE_NAME, zent::OPT_PRINT_TAB),
              " -alpha=BOOL \tA help text long enough to need wrapping at the width of the "
              "indented style, which is seventy columns.\n"
              " -zeta=FLOAT \tShort.\n"
              " -mid=STR \tTwo\nlines.\n"
              " -empty \t\n");

    OptionParser np(zent::OPT_BOOL_NO_PREFIX);
    np.add_option("b", zent::OPT_BOOL, "B.");
    np.add_option("n", zent::OPT_UINT, "N.");
    // The head of a Boolean shows how to switch it. " -[no_]b" is the widest head with 8 columns,
    // so the 7 columns of " -n=INT" are followed by two blanks.
    EXPECT_EQ(help(np, zent::OPT_ORDER_TYPE_ADDED, zent::OPT_PRINT_ALIGNED), " -[no_]b B.\n"
                                                                             " -n=INT  N.\n");
    OptionParser pm(zent::OPT_BOOL_PLUS_MINUS);
    pm.add_option("b", zent::OPT_BOOL, "B.");
    EXPECT_EQ(help(pm, zent::OPT_ORDER_ADDED, zent::OPT_PRINT_ALIGNED), " (+|-)b B.\n");
    OptionParser none(zent::OPT_BOOL_VALUE);
    EXPECT_EQ(help(none, zent::OPT_ORDER_GROUP, zent::OPT_PRINT_ALIGNED, "H"), "H\n");

    // Options registered before any group belong to group 0, headed by an
    // empty line.
    OptionParser ungrouped(zent::OPT_BOOL_VALUE);
    ungrouped.add_option("a", zent::OPT_INT, "A.");
    EXPECT_EQ(help(ungrouped, zent::OPT_ORDER_GROUP, zent::OPT_PRINT_TAB), "\n -a=INT \tA.\n");
}

} // namespace

// The abstraction options, the named configurations, the configuration setter and printer.

#include "tests/addons/abstraction/abstraction_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture with three helpers: one reads an option as text, one captures the printed configuration,
// and one builds a request that asks for nothing. The tests use them to look at the same settings
// as option strings, as masks in the manager and as printed text.
class AbstractionOptsTest : public AbstractionEnv {
public:
    std::string opt(const char* name) {
        char* text = OptsHandler_get_string_representation_option_value(opts, name);
        std::string result = text != nullptr ? text : "<none>";
        free(text);
        return result;
    }
    std::string config() {
        // Drains whatever was printed earlier, so that the returned text holds this one print and
        // nothing else.
        take_output();
        EXPECT_EQ(0, Abstraction_print_config(env));
        return take_output();
    }
    AbsConfigOpts none() {
        // The struct starts with indeterminate fields, so it must be invalidated before use.
        // Afterwards each field means "not asked for", and a test sets just the fields it wants
        // changed.
        AbsConfigOpts c;
        AbsConfigOpts_invalidate(&c);
        return c;
    }
};

TEST_F(AbstractionOptsTest, NamesOfConfigurationsAndOutputs) {
    struct Row {
        const char* text;
        int type;
        int output;
    };
    // Each text goes through both parsers, so one row can match in one and fail in the other:
    // "bdd" is type 2 and also output 3. An unknown text gives -1 as a type but 0 as an output,
    // and matching is case sensitive, as "BDD" shows.
    const Row rows[] = {{"zent", 0, 0},     {"bool", 1, 0},       {"bdd", 2, 3},
                        {"bddarray", 3, 0}, {"structural", 4, 0}, {"sexp", -1, 1},
                        {"boolsexp", -1, 2}, {"BDD", -1, 0},      {"", -1, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.type, AbsType_str_to_enum(row.text)) << row.text;
        EXPECT_EQ(row.output, AbsOutput_str_to_enum(row.text)) << row.text;
        // The two guards differ because 0 is a real type (zent), while for outputs 0 stands for no
        // match.
        if (row.type >= 0) {
            EXPECT_STREQ(row.text, AbsType_enum_to_str(row.type));
        }
        if (row.output > 0) {
            EXPECT_STREQ(row.text, AbsOutput_enum_to_str(row.output));
        }
    }
    // These values lie just outside the valid ranges, 0 to 4 for types and 1 to 3 for outputs.
    // Null is returned there, so callers have to check before using the name.
    EXPECT_EQ(nullptr, AbsType_enum_to_str(5));
    EXPECT_EQ(nullptr, AbsType_enum_to_str(-1));
    EXPECT_EQ(nullptr, AbsOutput_enum_to_str(0));
    EXPECT_EQ(nullptr, AbsOutput_enum_to_str(4));
}

TEST_F(AbstractionOptsTest, DefaultsAndCurrentOptions) {
    AbstractionOpts d = Abstraction_get_default(opts);
    EXPECT_EQ(0, d.engine);
    EXPECT_EQ(0, d.zent.engine);
    EXPECT_FALSE(d.zent.toplevel_propagation_enabled || d.zent.boolean_simplifications_enabled ||
                 d.zent.remove_redundant_constraints_enabled);
    EXPECT_FALSE(d.hybrid.partitioning_enabled || d.hybrid.threshold_enabled);
    EXPECT_EQ(300, d.hybrid.threshold_value);
    set_option("abstraction.engine", "structural");
    set_option("qe.hybrid.threshold_value", "17");
    AbstractionOpts current = Abstraction_get_opts(opts);
    // Engine numbers are not type numbers: "structural" is type 4 but engine 3, because types 2
    // and 3 share engine 2.
    EXPECT_EQ(3, current.engine);
    EXPECT_EQ(17, current.hybrid.threshold_value);
    // The options for expressions are derived from the full set and must carry over both the
    // engine and the hybrid settings.
    AbstractionExprOpts e = AbstractionOpts_expr_opts(current);
    EXPECT_EQ(3, e.engine);
    EXPECT_EQ(17, e.hybrid.threshold_value);
}

TEST_F(AbstractionOptsTest, ReadingConfigurationNumbers) {
    AbstractionOpts o = Abstraction_get_default(opts);
    // Starts from a value other than 42, so the later check proves that the call wrote the
    // threshold.
    o.hybrid.threshold_value = 5;
    // Type 3 selects engine 2 and is the type that turns partitioning on. The other hybrid
    // settings are taken from the arguments.
    Abstraction_read_opts(env, &o, 3, true, true, 42, true);
    EXPECT_EQ(2, o.engine);
    EXPECT_TRUE(o.hybrid.partitioning_enabled && o.hybrid.dagostino_enabled &&
                o.hybrid.threshold_enabled && o.hybrid.backjumping_enabled);
    EXPECT_EQ(42, o.hybrid.threshold_value);
    // Type 2 selects the same engine but clears all four hybrid switches, even though the flags
    // are passed as true. The 7 is not stored either, so the 42 of the previous call remains.
    Abstraction_read_opts(env, &o, 2, true, true, 7, true);
    EXPECT_EQ(2, o.engine);
    EXPECT_FALSE(o.hybrid.partitioning_enabled || o.hybrid.dagostino_enabled ||
                 o.hybrid.threshold_enabled || o.hybrid.backjumping_enabled);
    EXPECT_EQ(42, o.hybrid.threshold_value); // untouched
    Abstraction_read_opts(env, &o, 1, false, false, 0, false);
    EXPECT_EQ(1, o.engine);
    Abstraction_read_opts(env, &o, 4, false, false, 0, false);
    EXPECT_EQ(3, o.engine);
    Abstraction_read_opts(env, &o, 0, false, false, 0, false);
    EXPECT_EQ(0, o.engine);
    // 5 is the first number past the known types. It raises an error instead of falling back to an
    // engine, so callers must pass a number from 0 to 4.
    EXPECT_TRUE(raises([&] { Abstraction_read_opts(env, &o, 5, false, false, 0, false); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
}

TEST_F(AbstractionOptsTest, ConfigureChangesOnlyWhatIsAsked) {
    AbstractionMgr_ptr m = mgr();
    // The printed text serves as a snapshot: a request with every field invalidated must succeed
    // and reproduce it exactly.
    const std::string fresh = config();
    EXPECT_EQ(0, Abstraction_configure(env, none()));
    EXPECT_EQ(fresh, config());
    EXPECT_EQ(2, AbstractionMgr_get_input_mask(m));
    // The output mask has one bit for each output: 1 for bdd, 2 for sexp and 4 for boolsexp. 7
    // means that all three are on.
    EXPECT_EQ(7, AbstractionMgr_get_output_mask(m));

    struct Row {
        int type;
        const char* engine;
        const char* partitioning;
        int input_mask;
    };
    // The rows run on the same manager, so their order matters. Type 0 must bring the input mask
    // back from 1 to 2, and type 2 must switch off the partitioning that type 3 switched on. The
    // last row leaves "structural" behind, which the end of the test relies on.
    const Row rows[] = {{1, "bdd", "0", 1},
                        {0, "zent", "0", 2},
                        {3, "hybrid", "1", 2},
                        {2, "hybrid", "0", 2},
                        {4, "structural", "0", 2}};
    for (const Row& row : rows) {
        AbsConfigOpts c = none();
        c.type = row.type;
        Abstraction_configure(env, c);
        EXPECT_EQ(row.engine, opt("abstraction.engine")) << row.type;
        EXPECT_EQ(row.partitioning, opt("qe.hybrid.partitioning_enabled")) << row.type;
        EXPECT_EQ(row.input_mask, AbstractionMgr_get_input_mask(m)) << row.type;
        EXPECT_EQ(7, AbstractionMgr_get_output_mask(m));
    }

    AbsConfigOpts c = none();
    // Zero is a request of its own, different from an invalidated field: it switches the threshold
    // off but keeps the stored value of 300. A positive number both enables the threshold and
    // replaces the value.
    c.threshold = 0;
    set_option("qe.hybrid.threshold_enabled", "1");
    Abstraction_configure(env, c);
    EXPECT_EQ("0", opt("qe.hybrid.threshold_enabled"));
    EXPECT_EQ("300", opt("qe.hybrid.threshold_value"));
    c.threshold = 25;
    c.dagostino = 1;
    c.backjumping = 2; // other values switch it off
    Abstraction_configure(env, c);
    EXPECT_EQ("1", opt("qe.hybrid.threshold_enabled"));
    EXPECT_EQ("25", opt("qe.hybrid.threshold_value"));
    EXPECT_EQ("1", opt("qe.hybrid.dagostino_enabled"));
    EXPECT_EQ("0", opt("qe.hybrid.backjumping_enabled"));

    c = none();
    // From mask 7, clearing bdd (1) and boolsexp (4) leaves 2. For these fields 0 means off, and 3
    // counts as off because it is not 1.
    c.bdd_output = 0;
    c.boolsexp_output = 3;
    Abstraction_configure(env, c);
    EXPECT_EQ(2, AbstractionMgr_get_output_mask(m));
    c = none();
    // Masks are edited bit by bit and not rebuilt: from 2, bdd on gives 3 and sexp off gives 1.
    // The boolsexp output is not mentioned and stays off.
    c.bdd_output = 1;
    c.sexp_output = 0;
    Abstraction_configure(env, c);
    EXPECT_EQ(1, AbstractionMgr_get_output_mask(m));
    // An unknown type changes nothing.
    c = none();
    c.type = 9;
    Abstraction_configure(env, c);
    EXPECT_EQ("structural", opt("abstraction.engine"));
}

TEST_F(AbstractionOptsTest, PrintedConfigurations) {
    EXPECT_EQ("Type: zent\n"
              "Input: sexp\n"
              "Output:\n"
              "  bdd : on \n"
              "  sexp : on\n"
              "  boolsexp : on\n"
              "D'Agostino optimization: off\n"
              "Threshold: off\n"
              "Backjumping: off\n",
              config());
    AbsConfigOpts c = none();
    c.type = 3;
    c.threshold = 40;
    c.dagostino = 1;
    c.backjumping = 1;
    c.sexp_output = 0;
    Abstraction_configure(env, c);
    // Types bdd and bddarray both run the hybrid engine, so the printed name has to depend on the
    // partitioning option as well.
    EXPECT_EQ("Type: bddarray\n"
              "Input: sexp\n"
              "Output:\n"
              "  bdd : on \n"
              "  sexp : off\n"
              "  boolsexp : on\n"
              "D'Agostino optimization: on\n"
              "Threshold: on (limit = 40)\n"
              "Backjumping: on\n",
              config());
    struct Row {
        int type;
        std::string first_lines;
    };
    // Just the first two lines are compared, because the threshold, optimization and output
    // settings made above are still in force and would show up in the rest.
    const Row rows[] = {{1, "Type: bool\nInput: bdd\n"},
                        {2, "Type: bdd\nInput: sexp\n"},
                        {4, "Type: structural\nInput: sexp\n"},
                        {0, "Type: zent\nInput: sexp\n"}};
    for (const Row& row : rows) {
        c = none();
        c.type = row.type;
        Abstraction_configure(env, c);
        EXPECT_EQ(row.first_lines, config().substr(0, row.first_lines.size())) << row.type;
    }
    AbstractionMgr_set_input_mask(mgr(), 4);
    // The last row left the type at zent. 27 is the length of the expected text: 11 characters for
    // the first line and 16 for the second, line breaks included.
    EXPECT_EQ("Type: zent\nInput: boolsexp\n", config().substr(0, 27));
    // Mask 3 has two bits set (bdd and sexp), while the printer can name a single input only, so
    // it raises an error.
    AbstractionMgr_set_input_mask(mgr(), 3);
    EXPECT_TRUE(raises([&] { Abstraction_print_config(env); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
}

} // namespace

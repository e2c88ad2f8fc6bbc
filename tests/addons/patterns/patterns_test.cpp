// Property patterns: type checking, compilation into LTL, the property database that marks them,
// the "compile_patterns" command, and the theory checks of FSMs.

#include "tests/addons/abstraction/abstraction_env.h"

#include "addons/src/addons/patterns/pattern_pkg.h"
#include "addons/src/addons/patterns/patterns.h"
#include "core/cmd/cmd.h"
#include "core/compile/FlatHierarchy.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/utils/output_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles DEFINE_PROPERTY patterns into LTL properties and checks the formulas, the property
// database, the messages and the verdicts that result; the last test classifies the theories an
// FSM's language uses. A test writes a model with flatten, which stops after flattening, so the
// patterns reach the database only when PatternsCompile_AndUpdatePropertyDatabase or the command
// runs. The compiled patterns are found after the model's ordinary properties, and tests address
// them by that offset. Loading a further model within one test requires resetting the library
// first.
class PatternsTest : public AbstractionEnv {
public:
    // Read and flattened only.
    void flatten(const std::string& model) {
        std::string path = dir + "/model.smv";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the parser opens it.
        std::ofstream(path) << model;
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_EQ(0, Parser_read_model(env, path.c_str()));
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
    }
    // Looked up afresh on every call, because compiling patterns can put a different database in
    // the environment; a pointer kept from before may no longer be the current one.
    PropDb_ptr db() { return (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB); }
    Prop_ptr prop(int i) { return PropDb_get_prop_at_index(db(), i); }
    // Defines are expanded and the result is normalised, so that two equal formulas become the
    // same node and can be compared by pointer, even if one came from the parser and the other was
    // built by the pattern compiler.
    node_ptr canonical(node_ptr formula) {
        auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
        return MasterNormalizer_normalize_node(normalizer,
                                               Compile_FlattenSexp(st, formula, nullptr));
    }
    std::string printed(Prop_ptr p, PropDb_PrintMethod method) {
        test_support::CapturedFile out;
        OStream_ptr stream = OStream_create(out.get());
        Prop_print(p, stream, method);
        OStream_destroy_safe(stream);
        return out.text();
    }
    // The first word is the command's own name, as in the argv of a program. The cast only drops
    // const, and the strings must outlive the call, which literals do.
    int run(const std::vector<const char*>& words) {
        std::vector<char*> argv;
        for (const char* w : words) {
            argv.push_back(const_cast<char*>(w));
        }
        return CommandCompilePatterns(env, (int)argv.size(), argv.data());
    }
};

// Each pattern next to the LTL formula the table gives for it.
TEST_F(PatternsTest, PatternsCompileToTheirLtlFormulas) {
    struct Row {
        const char* pattern;
        const char* ltl;
    };
    // Numeric bounds are steps counted from the start or from the trigger q. Bounds 0 and 2 give p
    // & X (p & X p), covering steps 0, 1 and 2; OCCURS uses | in place of &. An upper bound below
    // the lower one collapses to the lower, so 3 and 1 give X X X p. With event bounds the formula
    // waits for e1, and G (!e1) makes it hold when e1 never comes.
    const std::vector<Row> rows = {
        {"INITIALLY_HOLDS(p, 2, 2)", "X X p"},
        {"INITIALLY_HOLDS(p, 0, 2)", "p & X (p & X p)"},
        {"INITIALLY_HOLDS(p, 3, 1)", "X X X p"},
        {"INITIALLY_OCCURS(p, 1, 2)", "X (p | X p)"},
        {"INITIALLY_HOLDS_AFTER(p, q, 0, 1)", "q -> (p & X p)"},
        {"INITIALLY_OCCURS_AFTER(p, q, 2, 2)", "q -> X X p"},
        {"ALWAYS_HOLDS_AFTER(p, q, 0, 1)", "G (q -> (p & X p))"},
        {"ALWAYS_OCCURS_AFTER(p, q, 1, 3)", "G (q -> X (p | X (p | X p)))"},
        {"ALWAYS_HOLDS_AFTER(p, q, DELAY_EVENT(e1, 0), DELAY_EVENT(e2, 0))",
         "G (q -> (((!e1) U (e1 & (p & ((p U (e2 & (p & X p))) | G p)))) | G (!e1)))"},
        {"ALWAYS_HOLDS_AFTER(p, q, DELAY_EVENT(e1, 2), DELAY_EVENT(e2, 3))",
         "G (q -> (((!e1) U (e1 & X X (p & ((p U (e2 & (p & X (p & X p)))) | G p)))) | "
         "G (!e1)))"},
        {"ALWAYS_HOLDS_AFTER(p, q, e1, e2)",
         "G (q -> (((!e1) U (e1 & (p & (((p & !e2) U e2) | G (p & !e2))))) | G (!e1)))"},
        {"ALWAYS_OCCURS_AFTER(p, q, e1, DELAY_EVENT(e2, 1))",
         "G (q -> (((!e1) U (e1 & (p | (((!p & !DELAY_EVENT_e2) U DELAY_EVENT_e2) | "
         "G (!p & !DELAY_EVENT_e2))))) | G (!e1)))"},
    };
    // The mixed row's second bound is no expression of the model: left out of the comparison.
    std::string model = "MODULE main\nVAR p : boolean; q : boolean; e1 : boolean; e2 : boolean;\n";
    // There are 12 rows, so this is 11. The LTL formulas take indices 0 to 10 and the pattern of
    // row i lands at 11 + i, which puts the mixed row at 22.
    const size_t compared = rows.size() - 1;
    for (size_t i = 0; i < compared; ++i) {
        model += "LTLSPEC NAME l" + std::to_string(i) + " := " + rows[i].ltl + ";\n";
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        model += "DEFINE_PROPERTY t" + std::to_string(i) + " := " + rows[i].pattern + ";\n";
    }
    flatten(model);
    // Flattening has added the LTLSPECs but not the patterns, so the size is 11 here and 23 after
    // compilation.
    ASSERT_EQ((int)compared, PropDb_get_size(db()));
    EXPECT_EQ(0, PatternsCompile_AndUpdatePropertyDatabase(env));
    ASSERT_EQ((int)(compared + rows.size()), PropDb_get_size(db()));
    for (size_t i = 0; i < compared; ++i) {
        Prop_ptr pattern = prop((int)(compared + i));
        EXPECT_EQ(Prop_Ltl, Prop_get_type(pattern));
        EXPECT_EQ(Prop_Unchecked, Prop_get_status(pattern));
        EXPECT_EQ(canonical(Prop_get_expr(prop((int)i))), canonical(Prop_get_expr(pattern)))
            << rows[i].pattern << "\n"
            << text(Prop_get_expr(pattern));
    }
    // The mixed bounds take the row of other bounds, with the DELAY_EVENT node as the event.
    Prop_ptr mixed = prop((int)(compared + rows.size() - 1));
    // This row has no LTLSPEC to be compared with, so only its outermost operator is checked.
    EXPECT_EQ(G, node_get_type(Prop_get_expr(mixed)));
    // Printing shows the pattern as it was written, although Prop_get_expr on the same property
    // returns the LTL formula.
    EXPECT_EQ("ALWAYS_OCCURS_AFTER(p, q, e1, DELAY_EVENT(e2, 1))",
              printed(mixed, PROPDB_PRINT_METHOD_FORMULA));
    EXPECT_EQ("ALWAYS_HOLDS_AFTER(p, q, DELAY_EVENT(e1, 0), DELAY_EVENT(e2, 0))",
              printed(prop((int)(compared + 8)), PROPDB_PRINT_METHOD_FORMULA));
    EXPECT_EQ("INITIALLY_HOLDS(p, 2, 2)", printed(prop((int)compared), PROPDB_PRINT_METHOD_FORMULA));
    EXPECT_EQ("INITIALLY_OCCURS_AFTER(p, q, 2, 2)",
              printed(prop((int)compared + 5), PROPDB_PRINT_METHOD_FORMULA));
    // The truncated form keeps the pattern's name and drops its operands.
    EXPECT_EQ("INITIALLY_HOLDS( [...] )",
              printed(prop((int)compared), PROPDB_PRINT_METHOD_TRUNCATED));
    EXPECT_EQ("ALWAYS_OCCURS_AFTER( [...] )",
              printed(prop((int)compared + 7), PROPDB_PRINT_METHOD_TRUNCATED));
}

// Three properties and two patterns; a second run gives the same database.
TEST_F(PatternsTest, DatabaseMarksThePatterns) {
    flatten("MODULE main\nVAR p : boolean; q : boolean;\n"
            "LTLSPEC G p;\nLTLSPEC F q;\nINVARSPEC p | q;\n"
            "DEFINE_PROPERTY a := INITIALLY_HOLDS(p, 0, 1);\n"
            "DEFINE_PROPERTY b := ALWAYS_HOLDS_AFTER(p, q, 1, 2);\n");
    ASSERT_EQ(3, PropDb_get_size(db()));
    // The second round must find 5 properties again and not 7: compiling twice does not add the
    // patterns a second time.
    for (int run_count = 0; run_count < 2; ++run_count) {
        EXPECT_EQ(0, run({"compile_patterns"}));
        ASSERT_EQ(5, PropDb_get_size(db()));
        ASSERT_TRUE(PropDb_is_pattern_db(db()));
        for (int i = 0; i < 5; ++i) {
            // The three ordinary properties hold indices 0 to 2 and the patterns 3 and 4. An index
            // must also equal the position in the database, as the next check requires.
            EXPECT_EQ(i >= 3, PropPDb_property_is_pattern(PROP_PDB(db()), prop(i))) << i;
            EXPECT_EQ(i, Prop_get_index(prop(i)));
        }
        EXPECT_EQ("b", text(Prop_get_name(prop(4))));
    }
    // This pattern belongs to no database and has no formula yet. Its index of -1 must not be
    // taken for a marked entry, and its kind is reported as -1.
    PropPattern_ptr loose = PropPattern_create(env);
    Prop_set_index(PROP(loose), -1);
    EXPECT_FALSE(PropPDb_property_is_pattern(PROP_PDB(db()), PROP(loose)));
    EXPECT_EQ(-1, PropPattern_get_kind(loose));
    PropPattern_destroy(loose);
    EXPECT_EQ(INITIALLY_HOLDS, PropPattern_get_kind(PROP_PATTERN(prop(3))));
    // Cleaning empties the database but keeps its type. The properties fetched above must not be
    // used after this.
    PropPDb_clean(PROP_PDB(db()));
    EXPECT_EQ(0, PropDb_get_size(db()));
    EXPECT_TRUE(PropDb_is_pattern_db(db()));
}

TEST_F(PatternsTest, IllTypedPatternsLeaveTheDatabase) {
    flatten("MODULE main\nVAR x : 0..3; p : boolean;\nLTLSPEC G p;\n"
            "DEFINE_PROPERTY ok := INITIALLY_HOLDS(p, 0, 1);\n"
            "DEFINE_PROPERTY bad := INITIALLY_HOLDS(x, 0, 1);\n"
            "DEFINE_PROPERTY worse := ALWAYS_HOLDS_AFTER(p, x, 1, 2);\n");
    // Remembered in order to show that a failed compilation leaves the very same database in
    // place.
    PropDb_ptr before = db();
    take_errors();
    // The return value is 0 although two patterns are ill typed; the failure shows in the messages
    // and in the unchanged database.
    EXPECT_EQ(0, PatternsCompile_AndUpdatePropertyDatabase(env));
    EXPECT_EQ(before, db());
    // One bad pattern holds back all of them: ok is well typed, yet it is not added either.
    EXPECT_EQ(1, PropDb_get_size(db()));
    std::string errors = take_errors();
    // x is an integer where a boolean is expected, so the operand types are listed in the order
    // written: x, then the two bounds.
    EXPECT_NE(std::string::npos,
              errors.find("illegal operand types of: INITIALLY_HOLDS\" : integer , integer and "
                          "integer\n"))
        << errors;
    EXPECT_NE(std::string::npos,
              errors.find("illegal operand types of: ALWAYS_HOLDS_AFTER\" : boolean , integer , "
                          "integer and integer\n"))
        << errors;
    EXPECT_NE(std::string::npos,
              errors.find("Pattern \"INITIALLY_HOLDS(x, 0, 1)\" is not well typed.\n"));
    EXPECT_EQ(std::string::npos, errors.find("Pattern \"INITIALLY_HOLDS(p, 0, 1)\""));
    EXPECT_NE(std::string::npos, errors.find("Failing to compile the property patterns.\n"));
    // The message about a single pattern comes before the closing one about the whole run.
    EXPECT_LT(errors.find("ALWAYS_HOLDS_AFTER(p, x, 1, 2)\" is not"),
              errors.find("Failing to compile"));
}

TEST_F(PatternsTest, CommandUsage) {
    const std::string usage = "usage: compile_patterns [-h]\n  -h \t\tPrints the command usage.\n";
    // Asking for help also returns 1, like the wrong usages below.
    EXPECT_EQ(1, run({"compile_patterns", "-h"}));
    EXPECT_EQ(usage, take_errors());
    EXPECT_EQ(1, run({"compile_patterns", "-x"}));
    // A search is used here and not equality, since an unknown option may bring a message of its
    // own besides the usage.
    EXPECT_NE(std::string::npos, take_errors().find(usage));
    EXPECT_EQ(1, run({"compile_patterns", "extra"}));
    EXPECT_EQ(usage, take_errors());
    // Nothing read yet.
    EXPECT_EQ(1, run({"compile_patterns"}));
    EXPECT_EQ("A model must be read before. Use the \"read_model\" command.\n", take_errors());
    // This call goes through the command interpreter, so it also depends on the command being
    // registered under this name.
    EXPECT_EQ(1, Cmd_CommandExecute(env, "compile_patterns -h"));
}

TEST_F(PatternsTest, TabularRowsAndUnsupportedForms) {
    flatten("MODULE main\nVAR p : boolean; q : boolean; e1 : boolean; e2 : boolean;\n"
            "DEFINE_PROPERTY a := INITIALLY_HOLDS(p, 1, 1);\n"
            "DEFINE_PROPERTY b := ALWAYS_OCCURS_AFTER(p, q, DELAY_EVENT(e1, 1), "
            "DELAY_EVENT(e2, 2));\n");
    auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    // A list whose elements are pairs: the car is the pattern expression and the cdr is its name.
    node_ptr pairs = FlatHierarchy_get_property_patterns(hierarchy);
    // A partial pattern has its expression but no LTL formula until PropPattern_CompilePattern
    // runs, which lets the table row be printed in both states. It is in no database, so the test
    // destroys it.
    PropPattern_ptr a = PropPattern_create_partial(env, car(car(pairs)));
    Prop_set_name(PROP(a), cdr(car(pairs)));
    Prop_set_index(PROP(a), 7);
    test_support::CapturedFile out;
    OStream_ptr stream = OStream_create(out.get());
    Prop_print_db(PROP(a), stream, PROPDB_PRINT_FMT_TABULAR);
    PropPattern_CompilePattern(a);
    // Set again after compilation, so that the second row does not depend on the index having
    // survived it.
    Prop_set_index(PROP(a), 7);
    Prop_print_db(PROP(a), stream, PROPDB_PRINT_FMT_TABULAR);
    OStream_destroy_safe(stream);
    std::string rows = out.text();
    // The index is padded to three digits. Before compilation the second line of the row has
    // nothing from the formula after its colon.
    EXPECT_EQ(0u, rows.find("007 :INITIALLY_HOLDS(p, 1, 1)\n    :"));
    // After compilation the same line shows the LTL formula; bounds 1 and 1 give X p.
    EXPECT_NE(std::string::npos, rows.find("\n    : X p \n  [LTL"));
    EXPECT_NE(std::string::npos, rows.find("Unchecked"));
    take_errors();
    EXPECT_TRUE(raises([&] { Prop_print_db(PROP(a), nullptr, PROPDB_PRINT_FMT_XML); }));
    EXPECT_NE(std::string::npos, take_errors().find("Dump in XML not yet implemented"));
    PropPattern_destroy(a);
    PropPattern_ptr b = PropPattern_create_partial(env, car(car(cdr(pairs))));
    // Delayed events on both bounds are refused for ALWAYS_OCCURS_AFTER, whereas
    // ALWAYS_HOLDS_AFTER accepts them and a single delayed upper bound compiles, as the table in
    // the first test shows.
    EXPECT_TRUE(raises([&] { PropPattern_CompilePattern(b); }));
    EXPECT_NE(std::string::npos,
              take_errors().find("ALWAYS_OCCURS_AFTER pattern with delayed events DC(E,t) are "
                                 "not yet supported"));
    PropPattern_destroy(b);
}

// A compiled pattern and the same formula as LTLSPEC get the same verdict.
TEST_F(PatternsTest, CompiledPatternAgreesWithTheLtlChecker) {
    // p starts TRUE. In the first shape it stays so and the property holds. In the second it is
    // FALSE at step 1, so a q at step 0, which nothing prevents, breaks it.
    const char* const shapes[] = {"next(p) := p;\n", "next(p) := !p;\n"};
    const Prop_Status verdicts[] = {Prop_True, Prop_False};
    for (int k = 0; k < 2; ++k) {
        if (k == 1) {
            // The addons are shut down before the core they build on is reset, and started again
            // afterwards. The options are set again because the reset lies between them and the
            // earlier setup.
            Addons_Quit(env);
            CompileFlatten_quit_flattener(env);
            BrannocCore_reset(env);
            unset_batch(opts);
            set_option("bdd_static_order_heuristics", "none");
            Addons_Init(env);
        }
        // Unlike flatten, build takes the model far enough for Prop_verify to check properties on
        // it.
        build(std::string("MODULE main\nVAR p : boolean; q : boolean;\n"
                          "ASSIGN init(p) := TRUE;\n") +
              shapes[k] +
              "LTLSPEC G (q -> X (p & X p));\n"
              "DEFINE_PROPERTY a := ALWAYS_HOLDS_AFTER(p, q, 1, 2);\n");
        ASSERT_EQ(0, PatternsCompile_AndUpdatePropertyDatabase(env));
        ASSERT_EQ(2, PropDb_get_size(db()));
        // Index 0 is the formula written by hand and index 1 the compiled pattern; bounds 1 and 2
        // expand to the same X (p & X p).
        Prop_verify(prop(0));
        Prop_verify(prop(1));
        EXPECT_EQ(verdicts[k], Prop_get_status(prop(0))) << k;
        EXPECT_EQ(verdicts[k], Prop_get_status(prop(1))) << k;
        // Discards what verification printed, such as a counterexample, so it does not pile up
        // into the next round.
        take_output();
    }
}

TEST_F(PatternsTest, TheoriesOfFsmLanguages) {
    struct Row {
        const char* vars;
        int result;
        const char* explanation;
    };
    // A result of 0 means the language is accepted. Otherwise the result is the flag of the
    // unexpected theory, and explanation is the text the report prints for it.
    const Row rows[] = {
        {"VAR n : integer; m : integer;", 0, nullptr},
        {"VAR b : boolean; e : {a1, a2};", 0, nullptr},
        {"VAR w : unsigned word[4];", 0, nullptr},
        {"VAR n : integer; r : real;", 8,
         "mixed Linear Integer Arithmetic (LIA) and Linear Real Arithmetic (LRA)"},
        {"VAR n : integer;\nFUN f : integer -> integer;", 32, "Uninterpreted Function (UF)"},
    };
    for (const Row& row : rows) {
        Addons_Quit(env);
        CompileFlatten_quit_flattener(env);
        BrannocCore_reset(env);
        unset_batch(opts);
        Addons_Init(env);
        flatten(std::string("MODULE main\n") + row.vars + "\n");
        auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        SexpFsm_ptr fsm = SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy));
        EXPECT_EQ(row.result, Haldrin_compile_check_theory_fsm_language(env, fsm, 25)) << row.vars;
        // Clears anything printed by the first check, so that the later comparison sees the
        // report's text alone.
        take_errors();
        // The report returns 1 for a rejected language, whichever flag the check gave: both 8 and
        // 32 become 1.
        EXPECT_EQ(row.result == 0 ? 0 : 1,
                  Haldrin_compile_check_theory_fsm_constraints_report(env, fsm, 25));
        std::string expected =
            row.explanation == nullptr
                ? ""
                : std::string("FSM language is not compatible with expected types: found "
                              "unexpected ") +
                      row.explanation + "\n";
        // An accepted language must print nothing at all.
        EXPECT_EQ(expected, take_errors()) << row.vars;
        // Freed within the round, because the next one resets the library the FSM was built on.
        SexpFsm_destroy(fsm);
    }
    struct Flag {
        int flag;
        const char* text;
    };
    // The flags 8 and 32 are left out here; their texts appear in the rows above. Flag 0 gives an
    // empty string and not null.
    const Flag flags[] = {{0, ""},
                          {1, "Pure Boolean"},
                          {2, "Linear Integer Arithmetic (LIA)"},
                          {4, "Linear Real Arithmetic (LRA)"},
                          {16, "Bit Vector (BV)"},
                          {64, "Arrays (AR)"}};
    for (const Flag& f : flags) {
        EXPECT_STREQ(f.text, HaldrinFlagTheoryType_to_explanation(f.flag));
    }
    // 3 is flags 1 and 2 together. A combination has no text of its own, so callers must be ready
    // for null.
    EXPECT_EQ(nullptr, HaldrinFlagTheoryType_to_explanation(3));
}

} // namespace

// The "zentrov" text dump of flat models: the golden text of a one-variable model, timed names,
// the error paths, and the round trip of every FORMULA line through the native reader against
// the encoder's own INIT, INVAR and TRANS at the same steps.

#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "addons/src/addons/zentrov/enc/zent_zentrov_reader.h"
#include "addons/src/addons/zentrov/zentrov_write.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbTable.h"
#include "tests/core/bmc/bmc_env.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Fixture shared by the tests below: it writes a model with the zentrov writer, reads the file
// back as a string, and maps between symbols and their printed timed names. The helpers are public
// because check_read_back, a free function, uses them too.
class ZentrovWrite : public BmcFilesEnv {
protected:
    // The encodings are shut down first, while env still exists; the base class teardown comes
    // after.
    void TearDown() override {
        Zent_quit_encodings(env);
        BmcFilesEnv::TearDown();
    }

public:
    // The write is checked with EXPECT, not ASSERT, because a function that returns a value cannot
    // use ASSERT. After a failed write the file is therefore still read and the test goes on.
    std::string dump(const std::string& model) {
        load_bmc_model(model);
        EXPECT_EQ(0, Zentrov_write_model_flat(env, hierarchy, "dump.txt")) << take_errors();
        return read("dump.txt");
    }
    // The model variable, or the encoding bit, whose timed name at time is name.
    node_ptr variable_named(const std::string& name, int time) {
        // Names are not parsed back: each variable symbol is printed at the given time and
        // compared. The result is null when none matches, so callers must check it.
        node_ptr found = nullptr;
        SymbTableIter iter;
        for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
             SymbTable_iter_next(st, &iter)) {
            node_ptr v = SymbTable_iter_get_symbol(st, &iter);
            if (name_at(v, time) == name) {
                found = v;
            }
        }
        return found;
    }
    std::string name_at(node_ptr var, int time) {
        char* text = Zentrov_sprint_var_at_time(env, var, time);
        // The printer hands over a malloc'ed string; it is copied before being freed, so callers
        // own nothing.
        std::string result = text;
        free(text);
        return result;
    }
};

// With no INIT, INVAR or TRANS in the model, the section headings still appear but no FORMULA line
// follows them.
TEST_F(ZentrovWrite, OneVariableModel) {
    EXPECT_EQ("# VARs at step 0\nVAR x__AT0 : boolean\n# VARs at step 1\nVAR x__AT1 : boolean\n"
              "\n\n\n\n\n"
              "\n# INITIAL CONDITION\n\n"
              "\n# INVARIANT at step 0\n\n# INVARIANT at step 1\n\n# TRANS at step 0-1\n",
              dump("MODULE main\nVAR x : boolean;\n"));
    // No layer is left behind.
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, ZENTROV_DET_LAYER_NAME));
}

TEST_F(ZentrovWrite, TimedNames) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR x : boolean;\n"));
    node_ptr mx = find(DOT, find(DOT, nullptr, atom("m")), atom("x"));
    EXPECT_EQ("m.x__AT3", name_at(mx, 3));
    // A name with brackets has to be quoted. The time suffix goes inside the quotes, as in
    // "a[2]__AT0", while next( ) wraps around them.
    node_ptr a2 = find(ARRAY, find(DOT, nullptr, atom("a")), find(NUMBER, NODE_FROM_INT(2)));
    EXPECT_EQ("\"a[2]__AT0\"", name_at(a2, 0));
    EXPECT_EQ("next(\"a[2]\")", name_at(a2, ZENTROV_UNTIMED_NEXT));
    node_ptr x = expanded("x");
    EXPECT_EQ("next(x)", name_at(x, -1));
    EXPECT_EQ("x", name_at(x, ZENTROV_UNTIMED_CURRENT));
}

TEST_F(ZentrovWrite, FileThatCannotBeOpened) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR x : boolean;\n"));
    // Drops messages left from loading, since the comparison below is for the exact text of the
    // writer's own error.
    take_errors();
    EXPECT_EQ(1, Zentrov_write_model_flat(env, hierarchy, "no/such/dir/dump.txt"));
    EXPECT_EQ("Unable to open file \"no/such/dir/dump.txt\".\n", take_errors());
}

// What the dump cannot write is a library error: the writer gives 1 with its layer removed and
// its file closed, and the process goes on; mod, rotations and floor in the printer likewise.
TEST_F(ZentrovWrite, UnwritableFormsAreLibraryErrors) {
    // The signed word w makes the writer fail; n is there as an operand for the printer cases
    // further down.
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR w : signed word[4]; n : 0..3;\n"));
    // Starts at a value the writer is not expected to give, so a call cut short by an error cannot
    // pass for a returned 1.
    int result = -1;
    std::string error =
        error_of([&] { result = Zentrov_write_model_flat(env, hierarchy, "m.txt"); });
    EXPECT_EQ("no error", error);
    EXPECT_EQ(1, result);
    EXPECT_NE(std::string::npos, take_errors().find("Signed words are not supported by zentrov"));
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, ZENTROV_DET_LAYER_NAME));
    // The failure comes after the file has been opened, so the file stays on disk.
    EXPECT_TRUE(exists("m.txt"));
    node_ptr n = expanded("n");
    node_ptr two = find(NUMBER, NODE_FROM_INT(2));
    struct Case {
        int kind;
        const char* text;
    } cases[] = {{MOD, "DIVIDE AND MOD NOT ALLOWED"},
                 {DIVIDE, "DIVIDE AND MOD NOT ALLOWED"},
                 {LROTATE, "ROTATIONAL SHIFT NOT ALLOWED"},
                 {RROTATE, "ROTATIONAL SHIFT NOT ALLOWED"},
                 {FLOOR, "FLOOR NOT ALLOWED"}};
    // Called directly, the printer raises the error itself, whereas the writer above turned it
    // into a return value. The message must be the whole of stdout but only a part of the error
    // text.
    for (const Case& c : cases) {
        FILE* out = tmpfile();
        testing::internal::CaptureStdout();
        std::string printed_error = error_of([&] {
            print_sexp_zentrov_custom(out, SymbTable_get_type_checker(st), find(c.kind, n, two), 0,
                                      nullptr);
        });
        std::string printed = testing::internal::GetCapturedStdout();
        fclose(out);
        EXPECT_NE(std::string::npos, printed_error.find(c.text)) << printed_error;
        EXPECT_EQ(c.text, printed);
    }
}

// Each FORMULA line of a section, read back with the declared names standing for the encoder's
// variables at their times, is equivalent to the encoder's piece of that section.
void check_read_back(ZentrovWrite& t, const std::string& text) {
    ZentEnc_ptr enc = Zent_get_zent_encoding(t.env);
    ASSERT_NE(nullptr, enc);
    zent_env z = ZentEnc_get_environment(enc);
    std::istringstream lines(text);
    std::string line;
    std::string section;
    std::map<std::string, std::vector<zent_term>> formulas;
    // Conjunction of equalities tying each name declared in the dump to the encoder's own term for
    // that variable and time.
    zent_term links = zent_make_true(z);
    while (std::getline(lines, line)) {
        if (line.rfind("VAR ", 0) == 0) {
            // For "VAR x__AT1 : boolean" the colon match is at 10, so the name is "x__AT1", the
            // type "boolean" and the time 1. Searching for the suffix from the right keeps a
            // variable with __AT in its own name working.
            size_t colon = line.find(" : ");
            std::string name = line.substr(4, colon - 4);
            std::string type = line.substr(colon + 3);
            int time = std::stoi(name.substr(name.rfind("__AT") + 4));
            node_ptr var = t.variable_named(name, time);
            ASSERT_NE(nullptr, var) << name;
            zent_term own =
                ZentEnc_expr_to_term(enc, ZentBmc_untimed_expr_to_time(t.exprs, var, time));
            bool boolean = type == "boolean";
            zent_type zt = boolean             ? zent_get_bool_type(z)
                           : type == "integer" ? zent_get_integer_type(z)
                                               : zent_get_rational_type(z);
            // A name that the environment already knows is reused; only an unknown one is
            // declared. This has to happen before the FORMULA lines that mention it are read.
            zent_decl decl = zent_find_decl(z, name.c_str());
            if (ZENT_ERROR_DECL(decl)) {
                decl = zent_declare_variable(z, name.c_str(), zt);
            }
            zent_term named = zent_make_constant(z, decl);
            // Boolean terms are linked by iff, numeric ones by equality.
            links = zent_make_and(
                z, links, boolean ? zent_make_iff(z, named, own) : zent_make_equal(z, named, own));
        } else if (line.rfind("# ", 0) == 0) {
            section = line;
        } else if (line.rfind("FORMULA ", 0) == 0) {
            zent_term read = zent_zentrov_read(z, line.substr(8).c_str());
            ASSERT_FALSE(ZENT_ERROR_TERM(read)) << line << ": " << zent_last_error_message(z);
            formulas[section].push_back(read);
        }
    }
    SexpFsm_ptr fsm = t.scalar_fsm();
    // An empty TRANS section would be read as true, so a dump that lost its formulas is stopped
    // here.
    ASSERT_FALSE(formulas["# TRANS at step 0-1"].empty()) << text;
    // The links alone are satisfiable, so no comparison below holds vacuously.
    zent_push_backtrack_point(z);
    zent_assert_formula(z, links);
    EXPECT_EQ(ZENT_SAT, zent_solve(z));
    zent_pop_backtrack_point(z);
    for (const char* name : {"# INITIAL CONDITION", "# INVARIANT at step 0",
                             "# INVARIANT at step 1", "# TRANS at step 0-1"}) {
        std::string section_name = name;
        node_ptr piece = section_name == "# INITIAL CONDITION"
                             ? ZentBmc_untimed_expr_to_time(t.exprs, SexpFsm_get_init(fsm), 0)
                         : section_name == "# TRANS at step 0-1"
                             ? ZentBmc_Model_GetTransAtTime(enc, fsm, 0)
                             : ZentBmc_untimed_expr_to_time(t.exprs, SexpFsm_get_invar(fsm),
                                                            section_name.back() - '0');
        // Several FORMULA lines in a section are conjoined; a section without any counts as true.
        zent_term read_back = zent_make_true(z);
        for (zent_term f : formulas[name]) {
            read_back = zent_make_and(z, read_back, f);
        }
        zent_term expected = ZentEnc_expr_to_term(enc, piece);
        zent_push_backtrack_point(z);
        zent_assert_formula(z, links);
        // Equivalence is shown by refutation: if no assignment satisfies the links and makes the
        // two sides differ, they agree everywhere. The push and pop keep one section's assertions
        // out of the next.
        zent_assert_formula(z, zent_make_not(z, zent_make_iff(z, read_back, expected)));
        EXPECT_EQ(ZENT_UNSAT, zent_solve(z)) << name << "\n" << text;
        zent_pop_backtrack_point(z);
    }
}

TEST_F(ZentrovWrite, BooleanFormulasReadBackAsTheEncodersPieces) {
    std::string text = dump("MODULE main\nVAR x : boolean; y : boolean;\nINIT x & !y\n"
                            "INVAR x | y\nTRANS next(x) = (x xor y) & (next(y) -> x)\n");
    check_read_back(*this, text);
}

// Integer variables: the model is only flattened and encoded, as no Boolean machine takes it.
TEST_F(ZentrovWrite, IntegerFormulasReadBackAsTheEncodersPieces) {
    ASSERT_NO_FATAL_FAILURE(
        load("MODULE main\nVAR x : boolean; n : integer; m : integer;\n"
             "INIT n = 0 & x & m = n + 2\nINVAR n >= 0 | !x\n"
             "TRANS next(n) = n + 1 - m & (next(x) <-> n < 3) & next(m) = 2 * m\n"));
    BrannocEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc);
    ASSERT_EQ(0, Zentrov_write_model_flat(env, hierarchy, "int.txt")) << take_errors();
    std::string text = read("int.txt");
    // Makes sure the integer type reaches the dump, so that the integer branch of check_read_back
    // is the one exercised.
    EXPECT_NE(std::string::npos, text.find("VAR n__AT1 : integer\n")) << text;
    check_read_back(*this, text);
}

// mod over integers reaches the printer: the writer gives 1, removes its layer and closes its
// file, and the process goes on.
TEST_F(ZentrovWrite, ModelWithModGivesOne) {
    ASSERT_NO_FATAL_FAILURE(
        load("MODULE main\nVAR n : integer;\nINIT n = 0\nTRANS next(n) = (n + 1) mod 3\n"));
    BrannocEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc);
    // The printer's message goes to stdout, so the capture surrounds just the write and ends
    // before the checks.
    testing::internal::CaptureStdout();
    int result = Zentrov_write_model_flat(env, hierarchy, "mod.txt");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, result);
    EXPECT_EQ("DIVIDE AND MOD NOT ALLOWED", printed);
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, ZENTROV_DET_LAYER_NAME));
    // The formula is already begun when the mod is met, so the part written up to there must be
    // found in the file.
    EXPECT_NE(std::string::npos, read("mod.txt").find("# TRANS at step 0-1\nFORMULA "));
}

} // namespace

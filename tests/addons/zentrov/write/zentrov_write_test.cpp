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

class ZentrovWrite : public BmcFilesEnv {
protected:
    void TearDown() override {
        Zent_quit_encodings(env);
        BmcFilesEnv::TearDown();
    }

public:
    std::string dump(const std::string& model) {
        load_bmc_model(model);
        EXPECT_EQ(0, Zentrov_write_model_flat(env, hierarchy, "dump.txt")) << take_errors();
        return read("dump.txt");
    }
    // The model variable, or the encoding bit, whose timed name at time is name.
    node_ptr variable_named(const std::string& name, int time) {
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
        std::string result = text;
        free(text);
        return result;
    }
};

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
    node_ptr a2 = find(ARRAY, find(DOT, nullptr, atom("a")), find(NUMBER, NODE_FROM_INT(2)));
    EXPECT_EQ("\"a[2]__AT0\"", name_at(a2, 0));
    EXPECT_EQ("next(\"a[2]\")", name_at(a2, ZENTROV_UNTIMED_NEXT));
    node_ptr x = expanded("x");
    EXPECT_EQ("next(x)", name_at(x, -1));
    EXPECT_EQ("x", name_at(x, ZENTROV_UNTIMED_CURRENT));
}

TEST_F(ZentrovWrite, FileThatCannotBeOpened) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR x : boolean;\n"));
    take_errors();
    EXPECT_EQ(1, Zentrov_write_model_flat(env, hierarchy, "no/such/dir/dump.txt"));
    EXPECT_EQ("Unable to open file \"no/such/dir/dump.txt\".\n", take_errors());
}

// What the dump cannot write is a library error: the writer gives 1 with its layer removed and
// its file closed, and the process goes on; mod, rotations and floor in the printer likewise.
TEST_F(ZentrovWrite, UnwritableFormsAreLibraryErrors) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR w : signed word[4]; n : 0..3;\n"));
    int result = -1;
    std::string error = error_of([&] { result = Zentrov_write_model_flat(env, hierarchy, "m.txt"); });
    EXPECT_EQ("no error", error);
    EXPECT_EQ(1, result);
    EXPECT_NE(std::string::npos, take_errors().find("Signed words are not supported by zentrov"));
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, ZENTROV_DET_LAYER_NAME));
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

// Each FORMULA line of a section, read back, is equivalent to the encoder's piece at that step.
TEST_F(ZentrovWrite, FormulasReadBackAsTheEncodersPieces) {
    const char* models[] = {
        "MODULE main\nVAR x : boolean; y : boolean;\nINIT x & !y\nINVAR x | y\n"
        "TRANS next(x) = (x xor y) & (next(y) -> x)\n",
        "MODULE main\nVAR b : boolean; n : 0..3;\nINIT n = 0\nINVAR n != 3 | b\n"
        "TRANS next(n) = (b ? n : 2) & (next(b) = (n = 1))\n",
    };
    for (const char* model : models) {
        std::string text = dump(model);
        ZentEnc_ptr enc = Zent_get_zent_encoding(env);
        ASSERT_NE(nullptr, enc);
        zent_env z = ZentEnc_get_environment(enc);
        zent_push_backtrack_point(z);
        // The declared names stand for the encoder's variables at their times.
        std::istringstream lines(text);
        std::string line;
        std::string section;
        std::map<std::string, std::vector<zent_term>> formulas;
        zent_term links = zent_make_true(z);
        while (std::getline(lines, line)) {
            if (line.rfind("VAR ", 0) == 0) {
                std::string name = line.substr(4, line.find(" : ") - 4);
                size_t at = name.rfind("__AT");
                int time = std::stoi(name.substr(at + 4));
                zent_decl decl = zent_declare_variable(z, name.c_str(), zent_get_bool_type(z));
                node_ptr var = variable_named(name, time);
                ASSERT_NE(nullptr, var) << name;
                zent_term own = ZentEnc_expr_to_term(enc, ZentBmc_untimed_expr_to_time(exprs, var, time));
                links = zent_make_and(z, links, zent_make_iff(z, zent_make_constant(z, decl), own));
            } else if (line.rfind("# ", 0) == 0) {
                section = line;
            } else if (line.rfind("FORMULA ", 0) == 0) {
                zent_term t = zent_zentrov_read(z, line.substr(8).c_str());
                ASSERT_FALSE(ZENT_ERROR_TERM(t)) << line << ": " << zent_last_error_message(z);
                formulas[section].push_back(t);
            }
        }
        ZentEnc_ptr own = enc;
        auto piece = [&](const std::string& name) -> node_ptr {
            SexpFsm_ptr fsm = scalar_fsm();
            if (name == "# INITIAL CONDITION") {
                return ZentBmc_untimed_expr_to_time(exprs, SexpFsm_get_init(fsm), 0);
            }
            if (name == "# INVARIANT at step 0" || name == "# INVARIANT at step 1") {
                return ZentBmc_untimed_expr_to_time(exprs, SexpFsm_get_invar(fsm), name.back() - '0');
            }
            return ZentBmc_Model_GetTransAtTime(own, fsm, 0);
        };
        int compared = 0;
        for (const char* name : {"# INITIAL CONDITION", "# INVARIANT at step 0",
                                 "# INVARIANT at step 1", "# TRANS at step 0-1"}) {
            zent_term read_back = zent_make_true(z);
            for (zent_term t : formulas[name]) {
                read_back = zent_make_and(z, read_back, t);
            }
            zent_term expected = ZentEnc_expr_to_term(enc, piece(name));
            zent_push_backtrack_point(z);
            zent_assert_formula(z, links);
            zent_assert_formula(z, zent_make_not(z, zent_make_iff(z, read_back, expected)));
            EXPECT_EQ(ZENT_UNSAT, zent_solve(z)) << model << name << "\n" << text;
            zent_pop_backtrack_point(z);
            ++compared;
        }
        EXPECT_EQ(4, compared);
        zent_pop_backtrack_point(z);
        Zent_quit_encodings(env);
    }
}

} // namespace

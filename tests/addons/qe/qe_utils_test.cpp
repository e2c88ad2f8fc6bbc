/*
 * Checks the shared helpers of the quantifier elimination engines through their results and
 * printed text. Tables of formulas go through the variable collectors and the formula tests, and
 * each answer is compared with a hand-written one. The timer test walks one multi-lap timer and
 * its snapshots through their whole life, so its calls depend on the ones before. The benchmark
 * test runs a command with a counting callback and then reads back the file that the command
 * wrote.
 */
#include "tests/addons/qe/qe_env.h"

#include "core/set/set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using QeUtils = QeEnv;

TEST_F(QeUtils, VariablesAndFreeVariables) {
    state_var("x", integer());
    state_var("y", integer());
    state_var("b", boolean());
    state_var("c", boolean());
    struct Row {
        node_ptr formula;
        std::vector<std::string> variables;
        std::vector<std::string> free;
    };
    node_ptr x = qname("x");
    // The names are compared as vectors, so their order counts too. In the row that binds x and b
    // over x > y & b, the bound list comes before the body, which gives x, b, y, and only y is
    // free.
    std::vector<Row> rows = {
        {flat("x + 1 > y"), {"x", "y"}, {"x", "y"}},
        {flat("next(x) = x"), {"next(x)", "x"}, {"next(x)", "x"}},
        // An equality of formulas contributes their free variables.
        {flat("(b & x > 2) = c"), {"b", "x", "c"}, {"b", "x", "c"}},
        {exists(x, flat("x > y & b")), {"x", "y", "b"}, {"y", "b"}},
        {exists(find(CONS, x, qname("b")), flat("x > y & b")), {"x", "b", "y"}, {"y"}},
        {flat("TRUE & 3 > 2"), {}, {}},
    };
    for (const Row& row : rows) {
        Set_t vars = qe_get_variables(env, row.formula);
        Set_t free = qe_get_free_variables(env, row.formula);
        EXPECT_EQ(row.variables, names_of(vars)) << shown(row.formula);
        EXPECT_EQ(row.free, names_of(free)) << shown(row.formula);
        Set_ReleaseSet(vars);
        Set_ReleaseSet(free);
    }
}

// Long chains, as eliminations and enumerations answer, are walked without deep recursion.
TEST_F(QeUtils, VariablesOfALongChain) {
    state_var("x", integer());
    state_var("b", boolean());
    node_ptr chain = flat("b");
    node_ptr cube = find(AND, flat("x > 2"), flat("next(b)"));
    // The chain grows on its left side, ((b | cube) | cube) and so on, so the leftmost b lies
    // 200000 levels deep and is still expected first. Every level points to the same cube node.
    for (int i = 0; i < 200000; ++i) {
        chain = find(OR, chain, cube);
    }
    Set_t vars = qe_get_variables(env, chain);
    EXPECT_EQ((std::vector<std::string>{"b", "x", "next(b)"}), names_of(vars));
    Set_ReleaseSet(vars);
}

TEST_F(QeUtils, FormulaAndQuantifierFreeTests) {
    state_var("x", integer());
    state_var("b", boolean());
    node_ptr quantified = exists(qname("x"), flat("x > 1"));
    EXPECT_TRUE(qe_is_formula(env, flat("b")));
    EXPECT_TRUE(qe_is_formula(env, flat("next(b)")));
    EXPECT_FALSE(qe_is_formula(env, flat("x")));
    EXPECT_TRUE(qe_is_formula(env, quantified));
    EXPECT_TRUE(qe_is_quantifier_free_formula(env, flat("b & x > 1 | !b")));
    // The quantifier has to be found below another connective, here an AND and in the next check a
    // NOT.
    EXPECT_FALSE(qe_is_quantifier_free_formula(env, find(AND, flat("b"), quantified)));
    EXPECT_FALSE(qe_is_quantifier_free_formula(env, find(NOT, quantified, nullptr)));
}

TEST_F(QeUtils, MultiTimerAndSnapshotTexts) {
    Qe_utils_init_mtimer(env, "m");
    Qe_utils_start_mtimer(env, "m");
    Qe_utils_stop_mtimer(env, "m");
    FILE* out = StreamMgr_get_output_stream(streams);
    take_output();
    Qe_utils_print_mtimer(env, "m", out);
    EXPECT_TRUE(std::regex_match(take_output(), std::regex("MTIMER m # tot # [0-9]+ ms\n"
                                                           "MTIMER m # lap 1 # [0-9]+ ms\n")));
    Qe_utils_init_mtimer_snapshot(env, "s");
    // The first snapshot holds one lap, from the start and stop above. The second start adds a lap
    // at the lap call and another at the stop, so s.2 prints 1 + 2 = 3 laps.
    Qe_utils_take_mtimer_snapshot(env, "m", "s");
    Qe_utils_start_mtimer(env, "m");
    Qe_utils_lap_mtimer(env, "m");
    Qe_utils_stop_mtimer(env, "m");
    Qe_utils_take_mtimer_snapshot(env, "m", "s");
    Qe_utils_print_mtimer_snapshot(env, "s", out);
    EXPECT_TRUE(
        std::regex_match(take_output(), std::regex("MTIMER s.1 # tot # [0-9]+ ms\n"
                                                   "MTIMER s.1 # lap 1 # [0-9]+ ms\n"
                                                   "MTIMER s.2 # tot # [0-9]+ ms\n"
                                                   "(MTIMER s.2 # lap [123] # [0-9]+ ms\n){3}")));
    Qe_utils_reset_mtimer(env, "m");
    EXPECT_EQ(0, Qe_utils_get_mtimer_laps(env, "m"));
    Qe_utils_quit_mtimer_snapshot(env, "s");
    Qe_utils_quit_mtimer(env, "m");

    set_input_file(opts, "/some/dir/model.smv");
    Qe_utils_init_timer(env, "t");
    // The timer was never started, hence the 0, and the input file appears without its directory.
    Qe_utils_print_timer(env, "t", out);
    EXPECT_EQ("model.smv # 0 \n", take_output());
    Qe_utils_quit_timer(env, "t");
}

int printed_to = 0;
void count_printer(BrannocEnv_ptr, FILE* stream) {
    ++printed_to;
    fprintf(stream, "bench\n");
}

TEST_F(QeUtils, BenchmarkCommand) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // literal.
    char dir[] = "/tmp/qe_bench_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::string file = std::string(dir) + "/out.txt";
    struct Row {
        std::vector<const char*> args;
        int status;
        int printed;
        const char* error;
    };
    // The rows depend on their order: -w creates the file and -a then extends it. With a file the
    // callback runs twice, and a refused command must not run it at all.
    std::vector<Row> rows = {
        {{"bench"}, 0, 1, ""},
        {{"bench", "-w", file.c_str()}, 0, 2, ""},
        {{"bench", "-a", file.c_str()}, 0, 2, ""},
        {{"bench", "-w", file.c_str(), "-a", file.c_str()}, 1, 0, "Bad usage of bench.\n"},
        {{"bench", "-e", "x"}, 1, 0, "Bad usage of bench.\n"},
        {{"bench", "-w", "/nonexistent_dir_qe/out.txt"}, 1, 0, "Cannot open file"},
    };
    for (const Row& row : rows) {
        printed_to = 0;
        take_errors();
        int status = Qe_utils_cmd_benchmark(count_printer, env, (int)row.args.size(),
                                            const_cast<const char**>(row.args.data()));
        EXPECT_EQ(row.status, status) << row.args.size();
        EXPECT_EQ(row.printed, printed_to);
        EXPECT_EQ(0u, take_errors().find(row.error));
    }
    FILE* f = fopen(file.c_str(), "r");
    ASSERT_NE(nullptr, f);
    char buffer[64] = {0};
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    // One line comes from the -w row and one from the -a row; the refused row that names both
    // options left the file alone.
    EXPECT_EQ("bench\nbench\n", std::string(buffer, n));
    unlink(file.c_str());
    rmdir(dir);
}

} // namespace

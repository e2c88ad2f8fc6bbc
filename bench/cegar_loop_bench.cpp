// The refinement loop on a chain of copies: x0 keeps its value, x(i) takes x(i-1), all start at 0,
// and the invariant x(n) = 0 holds only through the whole chain, which the refinements uncover
// link by link (interpolation, weakest preconditions) or at once (unsat cores). Per engine
// (BDD, SMT elimination and all-SMT, hybrid, structural), method and size: the verdict, the
// abstract checks, the predicates and mirrors at the end and the time of the loop.
//   [CEGAR_BENCH_ENGINE=name] cegar_loop_bench [method [size ...]]
//   method: itp, wp, uc or all; sizes for every engine; one engine by its name in the table
#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"
#include "addons/src/addons/addons.h"
#include "addons/src/addons/cegar/cegar.h"
#include "bench/bench_timing.h"
#include "bench/smv_bench_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_flatten.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string chain(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i <= n; ++i) {
        text += "  x" + std::to_string(i) + " : 0..3;\n";
    }
    text += "ASSIGN\n";
    for (int i = 0; i <= n; ++i) {
        std::string x = "x" + std::to_string(i);
        text += "  init(" + x + ") := 0;\n";
        text += "  next(" + x + ") := " + (i == 0 ? x : "x" + std::to_string(i - 1)) + ";\n";
    }
    return text;
}

struct Engine {
    const char* name;
    int engine;
    int algorithm;
    std::vector<int> sizes; // by default
};

// The SMT engine's elimination by Fourier-Motzkin and its enumeration take about a minute on the
// chain of 8 (long disjunctions of cubes); the elimination by case splits stays fast.
const Engine engines[] = {
    {"bdd", ABSTRACTION_ENGINE_BDD, 0, {2, 4, 8, 12}},
    {"zent-fm", ABSTRACTION_ENGINE_ZENT, QE_ZENT_FM, {2, 4, 6, 8}},
    {"zent-lw", ABSTRACTION_ENGINE_ZENT, QE_ZENT_LW, {2, 4, 8, 12}},
    {"zent-allsmt", ABSTRACTION_ENGINE_ZENT, QE_ZENT_ALLSMT, {2, 4, 6, 8}},
    {"hybrid", ABSTRACTION_ENGINE_HYBRID, 0, {2, 4, 8}},
    {"structural", ABSTRACTION_ENGINE_STRUCTURAL, 0, {2, 4, 8}},
};

struct Result {
    bool ok = false;
    const char* verdict = "";
    int checks = 0;
    int predicates = 0;
    int mirrors = 0;
    double seconds = 0;
};

// The number of the manager's open model layer: one per abstract check so far.
int model_layers(AbstractionMgr_ptr mgr) {
    const char* name = abstractionmgr_get_current_layer_name(mgr);
    return name != nullptr ? std::atoi(name + std::strlen("model")) : -1;
}

Result run(const std::string& text, int n, const Engine& engine, const char* method) {
    Result result;
    std::string file = bench::temporary_file("cegar_bench_model", text);
    if (file.empty()) {
        std::fprintf(stderr, "cannot write the model\n");
        return result;
    }
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    StreamMgr_set_output_stream(streams, std::fopen("/dev/null", "w"));
    unset_batch(opts);
    OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    Addons_Init(env);
    ErrorMgr_new_long_jmp(errors);
    try {
        bool read = Parser_read_model(env, file.c_str()) == 0 &&
                    CompileFlatten_flatten_smv(env, true, false) == 0 &&
                    Compile_encode_variables(env, nullptr, false) == 0 &&
                    Compile_create_flat_model(env) == 0 && Compile_create_boolean_model(env) == 0 &&
                    Compile_build_model(env, -1) == 0;
        auto mgr = (AbstractionMgr_ptr)BrannocEnv_get_value(env, ABSTRACTION_MGR);
        auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
        auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
        std::string invariant = "x" + std::to_string(n) + " = 0";
        int index = read ? PropDb_prop_parse_and_add(db, st, invariant.c_str(), Prop_Invar, nullptr)
                         : -1;
        if (index >= 0) {
            OptsHandler_set_option_value(opts, CEGAR_REFINEMENT, method);
            CegarOpts options = Cegar_get_opts(opts);
            options.abstraction = Abstraction_get_default(opts);
            options.abstraction.engine = engine.engine;
            options.abstraction.zent.engine = engine.algorithm;
            AbstractionMgr_set_input_mask(mgr, engine.engine == ABSTRACTION_ENGINE_BDD
                                                   ? ABSTRACTION_INPUT_BDD
                                                   : ABSTRACTION_INPUT_SEXP);
            bench::Clock::time_point start = bench::Clock::now();
            int refused = Cegar_loop(mgr, index, 4 * n + 4, options);
            result.seconds = bench::seconds_since(start);
            Prop_ptr prop = PropDb_get_prop_at_index(db, index);
            int status = Prop_get_status(prop);
            result.verdict = refused != 0            ? "refused"
                             : status == Prop_True  ? "true"
                             : status == Prop_False ? "false"
                                                    : "open";
            result.checks = model_layers(mgr);
            result.predicates = NodeList_get_length(abstractionmgr_get_predicates(mgr));
            result.mirrors = NodeList_get_length(abstractionmgr_get_mirrors(mgr));
            result.ok = true;
        } else {
            std::fprintf(stderr, "the model does not read\n");
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        result.ok = true;
        result.verdict = "error";
    }
    unlink(file.c_str());
    Addons_Quit(env);
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const char* chosen = argc > 1 ? argv[1] : "all";
    const char* only_engine = std::getenv("CEGAR_BENCH_ENGINE");
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    BrannocCore_init_data();
    std::printf("%-11s %-6s %4s %-8s %6s %10s %7s %10s\n", "engine", "method", "size", "verdict",
                "checks", "predicates", "mirrors", "loop ms");
    for (const char* method : {"itp", "wp", "uc"}) {
        if (std::strcmp(chosen, "all") != 0 && std::strcmp(chosen, method) != 0) {
            continue;
        }
        for (const Engine& engine : engines) {
            if (only_engine != nullptr && std::strcmp(only_engine, engine.name) != 0) {
                continue;
            }
            for (int n : sizes.empty() ? engine.sizes : sizes) {
                Result r = run(chain(n), n, engine, method);
                if (!r.ok) {
                    return 1;
                }
                std::printf("%-11s %-6s %4d %-8s %6d %10d %7d %10.1f\n", engine.name, method, n,
                            r.verdict, r.checks, r.predicates, r.mirrors, r.seconds * 1e3);
                std::fflush(stdout);
            }
        }
    }
    std::printf("peak RSS %ld KiB\n", bench::peak_rss_kib());
    return 0;
}

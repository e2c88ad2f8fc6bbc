// Incremental against non-incremental bounded model checking on generated families: n-bit
// counters (all bits set first after 2^n - 1 steps) and n-bit shift registers (all bits set first
// after n steps). LTL over the bounds 0 .. k by the plain and the incremental checker; invariants
// by temporal induction, ZigZag and forward Dual. Each run loads the model in a fresh library
// environment and reports the verdict and the time of the check.
//   bmc_incremental_bench [family [size ...]]     family: counter, shift or all
#include "bench/bench_timing.h"
#include "bench/smv_bench_models.h"
#include "core/bmc/bmc_bmc.h"
#include "core/bmc/bmc_inc.h"
#include "core/bmc/bmc_invar.h"
#include "core/bmc/bmc_pkg.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_flatten.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/utils/stream_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::numbered;
using bench::seconds_since;

// The input d feeds bit 0 and each later bit copies the one below it, so with n = 3 three steps
// with d true are the shortest way to set all bits. The bits must be named through numbered("b",
// i), because all_set builds its formula over the same names.
std::string shift_register(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("b", i) + " : boolean;\n";
    }
    text += "IVAR d : boolean;\nASSIGN\n";
    for (int i = 0; i < n; ++i) {
        text += "  init(" + numbered("b", i) + ") := FALSE;\n";
        text += "  next(" + numbered("b", i) + ") := " + (i == 0 ? "d" : numbered("b", i - 1)) +
                ";\n";
    }
    return text;
}

// Despite the name, the text is the negated conjunction: the invariant that the bits are never all
// set, which both families violate. It needs n >= 1, as bit 0 is named in any case.
std::string all_set(int n) {
    std::string all = numbered("b", 0);
    for (int i = 1; i < n; ++i) {
        all += " & " + numbered("b", i);
    }
    return "!(" + all + ")";
}

// ok tells only that the model was built and the check ran; a refuted property still has ok set.
// The other two fields mean something only when it is true.
struct Result {
    bool ok = false;
    int status = 0;
    double check_s = 0;
};

// Loads the model with its BE machine in a fresh environment, and runs the check on a new
// property of the kind.
Result run(const std::string& text, const std::string& formula, PropType kind,
           const std::function<void(BrannocEnv_ptr, Prop_ptr)>& check) {
    Result result;
    std::string file = bench::temporary_file("bmc_inc_bench", text);
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    // The check is timed as a whole, so building a trace for the violated property would count
    // towards its time.
    unset_counter_examples(opts);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    // Whatever the library prints goes to an unnamed temporary file, which keeps the table on
    // stdout readable.
    StreamMgr_set_output_stream(streams, std::tmpfile());
    node_ptr tree = nullptr;
    // Each step needs the results of the ones before it, and && stops at the first failure. The
    // tree is therefore used below only when the formula was parsed too.
    bool built = !file.empty() && Parser_read_model(env, file.c_str()) == 0 &&
                 CompileFlatten_flatten_smv(env, true, false) == 0 &&
                 Compile_encode_variables(env, nullptr, false) == 0 &&
                 Compile_create_flat_model(env) == 0 && Compile_create_boolean_model(env) == 0 &&
                 Parser_ReadNextExprFromString(env, formula.c_str(), &tree) == 0;
    if (!file.empty()) {
        unlink(file.c_str());
    }
    if (built) {
        Bmc_Pkg_bmc_setup(env, false);
        auto table = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
        // The parser returns the expression inside outer nodes; car and then cdr step past them.
        node_ptr expr = Compile_FlattenSexp(table, cdr(car(tree)), nullptr);
        // Both kinds state the same requirement, so the verdicts of the LTL and the invariant
        // procedures can be compared.
        if (kind == Prop_Ltl) {
            // G of the invariant.
            expr = NodeMgr_find_node((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), G,
                                     expr, nullptr);
        }
        Prop_ptr prop = Prop_create_partial(env, expr, kind);
        // The clock starts after the setup, the flattening and the creation of the property, so
        // only the procedure itself is measured.
        Clock::time_point start = Clock::now();
        check(env, prop);
        result.check_s = seconds_since(start);
        // The status has to be read before the property is destroyed.
        result.status = Prop_get_status(prop);
        result.ok = true;
        Prop_destroy(prop);
    } else {
        std::fprintf(stderr, "the model does not build\n");
    }
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return result;
}

// kind must suit the function in check, since it decides whether run wraps the formula in G.
struct Procedure {
    const char* name;
    PropType kind;
    std::function<void(BrannocEnv_ptr, Prop_ptr, int)> check;
};

const Procedure procedures[] = {
    {"ltl plain", Prop_Ltl,
     [](BrannocEnv_ptr env, Prop_ptr p, int k) {
         // Both LTL procedures get the same bound and loopbacks, so their times compare the same
         // search.
         Bmc_GenSolveLtl(env, p, k, Bmc_Utils_GetAllLoopbacks(), true, true, 0, nullptr);
     }},
    {"ltl inc", Prop_Ltl,
     [](BrannocEnv_ptr env, Prop_ptr p, int k) {
         Bmc_GenSolveLtlInc(env, p, k, Bmc_Utils_GetAllLoopbacks(), true);
     }},
    {"een-sorensson", Prop_Invar,
     [](BrannocEnv_ptr env, Prop_ptr p, int k) {
         Bmc_GenSolveInvar_EenSorensson(env, p, k, 0, nullptr, false);
     }},
    {"zigzag", Prop_Invar,
     [](BrannocEnv_ptr env, Prop_ptr p, int k) { Bmc_GenSolveInvarZigzag(env, p, k); }},
    {"dual", Prop_Invar,
     [](BrannocEnv_ptr env, Prop_ptr p, int k) {
         Bmc_GenSolveInvarDual(env, p, k, BMC_DUAL_FORWARD);
     }},
};

struct Family {
    const char* name;
    std::string (*model)(int);
    // Used only when the command line gives no sizes.
    std::vector<int> sizes;
    // The bound for a size.
    int (*bound)(int);
};

} // namespace

int main(int argc, char** argv) {
    // Each bound is the depth of the first violation: 15 for a counter of 4 bits, 8 for a shift
    // register of 8. A smaller bound would leave the LTL searches without a counterexample.
    // Counter sizes must stay below 31 for 1 << n to fit an int.
    std::vector<Family> families = {
        {"counter", bench::counter, {4, 5, 6}, [](int n) { return (1 << n) - 1; }},
        {"shift", shift_register, {8, 16, 24}, [](int n) { return n; }},
    };
    const char* chosen = argc > 1 ? argv[1] : "all";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    // Done once per process, before run creates the first environment.
    BrannocCore_init_data();
    std::printf("%-8s %4s %5s %-14s %-9s %10s\n", "family", "size", "bound", "procedure",
                "status", "check ms");
    for (const Family& family : families) {
        if (std::strcmp(chosen, "all") != 0 && std::strcmp(chosen, family.name) != 0) {
            continue;
        }
        for (int size : sizes.empty() ? family.sizes : sizes) {
            int k = family.bound(size);
            for (const Procedure& procedure : procedures) {
                // The lambda adds the bound to the two arguments that run passes; capturing by
                // reference is fine because run calls it before returning.
                Result r = run(family.model(size), all_set(size), procedure.kind,
                               [&](BrannocEnv_ptr env, Prop_ptr p) { procedure.check(env, p, k); });
                // A failed build ends the whole benchmark; run has already printed the reason.
                if (!r.ok) {
                    return 1;
                }
                const char* status = r.status == Prop_True    ? "true"
                                     : r.status == Prop_False ? "false"
                                                              : "unknown";
                std::printf("%-8s %4d %5d %-14s %-9s %10.1f\n", family.name, size, k,
                            procedure.name, status, r.check_s * 1e3);
                // Finished rows show up at once, even through a pipe, while a longer run is still
                // going.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

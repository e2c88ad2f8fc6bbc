// CTL, COMPUTE and LTL checks on generated families: N processes sharing a semaphore for mutual
// exclusion, and N components passing a token around a ring. Each model is read, flattened and
// encoded in a fresh library environment; each check reports its verdict, its time and the
// decision-diagram manager's peak node count so far (verdict lines and traces go to /dev/null).
// The reachable states of the model are computed (and timed) before the checks; the variables are
// ordered by a file that keeps each variable's bits together.
//   mc_families_bench [family [size ...]]     family: mutex, ring or all
#include "bench/bench_timing.h"
#include "bench/smv_bench_models.h"
#include "core/cinit/cinit.h"
#include "core/compile/FlatHierarchy.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/ltl/ltl.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/utils/stream_mgr.h"
#include "quarl/quarl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::numbered;
using bench::seconds_since;

// N processes idle, trying and critical; a trying process enters when the semaphore is free,
// one process moves per step. Fair when the semaphore is free infinitely often.
std::string mutex(int n) {
    std::string text = "MODULE main\nVAR\n  sem : boolean;\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("s", i) + " : {idle, trying, critical};\n";
    }
    text += "IVAR turn : 0.." + std::to_string(n - 1) + ";\nDEFINE\n";
    std::string enter = "FALSE";
    std::string leave = "FALSE";
    for (int i = 0; i < n; ++i) {
        std::string mine = "turn = " + std::to_string(i) + " & " + numbered("s", i);
        text += "  " + numbered("enter", i) + " := " + mine + " = trying & !sem;\n";
        text += "  " + numbered("leave", i) + " := " + mine + " = critical;\n";
        enter += " | " + numbered("enter", i);
        leave += " | " + numbered("leave", i);
    }
    text += "ASSIGN\n  init(sem) := FALSE;\n  next(sem) := case " + enter + " : TRUE; " + leave +
            " : FALSE; TRUE : sem; esac;\n";
    for (int i = 0; i < n; ++i) {
        std::string s = numbered("s", i);
        std::string turn = "turn = " + std::to_string(i);
        text += "  init(" + s + ") := idle;\n";
        text += "  next(" + s + ") := case " + turn + " & " + s + " = idle : trying; " +
                numbered("enter", i) + " : critical; " + numbered("leave", i) +
                " : idle; TRUE : " + s + "; esac;\n";
    }
    text += "JUSTICE !sem\n";
    return text;
}

// The input first, then each process's variable with its bits together.
std::string mutex_order(int n) {
    std::string text = "turn\nsem\n";
    for (int i = 0; i < n; ++i) {
        text += numbered("s", i) + "\n";
    }
    return text;
}

// The input first, then the components around the ring.
std::string ring_order(int n) {
    std::string text = "turn\n";
    for (int i = 0; i < n; ++i) {
        text += numbered("s", i) + "\n" + numbered("t", i) + "\n";
    }
    return text;
}

struct Check {
    int kind; // 102 CTL, 103 LTL, 106 COMPUTE
    const char* text;
};

const Check checks[] = {
    {102, "AG !(s0 = critical & s1 = critical)"},
    {102, "AG (s0 = trying -> AF s0 = critical)"},
    {102, "AG EF s0 = idle"},
    {106, "MIN [ s0 = idle , s0 = critical ]"},
    {106, "MAX [ s0 = trying , s0 = critical ]"},
    {103, "G !(s0 = critical & s1 = critical)"},
    {103, "G (s0 = trying -> F s0 = critical)"},
    {103, "G F s1 = critical"},
};

const char* keyword(int kind) {
    switch (kind) {
    case 102:
        return "CTLWFF ";
    case 103:
        return "LTLWFF ";
    default:
        return "COMPWFF ";
    }
}

std::string verdict(Prop_ptr p) {
    switch (Prop_get_status(p)) {
    case Prop_True:
        return "true";
    case Prop_False:
        return Prop_get_trace(p) > 0 ? "false+trace" : "false";
    case Prop_Number:
        return Prop_get_number(p) == -3   ? "undefined"
               : Prop_get_number(p) == -1 ? "infinity"
                                          : std::to_string(Prop_get_number(p));
    default:
        return "error";
    }
}

void run(const char* family, int size, const std::string& text, const std::string& order) {
    BrannocEnv_ptr env = bench::load_smv_model(text, order);
    if (env == nullptr) {
        return;
    }
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    StreamMgr_set_output_stream(streams, std::fopen("/dev/null", "w"));
    auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    auto enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    auto builder = (FsmBuilder_ptr)BrannocEnv_get_value(env, ENV_FSM_BUILDER);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    SexpFsm_ptr sexp =
        FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, FlatHierarchy_get_vars(hierarchy));
    BrannocEnv_set_value(env, ENV_SEXP_FSM, sexp);
    BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(builder, enc, sexp, TRANS_TYPE_THRESHOLD);
    BrannocEnv_set_value(env, ENV_BDD_FSM, fsm);
    // The reachable states first, which every check restricts to, so that the checks' times are
    // their own.
    Clock::time_point reach_start = Clock::now();
    bdd_free(dd, BddFsm_get_reachable_states(fsm));
    std::printf("%-6s %4d %-7s %-40s %-12s %9.3f %11ld\n", family, size, "-", "reachable states",
                ("diameter " + std::to_string(BddFsm_get_diameter(fsm))).c_str(),
                seconds_since(reach_start),
                (long)Quarl_ReadPeakNodeCount(DDMgr_get_dd_manager(dd)));
    for (const Check& check : checks) {
        const char* argv[2] = {nullptr, check.text};
        node_ptr tree = nullptr;
        if (Parser_ReadCmdFromString(env, 2, argv, keyword(check.kind), ";\n", &tree) != 0) {
            std::fprintf(stderr, "cannot read %s\n", check.text);
            continue;
        }
        Prop_ptr prop = Prop_create_partial(env, car(tree), (PropType)check.kind);
        Clock::time_point start = Clock::now();
        switch (check.kind) {
        case 102:
            Mc_CheckCTLSpec(env, prop);
            break;
        case 103:
            Ltl_CheckLtlSpec(env, prop);
            break;
        default:
            Mc_CheckCompute(env, prop);
            break;
        }
        double seconds = seconds_since(start);
        std::printf("%-6s %4d %-7s %-40s %-12s %9.3f %11ld\n", family, size,
                    check.kind == 102   ? "CTL"
                    : check.kind == 103 ? "LTL"
                                        : "COMPUTE",
                    check.text, verdict(prop).c_str(), seconds,
                    (long)Quarl_ReadPeakNodeCount(DDMgr_get_dd_manager(dd)));
        std::fflush(stdout);
        Prop_destroy(prop);
    }
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
}

struct Family {
    const char* name;
    std::string (*model)(int);
    std::string (*order)(int);
    std::vector<int> sizes;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<Family> families = {
        {"mutex", mutex, mutex_order, {4, 8, 16, 32, 48}},
        {"ring", bench::token_ring, ring_order, {4, 8, 12, 16}},
    };
    const char* chosen = argc > 1 ? argv[1] : "all";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    BrannocCore_init_data();
    std::printf("%-6s %4s %-7s %-40s %-12s %9s %11s\n", "family", "size", "kind", "property",
                "verdict", "time(s)", "peak nodes");
    for (const Family& family : families) {
        if (std::strcmp(chosen, "all") != 0 && std::strcmp(chosen, family.name) != 0) {
            continue;
        }
        for (int size : sizes.empty() ? family.sizes : sizes) {
            run(family.name, size, family.model(size), family.order(size));
        }
    }
    return 0;
}

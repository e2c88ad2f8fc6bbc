// Reachable and fair states of generated model families under each kind of transition relation:
// n-bit counters with a carry chain, bounded queues of N cells and token rings of N components.
// Each run reads, flattens and encodes its model in a fresh library environment and reports the
// time to build the BDD machine, to compute the reachable states (with the diameter) and the fair
// states, and the decision-diagram manager's peak node count.
//   fsm_families_bench [family [size ...]]     family: counter, queue, ring or all
#include "bench/bench_timing.h"
#include "bench/smv_bench_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/FlatHierarchy.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/opt/opt.h"
#include "quarl/quarl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::counter;
using bench::queue;
using bench::token_ring;
using bench::seconds_since;

struct Result {
    bool ok = false;
    double build_s = 0, reach_s = 0, fair_s = 0;
    double reachable = 0, fair = 0;
    int diameter = 0;
    long peak_nodes = 0;
};

Result run(const std::string& text, TransType type) {
    Result result;
    bench::ModelEnv model(text);
    if (!model.ok) {
        return result;
    }
    BddEnc_ptr enc = model.enc;
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);

    Clock::time_point start = Clock::now();
    SexpFsm_ptr sexp = FsmBuilder_create_scalar_sexp_fsm(model.builder, model.hierarchy,
                                                         FlatHierarchy_get_vars(model.hierarchy));
    BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(model.builder, enc, sexp, type);
    result.build_s = seconds_since(start);

    start = Clock::now();
    bdd_ptr reachable = BddFsm_get_reachable_states(fsm);
    result.diameter = BddFsm_get_diameter(fsm);
    result.reach_s = seconds_since(start);
    bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(enc);
    bdd_ptr legal = bdd_and(dd, reachable, mask);
    result.reachable = BddEnc_count_states_of_bdd(enc, legal);

    start = Clock::now();
    bdd_ptr fair = BddFsm_get_fair_states(fsm);
    result.fair_s = seconds_since(start);
    bdd_ptr legal_fair = bdd_and(dd, fair, mask);
    result.fair = BddEnc_count_states_of_bdd(enc, legal_fair);
    result.peak_nodes = Quarl_ReadPeakNodeCount(DDMgr_get_dd_manager(dd));
    result.ok = true;

    for (bdd_ptr f : {reachable, mask, legal, fair, legal_fair}) {
        bdd_free(dd, f);
    }
    BddFsm_destroy(fsm);
    SexpFsm_destroy(sexp);
    return result;
}

struct Family {
    const char* name;
    std::string (*model)(int);
    std::vector<int> sizes;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<Family> families = {
        {"counter", counter, {8, 10, 12, 14}},
        {"queue", queue, {4, 6, 8, 10}},
        {"ring", token_ring, {4, 6, 8, 10}},
    };
    const char* chosen = argc > 1 ? argv[1] : "all";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    BrannocCore_init_data();
    std::printf("%-8s %4s %-11s %9s %9s %9s %6s %12s %12s %11s\n", "family", "size", "relation",
                "build ms", "reach ms", "fair ms", "diam", "reachable", "fair", "peak nodes");
    for (const Family& family : families) {
        if (std::strcmp(chosen, "all") != 0 && std::strcmp(chosen, family.name) != 0) {
            continue;
        }
        for (int size : sizes.empty() ? family.sizes : sizes) {
            std::string text = family.model(size);
            for (TransType type :
                 {TRANS_TYPE_MONOLITHIC, TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95CP}) {
                Result r = run(text, type);
                if (!r.ok) {
                    return 1;
                }
                std::printf("%-8s %4d %-11s %9.1f %9.1f %9.1f %6d %12.0f %12.0f %11ld\n",
                            family.name, size, TransType_to_string(type), r.build_s * 1e3,
                            r.reach_s * 1e3, r.fair_s * 1e3, r.diameter, r.reachable, r.fair,
                            r.peak_nodes);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

// Invariants of generated model families under each strategy of the BDD invariant check:
// counters (a value reached after 2^n - 1 steps), queues (no hole between items; the last cell
// never filled) and token rings (mutual exclusion; the last component never critical). Each run
// reads, flattens and encodes its model in a fresh library environment and reports the verdict,
// the time of the check and the decision-diagram manager's peak node count.
//   invar_families_bench [family [size ...]]     family: counter, queue, ring or all
#include "bench/bench_timing.h"
#include "bench/smv_bench_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_instantiation.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/fsm/FsmBuilder.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/utils/entry_points.h"
#include "quarl/quarl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::numbered;
using bench::seconds_since;

struct Invariant {
    const char* what;
    std::string text;
};

// Denies that all n bits are set together: n = 3 gives !(b0 & b1 & b2). The first bit is written
// outside the loop so that no stray & leads the text.
std::vector<Invariant> counter_invariants(int n) {
    std::string all = numbered("b", 0);
    for (int i = 1; i < n; ++i) {
        all += " & " + numbered("b", i);
    }
    return {{"never full", "!(" + all + ")"}};
}

// For n = 3 the first text is TRUE & (c0 = 0 -> c1 = 0) & (c1 = 0 -> c2 = 0), so an empty cell
// forces the next one empty. The leading TRUE keeps the text valid when n = 1 adds no pair. The
// second text is c2 = 0.
std::vector<Invariant> queue_invariants(int n) {
    std::string no_hole = "TRUE";
    for (int i = 0; i + 1 < n; ++i) {
        no_hole += " & (" + numbered("c", i) + " = 0 -> " + numbered("c", i + 1) + " = 0)";
    }
    return {{"no hole", no_hole}, {"never full", numbered("c", n - 1) + " = 0"}};
}

// One conjunct for each unordered pair, n(n - 1)/2 in all: 3 for n = 3 and 45 for n = 10, so this
// text grows with the square of the ring size.
std::vector<Invariant> ring_invariants(int n) {
    std::string exclusive = "TRUE";
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            exclusive += " & !(" + numbered("s", i) + " = critical & " + numbered("s", j) + " = critical)";
        }
    }
    return {{"exclusion", exclusive}, {"last never in", numbered("s", n - 1) + " != critical"}};
}

struct Strategy {
    const char* name;
    int strategy;
    int heuristic;
};

// The two numbers go unchanged to the library's strategy and heuristic options. The last two rows
// share strategy 2 and differ only in the heuristic.
const Strategy strategies[] = {
    {"forward", 0, 0}, {"backward", 1, 0}, {"zigzag", 2, 0}, {"smallest", 2, 1}};

struct Result {
    bool ok = false;
    int status = 0;
    double check_s = 0;
    long peak_nodes = 0;
};

// Builds everything anew for one table row, so no diagram nodes or options carry over from the row
// before. A result with ok false means the model or the invariant could not be read.
Result run(const std::string& text, const std::string& invariant, const Strategy& strategy) {
    Result result;
    bench::ModelEnv model(text);
    node_ptr tree = nullptr;
    // The invariant is parsed only if the model loaded, since the parser works in that model's
    // environment.
    if (!model.ok || Parser_ReadNextExprFromString(model.env, invariant.c_str(), &tree) != 0) {
        std::fprintf(stderr, "the invariant does not read\n");
        return result;
    }
    // Options are set on this model's own handler before the check; counterexamples are off, so
    // the row measures reaching the verdict.
    unset_counter_examples(model.opts);
    set_check_invar_strategy(model.opts, strategy.strategy);
    set_check_invar_fb_heuristic(model.opts, strategy.heuristic);
    auto table = (SymbTable_ptr)BrannocEnv_get_value(model.env, ENV_SYMB_TABLE);
    SexpFsm_ptr sexp = FsmBuilder_create_scalar_sexp_fsm(model.builder, model.hierarchy,
                                                         FlatHierarchy_get_vars(model.hierarchy));
    BddFsm_ptr fsm =
        FsmBuilder_create_bdd_fsm(model.builder, model.enc, sexp, TRANS_TYPE_THRESHOLD);
    // The parsed expression is taken out of the parser's tree and flattened against the model's
    // symbol table before it becomes a property.
    Prop_ptr prop = Prop_create_partial(
        model.env, Compile_FlattenSexp(table, cdr(car(tree)), nullptr), Prop_Invar);
    Prop_set_bdd_fsm(prop, fsm);

    // Only the check is timed; reading, encoding and building the machines are already done.
    Clock::time_point start = Clock::now();
    Mc_CheckInvarSilently(model.env, prop, nullptr);
    result.check_s = seconds_since(start);
    result.status = Prop_get_status(prop);
    // This peak covers the manager's life so far, so it includes the nodes used to encode the
    // model and build the machine, not just those of the check.
    result.peak_nodes =
        Quarl_ReadPeakNodeCount(DDMgr_get_dd_manager(BddEnc_get_dd_manager(model.enc)));
    result.ok = true;
    // Released in reverse order of creation, and before the destructor of model quits the library
    // they came from.
    Prop_destroy(prop);
    BddFsm_destroy(fsm);
    SexpFsm_destroy(sexp);
    return result;
}

struct Family {
    const char* name;
    std::string (*model)(int);
    std::vector<Invariant> (*invariants)(int);
    std::vector<int> sizes;
};

} // namespace

int main(int argc, char** argv) {
    // With these default sizes the full table has 60 rows: 12 for the counter's single invariant,
    // and 24 each for queue and ring with two, over three sizes and four strategies.
    std::vector<Family> families = {
        {"counter", bench::counter, counter_invariants, {8, 12, 14}},
        {"queue", bench::queue, queue_invariants, {6, 10, 12}},
        {"ring", bench::token_ring, ring_invariants, {6, 8, 10}},
    };
    const char* chosen = argc > 1 ? argv[1] : "all";
    // Sizes given on the command line replace the defaults of each chosen family, so "all 6" runs
    // all three at size 6.
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    BrannocCore_init_data();
    std::printf("%-8s %4s %-14s %-9s %-6s %10s %11s\n", "family", "size", "invariant", "strategy",
                "holds", "check ms", "peak nodes");
    for (const Family& family : families) {
        if (std::strcmp(chosen, "all") != 0 && std::strcmp(chosen, family.name) != 0) {
            continue;
        }
        for (int size : sizes.empty() ? family.sizes : sizes) {
            std::string model = family.model(size);
            for (const Invariant& invariant : family.invariants(size)) {
                for (const Strategy& strategy : strategies) {
                    Result r = run(model, invariant.text, strategy);
                    // One unreadable model or invariant ends the whole benchmark with status 1;
                    // the rows already printed stand.
                    if (!r.ok) {
                        return 1;
                    }
                    // Status 2 alone prints yes; any other status prints no.
                    std::printf("%-8s %4d %-14s %-9s %-6s %10.1f %11ld\n", family.name, size,
                                invariant.what, strategy.name, r.status == 2 ? "yes" : "no",
                                r.check_s * 1e3, r.peak_nodes);
                    // Flushed row by row, so finished results show while a slow check is still
                    // running.
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}

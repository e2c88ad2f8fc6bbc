/*
 * Creates encoders for bounded model checking and offers helpers for formulas, theory lemmas and
 * models. A new encoder takes over the layers already committed to the Boolean encoder behind the
 * given BDD encoder, so those must be committed beforehand. The pure-future test walks a formula
 * with a memo that lives for one call, and the lemma listing measures, sorts and then prints in
 * groups. No state is kept here between calls.
 */
#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/set/set.h"
#include "core/utils/array.h"
#include "core/utils/entry_points.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/wff.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

ZentEnc_ptr zent_bmc_new_encoder_ext(BddEnc_ptr bdd_enc, bool interpolation,
                                     const char* const (*pairs)[2]) {
    // The third argument turns on the frozen variable optimisation: a frozen variable then has one
    // copy, at time 0, that serves every time.
    ZentEnc_ptr enc = ZentEnc_create_ext(bdd_enc, interpolation, true, pairs);
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc));
    array_t* names = BaseEnc_get_committed_layer_names(BASE_ENC(bool_enc));
    std::vector<std::string> layers;
    for (int i = 0; i < array_n(names); ++i) {
        layers.emplace_back(array_fetch(const char*, names, i));
    }
    for (const std::string& name : layers) {
        // Layers made by the Boolean encoder hold bits and are left out.
        // ZentEnc_get_encodable_vars brings in the bits it needs when the layer of the variable
        // they belong to is committed.
        if (!BoolEnc_is_bool_layer(name.c_str())) {
            BaseEnc_commit_layer(BASE_ENC(enc), name.c_str());
        }
    }
    return enc;
}

ZentEnc_ptr zent_bmc_new_encoder(BddEnc_ptr bdd_enc) {
    return zent_bmc_new_encoder_ext(bdd_enc, false, nullptr);
}

namespace {

// Tells whether the walk from e meets no past operator. A null child counts as pure future, so
// missing operands need no special case. The memo is keyed by node pointer, so a shared subformula
// is walked once.
bool pure_future(node_ptr e, std::unordered_map<node_ptr, bool>& memo) {
    if (e == nullptr) {
        return true;
    }
    auto found = memo.find(e);
    if (found != memo.end()) {
        return found->second;
    }
    bool result;
    int type = node_get_type(e);
    switch (type) {
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case TRUE:
    case FALSE:
    case SELF:
    case ATOM:
    case NUMBER:
    case NEXT:
    case DOT:
    case NFUNCTION:
    case COUNT:
    case FLOOR:
    case CONSTARRAY:
    case TYPEOF:
    case CAST_TO_UNSIGNED_WORD:
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE:
        result = true;
        break;
    // Only the right child decides; the left one is not visited.
    case CONTEXT:
        result = pure_future(cdr(e), memo);
        break;
    case NOT:
    case X:
    case G:
    case F:
    case UMINUS:
        result = pure_future(car(e), memo);
        break;
    case CASE:
    case COLON:
    case IFTHENELSE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case U:
    case V:
        // When the left side is false the right one is not visited and gets no memo entry; a later
        // visit simply computes it.
        result = pure_future(car(e), memo) && pure_future(cdr(e), memo);
        break;
    // One past operator settles the answer for everything above it. In G (p -> O q), G passes to
    // the implication, p gives true, O gives false, and so the whole formula is false.
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
        result = false;
        break;
    default:
        // These tests rely on the numeric order of the node type constants. A type added inside
        // one of the ranges is taken as a leaf without any warning.
        if ((type >= EQUAL && type <= DIVIDE) || (type >= NUMBER_UNSIGNED_WORD && type <= EXTEND) ||
            (type >= WAREAD && type <= CAST_TOINT)) {
            result = true;
        } else {
            fprintf(stderr, "Warning: unknown node %d in zent_bmc_isPureFuture_aux\n", type);
            result = pure_future(car(e), memo) && pure_future(cdr(e), memo);
        }
    }
    memo[e] = result;
    return result;
}

// What the listing needs to know of one lemma: its place in the input list, the distance between
// its latest and earliest time, and that earliest time.
struct LemmaRecord {
    int position;
    node_ptr lemma;
    int span;
    int min_time;
};

} // namespace

bool Zent_Bmc_Utils_is_pure_future(node_ptr formula) {
    std::unordered_map<node_ptr, bool> memo;
    return pure_future(formula, memo);
}

node_ptr zent_bmc_make_nnf(SymbTable_ptr symb_table, node_ptr formula) {
    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(symb_table);
    node_ptr normalised = PredicateNormaliser_normalise_expr(normaliser, formula);
    PredicateNormaliser_destroy(normaliser);
    // The normalised expression is still used after its normaliser is gone, so it must not depend
    // on it.
    return Wff2Nnf(EnvObject_get_environment(ENV_OBJECT(symb_table)), normalised);
}

// Lemmas with a span above max_time_span are only counted, in one line for each span; the others
// are printed in full. A lemma over x at time 2 and y at time 5 has low 2, high 5 and span 3, so
// it is printed when max_time_span is 3 and skipped when it is 2.
void zent_bmc_print_theory_lemmas(SymbTable_ptr symb_table, node_ptr lemmas, int max_time_span) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    if (lemmas == nullptr) {
        StreamMgr_print_output(streams, "(no theory lemma available)\n");
        return;
    }
    std::vector<LemmaRecord> records;
    int position = 0;
    for (node_ptr list = lemmas; list != nullptr; list = cdr(list), ++position) {
        node_ptr lemma = car(list);
        // The limits start crossed, so the first timed variable sets both, and low > high
        // afterwards means that none was found.
        int low = INT_MAX;
        int high = INT_MIN;
        Set_t deps = Formula_GetDependenciesByType(symb_table, lemma, nullptr, 15, true);
        for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            auto dep = (node_ptr)Set_GetMember(deps, it);
            if (node_get_type(dep) == ATTIME) {
                int t = node_get_int(cdr(dep));
                low = std::min(low, t);
                high = std::max(high, t);
            }
        }
        Set_ReleaseSet(deps);
        // A lemma over no timed variable spans nothing and starts at time 0.
        if (low > high) {
            low = 0;
            high = 0;
        }
        records.push_back({position, lemma, high - low, low});
    }
    // The position settles the remaining ties, so the order is fully determined even though
    // std::sort is not stable.
    std::sort(records.begin(), records.end(), [](const LemmaRecord& a, const LemmaRecord& b) {
        if (a.span != b.span) {
            return a.span < b.span;
        }
        if (a.min_time != b.min_time) {
            return a.min_time < b.min_time;
        }
        return a.position < b.position;
    });
    // Sorting has put equal spans next to each other, so each group is one run. The record at
    // start always matches itself, hence end moves on by at least one and the loop finishes.
    for (size_t start = 0; start < records.size();) {
        size_t end = start;
        while (end < records.size() && records[end].span == records[start].span) {
            ++end;
        }
        int count = (int)(end - start);
        int span = records[start].span;
        if (span > max_time_span) {
            StreamMgr_print_output(streams, "-- skipping %d lemmas with timespan = %d\n", count,
                                   span);
        } else {
            StreamMgr_print_output(streams, "-- dumping %d lemmas with timespan = %d\n", count,
                                   span);
            for (size_t i = start; i < end; ++i) {
                // Numbers start again at 1 in each group and are not positions in the input list.
                StreamMgr_print_output(streams, "%d: ", (int)(i - start + 1));
                StreamMgr_nprint_output(streams, printer, "%N", records[i].lemma);
                StreamMgr_print_output(streams, "\n");
            }
        }
        start = end;
    }
}

// The symbols come from the FSM and their values from the encoder, so the last solve must have
// left a model in the solver.
int Zent_Bmc_Utils_extract_register_trace(SexpFsm_ptr fsm, ZentEnc_ptr enc, int type,
                                          const char* description, int k) {
    TraceEntryPoints& traces = EntryPoints_trace();
    NodeList_ptr symbols = ENTRY_POINT(traces, SexpFsm_get_symbols_list)(fsm);
    Trace_ptr trace = Zent_create_trace_from_zent_model(enc, symbols, type, description, k);
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(enc), ENV_TRACE_MGR);
    return ENTRY_POINT(traces, TraceMgr_register_trace)(mgr, trace);
}

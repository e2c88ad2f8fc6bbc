// The abstraction options, the named configurations, and the dispatch to the engines, which the
// dispatch reaches through the abstraction entry points.

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/opt/opts_handler.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"

#include <cstring>

namespace {

// The position is the type code: 0 is zent, 1 bool, 2 bdd, 3 bddarray and 4 structural. The rows
// table in Abstraction_configure is read with the same index, so a new or moved name has to be
// matched there and in the bounds of 5 below.
const char* const ABS_TYPE_NAMES[] = {"zent", "bool", "bdd", "bddarray", "structural"};
const char* const ABS_OUTPUT_NAMES[] = {"sexp", "boolsexp", "bdd"};

// A macro rather than a function, so that the file, line and function reported are those of the
// failing switch or check.
#define INVALID_CODE(env) abstraction_invalid_code((env), __FILE__, __LINE__, __func__)

const char* on_off(bool on) {
    return on ? "on" : "off";
}

OptsHandler_ptr options_of(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

AbstractionEntryPoints& engines() {
    return EntryPoints_abstraction();
}

// Starts the timer and stops it however the engine returns.
class MakeTimer {
public:
    // The environment must outlive this object, because the destructor uses it again. The timer
    // itself is created by Abstraction_init.
    explicit MakeTimer(BrannocEnv_ptr env) : env_(env) {
        Qe_utils_start_timer(env_, ABSTRACTION_TIMER_MAKE);
    }
    ~MakeTimer() { Qe_utils_stop_timer(env_, ABSTRACTION_TIMER_MAKE); }
    MakeTimer(const MakeTimer&) = delete;
    MakeTimer& operator=(const MakeTimer&) = delete;

private:
    BrannocEnv_ptr env_;
};

// The expression of the abstract BDD, which is released.
node_ptr abstract_bdd_to_expr(BrannocEnv_ptr abstract, bdd_ptr bdd) {
    // The expression has to be built before the release below, while the BDD is still referenced.
    // Encoder and DD manager both come from the abstract environment, since a BDD can only be
    // freed through the manager it belongs to.
    node_ptr expr =
        BddEnc_bdd_to_expr((BddEnc_ptr)BrannocEnv_get_value(abstract, ENV_BDD_ENCODER), bdd);
    bdd_free((DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR), bdd);
    return expr;
}

} // namespace

// Returns the position of an exact, case-sensitive match, so "bddarray" gives 3. Null or unknown
// text gives -1, since 0 is a valid type.
int AbsType_str_to_enum(const char* text) {
    for (int i = 0; i < 5; ++i) {
        if (text != nullptr && std::strcmp(text, ABS_TYPE_NAMES[i]) == 0) {
            return i;
        }
    }
    return -1;
}

const char* AbsType_enum_to_str(int type) {
    return type >= 0 && type < 5 ? ABS_TYPE_NAMES[type] : nullptr;
}

// Output codes start at 1, so 0 is free to mean no match: "boolsexp" is found at i = 1 and returns
// 2. AbsOutput_enum_to_str undoes the shift.
int AbsOutput_str_to_enum(const char* text) {
    for (int i = 0; i < 3; ++i) {
        if (text != nullptr && std::strcmp(text, ABS_OUTPUT_NAMES[i]) == 0) {
            return i + 1;
        }
    }
    return 0;
}

const char* AbsOutput_enum_to_str(int output) {
    return output >= 1 && output <= 3 ? ABS_OUTPUT_NAMES[output - 1] : nullptr;
}

// Abstraction_configure reads -1 as "leave this setting alone". A caller runs this first and then
// fills in the fields it wants to change; a field left at 0 would switch its setting off or, for
// type, select zent.
void AbsConfigOpts_invalidate(AbsConfigOpts* self) {
    self->type = -1;
    self->dagostino = -1;
    self->threshold = -1;
    self->backjumping = -1;
    self->bdd_output = -1;
    self->sexp_output = -1;
    self->boolsexp_output = -1;
}

QeZentOpts Abstraction_Zent_get_default(OptsHandler_ptr opts) {
    (void)opts;
    QeZentOpts result{};
    return result;
}

QeZentOpts Abstraction_Zent_get_opts(OptsHandler_ptr opts) {
    return Qe_Zent_get_opts(opts);
}

AbstractionBddOpts Abstraction_Bdd_get_default(OptsHandler_ptr opts) {
    (void)opts;
    return AbstractionBddOpts{};
}

AbstractionBddOpts Abstraction_Bdd_get_opts(OptsHandler_ptr opts) {
    (void)opts;
    return AbstractionBddOpts{};
}

QeHybridOpts Abstraction_Hybrid_get_default(OptsHandler_ptr opts) {
    (void)opts;
    return Qe_Hybrid_get_default();
}

QeHybridOpts Abstraction_Hybrid_get_opts(OptsHandler_ptr opts) {
    return Qe_Hybrid_get_opts(opts);
}

QeStructuralOpts Abstraction_Structural_get_default(OptsHandler_ptr opts) {
    return Qe_Structural_get_default(opts);
}

QeStructuralOpts Abstraction_Structural_get_opts(OptsHandler_ptr opts) {
    return Qe_Structural_get_opts(opts);
}

void abstraction_zent_init_opts(OptsHandler_ptr opts) {
    (void)opts;
}

void abstraction_zent_quit_opts(OptsHandler_ptr opts) {
    (void)opts;
}

// Registers nothing: the hybrid settings go by qe.hybrid option names and are read through
// Qe_Hybrid_get_opts.
void abstraction_hybrid_init_opts(OptsHandler_ptr opts) {
    (void)opts;
}

void abstraction_hybrid_quit_opts(OptsHandler_ptr opts) {
    (void)opts;
}

void abstraction_structural_init_opts(OptsHandler_ptr opts) {
    (void)opts;
}

void abstraction_structural_quit_opts(OptsHandler_ptr opts) {
    (void)opts;
}

// Fills the settings of every engine, not just the selected one, so the engine field can be
// changed afterwards, as Abstraction_read_opts does, with the new engine's settings already in
// place.
AbstractionOpts Abstraction_get_default(OptsHandler_ptr opts) {
    AbstractionOpts result{};
    result.engine = ABSTRACTION_ENGINE_ZENT;
    result.zent = Abstraction_Zent_get_default(opts);
    result.bdd = Abstraction_Bdd_get_default(opts);
    result.hybrid = Abstraction_Hybrid_get_default(opts);
    result.structural = Abstraction_Structural_get_default(opts);
    return result;
}

AbstractionOpts Abstraction_get_opts(OptsHandler_ptr opts) {
    AbstractionOpts result{};
    result.engine = OptsHandler_get_enum_option_value(opts, ABSTRACTION_ENGINE);
    result.zent = Abstraction_Zent_get_opts(opts);
    result.bdd = Abstraction_Bdd_get_opts(opts);
    result.hybrid = Abstraction_Hybrid_get_opts(opts);
    result.structural = Abstraction_Structural_get_opts(opts);
    return result;
}

// Narrows the options to what Abstraction_overapprox_expr_from_expr reads. The bdd branch there
// takes no settings, and structural has no branch, so that engine passes through here but ends in
// the invalid-code call.
AbstractionExprOpts AbstractionOpts_expr_opts(AbstractionOpts options) {
    AbstractionExprOpts result{};
    result.engine = options.engine;
    result.zent = options.zent;
    result.hybrid = options.hybrid;
    return result;
}

// Overlays a named configuration on options the caller has already filled, without touching the
// option handler. The four tuning arguments count only for ABS_TYPE_BDDARRAY; the other types
// ignore them.
void Abstraction_read_opts(BrannocEnv_ptr env, AbstractionOpts* options, int type, bool dagostino,
                           bool threshold, int threshold_value, bool backjumping) {
    switch (type) {
    case ABS_TYPE_ZENT:
        options->engine = ABSTRACTION_ENGINE_ZENT;
        break;
    // The names are crossed: the bool type selects the bdd engine, while the bdd and bddarray
    // types below both select the hybrid engine and differ in partitioning.
    case ABS_TYPE_BOOL:
        options->engine = ABSTRACTION_ENGINE_BDD;
        break;
    case ABS_TYPE_BDD:
        options->engine = ABSTRACTION_ENGINE_HYBRID;
        options->hybrid.partitioning_enabled = false;
        options->hybrid.dagostino_enabled = false;
        options->hybrid.threshold_enabled = false;
        options->hybrid.backjumping_enabled = false;
        break;
    case ABS_TYPE_BDDARRAY:
        options->engine = ABSTRACTION_ENGINE_HYBRID;
        options->hybrid.partitioning_enabled = true;
        options->hybrid.dagostino_enabled = dagostino;
        options->hybrid.threshold_enabled = threshold;
        options->hybrid.threshold_value = threshold_value;
        options->hybrid.backjumping_enabled = backjumping;
        break;
    case ABS_TYPE_STRUCTURAL:
        options->engine = ABSTRACTION_ENGINE_STRUCTURAL;
        break;
    default:
        INVALID_CODE(env);
    }
}

// Writes a configuration into the option handler and the manager, where Abstraction_get_opts and
// Abstraction_print_config pick it up. Negative fields change nothing, so partial configurations
// can be applied one after another. A type above 4 is skipped like a negative one, and the result
// is 0 either way.
int Abstraction_configure(BrannocEnv_ptr env, AbsConfigOpts config) {
    OptsHandler_ptr opts = options_of(env);
    auto mgr = (AbstractionMgr_ptr)BrannocEnv_get_value(env, ABSTRACTION_MGR);
    struct TypeRow {
        const char* engine;
        int partitioning; // -1 untouched
        int input_mask;
    };
    // One row per type code, in the order of ABS_TYPE_NAMES. Type 2 (bdd) gives hybrid with
    // partitioning off, type 3 (bddarray) hybrid with it on. The bdd engine alone takes a BDD
    // input, matching the dispatch, which reaches it through
    // Abstraction_overapprox_bddfsm_from_bddfsm.
    static const TypeRow rows[] = {{"zent", -1, ABSTRACTION_INPUT_SEXP},
                                   {"bdd", -1, ABSTRACTION_INPUT_BDD},
                                   {"hybrid", 0, ABSTRACTION_INPUT_SEXP},
                                   {"hybrid", 1, ABSTRACTION_INPUT_SEXP},
                                   {"structural", -1, ABSTRACTION_INPUT_SEXP}};
    if (config.type >= 0 && config.type < 5) {
        const TypeRow& row = rows[config.type];
        OptsHandler_set_enum_option_value(opts, ABSTRACTION_ENGINE, row.engine);
        if (row.partitioning >= 0) {
            OptsHandler_set_bool_option_value(opts, "qe.hybrid.partitioning_enabled",
                                              row.partitioning == 1);
        }
        AbstractionMgr_set_input_mask(mgr, row.input_mask);
    }
    if (config.dagostino >= 0) {
        OptsHandler_set_bool_option_value(opts, "qe.hybrid.dagostino_enabled",
                                          config.dagostino == 1);
    }
    // One field carries both the switch and the limit: -1 changes nothing, 0 switches the
    // threshold off and keeps the stored limit, and 500 switches it on with a limit of 500.
    if (config.threshold >= 0) {
        OptsHandler_set_bool_option_value(opts, "qe.hybrid.threshold_enabled",
                                          config.threshold > 0);
        if (config.threshold > 0) {
            OptsHandler_set_int_option_value(opts, "qe.hybrid.threshold_value", config.threshold);
        }
    }
    if (config.backjumping >= 0) {
        OptsHandler_set_bool_option_value(opts, "qe.hybrid.backjumping_enabled",
                                          config.backjumping == 1);
    }
    // Starts from the current mask, so an output set to -1 keeps its bit. With bdd_output 1,
    // sexp_output -1 and boolsexp_output 0, the BDD bit is set, the SEXP bit stays and the
    // BOOLSEXP bit is cleared.
    int mask = AbstractionMgr_get_output_mask(mgr);
    const int settings[] = {config.bdd_output, config.sexp_output, config.boolsexp_output};
    const int bits[] = {ABSTRACTION_OUTPUT_BDD, ABSTRACTION_OUTPUT_SEXP,
                        ABSTRACTION_OUTPUT_BOOLSEXP};
    for (int i = 0; i < 3; ++i) {
        if (settings[i] >= 0) {
            mask = settings[i] == 1 ? (mask | bits[i]) : (mask & ~bits[i]);
        }
    }
    AbstractionMgr_set_output_mask(mgr, mask);
    return 0;
}

int Abstraction_print_config(BrannocEnv_ptr env) {
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    auto mgr = (AbstractionMgr_ptr)BrannocEnv_get_value(env, ABSTRACTION_MGR);
    AbstractionOpts options = Abstraction_get_opts(options_of(env));
    const char* type = nullptr;
    switch (options.engine) {
    case ABSTRACTION_ENGINE_BDD:
        // Reverses the rows table: the bdd engine is printed as bool, and hybrid as bddarray or
        // bdd by its partitioning flag, so the printed type is a name AbsType_str_to_enum accepts.
        type = "bool";
        break;
    case ABSTRACTION_ENGINE_ZENT:
        type = "zent";
        break;
    case ABSTRACTION_ENGINE_HYBRID:
        type = options.hybrid.partitioning_enabled ? "bddarray" : "bdd";
        break;
    case ABSTRACTION_ENGINE_STRUCTURAL:
        type = "structural";
        break;
    default:
        INVALID_CODE(env);
    }
    const char* input = nullptr;
    // The input mask has to equal exactly one of the three values; a combination of bits ends in
    // the default branch. The output mask below may hold several bits, so each is tested on its
    // own.
    switch (AbstractionMgr_get_input_mask(mgr)) {
    case ABSTRACTION_INPUT_SEXP:
        input = "sexp";
        break;
    case ABSTRACTION_INPUT_BOOLSEXP:
        input = "boolsexp";
        break;
    case ABSTRACTION_INPUT_BDD:
        input = "bdd";
        break;
    default:
        INVALID_CODE(env);
    }
    int mask = AbstractionMgr_get_output_mask(mgr);
    StreamMgr_print_output(streams, "Type: %s\n", type);
    StreamMgr_print_output(streams, "Input: %s\n", input);
    StreamMgr_print_output(streams, "Output:\n");
    StreamMgr_print_output(streams, "  %s : %s \n", "bdd",
                           on_off((mask & ABSTRACTION_OUTPUT_BDD) != 0));
    StreamMgr_print_output(streams, "  %s : %s\n", "sexp",
                           on_off((mask & ABSTRACTION_OUTPUT_SEXP) != 0));
    StreamMgr_print_output(streams, "  %s : %s\n", "boolsexp",
                           on_off((mask & ABSTRACTION_OUTPUT_BOOLSEXP) != 0));
    StreamMgr_print_output(streams, "D'Agostino optimization: %s\n",
                           on_off(options.hybrid.dagostino_enabled));
    if (options.hybrid.threshold_enabled) {
        StreamMgr_print_output(streams, "Threshold: %s (limit = %d)\n", "on",
                               (int)options.hybrid.threshold_value);
    } else {
        StreamMgr_print_output(streams, "Threshold: %s\n", "off");
    }
    StreamMgr_print_output(streams, "Backjumping: %s\n", on_off(options.hybrid.backjumping_enabled));
    return 0;
}

BddFsm_ptr Abstraction_overapprox_bddfsm_from_sexpfsm(BrannocEnv_ptr concrete,
                                                      BrannocEnv_ptr abstract,
                                                      BiMap_ptr predicates, NodeList_ptr mirrors,
                                                      SexpFsm_ptr fsm, AbstractionOpts options) {
    MakeTimer timer(concrete);
    switch (options.engine) {
    case ABSTRACTION_ENGINE_HYBRID:
        // The address must be that of the settings the chosen entry casts back to: hybrid_entry
        // reads a QeHybridOpts through the untyped pointer. It points into the by-value parameter,
        // so an engine must not keep it after returning.
        return ENTRY_POINT(engines(), Abstraction_Hybrid_bddfsm_from_sexpfsm)(
            concrete, abstract, predicates, mirrors, fsm, &options.hybrid);
    case ABSTRACTION_ENGINE_STRUCTURAL:
        return ENTRY_POINT(engines(), Abstraction_Structural_bddfsm_from_sexpfsm)(
            concrete, abstract, predicates, mirrors, fsm, &options.structural);
    case ABSTRACTION_ENGINE_ZENT:
        return ENTRY_POINT(engines(), Abstraction_Zent_bddfsm_from_sexpfsm)(
            concrete, abstract, predicates, mirrors, fsm, &options.zent);
    default:
        INVALID_CODE(concrete);
    }
}

BddFsm_ptr Abstraction_overapprox_bddfsm_from_bddfsm(BrannocEnv_ptr concrete,
                                                     BrannocEnv_ptr abstract, BiMap_ptr predicates,
                                                     NodeList_ptr mirrors, BddFsm_ptr fsm,
                                                     AbstractionOpts options) {
    MakeTimer timer(concrete);
    // Only the bdd engine has an entry for BDD machines, just as it is the one engine without a
    // case in the function above.
    if (options.engine != ABSTRACTION_ENGINE_BDD) {
        INVALID_CODE(concrete);
    }
    return ENTRY_POINT(engines(), Abstraction_Bdd_bddfsm_from_bddfsm)(concrete, abstract,
                                                                      predicates, mirrors, fsm);
}

// Takes and returns an expression; where an engine produces a BDD, abstract_bdd_to_expr converts
// and releases it.
node_ptr Abstraction_overapprox_expr_from_expr(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                               BiMap_ptr predicates, NodeList_ptr mirrors,
                                               node_ptr expr, AbstractionExprOpts options) {
    switch (options.engine) {
    case ABSTRACTION_ENGINE_ZENT:
        return ENTRY_POINT(engines(), Abstraction_Zent_expr_from_expr)(
            concrete, abstract, predicates, mirrors, expr, &options.zent);
    case ABSTRACTION_ENGINE_BDD: {
        // Builder and encoder are the concrete ones, since expr is over concrete variables; the
        // resulting BDD belongs to the abstract environment.
        auto builder = (FsmBuilder_ptr)BrannocEnv_get_value(concrete, ENV_FSM_BUILDER);
        auto enc = (BddEnc_ptr)BrannocEnv_get_value(concrete, ENV_BDD_ENCODER);
        ClusterList_ptr clusters = FsmBuilder_clusterize_expr(builder, enc, expr);
        bdd_ptr bdd = nullptr;
        // The cluster list is owned here and has to be destroyed on both paths, once the engine
        // has finished with it; the rethrow passes the error on unchanged.
        try {
            bdd = ENTRY_POINT(engines(), Abstraction_Bdd_bdd_from_clusterlist)(
                concrete, abstract, predicates, mirrors, clusters);
        } catch (...) {
            ClusterList_destroy(clusters);
            throw;
        }
        ClusterList_destroy(clusters);
        return abstract_bdd_to_expr(abstract, bdd);
    }
    case ABSTRACTION_ENGINE_HYBRID: {
        bdd_ptr bdd = ENTRY_POINT(engines(), Abstraction_Hybrid_bdd_from_expr)(
            concrete, abstract, predicates, mirrors, expr, &options.hybrid);
        // Null has to be caught before the conversion below, which needs a real BDD. Since the
        // hybrid entry gives null for each expression, a request with this engine leads to this
        // error.
        if (bdd == nullptr) {
            ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(concrete, ENV_ERROR_MANAGER),
                            "expression abstraction is not supported by the hybrid engine\n");
        }
        return abstract_bdd_to_expr(abstract, bdd);
    }
    default:
        INVALID_CODE(concrete);
    }
}

void Abstraction_print_benchmark(BrannocEnv_ptr env, FILE* out) {
    // Needs the timer made by Abstraction_init, so it has to run before Abstraction_quit removes
    // it.
    Qe_utils_print_timer(env, ABSTRACTION_TIMER_MAKE, out);
}

void Abstraction_Zent_print_benchmark(BrannocEnv_ptr env, FILE* out) {
    Qe_utils_print_mtimer_snapshot(env, ABSTRACTION_ZENT_MTIMER_INIT_CUBES, out);
    Qe_utils_print_mtimer_snapshot(env, ABSTRACTION_ZENT_MTIMER_TRANS_CUBES, out);
}

void Abstraction_Hybrid_print_benchmark(BrannocEnv_ptr env, FILE* out) {
    Qe_utils_print_timer(env, ABSTRACTION_HYBRID_BA2BDD, out);
    Qe_utils_print_timer(env, ABSTRACTION_HYBRID_QE, out);
}

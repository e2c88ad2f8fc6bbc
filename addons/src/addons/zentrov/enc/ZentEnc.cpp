/*
 * Keeps a solver environment in step with the symbol table, with one solver variable for each
 * encoded variable and time. Committing a layer selects its encodable variables, declares them up
 * to the current maximum time and remembers them, so that raising the maximum later declares the
 * same variables for the new times. Two indexes over a pair of parallel arrays lead from a timed
 * variable to its term and back. Assertions, solving and backtracking work on the same
 * environment, and solver failures are turned into library errors. Determinisation layers are
 * opened, filled and committed in that order, and are removed with the encoder.
 */
#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"

#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const SOURCE = "addons/src/addons/zentrov/enc/ZentEnc";

OptsHandler_ptr opts_of(const ZentEnc_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_OPTS_HANDLER);
}

Logger_ptr logger_of(const ZentEnc_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_LOGGER);
}

MasterPrinter_ptr printer_of(BrannocEnv_ptr env) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
}

NodeMgr_ptr nodes_of(const ZentEnc_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_NODE_MGR);
}

bool verbose_ge(const ZentEnc_ptr self, int level) {
    return opt_verbose_level_ge(opts_of(self), level);
}

// Positions count from 0, while the indexes store them one higher; callers subtract 1 first. The
// array holds the bare pointer of a term, which is wrapped again here.
zent_term term_at(const ZentEnc_ptr self, int position) {
    zent_term t;
    t.repr = array_fetch(void*, self->terms, position);
    return t;
}

std::string printed(BrannocEnv_ptr env, node_ptr n) {
    char* text = sprint_node(printer_of(env), n);
    std::string result = text != nullptr ? text : "";
    free(text);
    return result;
}

// NodeMgr_find_node gives the same node for the same variable and time, so the result can serve as
// a key that is compared by pointer.
node_ptr timed_key(const ZentEnc_ptr self, node_ptr var, int time) {
    return NodeMgr_find_node(
        nodes_of(self), ATTIME, var,
        NodeMgr_find_node(nodes_of(self), NUMBER, NODE_FROM_INT(time), nullptr));
}

// Maps each time of a frozen variable to 0 when the optimisation is on: asking for times 0, 3 and
// 7 leads to the same solver variable. Declaration and lookup must both go through this, or a
// lookup would miss what was declared.
int frozen_time(const ZentEnc_ptr self, node_ptr var, int time) {
    if (self->frozen_var_optimization &&
        SymbTable_is_symbol_frozen_var(zent_enc_symb_table(self), var)) {
        return 0;
    }
    return time;
}

void append_unique(NodeList_ptr list, node_ptr n) {
    if (!NodeList_belongs_to(list, n)) {
        NodeList_append(list, n);
    }
}

void append_bits(const ZentEnc_ptr self, NodeList_ptr result, node_ptr var) {
    NodeList_ptr bits = BoolEnc_get_var_bits(self->bool_enc, var);
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        append_unique(result, NodeList_get_elem_at(bits, it));
    }
    NodeList_destroy(bits);
}

// The caller owns the returned list and has to destroy it.
NodeList_ptr layer_vars(SymbLayer_ptr layer) {
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_VAR);
    return SymbLayer_iter_to_list(layer, iter);
}

// Does nothing while max_time is still -1. Variables that already exist at some time are found
// again and not declared twice.
void declare_vars_at_all_times(ZentEnc_ptr self, NodeList_ptr vars) {
    for (int t = 0; t <= self->max_time; ++t) {
        for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            zent_enc_declare_var_at_time(self, NodeList_get_elem_at(vars, it), t);
        }
    }
}

void zent_enc_finalize(Object_ptr object, void* arg) {
    (void)arg;
    zent_enc_deinit(ZENT_ENC(object));
    MMfree(object);
}

} // namespace

BrannocEnv_ptr zent_enc_lib_env(const ZentEnc_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

SymbTable_ptr zent_enc_symb_table(const ZentEnc_ptr self) {
    return BaseEnc_get_symb_table(BASE_ENC(self));
}

void zent_enc_internal_error(const ZentEnc_ptr self, const char* fmt, ...) {
    // A solver call may have failed because memory ran out; that is then raised as such instead of
    // the given message.
    ZentEnc_fail_when_out_of_memory();
    va_list args;
    va_start(args, fmt);
    // Measuring the text uses up an argument list, so it works on a copy and the original is left
    // for the real printing.
    va_list copy;
    va_copy(copy, args);
    int size = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // The extra character is room for the terminating null, which the resize below cuts off again.
    // A negative size, meaning a formatting failure, ends as an empty text.
    std::string text((size_t)(size > 0 ? size : 0) + 1, '\0');
    vsnprintf(&text[0], text.size(), fmt, args);
    va_end(args);
    text.resize((size_t)(size > 0 ? size : 0));
    // The finished text is passed as an argument to %s, so a percent sign inside a variable name
    // is not read as a format.
    ErrorMgr_internal_error(
        (ErrorMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_ERROR_MANAGER), "%s",
        text.c_str());
}

// The lookups use lib, and members are initialised in the order of their declaration, so lib must
// stay declared ahead of them in the class.
ZentEncServices::ZentEncServices(ZentEnc_ptr enc)
    : self(enc), lib(zent_enc_lib_env(enc)), st(zent_enc_symb_table(enc)),
      nodes((NodeMgr_ptr)BrannocEnv_get_value(lib, ENV_NODE_MGR)),
      exprs((ExprMgr_ptr)BrannocEnv_get_value(lib, ENV_EXPR_MANAGER)),
      errors((ErrorMgr_ptr)BrannocEnv_get_value(lib, ENV_ERROR_MANAGER)),
      streams((StreamMgr_ptr)BrannocEnv_get_value(lib, ENV_STREAM_MANAGER)),
      printer((MasterPrinter_ptr)BrannocEnv_get_value(lib, ENV_WFF_PRINTER)),
      opts((OptsHandler_ptr)BrannocEnv_get_value(lib, ENV_OPTS_HANDLER)), env(enc->env) {}

SymbType_ptr ZentEncServices::type_of(node_ptr e) const {
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, nullptr);
}

// Only prints a message; the caller goes on to build the array type. Type number 0 is the one
// zent_enc_get_zent_type uses for Booleans.
void zent_enc_warn_boolean_elements(ZentEnc_ptr self, zent_type element) {
    if (zent_type_to_enum(self->env, element) == 0) {
        auto streams =
            (StreamMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_STREAM_MANAGER);
        StreamMgr_print_error(streams, "Boolean as element type for an array is not "
                                       "support, use word[1] instead\n");
    }
}

// Creation and destruction

ZentEnc_ptr ZentEnc_create(BddEnc_ptr bdd_enc, bool frozen_var_optimization) {
    return ZentEnc_create_ext(bdd_enc, false, frozen_var_optimization, nullptr);
}

ZentEnc_ptr ZentEnc_create_ext(BddEnc_ptr bdd_enc, bool interpolation, bool frozen_var_optimization,
                               const char* const (*pairs)[2]) {
    auto self = (ZentEnc_ptr)MMalloc(sizeof(ZentEnc));
    memset((void*)self, 0, sizeof(ZentEnc));
    zent_enc_init(self, bdd_enc, interpolation, frozen_var_optimization, pairs);
    return self;
}

// Goes through the object's finaliser, so an encoder built on top of this one is torn down by the
// finaliser it has installed.
void ZentEnc_destroy(ZentEnc_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// The base part is initialised first, because the symbol table, options and logger used further
// down are reached through it. All solver options must be set before the environment is created
// from the configuration.
void zent_enc_init(ZentEnc_ptr self, BddEnc_ptr bdd_enc, bool interpolation,
                   bool frozen_var_optimization, const char* const (*pairs)[2]) {
    self->bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc));
    bool_enc_client_init(BOOL_ENC_CLIENT(self), BaseEnc_get_symb_table(BASE_ENC(bdd_enc)),
                         self->bool_enc);

    self->config = zent_create_config();
    zent_set_option(self->config, "theory.bv.enabled", "true");
    zent_set_option(self->config, "model_generation", "true");
    // The requested file name is cleared once used, so one request gives one traced encoder and
    // the next encoder does not write to the same file.
    const char* trace = zent_get_tracing_filename();
    if (trace != nullptr) {
        zent_set_option(self->config, "debug.api_call_trace", "1");
        zent_set_option(self->config, "debug.api_call_trace_filename", trace);
        zent_set_tracing_filename(nullptr);
    }
    zent_set_option(self->config, "theory.la.pure_equality_filtering", "true");
    zent_set_option(self->config, "preprocessor.simplification", "1");
    // No fixed trace file in a shared directory: an encoder traces only on request.
    if (interpolation) {
        zent_set_option(self->config, "interpolation", "true");
    }
    // The list ends at the first pair with a null name; a null list means no further options.
    // These settings come after the fixed ones above.
    for (int i = 0; pairs != nullptr && pairs[i][0] != nullptr; ++i) {
        zent_set_option(self->config, pairs[i][0], pairs[i][1]);
    }

    self->env = zent_create_env(self->config);
    self->bdd_enc = bdd_enc;
    // -1 stands for no time allocated yet, so the first time to be declared is max_time + 1 = 0.
    self->max_time = -1;
    self->backtrack_depth = 0;
    self->encoded_vars = NodeList_create();

    // ZentEnc_reset_assertions adds the same theories again; the two lists have to be changed
    // together.
    zent_add_theory(self->env, 0);
    zent_add_theory(self->env, 5);
    zent_add_theory(self->env, 3);

    self->timed_var_index = new_assoc();
    self->term_index = new_assoc();
    self->terms = array_alloc(void*, 1);
    self->timed_vars = array_alloc(node_ptr, 1);

    // These replace what the base initialisation set up, so they must come after it. Committing or
    // removing a layer through the general encoder interface then reaches the functions below.
    OBJECT(self)->finalize = zent_enc_finalize;
    BASE_ENC(self)->commit_layer = zent_enc_commit_layer;
    BASE_ENC(self)->remove_layer = zent_enc_remove_layer;

    OptsHandler_ptr opts = opts_of(self);
    // Without a registered option native words are on. The value is read once, so a later change
    // of the option does not affect this encoder.
    self->native_word_support =
        OptsHandler_is_option_registered(opts, "zent_native_word_support")
            ? OptsHandler_get_bool_option_value(opts, "zent_native_word_support")
            : true;
    if (verbose_ge(self, 5)) {
        Logger_log(logger_of(self), "Native word support is %s\n",
                   self->native_word_support ? "enabled" : "disabled");
    }

    self->det_layer = nullptr;
    self->det_layers = Slist_create();
    self->encoding_memo = new_assoc();
    self->decoding_memo = new_assoc();
    self->function_decls = new_assoc();
    self->function_norm_memo = new_assoc();
    self->frozen_var_optimization = frozen_var_optimization;
    self->branch_depth = 0;
}

// Layers are removed while the lists and tables are still alive, because removing one calls
// zent_enc_remove_layer, which works on encoded_vars and asks the Boolean encoder about variables.
void zent_enc_deinit(ZentEnc_ptr self) {
    SymbTable_ptr st = zent_enc_symb_table(self);
    while (!Slist_is_empty(self->det_layers)) {
        auto layer = (SymbLayer_ptr)Slist_pop(self->det_layers);
        const char* name = SymbLayer_get_name(layer);
        if (BaseEnc_layer_occurs(BASE_ENC(self), name)) {
            BaseEnc_remove_layer(BASE_ENC(self), name);
        }
        if (BaseEnc_layer_occurs(BASE_ENC(self->bool_enc), name)) {
            BaseEnc_remove_layer(BASE_ENC(self->bool_enc), name);
        }
        // The symbol table gives up the layer last: both encoders are told by name, the name
        // belongs to the layer, and zent_enc_remove_layer still looks it up there.
        SymbTable_remove_layer(st, layer);
    }
    Slist_destroy(self->det_layers);
    // A layer that is still open was not committed to either encoder, so the symbol table alone
    // has to drop it.
    if (self->det_layer != nullptr) {
        SymbTable_remove_layer(st, self->det_layer);
        self->det_layer = nullptr;
    }

    free_assoc(self->encoding_memo);
    free_assoc(self->decoding_memo);
    array_free(self->timed_vars);
    array_free(self->terms);
    free_assoc(self->term_index);
    free_assoc(self->timed_var_index);

    NodeMgr_ptr nodes = nodes_of(self);
    // Each value is a heap cell allocated by zent_enc_commit_layer. The list of keys is freed node
    // by node, so the next link is read before its node goes.
    for (node_ptr keys = assoc_get_keys(self->function_decls, nodes, true); keys != nullptr;) {
        free(find_assoc(self->function_decls, car(keys)));
        node_ptr next = cdr(keys);
        NodeMgr_free_node(nodes, keys);
        keys = next;
    }
    free_assoc(self->function_decls);
    free_assoc(self->function_norm_memo);

    NodeList_destroy(self->encoded_vars);

    zent_destroy_env(self->env);
    zent_destroy_config(self->config);

    // The base part goes last, since the symbol table and the node manager used above are found
    // through it.
    bool_enc_client_deinit(BOOL_ENC_CLIENT(self));
}

// Accessors

zent_env ZentEnc_get_environment(const ZentEnc_ptr self) {
    return self->env;
}
BddEnc_ptr ZentEnc_get_bdd_enc(const ZentEnc_ptr self) {
    return self->bdd_enc;
}
// Changes the flag alone. Variables declared so far stay as they are, so set it before the first
// layer is committed; otherwise some words may be declared whole and others as bits.
void ZentEnc_set_native_word_support(ZentEnc_ptr self, bool flag) {
    self->native_word_support = flag;
}
bool ZentEnc_get_native_word_support(const ZentEnc_ptr self) {
    return self->native_word_support;
}
bool ZentEnc_get_frozen_var_optimization(const ZentEnc_ptr self) {
    return self->frozen_var_optimization;
}
int ZentEnc_get_backtrack_count(const ZentEnc_ptr self) {
    return self->backtrack_depth;
}

// Solving

int ZentEnc_push_backtrack_point(ZentEnc_ptr self) {
    if (verbose_ge(self, 5)) {
        Logger_log(logger_of(self), "ZentEnc: saving backtrack point (depth = %d)\n",
                   self->backtrack_depth);
    }
    int result = zent_push_backtrack_point(self->env);
    // The depth is counted here as well as in the solver, so that a pop without a matching push
    // can be refused. The returned value is the solver's own status.
    self->backtrack_depth += 1;
    return result;
}

void ZentEnc_pop_backtrack_point(ZentEnc_ptr self) {
    // Refused before the depth changes, so that a caller's handler finds the encoder intact.
    if (self->backtrack_depth <= 0) {
        zent_enc_internal_error(self, "%s:%d:%s: no backtrack point to restore", SOURCE, __LINE__,
                                "ZentEnc_pop_backtrack_point");
    }
    self->backtrack_depth -= 1;
    zent_pop_backtrack_point(self->env);
    if (verbose_ge(self, 5)) {
        Logger_log(logger_of(self), "ZentEnc: restoring backtrack point (depth = %d)\n",
                   self->backtrack_depth);
    }
}

namespace {

// Has the form the solver expects of a termination test: a plain function with an untyped
// argument, where 1 asks the search to stop.
int deadline_passed(void* errors) {
    return ErrorMgr_deadline_passed((ErrorMgr_ptr)errors) ? 1 : 0;
}

ErrorMgr_ptr errors_of_encoder(const ZentEnc_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_ERROR_MANAGER);
}

} // namespace

// Call it before ZentEnc_solve. A search stopped by this test comes back as unknown, and
// ZentEnc_solve then reports the passed deadline.
void ZentEnc_stop_at_deadline(ZentEnc_ptr self) {
    ErrorMgr_ptr errors = errors_of_encoder(self);
    // Without a deadline any termination test already installed stays.
    if (ErrorMgr_get_deadline(errors) < 0.0) {
        return;
    }
    zent_set_termination_test(self->env, deadline_passed, errors);
}

void ZentEnc_interrupt_when_out_of_time(const ZentEnc_ptr self) {
    ErrorMgr_check_deadline(errors_of_encoder(self));
}

// Needs no encoder, because the solver's failure count is not asked for by environment.
void ZentEnc_fail_when_out_of_memory(void) {
    if (zent_num_memory_failures() != 0) {
        raise_out_of_memory(0);
    }
}

int ZentEnc_solve(ZentEnc_ptr self) {
    zent_result result = zent_solve(self->env);
    // An unknown result is explained in a fixed order: exhausted memory, then a passed deadline,
    // and only then an internal error. Swapping the steps would report a plain timeout as a solver
    // failure.
    if (result == ZENT_UNKNOWN) {
        ZentEnc_fail_when_out_of_memory();
        ZentEnc_interrupt_when_out_of_time(self);
        zent_enc_internal_error(self, "%s:%d:%s: Solver replied UNKNOWN", SOURCE, __LINE__,
                                "ZentEnc_solve");
    }
    return (int)result;
}

// The theories are added again after the reset, and the depth returns to 0 because no backtrack
// point is left. The indexes, the terms and max_time are kept, so variables declared earlier are
// looked up as before. The result is always 0.
int ZentEnc_reset_assertions(ZentEnc_ptr self) {
    zent_reset_env(self->env);
    zent_add_theory(self->env, 0);
    zent_add_theory(self->env, 5);
    zent_add_theory(self->env, 3);
    self->backtrack_depth = 0;
    return 0;
}

// The term's text is allocated by the solver and therefore released with zent_free. The solver's
// status is handed to the caller, who has to test it.
int ZentEnc_assert_expr(ZentEnc_ptr self, node_ptr expr) {
    zent_term term = ZentEnc_expr_to_term(self, expr);
    if (verbose_ge(self, 6)) {
        char* text = zent_term_repr(term);
        Logger_log(logger_of(self), "Asserted term:\n%s\n\n", text != nullptr ? text : "");
        zent_free(text);
    }
    return zent_assert_formula(self->env, term);
}

// Global encoder

void Zent_init_zent_encoding(BrannocEnv_ptr env) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    if (opt_verbose_level_gt(opts, 1)) {
        Logger_log(logger, "\nInitializing global zentrov encoding...\n");
    }
    // The BDD encoder must already be in the environment, with its Boolean layers committed, since
    // the new encoder copies the list of layers at this moment.
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    BrannocEnv_set_or_replace_value(env, ENV_ZENT_ENCODER, zent_bmc_new_encoder(bdd_enc));
    if (opt_verbose_level_gt(opts, 1)) {
        Logger_log(logger, "Global zentrov encoding initialized.\n");
    }
}

ZentEnc_ptr Zent_init_zent_encoding_with_itp_modelgen_proofgen(BrannocEnv_ptr env) {
    // The previous encoder is destroyed before the new one is built, so pointers obtained earlier
    // from Zent_get_zent_encoding are no longer valid.
    Zent_quit_encodings(env);
    static const char* const pairs[][2] = {{"model_generation", "true"},
                                           {"interpolation", "true"},
                                           {"proof_generation", "true"},
                                           {nullptr, nullptr}};
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    ZentEnc_ptr enc = zent_bmc_new_encoder_ext(bdd_enc, true, pairs);
    BrannocEnv_set_or_replace_value(env, ENV_ZENT_ENCODER, enc);
    return enc;
}

// Gives null when no encoder was set up. The environment keeps ownership, so the caller must not
// destroy the result.
ZentEnc_ptr Zent_get_zent_encoding(BrannocEnv_ptr env) {
    if (!BrannocEnv_has_value(env, ENV_ZENT_ENCODER)) {
        return nullptr;
    }
    return (ZentEnc_ptr)BrannocEnv_get_value(env, ENV_ZENT_ENCODER);
}

void Zent_quit_encodings(BrannocEnv_ptr env) {
    if (BrannocEnv_has_value(env, ENV_ZENT_ENCODER)) {
        // The entry leaves the environment before the encoder is destroyed, so a second call finds
        // nothing to do. The node manager and symbol table must still exist, as the teardown uses
        // both.
        auto enc = (ZentEnc_ptr)BrannocEnv_remove_value(env, ENV_ZENT_ENCODER);
        if (enc != nullptr) {
            ZentEnc_destroy(enc);
        }
    }
}

// Types

zent_type zent_enc_get_zent_type(const ZentEnc_ptr self, SymbType_ptr type) {
    zent_env env = self->env;
    if (SymbType_is_boolean(type)) {
        return zent_enum_to_type(env, 0);
    }
    if (SymbType_is_integer(type)) {
        return zent_enum_to_type(env, 2);
    }
    if (SymbType_is_real(type) || SymbType_is_continuous(type)) {
        return zent_enum_to_type(env, 3);
    }
    if (SymbType_is_word(type)) {
        return zent_enum_to_type(env, 5 + SymbType_get_word_width(type));
    }
    bool wordarray = SymbType_is_wordarray(type);
    if (wordarray || SymbType_is_intarray(type)) {
        SymbType_ptr sub =
            wordarray ? SymbType_get_wordarray_subtype(type) : SymbType_get_intarray_subtype(type);
        zent_type element = zent_enc_get_zent_type(self, sub);
        zent_enc_warn_boolean_elements(self, element);
        zent_type index = wordarray
                              ? zent_enum_to_type(env, 5 + SymbType_get_wordarray_awidth(type))
                              : zent_enum_to_type(env, 2);
        return zent_get_array_type(env, index, element);
    }
    zent_enc_internal_error(self, "Wrong type, or not supported type");
}

// Timed variables

char* zent_enc_get_var_name_at_time(BrannocEnv_ptr env, node_ptr var, int time) {
    std::string text = printed(env, var);
    bool quote = false;
    for (char& c : text) {
        // A double quote inside the name would end the quoted form early, so it becomes a colon.
        // That replacement does not by itself cause quoting.
        if (c == '"') {
            c = ':';
        } else if (!(isalnum((unsigned char)c) || c == '_' || c == '.')) {
            quote = true;
        }
    }
    std::string suffix;
    if (time >= 0) {
        suffix = "__AT" + std::to_string(time);
    } else {
        // For negative times a suffix already present in the name is cut off, so x__AT3 with time
        // -1 gives next(x).
        std::string::size_type at = text.find("__AT");
        if (at != std::string::npos) {
            text.erase(at);
        }
    }
    std::string name;
    if (time == -1) {
        name += "next(";
    }
    if (quote) {
        name += "\"";
    }
    name += text + suffix;
    if (quote) {
        name += "\"";
    }
    if (time == -1) {
        name += ")";
    }
    return strdup(name.c_str());
}

// Can be repeated without harm: a variable already known at this time is left alone. A new one is
// entered in four places that must stay in step, namely the terms, the timed variables at the same
// position, and the two indexes that point to that position.
void zent_enc_declare_var_at_time(ZentEnc_ptr self, node_ptr var, int time) {
    time = frozen_time(self, var, time);
    node_ptr key = timed_key(self, var, time);
    BrannocEnv_ptr lib = zent_enc_lib_env(self);
    node_ptr found = find_assoc(self->timed_var_index, key);
    if (found != nullptr) {
        if (verbose_ge(self, 5)) {
            Logger_nlog(logger_of(self), printer_of(lib),
                        "ZentEnc: reusing variable '%N' zentrov id=%d\n", key,
                        (int)zent_term_id(term_at(self, NODE_TO_INT(found) - 1)));
        }
        return;
    }
    char* name = zent_enc_get_var_name_at_time(lib, var, time);
    zent_type type =
        zent_enc_get_zent_type(self, SymbTable_get_var_type(zent_enc_symb_table(self), var));
    zent_decl decl = zent_declare_variable(self->env, name, type);
    zent_term term = zent_make_variable(self->env, decl);
    if (ZENT_ERROR_TERM(term)) {
        // The name is copied so that its buffer can be freed first; the error call does not come
        // back to do it.
        std::string text = name;
        free(name);
        zent_enc_internal_error(self, "ZentEnc: cannot declare variable '%s': %s", text.c_str(),
                                zent_last_error_message(self->env));
    }
    if (verbose_ge(self, 5)) {
        Logger_log(logger_of(self), "ZentEnc: declaring variable '%s' (id = %d)\n", name,
                   (int)zent_term_id(term));
    }
    free(name);
    // Taken before the insertions, so it is the place the new entry will get in both arrays. The
    // indexes store it plus 1, because 0 is the same as null, the answer for a missing key: the
    // first variable has position 0 and index value 1.
    int position = array_n(self->terms);
    array_insert_last(void*, self->terms, term.repr);
    array_insert_last(node_ptr, self->timed_vars, key);
    insert_assoc(self->timed_var_index, key, NODE_FROM_INT(position + 1));
    insert_assoc(self->term_index, NODE_FROM_INT(zent_term_id(term)), NODE_FROM_INT(position + 1));
    if (verbose_ge(self, 5)) {
        Logger_nlog(logger_of(self), printer_of(lib),
                    "ZentEnc: added variable '%N' zentrov id=%d\n", key, (int)zent_term_id(term));
    }
}

int ZentEnc_get_max_time(const ZentEnc_ptr self) {
    return self->max_time;
}

// Declares the missing times only: with a maximum of 1, a request for 4 adds times 2, 3 and 4. A
// request at or below the maximum does nothing, and the maximum does not shrink.
void ZentEnc_allocates_vars_upto_time(ZentEnc_ptr self, int time) {
    for (int t = self->max_time + 1; t <= time; ++t) {
        for (ListIter_ptr it = NodeList_get_first_iter(self->encoded_vars); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            zent_enc_declare_var_at_time(self, NodeList_get_elem_at(self->encoded_vars, it), t);
        }
    }
    if (time > self->max_time) {
        self->max_time = time;
    }
}

// A pure lookup that declares nothing. A variable not declared at this time gives the error term,
// so the caller must test the result, or allocate the times beforehand.
zent_term ZentEnc_term_from_timed_var(const ZentEnc_ptr self, node_ptr var, int time) {
    node_ptr found =
        find_assoc(self->timed_var_index, timed_key(self, var, frozen_time(self, var, time)));
    if (found == nullptr) {
        return zent_error_term;
    }
    return term_at(self, NODE_TO_INT(found) - 1);
}

// The reverse lookup, by term id. A term that is no declared variable gives null and -1. With the
// frozen variable optimisation on, a frozen variable is reported at time 0, whichever time was
// asked for when the term was obtained.
void ZentEnc_timed_var_from_term(const ZentEnc_ptr self, zent_term term, node_ptr* out_var,
                                 int* out_time) {
    *out_var = nullptr;
    *out_time = -1;
    node_ptr found = find_assoc(self->term_index, NODE_FROM_INT(zent_term_id(term)));
    if (found == nullptr) {
        return;
    }
    node_ptr key = array_fetch(node_ptr, self->timed_vars, NODE_TO_INT(found) - 1);
    if (node_get_type(key) == ATTIME) {
        *out_var = car(key);
        *out_time = node_get_int(cdr(key));
    }
}

// The result has max_time + 1 entries, indexed by time, and the caller frees it with free. It is
// null before any time is allocated, and a time without a declared variable holds the error term.
zent_term* ZentEnc_terms_from_untimed_var(const ZentEnc_ptr self, node_ptr var) {
    if (self->max_time < 0) {
        return nullptr;
    }
    auto result = (zent_term*)calloc((size_t)self->max_time + 1, sizeof(zent_term));
    for (int t = self->max_time; t >= 0; --t) {
        node_ptr found = find_assoc(self->timed_var_index, timed_key(self, var, t));
        result[t] = found != nullptr ? term_at(self, NODE_TO_INT(found) - 1) : zent_error_term;
    }
    return result;
}

node_ptr ZentEnc_expr_to_timed_expr(const ZentEnc_ptr self, node_ptr expr, int time) {
    return timed_key(self, expr, time);
}

// Selects what the solver is to see for the given variables, without duplicates; the caller
// destroys the list. With native words a word stands for itself, otherwise for its bits. Infinite
// precision variables, word and integer arrays and variables that are not scalar to the Boolean
// encoder stand for themselves, and the remaining scalars are replaced by their bits.
NodeList_ptr ZentEnc_get_encodable_vars(const ZentEnc_ptr self, NodeList_ptr vars) {
    NodeList_ptr result = NodeList_create();
    SymbTable_ptr st = zent_enc_symb_table(self);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        if (NodeList_belongs_to(result, var)) {
            continue;
        }
        SymbType_ptr type = SymbTable_get_var_type(st, var);
        if (SymbType_is_array(type)) {
            continue;
        }
        // With native words a bit listed on its own is passed over. The bits of a scalar still
        // come in through the scalar itself, and those of a word are covered by the word.
        if (self->native_word_support && BoolEnc_is_var_bit(self->bool_enc, var)) {
            continue;
        }
        if (SymbType_is_word(type)) {
            if (self->native_word_support) {
                // A plain append is enough, because the test at the top of the loop has ruled out
                // that the word is in the list.
                NodeList_append(result, var);
            } else {
                append_bits(self, result, var);
            }
        } else if (SymbType_is_infinite_precision(type) || SymbType_is_intarray(type) ||
                   SymbType_is_wordarray(type) || !BoolEnc_is_var_scalar(self->bool_enc, var)) {
            append_unique(result, var);
        } else {
            append_bits(self, result, var);
        }
    }
    return result;
}

NodeList_ptr ZentEnc_get_encodable_vars_st_iter(const ZentEnc_ptr self, SymbTable_ptr st,
                                                NodeList_ptr symbols) {
    (void)st;
    return ZentEnc_get_encodable_vars(self, symbols);
}

// Layers

void zent_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
    ZentEnc_ptr self = ZENT_ENC(base);
    BrannocEnv_ptr lib = zent_enc_lib_env(self);
    if (verbose_ge(self, 5)) {
        Logger_log(logger_of(self), "ZentEnc committing layer '%s'\n", layer_name);
    }
    // The general bookkeeping records the layer first; the variables and functions are then read
    // from the symbol table by the layer's name.
    base_enc_commit_layer(base, layer_name);
    SymbTable_ptr st = zent_enc_symb_table(self);
    SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);

    NodeList_ptr vars = layer_vars(layer);
    NodeList_ptr encodable = ZentEnc_get_encodable_vars(self, vars);
    NodeList_destroy(vars);
    if (verbose_ge(self, 5)) {
        Logger_ptr logger = logger_of(self);
        Logger_log(logger, "ZentEnc Encodable vars: ");
        for (ListIter_ptr it = NodeList_get_first_iter(encodable); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            Logger_nlog(logger, printer_of(lib), "%N ", NodeList_get_elem_at(encodable, it));
        }
        Logger_log(logger, "\n");
    }
    // Times 0 and 1 exist from the first commit on, so a formula can refer to a current and a next
    // value before any further time is allocated.
    if (self->max_time < 1) {
        self->max_time = 1;
    }
    declare_vars_at_all_times(self, encodable);
    // Remembering the variables is what makes ZentEnc_allocates_vars_upto_time declare them at
    // later times. The union keeps a variable of a recommitted layer from being listed twice.
    NodeList_concat_unique(self->encoded_vars, encodable);
    NodeList_destroy(encodable);

    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_FUNCTION);
    for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
        node_ptr fname = SymbLayer_iter_get_symbol(layer, &iter);
        NFunction_ptr fun = SymbTable_get_function(st, fname);
        if (!NFunction_is_uninterpreted(fun)) {
            auto streams = (StreamMgr_ptr)BrannocEnv_get_value(lib, ENV_STREAM_MANAGER);
            StreamMgr_print_error(streams, "Interpreted functions not supported yet\n");
        }
        bool word_args = SymbType_is_word(NFunction_get_main_type(fun));
        std::string name = printed(lib, fname);
        zent_type result = zent_enc_get_zent_type(self, NFunction_get_return_type(fun));
        NodeList_ptr arg_types = NFunction_get_args(fun);
        std::vector<zent_type> args;
        for (ListIter_ptr it = NodeList_get_first_iter(arg_types); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            auto type = (SymbType_ptr)NodeList_get_elem_at(arg_types, it);
            if (SymbType_is_boolean(type)) {
                // A Boolean argument is declared as a 2-bit word, number 7, when the function's
                // main type is a word, and as an integer otherwise. Terms built for calls have to
                // use the same types.
                args.push_back(word_args ? zent_enum_to_type(self->env, 5 + 2)
                                         : zent_enum_to_type(self->env, 2));
            } else {
                args.push_back(zent_enc_get_zent_type(self, type));
            }
        }
        if (verbose_ge(self, 5)) {
            Logger_log(logger_of(self), "ZentEnc: declaring NFunction '%s'\n", name.c_str());
        }
        // The table stores pointers, so the declaration lives in a heap cell of its own. An older
        // cell for the same function is freed before it is replaced; for a new function that frees
        // null, which has no effect.
        auto cell = (zent_decl*)malloc(sizeof(zent_decl));
        *cell = zent_declare_uif(self->env, name.c_str(), result, (int)args.size(), args.data());
        free(find_assoc(self->function_decls, fname));
        insert_assoc(self->function_decls, fname, (node_ptr)cell);
    }
}

// Stops the layer's variables from being declared at later times. Terms and indexes stay, so
// committing the layer again reuses the solver variables that exist.
void zent_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
    ZentEnc_ptr self = ZENT_ENC(base);
    SymbLayer_ptr layer = SymbTable_get_layer(zent_enc_symb_table(self), layer_name);
    NodeList_ptr vars = layer_vars(layer);
    // The selection is computed anew rather than stored, so the native word flag must be as it was
    // at the commit for the same variables to be found.
    NodeList_ptr encodable = ZentEnc_get_encodable_vars(self, vars);
    NodeList_destroy(vars);
    NodeList_remove_elems(self->encoded_vars, encodable, nullptr, nullptr);
    NodeList_destroy(encodable);
    base_enc_remove_layer(base, layer_name);
}

// Determinisation layers

void zent_enc_reset_det_layers_counter(BrannocEnv_ptr env) {
    // The counter is kept one higher than the number of the next layer, so after this call the
    // first layer is ZENT_determ_000.
    BrannocEnv_set_or_replace_value(env, ENV_ZENT_DET_LAYER_NUM, NODE_FROM_INT(1));
}

// Opens a layer unless one is open already, so it can be called before each use. The counter lives
// in the library environment and is shared by its encoders.
void zent_enc_setup_det_layer(ZentEnc_ptr self) {
    if (self->det_layer != nullptr) {
        return;
    }
    BrannocEnv_ptr lib = zent_enc_lib_env(self);
    SymbTable_ptr st = zent_enc_symb_table(self);
    int n = BrannocEnv_has_value(lib, ENV_ZENT_DET_LAYER_NUM)
                ? NODE_TO_INT((node_ptr)BrannocEnv_get_value(lib, ENV_ZENT_DET_LAYER_NUM)) - 1
                : 1;
    auto name_of = [](int k) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "ZENT_%s_%03d", "determ", k);
        return std::string(buffer);
    };
    std::string name = name_of(n);
    // Numbers whose name is already taken in the symbol table are passed over.
    while (SymbTable_get_layer(st, name.c_str()) != nullptr) {
        n += 1;
        name = name_of(n);
    }
    self->det_layer = SymbTable_create_layer(st, name.c_str(), SYMB_LAYER_POS_DEFAULT);
    // With layer n created the next number is n + 1, stored as n + 2: after layer 0 the counter is
    // 2, which reads back as 1.
    BrannocEnv_set_or_replace_value(lib, ENV_ZENT_DET_LAYER_NUM, NODE_FROM_INT(n + 2));
}

// Needs an open layer. The variables become usable in terms before the layer is committed, and
// they are taken as they are, without the selection of ZentEnc_get_encodable_vars. The later
// commit finds them declared and reuses them.
void zent_enc_declare_det_layer_vars(ZentEnc_ptr self) {
    NodeList_ptr vars = layer_vars(self->det_layer);
    declare_vars_at_all_times(self, vars);
    NodeList_concat_unique(self->encoded_vars, vars);
    NodeList_destroy(vars);
}

void zent_enc_commit_det_layer(ZentEnc_ptr self) {
    SymbLayer_ptr layer = self->det_layer;
    // A layer without variables stays open and is used for the next ones, so empty layers do not
    // pile up.
    if (layer == nullptr || SymbLayer_get_vars_num(layer) == 0) {
        return;
    }
    const char* name = SymbLayer_get_name(layer);
    // The Boolean encoder must know the variables first, because committing to this encoder asks
    // it which of them are scalar and what their bits are.
    BaseEnc_commit_layer(BASE_ENC(self->bool_enc), name);
    BaseEnc_commit_layer(BASE_ENC(self), name);
    // The stack lets zent_enc_deinit remove the layer later. Clearing det_layer makes the next
    // setup open a new one, so a committed layer gets no further variables.
    Slist_push(self->det_layers, layer);
    self->det_layer = nullptr;
}

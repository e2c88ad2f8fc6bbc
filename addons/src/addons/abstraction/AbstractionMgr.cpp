/*
 * Runs predicate abstraction across two library environments that live side by side. Creation
 * starts the abstract one and opens a model layer in its symbol table; predicates and mirrors are
 * then declared in that layer and recorded in two maps. A make closes the layer by committing it
 * to the encoders, has an engine compute a BDD FSM, and publishes that FSM and expression forms of
 * it in the abstract environment. An unmake withdraws them and opens the next layer, so additions
 * and makes alternate. The open layer, the made flag and the published bits carry this state
 * between calls.
 */
#include "addons/src/addons/abstraction/AbstractionMgr.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/compile_pkg.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/dd/dd_pkg.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/parser/smv_parser.h"
#include "core/prop/prop_pkg.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/trace_pkg.h"
#include "core/utils/array.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/wff.h"
#include "quarl/mm.h"

#include <string>

// The concrete environment is borrowed from the caller of create; the abstract one, both maps and
// the cache belong to the manager. Both maps run from the concrete side to the abstract side. The
// input mask is compared as a whole value, while the output mask is tested bit by bit.
struct AbstractionMgr_TAG {
    int input_mask;
    int output_mask;
    BrannocEnv_ptr concrete;
    // Layers opened so far, and so the number in the next layer's name. It only grows, which keeps
    // the names distinct.
    unsigned int layer_count;
    SymbLayer_ptr layer; // the open model layer; null while made
    BrannocEnv_ptr abstract;
    BiMap_ptr predicates;
    BiMap_ptr mirrors;
    // Maps a concrete expression to its abstract result; null until the first result is stored and
    // again after drop_cache.
    hash_ptr cache;
    bool made;
    int published; // the output bits the last make published
};

namespace {

// The cast is unchecked, so T has to be the type that was stored under the key.
template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

SymbTable_ptr symb_table(BrannocEnv_ptr env) {
    return value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
}

ErrorMgr_ptr errors(BrannocEnv_ptr env) {
    return value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
}

// "model" and the counter with at least two digits.
std::string layer_name(unsigned int counter) {
    std::string digits = std::to_string(counter);
    // Sizes are unsigned, so without this test 2 - size would wrap around for three digits or
    // more. A counter of 5 gives "model05", and 123 gives "model123".
    if (digits.size() < 2) {
        digits.insert(0, 2 - digits.size(), '0');
    }
    return "model" + digits;
}

// The first layer is "model00", the next "model01". Layers committed by earlier makes stay in the
// table, so a name cannot be used again; adding each layer to the model class is what lets
// publish_sexp find the variables of them all.
void open_next_layer(AbstractionMgr_ptr self) {
    SymbTable_ptr st = symb_table(self->abstract);
    std::string name = layer_name(self->layer_count);
    self->layer = SymbTable_create_layer(st, name.c_str(), SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(st, name.c_str(), ABSTRACTION_MODEL_CLASS);
    SymbTable_set_default_layers_class_name(st, ABSTRACTION_MODEL_CLASS);
    ++self->layer_count;
}

// Needed after each new predicate or mirror, since the stored results were computed from the
// smaller maps. The pointer is reset so that the next lookup starts a new table.
void drop_cache(AbstractionMgr_ptr self) {
    if (self->cache != nullptr) {
        free_assoc(self->cache);
        self->cache = nullptr;
    }
}

// Callers go straight on to use self->layer, so this check has to come before any declaration.
void require_open_layer(AbstractionMgr_ptr self) {
    if (self->layer == nullptr) {
        ErrorMgr_rpterr(errors(self->concrete),
                        "the abstract model is made: no model layer is open for new predicates "
                        "or mirrors\n");
    }
}

// Removing the entry first means the environment does not keep a pointer to a destroyed object. A
// key without a value is skipped.
template <typename T> void destroy_published(BrannocEnv_ptr env, const char* key, void (*f)(T)) {
    if (BrannocEnv_has_value(env, key)) {
        f((T)BrannocEnv_remove_value(env, key));
    }
}

// Withdraws what the last make published.
void withdraw(AbstractionMgr_ptr self) {
    // Goes by the bits saved at the make, not by output_mask, which may have been changed since.
    // Both expression FSMs were built over the one flat hierarchy, so they are destroyed before
    // it. The hierarchy and the flattener exist when either expression output was published, hence
    // the combined test.
    BrannocEnv_ptr abs = self->abstract;
    if ((self->published & ABSTRACTION_OUTPUT_BOOLSEXP) != 0) {
        destroy_published<BoolSexpFsm_ptr>(abs, ENV_BOOL_FSM, BoolSexpFsm_destroy);
    }
    if ((self->published & ABSTRACTION_OUTPUT_SEXP) != 0) {
        destroy_published<SexpFsm_ptr>(abs, ENV_SEXP_FSM, SexpFsm_destroy);
    }
    if ((self->published & (ABSTRACTION_OUTPUT_SEXP | ABSTRACTION_OUTPUT_BOOLSEXP)) != 0) {
        destroy_published<FlatHierarchy_ptr>(abs, ENV_FLAT_HIERARCHY, FlatHierarchy_destroy);
        CompileFlatten_quit_flattener(abs);
    }
    if ((self->published & ABSTRACTION_OUTPUT_BDD) != 0) {
        destroy_published<BddFsm_ptr>(abs, ENV_BDD_FSM, BddFsm_destroy);
    }
    // Makes a second call do nothing, as when the manager is destroyed after an unmake.
    self->published = 0;
}

// Declares a fresh Boolean variable in the open layer and ties the concrete expression to it.
// Whether it is an input or a state variable is recorded only in the abstract symbol table, where
// abstractionmgr_copy reads it back.
void add_predicate(AbstractionMgr_ptr self, node_ptr expr, const char* name, bool input) {
    require_open_layer(self);
    node_ptr var = abstraction_make_fresh_symbol(symb_table(self->abstract), name);
    SymbType_ptr boolean = SymbTablePkg_boolean_type(self->abstract);
    if (input) {
        SymbLayer_declare_input_var(self->layer, var, boolean);
    } else {
        SymbLayer_declare_state_var(self->layer, var, boolean);
    }
    BiMap_put(self->predicates, expr, var);
    drop_cache(self);
}

// A fresh "p_" name of the concrete table, printed.
std::string generated_name(AbstractionMgr_ptr self) {
    // The name must be free in the concrete table as well, because the BDD engine declares the
    // predicate variables in a temporary layer there. It is passed on as text since a node belongs
    // to one environment.
    node_ptr name = SymbTable_get_fresh_symbol_name(symb_table(self->concrete), "p_");
    char* text = sprint_node(value<MasterPrinter_ptr>(self->concrete, ENV_WFF_PRINTER), name);
    std::string result = text != nullptr ? text : "";
    // The text has been copied into the string by now, so the printer's buffer can go.
    MMfree(text);
    return result;
}

// The abstract BDD FSM by the input mask.
BddFsm_ptr abstract_fsm(AbstractionMgr_ptr self, SexpFsm_ptr sexp_fsm, BddFsm_ptr bdd_fsm,
                        AbstractionOpts options) {
    NodeList_ptr mirrors = BiMap_domain(self->mirrors);
    // Only the FSM chosen here reaches the engine; the other argument is ignored and may be null.
    if (self->input_mask == ABSTRACTION_INPUT_BDD) {
        return Abstraction_overapprox_bddfsm_from_bddfsm(self->concrete, self->abstract,
                                                         self->predicates, mirrors, bdd_fsm,
                                                         options);
    }
    return Abstraction_overapprox_bddfsm_from_sexpfsm(self->concrete, self->abstract,
                                                      self->predicates, mirrors, sexp_fsm, options);
}

// The expression of the BDD, which is released.
node_ptr expr_of(BddEnc_ptr enc, DDMgr_ptr dd, bdd_ptr bdd) {
    // The conversion needs the BDD alive, so it is freed only afterwards. This lets publish_sexp
    // hand over the references it gets from the FSM without keeping them in locals.
    node_ptr expr = BddEnc_bdd_to_expr(enc, bdd);
    bdd_free(dd, bdd);
    return expr;
}

// Rewrites the abstract BDD FSM as expressions over the abstract variables and builds the
// expression FSMs from them. The BDD FSM is only read and stays with the caller.
void publish_sexp(AbstractionMgr_ptr self, BddFsm_ptr fsm) {
    BrannocEnv_ptr abs = self->abstract;
    SymbTable_ptr st = symb_table(abs);
    BddEnc_ptr enc = value<BddEnc_ptr>(abs, ENV_BDD_ENCODER);
    DDMgr_ptr dd = value<DDMgr_ptr>(abs, ENV_DD_MGR);
    // The flattener would enter the concrete model's parsed modules, nodes of the other
    // environment; the abstract model has no modules.
    node_ptr concrete_tree = parsed_tree;
    // The parse tree is a global, so it is hidden just for the flattener's start and put back at
    // once for the concrete model's use.
    parsed_tree = nullptr;
    CompileFlatten_init_flattener(abs);
    parsed_tree = concrete_tree;
    FlatHierarchy_ptr hierarchy = FlatHierarchy_create(st);
    // Asks for all layers of the model class, not just the newest: after an unmake and a second
    // make, the variables of "model00" and "model01" both belong to the model.
    array_t* layers = SymbTable_get_class_layer_names(st, ABSTRACTION_MODEL_CLASS);
    NodeList_ptr vars = SymbTable_get_layers_sf_i_vars(st, layers);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        FlatHierarchy_add_var(hierarchy, NodeList_get_elem_at(vars, it));
    }
    NodeList_destroy(vars);
    // State constraints become the invariant and input constraints the input part. The transition
    // relation is taken as one monolithic BDD, so it becomes a single expression.
    FlatHierarchy_set_init(hierarchy, expr_of(enc, dd, BddFsm_get_init(fsm)));
    FlatHierarchy_set_invar(hierarchy, expr_of(enc, dd, BddFsm_get_state_constraints(fsm)));
    FlatHierarchy_set_input(hierarchy, expr_of(enc, dd, BddFsm_get_input_constraints(fsm)));
    FlatHierarchy_set_trans(hierarchy, expr_of(enc, dd, BddFsm_get_monolithic_trans_bdd(fsm)));
    if ((self->output_mask & ABSTRACTION_OUTPUT_SEXP) != 0) {
        BrannocEnv_set_value(abs, ENV_SEXP_FSM,
                             SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy)));
    }
    if ((self->output_mask & ABSTRACTION_OUTPUT_BOOLSEXP) != 0) {
        SymbLayer_ptr det_layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_BOTTOM);
        BrannocEnv_set_value(
            abs, ENV_BOOL_FSM,
            BoolSexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy), enc, det_layer));
    }
    // Stored once, whichever of the two expression outputs were asked for; withdraw takes it out
    // under the same condition.
    BrannocEnv_set_value(abs, ENV_FLAT_HIERARCHY, hierarchy);
}

// The packages of the abstract environment, in start order; destroy quits them in its own order.
void start_abstract_environment(BrannocEnv_ptr concrete, BrannocEnv_ptr abs) {
    init_string(abs);
    // The error manager, the stream manager and later the logger are the concrete environment's
    // own objects, only lent to this one. Stopping must therefore unhook them rather than destroy
    // them.
    BrannocEnv_set_value(abs, ENV_ERROR_MANAGER, BrannocEnv_get_value(concrete, ENV_ERROR_MANAGER));
    BrannocEnv_set_value(abs, ENV_STREAM_MANAGER,
                         BrannocEnv_get_value(concrete, ENV_STREAM_MANAGER));
    Opt_Pkg_init(abs);
    node_pkg_init(abs);
    WordNumber_init(abs);
    PropPkg_init(abs);
    wff_pkg_init(abs);
    BrannocEnv_set_value(abs, ENV_LOGGER, BrannocEnv_get_value(concrete, ENV_LOGGER));
    Compile_init(abs);
    Dd_init(abs);
    TracePkg_init(abs);
    Enc_init_bool_encoding(abs);
    Enc_init_be_encoding(abs);
    OptsHandler_ptr opts = value<OptsHandler_ptr>(abs, ENV_OPTS_HANDLER);
    // Set before the BDD encoding starts, so that the encoder comes up with this setting. The
    // handler is the abstract environment's, which leaves the concrete options alone.
    set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
    Enc_init_bdd_encoding(abs, get_input_order_file(opts));
    Zent_init_zent_encoding(abs);
}

// Encodings are quit while the symbol table and the DD manager are still up, and the node and
// string packages go near the end. The shared managers stay in place until all the quits are done.
void stop_abstract_environment(BrannocEnv_ptr abs) {
    Zent_quit_encodings(abs);
    Enc_quit_encodings(abs);
    TracePkg_quit(abs);
    PropPkg_quit(abs);
    Compile_quit(abs);
    Dd_quit(abs);
    wff_pkg_quit(abs);
    WordNumber_quit(abs);
    node_pkg_quit(abs);
    Opt_Pkg_deinit(abs);
    quit_string(abs);
    // Shared with the concrete environment.
    BrannocEnv_remove_value(abs, ENV_LOGGER);
    BrannocEnv_remove_value(abs, ENV_STREAM_MANAGER);
    BrannocEnv_remove_value(abs, ENV_ERROR_MANAGER);
}

} // namespace

// The record comes from MMalloc, which runs no constructor: each field has to be assigned here,
// and a member type that needs construction could not simply be added to the struct.
AbstractionMgr_ptr AbstractionMgr_create(BrannocEnv_ptr env) {
    auto self = (AbstractionMgr_ptr)MMalloc(sizeof(AbstractionMgr_TAG));
    self->concrete = env;
    // The new environment's compile package makes its own record.
    cmp_struct_ptr saved = cmps;
    // cmps is a global that belongs to the concrete environment at this point. Clearing it makes
    // the start below work on a separate record, which is released before the saved pointer is put
    // back.
    cmps = nullptr;
    self->abstract = BrannocEnv_create();
    start_abstract_environment(env, self->abstract);
    self->predicates = BiMap_create();
    self->mirrors = BiMap_create();
    self->layer_count = 0;
    self->cache = nullptr;
    // Needs the abstract symbol table and a layer_count of zero, so it follows both.
    open_next_layer(self);
    cmp_struct_quit(cmps);
    cmps = saved;
    self->made = false;
    self->published = 0;
    // By default the model is made from the expression FSM, and all three outputs are published.
    self->input_mask = ABSTRACTION_INPUT_SEXP;
    self->output_mask = ABSTRACTION_OUTPUT_BDD | ABSTRACTION_OUTPUT_SEXP | ABSTRACTION_OUTPUT_BOOLSEXP;
    return self;
}

// Accepts null. The published model is withdrawn while the abstract packages are still running,
// and the environment itself goes last. Lists and maps handed out by the getters end here too.
void AbstractionMgr_destroy(AbstractionMgr_ptr self) {
    if (self == nullptr) {
        return;
    }
    cmp_struct_ptr saved = cmps;
    // Compile_quit releases whatever cmps points to, so a fresh record is put there to spare the
    // concrete environment's.
    cmps = cmp_struct_init();
    withdraw(self);
    drop_cache(self);
    BiMap_destroy(self->mirrors);
    BiMap_destroy(self->predicates);
    stop_abstract_environment(self->abstract);
    BrannocEnv_destroy(self->abstract);
    // The compile package's quit released the record made above.
    cmps = saved;
    MMfree(self);
}

int AbstractionMgr_get_input_mask(AbstractionMgr_ptr self) {
    return self->input_mask;
}

// The value is not checked until a make, which accepts ABSTRACTION_INPUT_BDD or
// ABSTRACTION_INPUT_SEXP and reports anything else, a combination of the two included.
void AbstractionMgr_set_input_mask(AbstractionMgr_ptr self, int mask) {
    self->input_mask = mask;
}

int AbstractionMgr_get_output_mask(AbstractionMgr_ptr self) {
    return self->output_mask;
}

// Takes effect at the next make; a model already published is still withdrawn by the bits it was
// made with.
void AbstractionMgr_set_output_mask(AbstractionMgr_ptr self, int mask) {
    self->output_mask = mask;
}

bool AbstractionMgr_has_predicate(AbstractionMgr_ptr self, node_ptr expr) {
    return BiMap_domain_contains(self->predicates, expr);
}

void AbstractionMgr_add_predicate_with_name(AbstractionMgr_ptr self, node_ptr expr,
                                            const char* name) {
    add_predicate(self, expr, name, false);
}

void AbstractionMgr_add_predicate(AbstractionMgr_ptr self, node_ptr expr) {
    // Checked here, ahead of add_predicate's own check, so that no fresh name is drawn when the
    // layer is closed. The temporary string lives until the call below has returned.
    require_open_layer(self);
    add_predicate(self, expr, generated_name(self).c_str(), false);
}

void AbstractionMgr_add_input_predicate_with_name(AbstractionMgr_ptr self, node_ptr expr,
                                                  const char* name) {
    add_predicate(self, expr, name, true);
}

void AbstractionMgr_add_input_predicate(AbstractionMgr_ptr self, node_ptr expr) {
    require_open_layer(self);
    add_predicate(self, expr, generated_name(self).c_str(), true);
}

node_ptr AbstractionMgr_get_predicate(AbstractionMgr_ptr self, node_ptr var) {
    if (!BiMap_codomain_contains(self->predicates, var)) {
        return nullptr;
    }
    return BiMap_inverse_get(self->predicates, var);
}

bool AbstractionMgr_has_mirror(AbstractionMgr_ptr self, node_ptr var) {
    return BiMap_domain_contains(self->mirrors, var) ||
           BiMap_codomain_contains(self->mirrors, var);
}

// Gives a concrete variable an abstract copy of the same kind. For a BIT node the scalar variable
// it belongs to is declared with its own type; any other node is declared as a Boolean.
void AbstractionMgr_add_mirror(AbstractionMgr_ptr self, node_ptr var) {
    require_open_layer(self);
    BrannocEnv_ptr conc = self->concrete;
    BrannocEnv_ptr abs = self->abstract;
    SymbTable_ptr conc_st = symb_table(conc);
    bool is_bit = node_get_type(var) == BIT;
    node_ptr scalar = is_bit ? car(var) : var;
    node_ptr abs_var = e2e_port_node(conc, abs, scalar);
    SymbType_ptr type = is_bit ? SymbTable_get_var_type(conc_st, scalar)
                               : SymbTablePkg_boolean_type(conc);
    // Several bits may share one scalar. Mirroring bit 0 of x declares the copy of x; for bit 1
    // the name is already taken, so the declaration is skipped and only the new pair is recorded.
    if (SymbLayer_can_declare_var(self->layer, abs_var)) {
        SymbType_ptr abs_type = e2e_port_type(conc, abs, type);
        if (SymbTable_is_symbol_frozen_var(conc_st, scalar)) {
            SymbLayer_declare_frozen_var(self->layer, abs_var, abs_type);
        } else if (SymbTable_is_symbol_state_var(conc_st, scalar)) {
            SymbLayer_declare_state_var(self->layer, abs_var, abs_type);
        } else if (SymbTable_is_symbol_input_var(conc_st, scalar)) {
            SymbLayer_declare_input_var(self->layer, abs_var, abs_type);
        } else {
            // No declaration takes over the ported type on this branch, so it is released before
            // the error.
            SymbType_destroy(abs_type);
            abstraction_invalid_code(conc, __FILE__, __LINE__, __func__);
        }
    }
    node_ptr abs_side = abs_var;
    if (is_bit) {
        // The same bit index is used on both sides: bit 1 of x maps to bit 1 of the copy of x.
        int index = BoolEnc_get_index_from_bit(value<BoolEnc_ptr>(conc, ENV_BOOL_ENCODER), var);
        abs_side = BoolEnc_make_var_bit(value<BoolEnc_ptr>(abs, ENV_BOOL_ENCODER), abs_var, index);
    }
    // The key is the node as given, a bit or a whole variable, because the BDD engine looks for
    // exactly that node when it decides which variables to keep.
    BiMap_put(self->mirrors, var, abs_side);
    drop_cache(self);
}

BrannocEnv_ptr AbstractionMgr_get_abstract_environment(AbstractionMgr_ptr self) {
    return self->abstract;
}

BrannocEnv_ptr AbstractionMgr_get_concrete_environment(AbstractionMgr_ptr self) {
    return self->concrete;
}

// Closes the open layer, computes the abstract FSM and publishes the outputs asked for. Both error
// checks come before the first commit, so a refused call leaves the layer open.
int AbstractionMgr_make_from_fsm(AbstractionMgr_ptr self, SexpFsm_ptr sexp_fsm, BddFsm_ptr bdd_fsm,
                                 AbstractionOpts options) {
    if (self->made) {
        ErrorMgr_rpterr(errors(self->concrete),
                        "the abstract model is made already: unmake it first\n");
    }
    if (self->input_mask != ABSTRACTION_INPUT_BDD && self->input_mask != ABSTRACTION_INPUT_SEXP) {
        abstraction_invalid_code(self->concrete, __FILE__, __LINE__, __func__);
    }
    BrannocEnv_ptr abs = self->abstract;
    // The Boolean encoder is served before the BDD encoder, the order the BDD engine also follows.
    // After these commits the layer takes no more variables, which clearing self->layer records.
    const char* name = SymbLayer_get_name(self->layer);
    BaseEnc_commit_layer(BASE_ENC(BrannocEnv_get_value(abs, ENV_BOOL_ENCODER)), name);
    BaseEnc_commit_layer(BASE_ENC(BrannocEnv_get_value(abs, ENV_BE_ENCODER)), name);
    BaseEnc_commit_layer(BASE_ENC(BrannocEnv_get_value(abs, ENV_BDD_ENCODER)), name);
    BaseEnc_commit_layer(BASE_ENC(BrannocEnv_get_value(abs, ENV_ZENT_ENCODER)), name);
    TraceMgr_register_layer(value<TraceMgr_ptr>(abs, ENV_TRACE_MGR), name);
    self->layer = nullptr;
    BddFsm_ptr fsm = nullptr;
    try {
        fsm = abstract_fsm(self, sexp_fsm, bdd_fsm, options);
    } catch (...) {
        // The committed layer stays; the manager takes new predicates in the next one.
        open_next_layer(self);
        throw;
    }
    // Drops unknown bits, so a mask of 9 counts as 1. With none of the three left, the FSM is
    // computed and destroyed, yet the model counts as made.
    int outputs = self->output_mask & (ABSTRACTION_OUTPUT_BDD | ABSTRACTION_OUTPUT_SEXP |
                                       ABSTRACTION_OUTPUT_BOOLSEXP);
    if ((outputs & (ABSTRACTION_OUTPUT_SEXP | ABSTRACTION_OUTPUT_BOOLSEXP)) != 0) {
        // Reads the BDD FSM, so it has to run before that FSM is destroyed below.
        publish_sexp(self, fsm);
    }
    if ((outputs & ABSTRACTION_OUTPUT_BDD) != 0) {
        // The environment's entry now holds the FSM, and withdraw destroys it later. When the BDD
        // output is not wanted, the FSM served only as the source of the expressions.
        BrannocEnv_set_value(abs, ENV_BDD_FSM, fsm);
    } else {
        BddFsm_destroy(fsm);
    }
    self->published = outputs;
    self->made = true;
    return 0;
}

// An FSM missing from the concrete environment is passed on as null; only the one the input mask
// selects matters.
int AbstractionMgr_make(AbstractionMgr_ptr self, AbstractionOpts options) {
    BrannocEnv_ptr conc = self->concrete;
    auto sexp_fsm = BrannocEnv_has_value(conc, ENV_SEXP_FSM)
                        ? value<SexpFsm_ptr>(conc, ENV_SEXP_FSM)
                        : nullptr;
    auto bdd_fsm =
        BrannocEnv_has_value(conc, ENV_BDD_FSM) ? value<BddFsm_ptr>(conc, ENV_BDD_FSM) : nullptr;
    return AbstractionMgr_make_from_fsm(self, sexp_fsm, bdd_fsm, options);
}

// Does nothing when no model is made, so no layer is opened beside the one already open.
// Predicates, mirrors and committed layers all remain, and the next make works with the old
// entries and any new ones. The cache is kept as well, since the maps have not changed.
int AbstractionMgr_unmake(AbstractionMgr_ptr self) {
    if (!self->made) {
        return 0;
    }
    withdraw(self);
    open_next_layer(self);
    self->made = false;
    return 0;
}

bool AbstractionMgr_has_been_made(AbstractionMgr_ptr self) {
    return self->made;
}

node_ptr AbstractionMgr_get_abstract_expression(AbstractionMgr_ptr self, node_ptr expr,
                                                AbstractionExprOpts options) {
    if (self->cache != nullptr) {
        // Null stands for a miss.
        node_ptr cached = find_assoc(self->cache, expr);
        if (cached != nullptr) {
            return cached;
        }
    }
    node_ptr result =
        Abstraction_overapprox_expr_from_expr(self->concrete, self->abstract, self->predicates,
                                              BiMap_domain(self->mirrors), expr, options);
    // The table is created only after the engine has returned, so an error there leaves no empty
    // table behind.
    if (self->cache == nullptr) {
        self->cache = new_assoc();
    }
    insert_assoc(self->cache, expr, result);
    return result;
}

// Searches the concrete sides only, unlike AbstractionMgr_has_mirror, which accepts either side.
node_ptr AbstractionMgr_get_abstract_variable(AbstractionMgr_ptr self, node_ptr expr) {
    if (BiMap_domain_contains(self->predicates, expr)) {
        return BiMap_get(self->predicates, expr);
    }
    if (BiMap_domain_contains(self->mirrors, expr)) {
        return BiMap_get(self->mirrors, expr);
    }
    return nullptr;
}

NodeList_ptr abstractionmgr_get_predicates(AbstractionMgr_ptr self) {
    return BiMap_domain(self->predicates);
}

NodeList_ptr abstractionmgr_get_mirrors(AbstractionMgr_ptr self) {
    return BiMap_domain(self->mirrors);
}

// This is the live map. An entry put in directly would have no declared variable and would leave
// the cache as it was, so additions belong in the add functions.
BiMap_ptr abstractionmgr_get_predicates_map(AbstractionMgr_ptr self) {
    return self->predicates;
}

BiMap_ptr abstractionmgr_get_mirrors_map(AbstractionMgr_ptr self) {
    return self->mirrors;
}

const char* abstractionmgr_get_current_layer_name(AbstractionMgr_ptr self) {
    return self->layer != nullptr ? SymbLayer_get_name(self->layer) : nullptr;
}

// Works from the two maps alone, so the source may be made or not. The copy starts unmade, with
// the default masks and its own abstract environment.
AbstractionMgr_ptr abstractionmgr_copy(AbstractionMgr_ptr self) {
    AbstractionMgr_ptr copy = AbstractionMgr_create(self->concrete);
    SymbTable_ptr abs_st = symb_table(self->abstract);
    NodeList_ptr preds = BiMap_domain(self->predicates);
    for (ListIter_ptr it = NodeList_get_first_iter(preds); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr pred = NodeList_get_elem_at(preds, it);
        // The map does not say which kind a predicate is, so the kind is read from the variable's
        // declaration in the source's abstract table.
        if (SymbTable_is_symbol_input_var(abs_st, BiMap_get(self->predicates, pred))) {
            AbstractionMgr_add_input_predicate(copy, pred);
        } else {
            AbstractionMgr_add_predicate(copy, pred);
        }
    }
    NodeList_ptr mirrors = BiMap_domain(self->mirrors);
    for (ListIter_ptr it = NodeList_get_first_iter(mirrors); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        AbstractionMgr_add_mirror(copy, NodeList_get_elem_at(mirrors, it));
    }
    return copy;
}

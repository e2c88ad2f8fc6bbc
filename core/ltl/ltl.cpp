// The LTL check by tableau: construction of the product, emptiness test, verdict and
// counterexample.

#include "core/ltl/ltl.h"

#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/ltl/ltl2smv/ltl2smv.h"
#include "core/mc/mc.h"
#include "core/mc/mc_elfwd.h"
#include "core/mc/mc_explain.h"
#include "core/mc/mc_names.h"
#include "core/mc/mc_private.h"
#include "core/mc/mc_trace.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/trace/TraceMgr.h"
#include "core/trans/GenericTrans.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <cstdint>
#include <string>

// Decides an LTL property by searching the product of a tableau and the property's machine for a
// fair path, and keeps the result in one check object. Ltl_CheckLtlSpec drives the normal sequence
// of create, build, check, print and, for a nonempty result, explain. Build fills a private symbol
// table layer and the product machine, check turns that machine into the state set s0 and a
// status, and the counterexample code reads both s0 and spec_formula. The steps must run in this
// order, because each uses fields that the previous one sets. Destruction removes the layer and
// releases what the object owns, after errors too.
typedef struct Ltl_StructCheckLtlSpec_TAG {
    EnvObject __parent__;

    Prop_ptr prop;
    BddFsm_ptr fsm; // the product, owned
    BddEnc_ptr bdd_enc;
    DDMgr_ptr dd;
    SymbTable_ptr symb_table;
    SymbLayer_ptr tableau_layer;
    bdd_ptr s0; // owned
    node_ptr spec_formula;
    Ltl_StructCheckLtlSpec_translator oreg2smv;
    Ltl_StructCheckLtlSpec_translator ltl2smv;
    bool negate_formula;
    bool removed_layer;
    bool do_rewriting;
    Prop_Rewriter_ptr rewriter; // owned
} Ltl_StructCheckLtlSpec;

namespace {

// Symbol table class that the tableau layer joins on creation and leaves in remove_layer.
const char* const ARTIFACTS_CLASS = "Artifacts Class";
// Environment key under which Ltl_spec_to_hierarchy keeps its running tableau number.
const char* const SPEC_COUNTER = "ltl_spec_counter";

BrannocEnv_ptr environment(const Ltl_StructCheckLtlSpec_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}
OptsHandler_ptr options(BrannocEnv_ptr env) {
    return mc_env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}
StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return mc_env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
}
Logger_ptr logger(BrannocEnv_ptr env) {
    return mc_env_value<Logger_ptr>(env, ENV_LOGGER);
}
ErrorMgr_ptr errors(BrannocEnv_ptr env) {
    return mc_env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
}

// Can be called more than once: fail() runs it before leaving and the finalizer runs it again, so
// the flag turns the second call into a no-op. Afterwards tableau_layer is null, so nothing that
// needs the layer, such as projecting a path, may follow.
void remove_layer(Ltl_StructCheckLtlSpec_ptr self) {
    if (self->removed_layer) {
        return;
    }
    // The layer has to leave both encodings before the symbol table drops it. The occurrence tests
    // matter because an error before compose() commits the layer leaves it registered in the
    // symbol table without being in either encoding.
    const char* name = SymbLayer_get_name(self->tableau_layer);
    if (BaseEnc_layer_occurs(BASE_ENC(self->bdd_enc), name)) {
        BaseEnc_remove_layer(BASE_ENC(self->bdd_enc), name);
    }
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->bdd_enc));
    if (BaseEnc_layer_occurs(BASE_ENC(bool_enc), name)) {
        BaseEnc_remove_layer(BASE_ENC(bool_enc), name);
    }
    if (SymbTable_layer_class_exists(self->symb_table, ARTIFACTS_CLASS)) {
        SymbTable_layer_remove_from_class(self->symb_table, name, ARTIFACTS_CLASS);
    }
    SymbTable_remove_layer(self->symb_table, self->tableau_layer);
    self->tableau_layer = nullptr;
    self->removed_layer = true;
}

// Removes the layer, writes the message and leaves with status 1.
[[noreturn]] void fail(Ltl_StructCheckLtlSpec_ptr self, const char* message) {
    BrannocEnv_ptr env = environment(self);
    remove_layer(self);
    StreamMgr_print_error(streams(env), "%s", message);
    ErrorMgr_brannoc_exit(errors(env), 1);
}

// Installed as the object's finalize hook and reached through Object_destroy. The null tests cover
// a check that never got as far as building its product.
void ltl_struct_check_ltl_spec_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (Ltl_StructCheckLtlSpec_ptr)object;
    remove_layer(self);
    if (self->fsm != nullptr) {
        BddFsm_destroy(self->fsm);
    }
    if (self->s0 != nullptr) {
        bdd_free(self->dd, self->s0);
    }
    // After a completed check with rewriting, prop already points to the original property again,
    // so the update is skipped here. If the error came between rewriting and that hand-back, prop
    // still points to the rewritten property and the update runs.
    if (self->rewriter != nullptr) {
        // A check that ended in an error, or that did not rewrite, still hands its (unchanged)
        // verdict back before the rewriter goes.
        if (self->prop != MC_PROP(Prop_Rewriter_get_original_property)(self->rewriter) ||
            !self->do_rewriting) {
            MC_PROP(Prop_Rewriter_update_original_property)(self->rewriter);
        }
        MC_PROP(Prop_Rewriter_destroy)(self->rewriter);
    }
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}

// The property's own scalar machine when it has one, otherwise the one registered in the
// environment.
SexpFsm_ptr scalar_fsm(BrannocEnv_ptr env, Prop_ptr prop) {
    SexpFsm_ptr fsm = MC_PROP(Prop_get_scalar_sexp_fsm)(prop);
    return fsm != nullptr ? fsm : mc_env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM);
}

// The product of the tableau in the hierarchy with the property's machine.
void compose(Ltl_StructCheckLtlSpec_ptr self, FlatHierarchy_ptr out) {
    BrannocEnv_ptr env = environment(self);
    const char* name = SymbLayer_get_name(self->tableau_layer);
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->bdd_enc));
    // The Boolean encoding receives the layer first, since the BDD encoding is a client of it and
    // builds on its variables.
    BaseEnc_commit_layer(BASE_ENC(bool_enc), name);
    BaseEnc_commit_layer(BASE_ENC(self->bdd_enc), name);
    // The model's variables join the tableau's, so that the machine made from this hierarchy
    // ranges over both sets and can be multiplied with the model.
    Set_t vars = FlatHierarchy_get_vars(SexpFsm_get_hierarchy(scalar_fsm(env, self->prop)));
    for (Set_Iterator_t iter = Set_GetFirstIter(vars); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        FlatHierarchy_add_var(out, Set_GetMember(vars, iter));
    }
    BddFsm_ptr model = MC_PROP(Prop_get_bdd_fsm)(self->prop);
    SexpFsm_ptr sexp = SexpFsm_create(out, FlatHierarchy_get_vars(out));
    // The tableau machine is built with the same kind of transition relation as the model.
    TransType type = GenericTrans_get_type(GENERIC_TRANS(BddFsm_get_trans(model)));
    BddFsm_ptr tableau;
    try {
        // The symbolic machine is needed just for this call, so it is destroyed on the normal path
        // and also before an exception travels on.
        tableau = FsmBuilder_create_bdd_fsm_factor(
            mc_env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER), self->bdd_enc, sexp, type);
    } catch (...) {
        SexpFsm_destroy(sexp);
        throw;
    }
    SexpFsm_destroy(sexp);
    // The product is formed in place in the first argument: the tableau machine becomes the
    // product, and the model stays the property's own machine.
    BddFsm_apply_synchronous_product(tableau, model);
    self->fsm = tableau;
}

// Builds the product; false when the construction failed.
bool construct_tableau(Ltl_StructCheckLtlSpec_ptr self) {
    BrannocEnv_ptr env = environment(self);
    ExprMgr_ptr exprs = mc_env_value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    FlatHierarchy_ptr out = FlatHierarchy_create(self->symb_table);
    // Destroys the working hierarchy on every exit, including early returns and exceptions.
    struct OutHeld {
        FlatHierarchy_ptr h;
        ~OutHeld() { FlatHierarchy_destroy(h); }
    } held{out};
    node_ptr formula;
    // With rewriting, prop is switched to the rewritten property until check() switches it back,
    // and its formula is flattened with its DEFINEs expanded. Without rewriting, the core
    // expression is used as it stands.
    if (self->do_rewriting) {
        self->prop = MC_PROP(Prop_Rewriter_rewrite)(self->rewriter);
        formula = Compile_FlattenSexpExpandDefine(
            self->symb_table, MC_PROP(Prop_get_expr_core)(self->prop), nullptr);
    } else {
        formula = MC_PROP(Prop_get_expr_core)(self->prop);
    }
    node_ptr context = nullptr;
    // A formula of the form CONTEXT(c, f) is split, so that the negation below applies to f alone
    // and c goes separately to the flattener.
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        context = car(formula);
        formula = cdr(formula);
    }
    if (self->negate_formula) {
        formula = ExprMgr_not(exprs, formula);
    }
    Ltl_spec_to_hierarchy(env, formula, context, self->oreg2smv, self->tableau_layer, out);
    // LTL properties found here came from the tableau module itself: the first translator left
    // them for a second one.
    node_ptr left = FlatHierarchy_get_ltlspec(out);
    if (left != nullptr) {
        if (self->ltl2smv == nullptr) {
            return false;
        }
        // Starting from TRUE, leftover properties p and q give (TRUE & p) & q, and the negation of
        // that conjunction goes to the second translator. This negation does not depend on
        // negate_formula.
        node_ptr conjunction = ExprMgr_true(exprs);
        for (node_ptr rest = left; rest != nullptr; rest = cdr(rest)) {
            node_ptr spec = car(car(rest));
            node_ptr body = node_get_type(spec) == CONTEXT ? cdr(spec) : spec;
            conjunction = ExprMgr_and(exprs, conjunction, body);
        }
        // The list is detached from the hierarchy before its cells are freed, so the hierarchy
        // does not keep a pointer to freed cells while the second tableau is merged in.
        FlatHierarchy_set_ltlspec(out, nullptr);
        free_list(nodes, left);
        Ltl_spec_to_hierarchy(env, NodeMgr_find_node(nodes, NOT, conjunction, nullptr), nullptr,
                              self->ltl2smv, self->tableau_layer, out);
    }
    Ltl_check_tableau_hierarchy(env, out);
    if (opt_verbose_level_gt(options(env), 0)) {
        Logger_log(logger(env), ".... done\n");
        Logger_log(logger(env), "Creating LTL tableau variables...\n");
    }
    ErrorMgr_ptr errmgr = errors(env);
    ErrorMgr_new_long_jmp(errmgr);
    try {
        compose(self, out);
        ErrorMgr_cancel_long_jmp(errmgr);
    } catch (const BrannocError&) {
        return false;
    }
    return true;
}

void print_prop(BrannocEnv_ptr env, OStream_ptr stream, Prop_ptr prop) {
    print_spec(stream, prop, get_prop_print_method(options(env)));
}

// The path with the tableau variables quantified away from every element.
void project_path(Ltl_StructCheckLtlSpec_ptr self, node_ptr path) {
    // The cube holds the variables of the tableau layer, so this must run while the layer is still
    // in the encoding.
    DdHeld cube(self->dd, BddEnc_get_layer_vars_cube(self->bdd_enc, self->tableau_layer, 15));
    // Works on the list in place: each cell gets the quantified BDD and the reference it held is
    // released. Equal elements stay equal after quantification, so a last state that repeats an
    // earlier one still closes the loop.
    for (node_ptr cell = path; cell != nullptr; cell = cdr(cell)) {
        bdd_ptr element = (bdd_ptr)car(cell);
        setcar(cell, (node_ptr)bdd_forsome(self->dd, element, cube.get()));
        bdd_free(self->dd, element);
    }
}

// The options forward Emerson-Lei sets: the counterexamples stay as they are, since its fair
// states give the lasso too.
const unsigned int ELFWD_OPTIONS = BDD_ELFWD_OPT_FORWARD_SEARCH |
                                   BDD_ELFWD_OPT_LTL_TABLEAU_FORWARD_SEARCH |
                                   BDD_ELFWD_OPT_USE_REACHABLE_STATES;

// Restores the options that forward Emerson-Lei set, on every way out of the check.
class SavedElfwdOptions {
public:
    SavedElfwdOptions(BrannocEnv_ptr env, BddElfwdSavedOptions_ptr saved)
        : env_(env), saved_(saved) {}
    ~SavedElfwdOptions() {
        // Null means that no options were changed, so there is nothing to restore.
        if (saved_ != nullptr) {
            Bdd_elfwd_restore_options(env_, ELFWD_OPTIONS, saved_);
        }
    }
    // Copying is disabled because two copies would restore the same saved options twice.
    SavedElfwdOptions(const SavedElfwdOptions&) = delete;
    SavedElfwdOptions& operator=(const SavedElfwdOptions&) = delete;

private:
    BrannocEnv_ptr env_;
    BddElfwdSavedOptions_ptr saved_;
};

// Owns the check object for one scope, so that its layer, machine and BDDs are released even when
// a step throws.
class CheckHeld {
public:
    explicit CheckHeld(Ltl_StructCheckLtlSpec_ptr check) : check_(check) {}
    ~CheckHeld() { Ltl_StructCheckLtlSpec_destroy(check_); }
    CheckHeld(const CheckHeld&) = delete;
    CheckHeld& operator=(const CheckHeld&) = delete;

private:
    Ltl_StructCheckLtlSpec_ptr check_;
};

} // namespace

void Ltl_CheckLtlSpec(BrannocEnv_ptr env, Prop_ptr prop) {
    FlatHierarchy_ptr hierarchy = mc_env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY);
    // With compassion constraints the check uses the feasible-states fixpoint instead of forward
    // Emerson-Lei, so the options of the latter are left alone.
    bool compassion = hierarchy != nullptr && FlatHierarchy_get_compassion(hierarchy) != nullptr;
    BddElfwdSavedOptions_ptr saved = nullptr;
    if (!compassion && get_oreg_justice_emptiness_bdd_algorithm(options(env)) ==
                           BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD) {
        saved = Bdd_elfwd_check_set_and_save_options(env, ELFWD_OPTIONS);
    }
    // Declared before the check is created, which has two effects: the options are restored even
    // if creation throws, and they are restored after the check is destroyed, since locals are
    // destroyed in reverse order.
    SavedElfwdOptions restore(env, saved);
    Ltl_StructCheckLtlSpec_ptr self = Ltl_StructCheckLtlSpec_create(env, prop);
    CheckHeld held(self);
    // Taken before the tableau's definitions join the symbol table: the machine keeps the list
    // it makes first.
    NodeList_ptr symbols = SexpFsm_get_symbols_list(scalar_fsm(env, prop));
    Ltl_StructCheckLtlSpec_build(self);
    Ltl_StructCheckLtlSpec_check(self);
    Ltl_StructCheckLtlSpec_print_result(self);
    // A nonempty s0 means that the product has a fair path, so the property is false and there is
    // something to demonstrate.
    if (!bdd_is_false(self->dd, self->s0) && opt_counter_examples(options(env))) {
        Ltl_StructCheckLtlSpec_explain(self, symbols);
    }
}

// Sets the defaults: negated formula, rewriting on and no second translator. The setters can
// change these until build() runs. The caller must destroy the result.
Ltl_StructCheckLtlSpec_ptr Ltl_StructCheckLtlSpec_create(BrannocEnv_ptr env, Prop_ptr prop) {
    auto self = (Ltl_StructCheckLtlSpec_ptr)MMalloc(sizeof(Ltl_StructCheckLtlSpec));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = ltl_struct_check_ltl_spec_finalize;
    OptsHandler_ptr opts = options(env);
    self->prop = prop;
    // The memory comes uninitialized, so the owned pointers are nulled before any call that uses
    // the machine or the encoding.
    self->fsm = nullptr;
    self->s0 = nullptr;
    self->spec_formula = nullptr;
    self->oreg2smv = opt_ltl2smv_single_justice(opts) ? ltl2smv_single_justice : ltl2smv;
    self->ltl2smv = nullptr;
    self->negate_formula = true;
    self->removed_layer = false;
    self->do_rewriting = true;
    self->rewriter = nullptr;
    BddFsm_ptr fsm0 = MC_PROP(Prop_compute_ground_bdd_fsm)(env, prop);
    self->bdd_enc = BddFsm_get_bdd_encoding(fsm0);
    self->dd = BddEnc_get_dd_manager(self->bdd_enc);
    self->symb_table = BaseEnc_get_symb_table(BASE_ENC(self->bdd_enc));
    // The empty set stands in until check() replaces it, so that s0 is a valid BDD that can be
    // freed or read at any time after creation.
    self->s0 = bdd_false(self->dd);
    self->tableau_layer =
        SymbTable_create_layer(self->symb_table, nullptr, SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(self->symb_table, SymbLayer_get_name(self->tableau_layer),
                                 ARTIFACTS_CLASS);
    if (!opt_cone_of_influence(opts) && opt_use_reachable_states(opts) &&
        !opt_ltl_tableau_forward_search(opts)) {
        // The call is made for the computation it triggers on the ground machine while no tableau
        // variable exists yet. The returned reference is not needed and is released at once.
        bdd_free(self->dd, BddFsm_get_reachable_states(fsm0));
    }
    // Created whatever do_rewriting will say, since that flag can still be changed. Whether the
    // rewriter rewrites is decided in construct_tableau().
    self->rewriter = MC_PROP(Prop_Rewriter_create)(env, prop, 0, 0, 4, self->bdd_enc);
    return self;
}

void Ltl_StructCheckLtlSpec_destroy(Ltl_StructCheckLtlSpec_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void Ltl_StructCheckLtlSpec_set_oreg2smv(Ltl_StructCheckLtlSpec_ptr self,
                                         Ltl_StructCheckLtlSpec_translator translator) {
    self->oreg2smv = translator;
}

// Takes effect only if called before build().
void Ltl_StructCheckLtlSpec_set_ltl2smv(Ltl_StructCheckLtlSpec_ptr self,
                                        Ltl_StructCheckLtlSpec_translator translator) {
    self->ltl2smv = translator;
}

// With false, the tableau is built for the formula itself, and s0 then describes fair paths that
// satisfy it. check() still sets the status to true when s0 is empty.
void Ltl_StructCheckLtlSpec_set_negate_formula(Ltl_StructCheckLtlSpec_ptr self, bool negate) {
    self->negate_formula = negate;
}

void Ltl_StructCheckLtlSpec_set_do_rewriting(Ltl_StructCheckLtlSpec_ptr self, bool rewrite) {
    self->do_rewriting = rewrite;
}

// Empty before check(). Building a counterexample narrows the set to one picked state, so a caller
// who wants the whole set must read it first.
bdd_ptr Ltl_StructCheckLtlSpec_get_s0(Ltl_StructCheckLtlSpec_ptr self) {
    return self->s0;
}

// Needs the tableau layer to be present, so call it before the check is destroyed. The caller
// frees the result.
bdd_ptr Ltl_StructCheckLtlSpec_get_clean_s0(Ltl_StructCheckLtlSpec_ptr self) {
    DdHeld cube(self->dd, BddEnc_get_layer_vars_cube(self->bdd_enc, self->tableau_layer, 15));
    return bdd_forsome(self->dd, self->s0, cube.get());
}

// Must run once, before check(). On failure it does not return: the layer is removed, a message is
// written and control leaves through the error manager.
void Ltl_StructCheckLtlSpec_build(Ltl_StructCheckLtlSpec_ptr self) {
    BrannocEnv_ptr env = environment(self);
    if (opt_verbose_level_gt(options(env), 0)) {
        Logger_log(logger(env), "evaluating ");
        Logger_log(logger(env), "LTL specification ");
        MC_PROP(Prop_print)(self->prop, Logger_get_ostream(logger(env)),
                            get_prop_print_method(options(env)));
        Logger_log(logger(env), "\n");
    }
    ErrorMgr_ptr errmgr = errors(env);
    bool built;
    ErrorMgr_new_long_jmp(errmgr);
    try {
        built = construct_tableau(self);
        ErrorMgr_cancel_long_jmp(errmgr);
    } catch (const BrannocError&) {
        fail(self, "An error occured during tableau construction.\n");
    }
    // Reached with a value in built, because the handler above ends in fail(), which does not
    // return.
    if (!built) {
        fail(self, "Ltl_CheckLtlSpec: Problems in Tableau generation.\n");
    }
}

// Needs the product from build(). It computes the new set in a local holder, so an error leaves
// self->s0 as it was for the finalizer to free.
void Ltl_StructCheckLtlSpec_check(Ltl_StructCheckLtlSpec_ptr self) {
    BrannocEnv_ptr env = environment(self);
    OptsHandler_ptr opts = options(env);
    DDMgr_ptr dd = self->dd;
    BddFsm_ptr fsm = self->fsm;
    DdHeld s0(dd, nullptr);
    if (FairnessList_is_empty(FAIRNESS_LIST(BddFsm_get_compassion(fsm)))) {
        // The product has no fair state whenever the property holds: only the model's machine
        // without fair states makes the verdict doubtful.
        if (opt_verbose_level_gt(opts, 0)) {
            DdHeld fair(dd, BddFsm_get_fair_states(MC_PROP(Prop_get_bdd_fsm)(self->prop)));
            if (bdd_is_false(dd, fair.get())) {
                ErrorMgr_warning_fsm_fairness_empty(errors(env));
            }
        }
        ErrorMgr_ptr errmgr = errors(env);
        switch (get_oreg_justice_emptiness_bdd_algorithm(opts)) {
        case BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD: {
            NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
            ExprMgr_ptr exprs = mc_env_value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
            // Builds !EG TRUE, which under fairness holds in the states that start no fair path.
            // Storing it also selects the method of the counterexample: with a formula explain()
            // is used, and without one witness() is used.
            self->spec_formula = NodeMgr_find_node(
                nodes, NOT, NodeMgr_find_node(nodes, EG, ExprMgr_true(exprs), nullptr), nullptr);
            if (opt_verbose_level_gt(opts, 2)) {
                // This property exists just to print the formula and is destroyed straight after.
                Prop_ptr temporary =
                    MC_PROP(Prop_create_partial)(env, self->spec_formula, MC_PROP_CTL);
                Logger_log(logger(env), "Checking CTL ");
                print_prop(env, Logger_get_ostream(logger(env)), temporary);
                Logger_log(logger(env), " generated from the tableau.\n");
                MC_PROP(Prop_destroy)(temporary);
            }
            ErrorMgr_new_long_jmp(errmgr);
            try {
                DdHeld s(dd, eval_ctl_spec(fsm, self->bdd_enc, self->spec_formula, nullptr));
                // The complement gives the states with a fair path, and the three conjunctions
                // keep the initial, constraint-satisfying and fair ones. For example, if a and b
                // are initial and only a starts a fair path, the evaluation yields a set with b
                // but not a, and s0 ends as {a}.
                s0.reset(bdd_not(dd, s.get()));
                DdHeld init(dd, BddFsm_get_init(fsm));
                DdHeld constraints(dd, BddFsm_get_state_constraints(fsm));
                DdHeld fair(dd, BddFsm_get_fair_states(fsm));
                s0.reset(bdd_and(dd, s0.get(), init.get()));
                s0.reset(bdd_and(dd, s0.get(), constraints.get()));
                s0.reset(bdd_and(dd, s0.get(), fair.get()));
                ErrorMgr_cancel_long_jmp(errmgr);
            } catch (const BrannocError&) {
                fail(self, "ltl_checkltlspec_el_bwd: Problems in Tableau verification.\n");
            }
            break;
        }
        case BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD:
            ErrorMgr_new_long_jmp(errmgr);
            try {
                // Unlike the backward case, these states are not cut down to initial ones. The set
                // serves as a test for emptiness and as the region where witness() looks for a
                // cycle.
                s0.reset(BddFsm_get_revfair_states(fsm));
                ErrorMgr_cancel_long_jmp(errmgr);
            } catch (const BrannocError&) {
                fail(self, "ltl_checkltlspec_el_fwd: Problems in Tableau verification.\n");
            }
            break;
        default:
            error_unreachable_code();
        }
    } else {
        // With compassion the fixpoint runs directly on the product, and spec_formula stays null,
        // so a counterexample comes from witness().
        s0.reset(feasible(fsm, self->bdd_enc));
    }
    // The old set is released before the holder hands over its reference; take() leaves the holder
    // without a BDD to free.
    bdd_free(dd, self->s0);
    self->s0 = s0.take();
    // The status goes to the property that was checked, which is the rewritten one when rewriting
    // is on. The block below copies it back and points prop at the original, so that the printed
    // line and the trace belong to the property the user wrote.
    MC_PROP(Prop_set_status)(self->prop,
                             bdd_is_false(dd, self->s0) ? MC_PROP_TRUE : MC_PROP_FALSE);
    if (self->do_rewriting) {
        MC_PROP(Prop_Rewriter_update_original_property)(self->rewriter);
        self->prop = MC_PROP(Prop_Rewriter_get_original_property)(self->rewriter);
    }
}

// Reads the status, so check() must have run. Any status other than true prints as false.
void Ltl_StructCheckLtlSpec_print_result(Ltl_StructCheckLtlSpec_ptr self) {
    BrannocEnv_ptr env = environment(self);
    StreamMgr_ptr out = streams(env);
    OStream_ptr stream = StreamMgr_get_output_ostream(out);
    OStream_printf(stream, "-- ");
    print_prop(env, stream, self->prop);
    OStream_printf(stream, MC_PROP(Prop_get_status)(self->prop) == MC_PROP_TRUE ? "is true\n"
                                                                                 : "is false\n");
    StreamMgr_flush_streams(out);
}

// Meant for a nonempty s0. The symbols are those to show in the trace, collected before the
// tableau added its own.
void Ltl_StructCheckLtlSpec_explain(Ltl_StructCheckLtlSpec_ptr self, NodeList_ptr symbols) {
    BrannocEnv_ptr env = environment(self);
    Trace_ptr trace = Ltl_StructCheckLtlSpec_build_counter_example(self, symbols);
    StreamMgr_print_output(streams(env), "-- as demonstrated by the following execution sequence\n");
    TraceMgr_ptr traces = mc_env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    TraceMgr_register_trace(traces, trace);
    // A trace that cannot be printed fails the check; the printing has reported why.
    if (TraceMgr_execute_plugin(traces, nullptr, -1, -1) != 0) {
        // Leaves before the trace is recorded in the property.
        ErrorMgr_long_jmp(errors(env));
    }
    MC_PROP(Prop_set_trace)(self->prop, Trace_get_id(trace));
}

// Expects a nonempty s0 and the tableau layer still in place. It changes the object, since s0
// shrinks to a single state.
Trace_ptr Ltl_StructCheckLtlSpec_build_counter_example(Ltl_StructCheckLtlSpec_ptr self,
                                                       NodeList_ptr symbols) {
    BrannocEnv_ptr env = environment(self);
    DDMgr_ptr dd = self->dd;
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    // A separate reference to the whole set is kept, because s0 is replaced next and witness()
    // needs all the states to find a cycle.
    DdHeld feasible_states(dd, bdd_dup(self->s0));
    bdd_ptr picked = BddEnc_pick_one_state(self->bdd_enc, self->s0);
    bdd_free(dd, self->s0);
    self->s0 = picked;
    node_ptr lasso;
    if (self->spec_formula != nullptr) {
        // The list gets its own reference to the state, as its elements are freed with the path
        // while s0 is freed by the finalizer.
        node_ptr start = NodeMgr_cons(nodes, (node_ptr)bdd_dup(self->s0), nullptr);
        node_ptr explained =
            explain(self->fsm, self->bdd_enc, start, self->spec_formula, nullptr);
        // The explanation comes with the latest state first, and the trace wants time order. When
        // there is no explanation, the path is just the starting state.
        lasso = reverse(explained != nullptr ? explained : start);
    } else {
        // The fair cycles that initial states reach lie within the feasible states, or within
        // the reverse-fair states of forward Emerson-Lei: the witness takes one from them.
        lasso = witness(self->fsm, self->bdd_enc, feasible_states.get());
        if (lasso == nullptr) {
            // Without a lasso, the trace falls back to the one picked state.
            lasso = NodeMgr_cons(nodes, (node_ptr)bdd_dup(self->s0), nullptr);
        }
    }
    project_path(self, lasso);
    std::string description =
        std::string(MC_PROP(Prop_get_type_as_string)(self->prop)) + " Counterexample";
    Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(
        self->bdd_enc, symbols, description.c_str(), TRACE_TYPE_CNTEXAMPLE, lasso);
    // Frees the path up to its end, which is possible once the trace has been built from it.
    mc_path_free_until(self->bdd_enc, lasso, nullptr);
    return trace;
}

void Ltl_spec_to_hierarchy(BrannocEnv_ptr env, node_ptr formula, node_ptr context,
                           Ltl_StructCheckLtlSpec_translator translator, SymbLayer_ptr layer,
                           FlatHierarchy_ptr hierarchy) {
    // The stored value is the last number plus 3, so that zero can mean that no tableau was made
    // yet. The first call finds 0, uses number 0 and stores 3; the second computes 3 - 2 = 1 and
    // stores 4; the third uses 2.
    intptr_t stored = (intptr_t)BrannocEnv_get_value(env, SPEC_COUNTER);
    unsigned int number = stored != 0 ? (unsigned int)(stored - 2) : 0;
    // Returning before the counter is written means that a TRUE formula uses up no number.
    if (ExprMgr_is_true(mc_env_value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER), formula)) {
        return;
    }
    // No length limit: the name grows with the number of tableaux of the environment.
    std::string name = "ltl_spec_" + std::to_string(number);
    // The number is advanced before translation, so a translation that fails does not leave its
    // module name to be used again.
    BrannocEnv_set_or_replace_value(env, SPEC_COUNTER, (void*)((intptr_t)number + 3));
    // The translator must name its module ltl_spec_ followed by this number, because the flattener
    // below looks the module up under that name.
    node_ptr module = translator(env, number, formula);
    // The module has to be registered before flattening, which receives just its name.
    CompileFlatten_hash_module(env, module);
    if (opt_verbose_level_gt(options(env), 0)) {
        Logger_log(logger(env), "Flattening the generated tableau....");
    }
    UStringMgr_ptr strings = mc_env_value<UStringMgr_ptr>(env, ENV_STRING_MGR);
    node_ptr module_name =
        NodeMgr_find_node(mc_env_value<NodeMgr_ptr>(env, ENV_NODE_MGR), ATOM,
                          (node_ptr)UStringMgr_find_string(strings, name.c_str()), nullptr);
    FlatHierarchy_ptr flat =
        Compile_FlattenHierarchy(env, FlatHierarchy_get_symb_table(hierarchy), layer, module_name,
                                 context, nullptr, false, true, false, nullptr);
    // The flattened tableau is merged into the caller's hierarchy, so tableaux from successive
    // calls accumulate there, and the temporary one is then destroyed.
    FlatHierarchy_mergeinto(hierarchy, flat);
    FlatHierarchy_destroy(flat);
}

void Ltl_check_tableau_hierarchy(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy) {
    if (FlatHierarchy_get_spec(hierarchy) != nullptr) {
        ErrorMgr_internal_error(
            errors(env),
            "Error: CTL specification in tableau construction (check version of ltl2smv)\n");
    }
}

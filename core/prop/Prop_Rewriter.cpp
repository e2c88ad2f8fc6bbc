/*
 * Prepares one property for a checker: it replaces the formula by one over monitor variables when
 * that is needed, and builds the machines the checker asks for. Creation fills in machines the
 * source property lacks, because the symbol table and the later products come from them. Rewriting
 * puts the monitors into a symbol layer, commits that layer to the encodings and joins the
 * monitors' machine with the source's. The update call carries the verdict back and has to come
 * before destruction, which takes the layer out of the encodings first and out of the symbol table
 * last.
 */
#include "core/prop/Prop_Rewriter.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_write.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/fsm/FsmBuilder.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/prop/Prop_private.h"
#include "core/utils/array.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/tuple.h"
#include "core/wff/rewrite/wff_rewrite.h"
#include "quarl/mm.h"

#include <cstdio>
#include <string>

typedef Prop_ptr (*Prop_Rewriter_rewrite_method)(Prop_Rewriter_ptr self);

struct Prop_Rewriter_TAG {
    EnvObject __parent__;

    // The source property is used but not destroyed here. Create may add machines to it, and the
    // update call writes its trace and status.
    Prop_ptr prop;
    int method;
    int expected_kind;
    SymbTable_ptr symb_table;
    bool updated;
    // Null until a rewrite needs monitors; a later rewrite reuses the same layer.
    SymbLayer_ptr layer;
    BddEnc_ptr bdd_enc;
    // A sum of the PROP_REWRITER bits, for example 9 for the scalar and BE machines.
    int fsm_kinds;
    // Read only when the layer is created, so a change after that has no effect.
    bool monitor_visibility;
    bool initialize_monitor_to_true;
    bool ltl2invar_negate_property;
    // Owned here. The next rewrite or the destruction frees it, and a pointer returned earlier is
    // then dead.
    Prop_ptr rewritten;

    Prop_Rewriter_rewrite_method rewrite;
};

namespace {

// The environment hands out untyped values, so T has to match what was stored under the key; the
// cast checks nothing.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

// Looks before reading, so a key that is not set gives null. Create uses it for the BDD and BE
// machines.
template <typename T> T env_value_or_null(BrannocEnv_ptr env, const char* key) {
    return BrannocEnv_has_value(env, key) ? (T)BrannocEnv_get_value(env, key) : nullptr;
}

BrannocEnv_ptr environment(const Prop_Rewriter_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// Both the commit in the rewrite and the removal in deinit reach the Boolean encoding this way, so
// they act on the same one.
BaseEnc_ptr bool_enc_of(BoolEncClient_ptr client) {
    return BASE_ENC(BoolEncClient_get_bool_enc(client));
}

// The layer exists only when the rewrite found that the property needs rewriting or was asked
// to rewrite it anyway; the question is not asked again here, where a formula that failed to
// rewrite would fail again during the unwinding of that error.
bool needs_layer_cleanup(const Prop_Rewriter_ptr self) {
    return self->layer != nullptr;
}

// Skips an encoding the layer never reached, as after a rewrite that failed between creating the
// layer and committing it.
void remove_if_committed(BaseEnc_ptr enc, const char* name) {
    if (BaseEnc_layer_occurs(enc, name)) {
        BaseEnc_remove_layer(enc, name);
    }
}

// The layers of the monitors' flat model in the verbose dump.
void dump_rewritten_model(Prop_Rewriter_ptr self, Prop_ptr rewritten) {
    BrannocEnv_ptr env = environment(self);
    // Set only if the scalar, Boolean or BDD kind was requested, since those branches build it.
    // With kinds 8, BE alone, there is nothing to dump.
    SexpFsm_ptr scalar = Prop_get_scalar_sexp_fsm(rewritten);
    if (scalar == nullptr) {
        return;
    }
    array_t* layers = array_alloc(const char*, 1);
    const char* name = SymbLayer_get_name(self->layer);
    if (SymbTable_has_layer(self->symb_table, name)) {
        array_insert_last(const char*, layers, name);
    }
    Compile_WriteFlattenFsm(env, Logger_get_stream(env_value<Logger_ptr>(env, ENV_LOGGER)),
                            self->symb_table, layers, "MODULE main", SexpFsm_get_hierarchy(scalar),
                            true);
    array_free(layers);
}

// Gives either a plain copy or a new property with its own machines. Both end up in
// self->rewritten, so the caller treats them alike and frees neither.
Prop_ptr prop_rewriter_rewrite(Prop_Rewriter_ptr self) {
    BrannocEnv_ptr env = environment(self);
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    auto logger = env_value<Logger_ptr>(env, ENV_LOGGER);
    auto printer = env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
    Prop_ptr source = self->prop;
    if (opt_verbose_level_ge(opts, 3)) {
        Logger_log(logger, "%s: ", "prop_rewriter_rewrite");
        Logger_nlog(logger, printer, "Input property\n%N\n", Prop_get_expr(source));
    }
    if (self->rewritten != nullptr) {
        Prop_destroy(self->rewritten);
        self->rewritten = nullptr;
    }
    PropType type = Prop_get_type(source);
    // A PSL property inside the LTL-like fragment takes the same path as an LTL one.
    bool linear = type == Prop_Ltl || Prop_is_psl_ltl(source);
    bool needed = type == Prop_Invar ? Prop_invariant_reads_transitions(source, self->bdd_enc)
                                     : Prop_needs_rewriting(self->symb_table, source);
    // A property that is neither an invariant nor linear is copied whatever expected_kind says. An
    // invariant that reads no transitions is copied when expected_kind is 0. An LTL property that
    // needs no rewriting is copied with 0 but goes on with 1.
    if ((type != Prop_Invar && !linear) || (!needed && self->expected_kind == 0)) {
        self->rewritten = Prop_copy(source);
        // Index -1 matches no array position, so the copy cannot be taken for the entry it came
        // from.
        Prop_set_index(self->rewritten, -1);
        return self->rewritten;
    }

    if (self->layer == nullptr) {
        // No name is passed in, so the name used for the class, the commits and the cleanup is
        // read back from the layer.
        self->layer = SymbTable_create_layer(self->symb_table, nullptr, SYMB_LAYER_POS_DEFAULT);
        SymbTable_layer_add_to_class(self->symb_table, SymbLayer_get_name(self->layer),
                                     self->monitor_visibility ? "Model Class" : "Artifacts Class");
    }
    const char* layer_name = SymbLayer_get_name(self->layer);
    FlatHierarchy_ptr monitors = FlatHierarchy_create(self->symb_table);
    // The monitors' variables go into the layer and their constraints into the monitors hierarchy.
    // A linear PSL property is passed on as LTL, so the rewriter sees no PSL type.
    Pair_ptr rewritten_formula = Wff_Rewrite_rewrite_formula_generic(
        env, (WffRewriteMethod)self->method, (WffRewriteKind)self->expected_kind, self->layer,
        monitors, Prop_get_expr_core(source), PropType_to_node_type(linear ? Prop_Ltl : type),
        self->initialize_monitor_to_true, self->ltl2invar_negate_property);
    auto formula = (node_ptr)Pair_get_first(rewritten_formula);
    // The second half of the pair is a node type packed into a pointer, hence the double cast.
    // Both halves are read before the pair is destroyed.
    int node_type = (int)(intptr_t)Pair_get_second(rewritten_formula);
    Pair_destroy(rewritten_formula);
    Prop_ptr rewritten =
        Prop_create_partial(env, formula, node_type == INVARSPEC ? Prop_Invar : Prop_Ltl);

    // The Boolean encoding gets the layer first because the BDD encoding is its client. The
    // machines below mention monitor variables, so the commits have to come before any of them is
    // built.
    BaseEnc_commit_layer(bool_enc_of(BOOL_ENC_CLIENT(self->bdd_enc)), layer_name);
    BaseEnc_commit_layer(BASE_ENC(self->bdd_enc), layer_name);
    BeFsm_ptr source_be = Prop_get_be_fsm(source);
    if ((self->fsm_kinds & PROP_REWRITER_BE_FSM) != 0 && source_be != nullptr) {
        BaseEnc_commit_layer(BASE_ENC(BeFsm_get_be_encoding(source_be)), layer_name);
    }

    auto builder = env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER);
    SexpFsm_ptr source_scalar = Prop_get_scalar_sexp_fsm(source);
    // Each call builds a new machine that the caller must destroy. It holds the monitors alone if
    // the source has no scalar machine, else their synchronous product.
    auto monitor_fsm = [&]() {
        SexpFsm_ptr fsm =
            FsmBuilder_create_scalar_sexp_fsm(builder, monitors, FlatHierarchy_get_vars(monitors));
        if (source_scalar != nullptr) {
            SexpFsm_apply_synchronous_product(fsm, source_scalar);
        }
        return fsm;
    };
    SexpFsm_ptr scalar = nullptr;
    BoolSexpFsm_ptr boolean = nullptr;
    BddFsm_ptr bdd = nullptr;
    BeFsm_ptr be = nullptr;
    if ((self->fsm_kinds & PROP_REWRITER_BOOLEAN_FSM) != 0) {
        scalar = monitor_fsm();
        boolean = BoolSexpFsm_create_from_scalar_fsm(scalar, self->bdd_enc, self->layer);
    }
    // The scalar machine is shared between the branches: with kinds 6 the Boolean branch has built
    // it and it is reused here, with kinds 4 it is built here.
    if ((self->fsm_kinds & PROP_REWRITER_BDD_FSM) != 0) {
        if (scalar == nullptr) {
            scalar = monitor_fsm();
        }
        bdd = FsmBuilder_create_bdd_fsm(builder, self->bdd_enc, scalar,
                                        (TransType)get_partition_method(opts));
    }
    // With kinds 5 the BDD branch has already made it; with kinds 1 or 9 it is made here.
    if ((self->fsm_kinds & PROP_REWRITER_SCALAR_FSM) != 0 && scalar == nullptr) {
        scalar = monitor_fsm();
    }
    if ((self->fsm_kinds & PROP_REWRITER_BE_FSM) != 0 && source_be != nullptr) {
        BeEnc_ptr be_enc = BeFsm_get_be_encoding(source_be);
        // The Boolean machine comes from the scalar product, so converting it is enough and no
        // second product is applied.
        if (boolean != nullptr) {
            be = BeFsm_create_from_sexp_fsm(be_enc, SEXP_FSM(boolean));
        } else {
            // Without a Boolean machine, as with kinds 8, the monitors are encoded alone and then
            // joined to the source's BE machine.
            BoolSexpFsm_ptr monitors_only = FsmBuilder_create_boolean_sexp_fsm(
                builder, monitors, FlatHierarchy_get_vars(monitors), self->bdd_enc, self->layer);
            be = BeFsm_create_from_sexp_fsm(be_enc, SEXP_FSM(monitors_only));
            BoolSexpFsm_destroy(monitors_only);
            BeFsm_apply_synchronous_product(be, source_be);
            // The rewritten property gets a Boolean machine here although its bit was not set. The
            // scalar product is only a stepping stone and is destroyed, so with kinds 8 the
            // rewritten property has no scalar machine.
            if (source_scalar != nullptr) {
                SexpFsm_ptr product = monitor_fsm();
                boolean = BoolSexpFsm_create_from_scalar_fsm(product, self->bdd_enc, self->layer);
                SexpFsm_destroy(product);
            }
        }
    }
    // The public setters store copies, so each local machine is destroyed right after it is handed
    // over.
    if (boolean != nullptr) {
        Prop_set_bool_sexp_fsm(rewritten, boolean);
        BoolSexpFsm_destroy(boolean);
    }
    if (scalar != nullptr) {
        Prop_set_scalar_sexp_fsm(rewritten, scalar);
        SexpFsm_destroy(scalar);
    }
    if (bdd != nullptr) {
        Prop_set_bdd_fsm(rewritten, bdd);
        BddFsm_destroy(bdd);
    }
    if (be != nullptr) {
        Prop_set_be_fsm(rewritten, be);
        BeFsm_destroy(be);
    }
    if (!Set_IsEmpty(Prop_get_cone(source))) {
        Prop_set_cone(rewritten, Set_Copy(FlatHierarchy_get_vars(monitors)));
    }
    FlatHierarchy_destroy(monitors);

    if (opt_verbose_level_ge(opts, 3)) {
        Logger_log(logger, "%s: ", "prop_rewriter_rewrite");
        Logger_nlog(logger, printer, "Output property\n%N\n", formula);
    }
    if (opt_verbose_level_ge(opts, 5)) {
        dump_rewritten_model(self, rewritten);
    }
    // Stored only at the end, so an error raised in the steps above leaves the field null, which
    // the update call and deinit both test for.
    self->rewritten = rewritten;
    return rewritten;
}

// Insists on an earlier update call, since a verdict left on the rewritten property would be lost
// with it. The layer then leaves the encodings in the reverse of the commit order, clients before
// the Boolean encoding.
void prop_rewriter_deinit(Prop_Rewriter_ptr self) {
    if (!self->updated) {
        std::printf("Error: You have to call Prop_Rewriter_update_original_property before "
                    "destroying the Property Rewriter");
        // The message has no newline, so it is flushed before the fatal report.
        std::fflush(stdout);
        error_unreachable_code();
    }
    if (self->layer != nullptr && needs_layer_cleanup(self)) {
        const char* name = SymbLayer_get_name(self->layer);
        BeFsm_ptr source_be = Prop_get_be_fsm(self->prop);
        // The same condition as at the commit, so the BE encoding is touched only if it could have
        // received the layer.
        if ((self->fsm_kinds & PROP_REWRITER_BE_FSM) != 0 && source_be != nullptr) {
            remove_if_committed(BASE_ENC(BeFsm_get_be_encoding(source_be)), name);
        }
        remove_if_committed(BASE_ENC(self->bdd_enc), name);
        remove_if_committed(bool_enc_of(BOOL_ENC_CLIENT(self->bdd_enc)), name);
    }
    if (self->rewritten != nullptr) {
        Prop_destroy(self->rewritten);
        self->rewritten = nullptr;
    }
    env_object_deinit(ENV_OBJECT(self));
}

void prop_rewriter_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = PROP_REWRITER(object);
    // The name, the table and the cleanup answer are saved first, because the table is dealt with
    // after self has been freed.
    std::string layer_name =
        self->layer != nullptr ? std::string(SymbLayer_get_name(self->layer)) : std::string();
    SymbTable_ptr symb_table = self->symb_table;
    bool cleanup = needs_layer_cleanup(self);
    prop_rewriter_deinit(self);
    MMfree(self);
    // The table drops the layer only after deinit has taken it out of the encodings, which would
    // otherwise still refer to it. An empty name means no layer was created.
    if (!layer_name.empty() && cleanup) {
        SymbLayer_ptr layer = SymbTable_get_layer(symb_table, layer_name.c_str());
        if (layer != nullptr) {
            SymbTable_remove_layer(symb_table, layer);
        }
    }
}

} // namespace

Prop_Rewriter_ptr Prop_Rewriter_create(BrannocEnv_ptr env, Prop_ptr prop, int method,
                                       int expected_kind, int fsm_kinds, BddEnc_ptr bdd_enc) {
    // Nothing relies on the memory being zeroed: the fields are set one by one below, and a new
    // field needs its own line.
    auto self = (Prop_Rewriter_ptr)MMalloc(sizeof(Prop_Rewriter_TAG));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = prop_rewriter_finalize;
    self->rewrite = prop_rewriter_rewrite;

    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    bool coi = opt_cone_of_influence(opts);
    // Machines the property already holds are kept. Those added here stay on the source property
    // after the rewriter is gone.
    if (fsm_kinds != 0 && Prop_get_scalar_sexp_fsm(prop) == nullptr) {
        if (coi) {
            Prop_apply_coi_for_scalar(env, prop);
        } else if (BrannocEnv_has_value(env, ENV_SEXP_FSM)) {
            Prop_set_scalar_sexp_fsm(prop, env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM));
        }
    }
    // The BE kind asks for the Boolean machine too. With the cone of influence on, one call builds
    // both, and the BE test further down then finds its machine present.
    if ((fsm_kinds & (PROP_REWRITER_BOOLEAN_FSM | PROP_REWRITER_BE_FSM)) != 0 &&
        Prop_get_bool_sexp_fsm(prop) == nullptr) {
        if (coi) {
            Prop_apply_coi_for_bmc(env, prop);
        } else if (BrannocEnv_has_value(env, ENV_BOOL_FSM)) {
            Prop_set_bool_sexp_fsm(prop, env_value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM));
        }
    }
    if ((fsm_kinds & PROP_REWRITER_BDD_FSM) != 0 && Prop_get_bdd_fsm(prop) == nullptr) {
        if (coi) {
            Prop_apply_coi_for_bdd(env, prop);
        } else {
            Prop_set_bdd_fsm(prop, env_value_or_null<BddFsm_ptr>(env, ENV_BDD_FSM));
        }
    }
    if ((fsm_kinds & PROP_REWRITER_BE_FSM) != 0 && Prop_get_be_fsm(prop) == nullptr) {
        Prop_set_be_fsm(prop, env_value_or_null<BeFsm_ptr>(env, ENV_BE_FSM));
    }

    self->prop = prop;
    self->method = method;
    self->expected_kind = expected_kind;
    self->updated = false;
    self->layer = nullptr;
    self->bdd_enc = bdd_enc;
    self->fsm_kinds = fsm_kinds;
    self->monitor_visibility = false;
    self->initialize_monitor_to_true = true;
    self->ltl2invar_negate_property = false;
    self->rewritten = nullptr;
    // Read after the machines are filled in, because it is taken from one of them. With kinds 0
    // nothing is filled in, so the property must already hold a BDD, BE or scalar machine.
    self->symb_table = Prop_get_symb_table(prop);
    if (self->symb_table == nullptr) {
        std::printf("At least one FSM built is assumed");
        std::fflush(stdout);
        error_unreachable_code();
    }
    return self;
}

// Runs the finalize function set in create, so the precondition of deinit applies.
void Prop_Rewriter_destroy(Prop_Rewriter_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

Prop_ptr Prop_Rewriter_rewrite(Prop_Rewriter_ptr self) {
    return self->rewrite(self);
}

Prop_ptr Prop_Rewriter_get_original_property(Prop_Rewriter_ptr self) {
    return self->prop;
}

// Also marks the rewriter as updated when there was nothing to copy, so that it can be destroyed
// after a failed rewrite.
void Prop_Rewriter_update_original_property(Prop_Rewriter_ptr self) {
    // A rewrite that ended in an error left nothing to copy.
    if (self->rewritten != nullptr) {
        Prop_set_trace(self->prop, Prop_get_trace(self->rewritten));
        Prop_set_status(self->prop, Prop_get_status(self->rewritten));
    }
    self->updated = true;
}

void Prop_Rewriter_make_monitor_vars_visible(Prop_Rewriter_ptr self) {
    self->monitor_visibility = true;
}

void Prop_Rewriter_make_monitor_vars_invisible(Prop_Rewriter_ptr self) {
    self->monitor_visibility = false;
}

// This setter and those below only store a flag for the next rewrite; a property already rewritten
// does not change.
void Prop_Rewriter_initialize_monitor_vars_to_true(Prop_Rewriter_ptr self) {
    self->initialize_monitor_to_true = true;
}

void Prop_Rewriter_initialize_monitor_vars_to_false(Prop_Rewriter_ptr self) {
    self->initialize_monitor_to_true = false;
}

void Prop_Rewriter_ltl2invar_negate_property_to_true(Prop_Rewriter_ptr self) {
    self->ltl2invar_negate_property = true;
}

void Prop_Rewriter_ltl2invar_negate_property_to_false(Prop_Rewriter_ptr self) {
    self->ltl2invar_negate_property = false;
}

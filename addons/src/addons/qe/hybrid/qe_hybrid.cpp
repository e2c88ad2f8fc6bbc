// The hybrid BDD/SMT engine of quantifier elimination.

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"

#include "addons/src/addons/qe/hybrid/qe_hybrid_int.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/bimap.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"

#include <cstdio>

namespace {

// Each call uses this one name, so the layer of one call has to be gone before the next call
// creates its own. The destructor of Call sees to that.
const char* const LAYER_NAME = "__qehybrid_balayer__";

HybridContext& ctx_of(void* user) {
    return *(HybridContext*)user;
}

SymbTable_ptr symb_table(const HybridContext& ctx) {
    return (SymbTable_ptr)BrannocEnv_get_value(ctx.env, ENV_SYMB_TABLE);
}

} // namespace

namespace qe_hybrid {

bool is_important_var(node_ptr var, void* user) {
    return Set_IsMember(ctx_of(user).important, (Set_Element_t)var);
}

bool boolean_atom(node_ptr var, void* user) {
    // The predicate map holds only the current-state form of the fresh variables. A NEXT name is
    // therefore unwrapped with car and judged by the layer of its variable.
    HybridContext& ctx = ctx_of(user);
    if (node_get_type(var) != NEXT) {
        return !BiMap_codomain_contains(ctx.predicates, var);
    }
    return SymbTable_variable_get_layer(symb_table(ctx), car(var)) != ctx.layer;
}

node_ptr var_to_constraint(node_ptr var, void* user) {
    return BiMap_inverse_get(ctx_of(user).predicates, var);
}

node_ptr backjumping_var_to_constraint(node_ptr var, void* user) {
    HybridContext& ctx = ctx_of(user);
    // Unlike var_to_constraint, this gives a variable without a predicate back as its own
    // constraint. The backjumping walk can thus assume plain Boolean variables too, and the
    // checker sees them together with the predicates.
    if (node_get_type(var) != NEXT && BiMap_codomain_contains(ctx.predicates, var)) {
        return BiMap_inverse_get(ctx.predicates, var);
    }
    return var;
}

node_ptr predicate_to_bool(node_ptr predicate, void* user) {
    HybridContext& ctx = ctx_of(user);
    SymbTable_ptr st = symb_table(ctx);
    if (Compile_is_expr_booleanizable(st, predicate, false, ctx.booleanizable_memo)) {
        return predicate;
    }
    // Predicates written differently but with the same normal form share one variable, so the walk
    // cannot give them different values.
    node_ptr normal = ZentEnc_normalize_expr(ZENT_ENC(ctx.tcc), predicate);
    int type = node_get_type(normal);
    if (type == TRUE || type == FALSE) {
        return normal;
    }
    node_ptr known = BiMap_get(ctx.predicates, normal);
    if (known != nullptr) {
        return known;
    }
    char name[32];
    // The number is the size of the map, so the first predicate gets __qehybrid_a0000000000 and
    // the third ends in 2. Entries are only added during a call, so no number repeats. The 22
    // characters and the final zero fit the buffer.
    snprintf(name, sizeof(name), "__qehybrid_a%010d", (int)BiMap_size(ctx.predicates));
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(ctx.env, ENV_NODE_MGR);
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(ctx.env, ENV_STRING_MGR);
    node_ptr atom =
        NodeMgr_find_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, name), nullptr);
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, atom, nullptr);
    node_ptr var = MasterNormalizer_normalize_node(
        (MasterNormalizer_ptr)BrannocEnv_get_value(ctx.env, ENV_NODE_NORMALIZER),
        ResolveSymbol_get_resolved_name(resolved));
    SymbLayer_declare_state_var(ctx.layer, var, SymbTablePkg_boolean_type(ctx.env));
    BiMap_put(ctx.predicates, normal, var);
    return var;
}

node_ptr bool_to_predicate(node_ptr atom, void* user) {
    node_ptr predicate = BiMap_inverse_get(ctx_of(user).predicates, atom);
    return predicate != nullptr ? predicate : atom;
}

} // namespace qe_hybrid

namespace {

using namespace qe_hybrid;

// Registers every predicate with the checker, in the order they were met.
void add_constraints(HybridContext& ctx) {
    // This must follow the abstraction, which fills the map, and precede the plain walks, which
    // assume these constraints. The backjumping path asserts the predicate definitions instead.
    zent_tcc_env checker = TCCZentEnc_get_tcc_environment(ctx.tcc);
    BiMapIter iter;
    for (BiMap_gen_iter(ctx.predicates, &iter); !BiMap_iter_is_end(ctx.predicates, &iter);
         BiMap_iter_next(&iter)) {
        node_ptr predicate = BiMap_iter_get_domain_element(ctx.predicates, &iter);
        zent_tcc_add_constraint(checker, TCCZentEnc_expr_to_term(ctx.tcc, predicate));
    }
}

// Everything a call creates goes, in reverse order, however the call ends.
class Call {
public:
    Call(BrannocEnv_ptr env, Set_t important, bool backjumping) {
        ctx.env = env;
        ctx.important = important;
        ctx.booleanizable_memo = nullptr;
        ctx.tcc = nullptr;
        ctx.predicates = nullptr;
        ctx.layer = nullptr;
        bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
        bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc));
        dd = BddEnc_get_dd_manager(bdd_enc);
        ctx.tcc = TCCZentEnc_create(bdd_enc, backjumping);
        try {
            ZentEnc_stop_at_deadline(ZENT_ENC(ctx.tcc));
            qe_commit_language(env, BASE_ENC(ctx.tcc));
        } catch (...) {
            // A constructor that throws gets no destructor call, so the encoder has to be
            // destroyed here.
            TCCZentEnc_destroy(ctx.tcc);
            throw;
        }
        ctx.booleanizable_memo = new_assoc();
        ctx.predicates = BiMap_create();
        ctx.layer = SymbTable_create_layer(symb_table(ctx), LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
    }
    ~Call() {
        if (list != nullptr) {
            BddArray_destroy(list);
        }
        TCCZentEnc_destroy(ctx.tcc);
        // The layer is committed only after the abstraction, so an earlier exception arrives here
        // with encoders that do not hold it. Both encoders drop it before the symbol table does.
        if (BaseEnc_layer_occurs(BASE_ENC(bdd_enc), LAYER_NAME)) {
            BaseEnc_remove_layer(BASE_ENC(bdd_enc), LAYER_NAME);
        }
        if (BaseEnc_layer_occurs(BASE_ENC(bool_enc), LAYER_NAME)) {
            BaseEnc_remove_layer(BASE_ENC(bool_enc), LAYER_NAME);
        }
        SymbTable_remove_layer(symb_table(ctx), ctx.layer);
        BiMap_destroy(ctx.predicates);
        free_assoc(ctx.booleanizable_memo);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // The callbacks receive the address of this member, so the object must neither move nor end
    // before the walk does.
    HybridContext ctx;
    BddEnc_ptr bdd_enc;
    BoolEnc_ptr bool_enc;
    DDMgr_ptr dd;
    BddArray_ptr list = nullptr;
};

bdd_ptr allsmt_entry(const void* options, BrannocEnv_ptr env, Set_t important, node_ptr formula) {
    return Qe_Hybrid_allsmt(*(const QeHybridOpts*)options, env, important, formula);
}

} // namespace

bdd_ptr Qe_Hybrid_allsmt(QeHybridOpts opts, BrannocEnv_ptr env, Set_t important, node_ptr formula) {
    // The formula is normalised, its theory predicates become fresh Boolean variables, and the
    // resulting BDD or list is walked with the checker. The caller owns the returned BDD. Cleanup
    // rests on this object, because the deadline can end the walk by an exception.
    Call call(env, important, opts.backjumping_enabled);
    HybridContext& ctx = call.ctx;
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    SymbTable_ptr st = symb_table(ctx);

    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(st);
    node_ptr abstraction;
    try {
        node_ptr normal = PredicateNormaliser_normalise_expr(normaliser, formula);
        abstraction =
            Qe_Hybrid_boolean_abstraction(normal, exprs, st, exprs, st, predicate_to_bool, &ctx);
    } catch (...) {
        PredicateNormaliser_destroy(normaliser);
        throw;
    }
    PredicateNormaliser_destroy(normaliser);

    // The commits have to wait until the abstraction has declared all fresh variables and must
    // come before any BDD is built from it. The Boolean encoder goes first because the BDD encoder
    // is its client.
    BaseEnc_commit_layer(BASE_ENC(call.bool_enc), LAYER_NAME);
    BaseEnc_commit_layer(BASE_ENC(call.bdd_enc), LAYER_NAME);

    // Without partitioning one BDD holds the whole abstraction and goes to the plain walk. The
    // threshold and d'Agostino options act only on the list below.
    if (!opts.partitioning_enabled) {
        bdd_ptr whole = BddEnc_expr_to_bdd(call.bdd_enc, abstraction, nullptr);
        add_constraints(ctx);
        bdd_ptr result;
        try {
            result = Qe_Hybrid_BddThAbstract(whole, call.bdd_enc, ctx.tcc, is_important_var,
                                             boolean_atom, var_to_constraint, &ctx);
        } catch (...) {
            // Call does not know this reference, so it is freed here as well as on the normal way
            // out.
            bdd_free(call.dd, whole);
            throw;
        }
        bdd_free(call.dd, whole);
        return result;
    }

    call.list = BddArray_create_from_expr(call.bdd_enc, abstraction);
    if (opts.threshold_enabled) {
        BddArray_ptr grouped = BddArray_apply_threshold(call.list, opts.threshold_value);
        // The old list goes only after the grouped one is built, so call.list owns a valid list if
        // grouping throws.
        BddArray_destroy(call.list);
        call.list = grouped;
    }
    if (opts.backjumping_enabled) {
        node_ptr refinement =
            Qe_Hybrid_refinement(abstraction, exprs, st, exprs, st, bool_to_predicate, &ctx);
        if (zent_tcc_assert_formula(TCCZentEnc_get_tcc_environment(ctx.tcc),
                                    TCCZentEnc_expr_to_term(ctx.tcc, refinement)) != 0) {
            // Without the refinement the walk would read the fresh variables as free.
            ZentEnc_interrupt_when_out_of_time(ZENT_ENC(ctx.tcc));
            // A refusal caused by the deadline has already left through the interruption above, so
            // this error stands for a refusal with time remaining.
            ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                    "the constraint checker refused the predicate definitions");
        }
        return Qe_Hybrid_BddListThAbstract_backjumping(
            call.list, call.bdd_enc, ctx.tcc, is_important_var, boolean_atom,
            backjumping_var_to_constraint, opts.dagostino_enabled, &ctx);
    }
    add_constraints(ctx);
    return Qe_Hybrid_BddListThAbstract(call.list, call.bdd_enc, ctx.tcc, is_important_var,
                                       boolean_atom, var_to_constraint, opts.dagostino_enabled,
                                       &ctx);
}

void qe_hybrid_init_entry_points(void) {
    // Callers that go through this table reach the engine only after this assignment has run.
    EntryPoints_qe().Qe_Hybrid_allsmt = allsmt_entry;
}

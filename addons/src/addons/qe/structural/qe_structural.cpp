/*
 * Runs one quantifier elimination from start to end for two public functions, one giving a BDD and
 * one an expression. Both pass a problem builder and a finishing step to a shared template, which
 * creates a fresh context, runs the low-level or the regular engine as the options say, converts
 * the result and then releases result and context in that order. The projection function first
 * turns its formula into an existential problem over the variables that are not important.
 * Wrappers taking untyped options are put into the entry point table by the init function, which
 * has to run before calls go through that table.
 */
#include "addons/src/addons/qe/structural/qe_structural.h"

#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/qe/structural/StructuralContext.h"
#include "addons/src/addons/qe/structural/structural_int.h"
#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/set/set.h"
#include "core/utils/array.h"
#include "core/utils/entry_points.h"
#include "core/wff/expr_mgr.h"
#include "quarl/util.h"

namespace {

// A copy of the names of the elimination language's layers, texts included.
array_t* layer_names_copy(BrannocEnv_ptr env) {
    array_t* names = qe_get_layer_names(env);
    int count = names != nullptr ? array_n(names) : 0;
    array_t* copy = array_alloc(const char*, count);
    for (int i = 0; i < count; ++i) {
        // The context takes over the array with its texts and frees them, so it gets duplicates
        // and the names held by the environment stay untouched. A null list gives an empty array.
        const char* name = util_strsav(array_fetch(const char*, names, i));
        array_insert_last(const char*, copy, name);
    }
    return copy;
}

// Runs the chosen engine in a fresh context on the problem that build makes of the formula; the
// result goes through finish before the context goes.
template <typename Build, typename Finish>
auto eliminate(BrannocEnv_ptr env, node_ptr formula, QeStructuralOpts options, Build build,
               Finish finish) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    // An untimed formula sets assume_time_01 in the context, which later selects the untimed
    // variants of the core engine.
    bool timed = ExprMgr_is_timed(exprs, formula, nullptr);
    StructuralContext_ptr ctx =
        StructuralContext_create(bdd_enc, layer_names_copy(env), nullptr, nullptr, !timed, options);
    try {
        node_ptr problem = build(ctx);
        node_ptr result = options.low_level_enabled
                              ? Structural_LowLevel_QuantElim(ctx, st, problem)
                              : Structural_EliminateQuantifiers(ctx, st, problem);
        // The finishing step reads the context and the BDD references of the result, so it must
        // run before either is released.
        auto finished = finish(ctx, result);
        Structural_expr_free(ctx, result);
        StructuralContext_destroy(ctx);
        return finished;
    } catch (...) {
        StructuralContext_destroy(ctx);
        throw;
    }
}

bdd_ptr allsmt_entry(const void* options, BrannocEnv_ptr env, Set_t important, node_ptr formula) {
    return Qe_Structural_allsmt(env, important, formula, *(const QeStructuralOpts*)options);
}

node_ptr quantifier_elimination_entry(const void* options, BrannocEnv_ptr env, node_ptr formula) {
    return Qe_Structural_quantifier_elimination(env, formula, *(const QeStructuralOpts*)options);
}

} // namespace

bdd_ptr Qe_Structural_allsmt(BrannocEnv_ptr env, Set_t important, node_ptr formula,
                             QeStructuralOpts options) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto build = [&](StructuralContext_ptr ctx) {
        // Variables are read with next moved to the leaves: next(a & b) stands for next(a) and
        // next(b), which may be important.
        Set_t vars = qe_get_variables(env, StructuralContext_next_to_leaves(ctx, formula, false));
        node_ptr quantified = nullptr;
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = (node_ptr)Set_GetMember(vars, it);
            // Variables outside the important set become the bound list. For a & b with a
            // important, the list holds b and the problem is EXISTS (b) over a & b; if no variable
            // is left out, the list stays null.
            if (!Set_IsMember(important, (Set_Element_t)var)) {
                quantified = NodeMgr_find_node(nodes, CONS, var, quantified);
            }
        }
        Set_ReleaseSet(vars);
        return NodeMgr_find_node(nodes, EXISTS, quantified, formula);
    };
    return eliminate(env, formula, options, build, [](StructuralContext_ptr ctx, node_ptr result) {
        // The BDD comes with a reference of its own, which passes to the caller.
        return _expr_to_bdd(ctx, result);
    });
}

node_ptr Qe_Structural_quantifier_elimination(BrannocEnv_ptr env, node_ptr formula,
                                              QeStructuralOpts options) {
    return eliminate(
        env, formula, options, [formula](StructuralContext_ptr) { return formula; },
        [](StructuralContext_ptr ctx, node_ptr result) {
            return _expr_remove_bdd_leaves(ctx, result);
        });
}

void qe_structural_init_entry_points(void) {
    QeEntryPoints& qe = EntryPoints_qe();
    qe.Qe_Structural_allsmt = allsmt_entry;
    qe.Qe_Structural_quantifier_elimination = quantifier_elimination_entry;
}

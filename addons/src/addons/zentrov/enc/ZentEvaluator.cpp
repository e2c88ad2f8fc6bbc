/*
 * Routes define evaluation on traces through the SMT encoder. The expression manager first builds
 * the result; values, names and sets are returned as they are, and everything else goes through
 * the encoder's normaliser. Creation installs this as an override on the base evaluator, and
 * registration hands the evaluator to the trace manager.
 */
#include "addons/src/addons/zentrov/enc/ZentEvaluator.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/eval/BaseEvaluator_private.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

typedef struct ZentEvaluator_TAG {
    // Must stay first: casts between this type and its base rely on both starting at the same
    // address.
    BaseEvaluator __parent__;

    // Borrowed: the finalizer releases the evaluator but leaves the encoder alone.
    ZentEnc_ptr enc;
} ZentEvaluator;

namespace {

void zent_evaluator_finalize(Object_ptr object, void* arg) {
    (void)arg;
    base_evaluator_deinit(BASE_EVALUATOR(object));
    MMfree(object);
}

node_ptr zent_evaluator_resolve_expr(BaseEvaluator_ptr self, node_ptr expr) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self->st)),
                                                   ENV_EXPR_MANAGER);
    node_ptr result = ExprMgr_resolve(exprs, self->st, node_get_type(expr), car(expr), cdr(expr));
    switch (node_get_type(result)) {
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case UNION:
    case UMINUS:
    case DOT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    // A range of constants is a set of values, as a union is; the solver has no term for it.
    case TWODOTS:
        return result;
    default:
        return ZentEnc_normalize_expr(ZENT_EVALUATOR(self)->enc, result);
    }
}

} // namespace

ZentEvaluator_ptr ZentEvaluator_create(ZentEnc_ptr enc) {
    auto self = (ZentEvaluator_ptr)MMalloc(sizeof(ZentEvaluator));
    base_evaluator_init(BASE_EVALUATOR(self));
    // The overrides are set after the base initialiser, so nothing it stores can replace them.
    OBJECT(self)->finalize = zent_evaluator_finalize;
    BASE_EVALUATOR(self)->resolve_expr = zent_evaluator_resolve_expr;
    self->enc = enc;
    return self;
}

void ZentEvaluator_destroy(ZentEvaluator_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void Zentrov_register_evaluator(BrannocEnv_ptr env) {
    TraceMgr_register_evaluator((TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR),
                                BASE_EVALUATOR(ZentEvaluator_create(Zent_get_zent_encoding(env))));
}

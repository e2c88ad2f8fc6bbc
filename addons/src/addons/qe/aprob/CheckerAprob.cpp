/*
 * Works out the types of existentially quantified and marked expressions. Each computed type is
 * stored with the type checker under the expression, paired with its context when there is one, so
 * a repeated question is answered from that store. A quantifier whose body is not boolean goes to
 * the violation handler, whose answer picks between the error type and boolean. The create
 * function initialises the base first and installs its own handlers afterwards.
 */
#include "addons/src/addons/qe/aprob/aprob_walkers.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/checkers/CheckerBase_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cstdio>

typedef struct CheckerAprob_TAG {
    // Must stay the first member: Object and CheckerBase pointers are cast to this type, which
    // works only while the base sits at offset 0.
    CheckerBase __parent__;
} CheckerAprob;

namespace {

BrannocEnv_ptr env_of(CheckerBase_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

SymbType_ptr checker_aprob_check_expr(CheckerBase_ptr self, node_ptr expression, node_ptr context) {
    BrannocEnv_ptr env = env_of(self);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    TypeChecker_ptr checker = checker_base_type_checker(self);
    // The type can depend on the context, so the key is the CONTEXT pair. NodeMgr_find_node
    // returns the one shared node for a pair, which lets a later lookup match.
    node_ptr key =
        context != nullptr ? NodeMgr_find_node(nodes, CONTEXT, context, expression) : expression;
    SymbType_ptr known = tc_lookup_expr_type(checker, key);
    if (known != nullptr) {
        return known;
    }
    SymbType_ptr result;
    switch (node_get_type(expression)) {
    case EXISTS: {
        SymbType_ptr body = type_checker_check_expression(checker, cdr(expression), context);
        // An error in the body is passed up without calling the violation handler, so the
        // quantifier adds no message of its own.
        if (SymbType_is_error(body)) {
            result = SymbTablePkg_error_type(env);
        } else if (SymbType_is_boolean(body)) {
            result = SymbTablePkg_boolean_type(env);
        } else {
            // The handler returns true only if the violation counts as an error; after a mere
            // warning the quantifier goes on as boolean.
            result = self->viol_handler(self, VIOLATION_TYPE_ERROR, key)
                         ? SymbTablePkg_error_type(env)
                         : SymbTablePkg_boolean_type(env);
        }
        break;
    }
    case SUBST_MARK:
        result = type_checker_check_expression(checker, cdr(expression), context);
        break;
    default:
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "checker_aprob_check_expr: not supported type");
    }
    return tc_set_expression_type(checker, key, result);
}

// Writes one message for a violation and returns whether it is an error. False also covers the
// case where checker_base_begin_violation finds nothing to report, so callers must not read it as
// "no violation".
bool checker_aprob_viol_handler(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    CheckerViolation v;
    if (!checker_base_begin_violation(self, kind, expression, &v)) {
        return false;
    }
    if (kind != VIOLATION_TYPE_ERROR && kind != VIOLATION_TYPE_BACK_COMPATIBLE &&
        kind != VIOLATION_TYPE_WARNING) {
        error_unreachable_code();
    }
    fputs(v.is_error ? "illegal " : "potentially incorrect ", v.stream);
    if (node_get_type(v.expression) != EXISTS) {
        auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env_of(self), ENV_STREAM_MANAGER);
        fprintf(StreamMgr_get_output_stream(streams), "\n%d\n", node_get_type(v.expression));
        error_unreachable_code();
    }
    fputs("operand types of: exists\" : ", v.stream);
    checker_base_print_type(self, v.stream, cdr(v.expression), v.context);
    fputs("\n", v.stream);
    return v.is_error;
}

// The base is torn down before the memory is released, since it lives inside the same block.
void checker_aprob_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (CheckerAprob*)object;
    checker_base_deinit(CHECKER_BASE(self));
    MMfree(self);
}

} // namespace

CheckerAprob_ptr CheckerAprob_create(BrannocEnv_ptr env, const char* name) {
    auto self = (CheckerAprob_ptr)MMalloc(sizeof(CheckerAprob));
    checker_base_init(CHECKER_BASE(self), env, name, QE_APROB_FIRST, QE_APROB_COUNT);
    OBJECT(self)->finalize = checker_aprob_finalize;
    CHECKER_BASE(self)->viol_handler = checker_aprob_viol_handler;
    CHECKER_BASE(self)->check_expr = checker_aprob_check_expr;
    return self;
}

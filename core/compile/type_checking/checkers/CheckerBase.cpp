/*
 * Gives every checker its shared machinery: construction, two overridable operations held as
 * function pointers, operand routing and the common start of a diagnostic. checker_base_init
 * installs placeholder operations that raise an internal error, so a derived init runs it first
 * and then overwrites both pointers. Violations pass through checker_base_manage_violation to the
 * installed handler, which can call checker_base_begin_violation to settle the verdict and the
 * stream before it prints its own text.
 */
#include "core/compile/type_checking/checkers/CheckerBase.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/checkers/CheckerBase_private.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

namespace {

ErrorMgr_ptr errors_of(CheckerBase_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                              ENV_ERROR_MANAGER);
}

bool pure_viol_handler(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    (void)kind;
    (void)expression;
    ErrorMgr_internal_error(errors_of(self),
                            "CheckerBase: Pure virtual method viol_handler not implemented\n");
}

SymbType_ptr pure_check_expr(CheckerBase_ptr self, node_ptr expression, node_ptr context) {
    (void)expression;
    (void)context;
    ErrorMgr_internal_error(errors_of(self),
                            "CheckerBase: Pure virtual method check_expression not implemented\n");
}

void checker_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = CHECKER_BASE(object);
    // Deinit works on the record's own fields, so it has to come before the memory is freed.
    checker_base_deinit(self);
    MMfree(self);
}

} // namespace

CheckerBase_ptr CheckerBase_create(BrannocEnv_ptr env, const char* name, int low, size_t num) {
    auto self = (CheckerBase_ptr)MMalloc(sizeof(CheckerBase));
    checker_base_init(self, env, name, low, num);
    return self;
}

SymbType_ptr CheckerBase_check_expr(CheckerBase_ptr self, node_ptr expression, node_ptr context) {
    return self->check_expr(self, expression, context);
}

void checker_base_init(CheckerBase_ptr self, BrannocEnv_ptr env, const char* name, int low,
                       size_t num) {
    node_walker_init(NODE_WALKER(self), env, name, low, num, false);
    // These assignments follow the parent's init so that nothing it installs can replace them. A
    // derived init overrides them in turn.
    OBJECT(self)->finalize = checker_base_finalize;
    self->viol_handler = pure_viol_handler;
    self->check_expr = pure_check_expr;
}

void checker_base_deinit(CheckerBase_ptr self) {
    node_walker_deinit(NODE_WALKER(self));
}

bool checker_base_manage_violation(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    return self->viol_handler(self, kind, expression);
}

void checker_base_print_type(CheckerBase_ptr self, FILE* output_stream, node_ptr expression,
                             node_ptr context) {
    SymbType_ptr type =
        TypeChecker_get_expression_type(checker_base_type_checker(self), expression, context);
    // A null type cannot be printed, so it is raised as an internal error before SymbType_print is
    // reached.
    if (type == nullptr) {
        ErrorMgr_internal_error(errors_of(self),
                                "check_base_print_type: the type checker was not able \nto "
                                "retrieve the given expression type");
    }
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    SymbType_print(type, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
                   output_stream);
}

TypeChecker_ptr checker_base_type_checker(CheckerBase_ptr self) {
    return TYPE_CHECKER(NODE_WALKER(self)->master);
}

SymbType_ptr checker_base_check_operand(CheckerBase_ptr self, node_ptr operand, node_ptr context) {
    // A null operand skips the range test and goes to the type checker. The call through the
    // pointer reaches the derived checker's rules directly, without a search for a checker.
    if (operand != nullptr && NodeWalker_can_handle(NODE_WALKER(self), operand)) {
        return self->check_expr(self, operand, context);
    }
    return type_checker_check_expression(checker_base_type_checker(self), operand, context);
}

bool checker_base_begin_violation(CheckerBase_ptr self, ViolationKind kind, node_ptr expression,
                                  CheckerViolation* violation) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    OptsHandler_ptr opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    violation->expression = expression;
    violation->context = nullptr;
    // A memo key CONTEXT(m, a + b) splits into context m and expression a + b. A bare expression
    // leaves the context null.
    if (expression != nullptr && node_get_type(expression) == CONTEXT) {
        violation->context = car(expression);
        violation->expression = cdr(expression);
    }
    // A back-compatible mismatch is softened to a warning only under the backward-compatibility
    // option; kinds other than these two are errors.
    violation->is_error = !(kind == VIOLATION_TYPE_WARNING ||
                            (kind == VIOLATION_TYPE_BACK_COMPATIBLE && opt_backward_comp(opts)));
    violation->stream =
        StreamMgr_get_error_stream((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
    // The verdict and the stream are already filled in here, so a caller may still read is_error
    // after a false return.
    if (!violation->is_error && !opt_type_checking_warning_on(opts)) {
        return false;
    }
    type_checker_print_error_message(checker_base_type_checker(self), violation->expression,
                                     violation->is_error);
    return true;
}

/*
 * Type checks the statement nodes that wrap an operand, and words the messages for the violations
 * found on the way. A check goes through checker_statement_check_expr, which looks for a
 * remembered type, hands the node to check_attime, check_wrapped or straight to the operand check,
 * and stores the resulting type. Mismatches are raised through checker_base_manage_violation,
 * while checker_statement_viol_handler prints the text and tells whether the violation counts as
 * an error. The one state kept between calls is the flag that marks a check running inside an
 * ATTIME operand.
 */
#include "core/compile/type_checking/checkers/CheckerStatement.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/checkers/CheckerCore_private.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

typedef struct CheckerStatement_TAG {
    // Must stay the first member: the functions below cast between CheckerBase_ptr or Object_ptr
    // and CheckerStatement*, which works only while the parent sits at offset 0.
    CheckerCore __parent__;
    bool inside_attime; // while the operand of an ATTIME is checked
} CheckerStatement;

namespace {

BrannocEnv_ptr environment(CheckerBase_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// Both kinds are worded by the same branch of the handler; the kind only records whether the
// offending type is a backward compatible one.
ViolationKind mismatch_kind(SymbType_ptr type) {
    return SymbType_is_back_comp(type) ? VIOLATION_TYPE_BACK_COMPATIBLE : VIOLATION_TYPE_ERROR;
}

// The type of an ATTIME is that of its first operand; the second only has to be a literal time.
// For an ATTIME within an ATTIME, the outer call sets the flag, so the inner call reports the
// nesting and yields the error type.
SymbType_ptr check_attime(CheckerBase_ptr self, node_ptr expr, node_ptr context, node_ptr key) {
    auto statement = (CheckerStatement*)self;
    SymbType_ptr error_type = SymbTablePkg_error_type(environment(self));
    // Tested before the guard object below exists, so this early return leaves the flag set for
    // the enclosing ATTIME, which is still checking its operand.
    if (statement->inside_attime) {
        checker_base_manage_violation(self, VIOLATION_NESTED_ATTIME, key);
        return error_type;
    }
    // Judged on the node type alone, with no evaluation: a sum such as 1 + 2 is refused although
    // its value is constant.
    if (cdr(expr) == nullptr || node_get_type(cdr(expr)) != NUMBER) {
        checker_base_manage_violation(self, VIOLATION_ATTIME_NOT_CONSTANT, key);
        return error_type;
    }
    // Cleared on every exit, an error passing through included.
    struct Inside {
        CheckerStatement* statement;
        explicit Inside(CheckerStatement* s) : statement(s) { statement->inside_attime = true; }
        ~Inside() { statement->inside_attime = false; }
    } inside(statement);
    // The guard is destroyed only after this call has returned, so the flag covers the whole
    // operand, however deep.
    return checker_base_check_operand(self, car(expr), context);
}

// A statement whose operand must be boolean (or a statement, unless it is COMPUTE).
SymbType_ptr check_wrapped(CheckerBase_ptr self, node_ptr expr, node_ptr context, node_ptr key,
                           bool allow_statement) {
    SymbType_ptr type = checker_base_check_operand(self, car(expr), context);
    // An operand that already has the error type is passed up without raising another violation
    // for the same cause.
    if (SymbType_is_error(type) || SymbType_is_boolean(type) ||
        (allow_statement && SymbType_is_statement(type))) {
        return type;
    }
    // When the violation is not held to be an error, the operand's own type is kept, so checking
    // goes on as if it had been accepted.
    if (checker_base_manage_violation(self, mismatch_kind(type), key)) {
        return SymbTablePkg_error_type(environment(self));
    }
    return type;
}

// Memoizes by a key made from the expression and context. Error types are stored like others, so a
// second check of the same key returns at the lookup and does not repeat the report.
SymbType_ptr checker_statement_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
    TypeChecker_ptr tc = checker_base_type_checker(self);
    node_ptr key = type_checker_memo_key(tc, expr, context);
    SymbType_ptr known = tc_lookup_expr_type(tc, key);
    if (known != nullptr) {
        return known;
    }
    SymbType_ptr result;
    switch (node_get_type(expr)) {
    case ASSIGN:
    case DEFINE:
        // The body is checked in the null context, not the caller's, and its type is taken as it
        // is, with no demand that it be boolean.
        result = checker_base_check_operand(self, car(expr), nullptr);
        break;
    case ATTIME:
        result = check_attime(self, expr, context, key);
        break;
    case COMPUTE:
        // Unlike the statements below, COMPUTE passes the caller's context on and refuses an
        // operand of statement type.
        result = check_wrapped(self, expr, context, key, false);
        break;
    case TRANS:
    case INIT:
    case INVAR:
    case FAIRNESS:
    case JUSTICE:
    case COMPASSION:
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case ISA:
    case CONSTRAINT:
    case MODULE:
    case PROCESS:
    case MODTYPE:
    case LAMBDA:
        result = check_wrapped(self, expr, nullptr, key, true);
        break;
    default:
        error_unreachable_code();
    }
    return tc_set_expression_type(tc, key, result);
}

// Gives the text placed in "type of %s expression". Null means the node type has no wording here,
// and the caller must test for it before printing.
const char* statement_name(int type) {
    switch (type) {
    case TRANS:
        return "TRANS";
    case INIT:
        return "INIT";
    case INVAR:
        return "INVAR";
    case FAIRNESS:
        return "FAIRNESS";
    case JUSTICE:
        return "JUSTICE";
    case COMPASSION:
        return "COMPASSION";
    case SPEC:
        return "SPEC";
    case LTLSPEC:
        return "LTLSPEC";
    case PSLSPEC:
        return "PSLSPEC";
    case INVARSPEC:
        return "INVARSPEC";
    case COMPUTE:
        return "COMPUTE";
    case CONSTRAINT:
        return "\nCONSTRAINT ";
    case PROCESS:
        return "'running'";
    default:
        return nullptr;
    }
}

// Ends the type mismatch report for a node that statement_name cannot name. Both branches finish
// in a call that does not come back, which [[noreturn]] relies on; the node is printed first so
// that the output shows what was being checked.
[[noreturn]] void unexpected_statement(CheckerBase_ptr self, node_ptr expr, FILE* stream) {
    BrannocEnv_ptr env = environment(self);
    MasterPrinter_ptr sexp = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_SEXP_PRINTER);
    switch (node_get_type(expr)) {
    case DEFINE:
    case ISA:
    case MODULE:
    case MODTYPE:
    case LAMBDA:
        print_node(sexp, stream, expr);
        std::fflush(stream);
        error_unreachable_code();
    default:
        std::fputs("\nchecker_statement_viol_handler: expression ", stream);
        print_node(sexp, stream, expr);
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "\nUnknown kind of expression");
    }
}

// Returns whether the violation is an error. If checker_base_begin_violation returns false nothing
// is printed, but the verdict in v.is_error is still handed back.
bool checker_statement_viol_handler(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    CheckerViolation v;
    if (!checker_base_begin_violation(self, kind, expression, &v)) {
        return v.is_error;
    }
    switch (kind) {
    case VIOLATION_TYPE_ERROR:
    case VIOLATION_TYPE_BACK_COMPATIBLE:
    case VIOLATION_TYPE_WARNING: {
        // Node and context are read from v rather than from the argument, because the message
        // needs the node itself to find its name and its operand.
        const char* name = statement_name(node_get_type(v.expression));
        if (name == nullptr) {
            unexpected_statement(self, v.expression, v.stream);
        }
        std::fputs(v.is_error ? "illegal " : "potentially incorrect ", v.stream);
        std::fprintf(v.stream, "type of %s expression : ", name);
        checker_base_print_type(self, v.stream, car(v.expression), v.context);
        std::fputs("\n", v.stream);
        break;
    }
    case VIOLATION_NESTED_ATTIME:
        std::fputs("Nested ATTIME are not allowed\n", v.stream);
        break;
    case VIOLATION_ATTIME_NOT_CONSTANT:
        std::fputs("ATTIME requires time is a constant integer number\n", v.stream);
        break;
    default:
        error_unreachable_code();
    }
    return v.is_error;
}

void checker_statement_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (CheckerStatement*)object;
    // The parent part is torn down while the memory is still owned; MMfree has to come last.
    checker_core_deinit(CHECKER_CORE(self));
    MMfree(self);
}

} // namespace

CheckerStatement_ptr CheckerStatement_create(BrannocEnv_ptr env) {
    auto self = (CheckerStatement_ptr)MMalloc(sizeof(CheckerStatement));
    // The checker covers 28 consecutive node types, 100 to 127 inclusive; a new statement type
    // outside that range would need this count changed as well as a case in
    // checker_statement_check_expr.
    checker_core_init(CHECKER_CORE(self), env, "Statements SMV Type Checker", NODE_TYPE_CORE_FIRST,
                      28);
    // The hooks are assigned after checker_core_init, so the values set here are the ones that
    // remain.
    OBJECT(self)->finalize = checker_statement_finalize;
    CHECKER_BASE(self)->check_expr = checker_statement_check_expr;
    CHECKER_BASE(self)->viol_handler = checker_statement_viol_handler;
    // Needs an explicit start value, since a stray true would make the first ATTIME be reported as
    // nested.
    self->inside_attime = false;
    return self;
}

// The type checker of pattern expressions.

#include "addons/src/addons/patterns/patterns.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/checkers/CheckerBase_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

#include <cstdio>
#include <vector>

typedef struct CheckerPatterns_TAG {
    CheckerBase __parent__;
} CheckerPatterns;

namespace {

const int FIRST_NODE = 10000;
const int NODE_COUNT = 8;

BrannocEnv_ptr env_of(CheckerBase_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// Null doubles as the test for an unsupported node type, so a new pattern kind needs a case here
// before check_expr accepts it.
const char* pattern_name(int type) {
    switch (type) {
    case INITIALLY_HOLDS:
        return "INITIALLY_HOLDS";
    case INITIALLY_HOLDS_AFTER:
        return "INITIALLY_HOLDS_AFTER";
    case INITIALLY_OCCURS:
        return "INITIALLY_OCCURS";
    case INITIALLY_OCCURS_AFTER:
        return "INITIALLY_OCCURS_AFTER";
    case ALWAYS_HOLDS_AFTER:
        return "ALWAYS_HOLDS_AFTER";
    case ALWAYS_OCCURS_AFTER:
        return "ALWAYS_OCCURS_AFTER";
    case DELAY_EVENT:
        return "DELAY_EVENT";
    default:
        return nullptr;
    }
}

bool has_trigger(int type) {
    return type == INITIALLY_HOLDS_AFTER || type == INITIALLY_OCCURS_AFTER ||
           type == ALWAYS_HOLDS_AFTER || type == ALWAYS_OCCURS_AFTER;
}

// The operands in the order of the rules and the report.
std::vector<node_ptr> operands(node_ptr expr) {
    // The order fixed here is the one follows_rules indexes by: p, then q for the triggered kinds,
    // then the two bounds. Changing one without the other would test the wrong operand.
    int type = node_get_type(expr);
    if (has_trigger(type)) {
        return {car(car(expr)), cdr(car(expr)), car(cdr(expr)), cdr(cdr(expr))};
    }
    if (type == INITIALLY_HOLDS || type == INITIALLY_OCCURS) {
        return {car(expr), car(cdr(expr)), cdr(cdr(expr))};
    }
    return {car(expr), cdr(expr)};
}

// An integer is a step count and a boolean is an event. A DELAY_EVENT passes as a bound too, since
// checker_patterns_check_expr gives boolean to a well-typed one.
bool is_bound(SymbType_ptr type) {
    return SymbType_is_boolean(type) || SymbType_is_integer(type);
}

bool follows_rules(int node_type, const std::vector<SymbType_ptr>& types) {
    if (node_type == DELAY_EVENT) {
        return SymbType_is_boolean(types[0]) && SymbType_is_integer(types[1]);
    }
    if (has_trigger(node_type)) {
        return SymbType_is_boolean(types[0]) && SymbType_is_boolean(types[1]) &&
               is_bound(types[2]) && is_bound(types[3]);
    }
    return SymbType_is_boolean(types[0]) && is_bound(types[1]) && is_bound(types[2]);
}

SymbType_ptr checker_patterns_check_expr(CheckerBase_ptr self, node_ptr expression,
                                         node_ptr context) {
    BrannocEnv_ptr env = env_of(self);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    TypeChecker_ptr checker = checker_base_type_checker(self);
    // The context is part of the key, so the same expression under two contexts gets two
    // remembered types.
    node_ptr key =
        context != nullptr ? NodeMgr_find_node(nodes, CONTEXT, context, expression) : expression;
    SymbType_ptr known = tc_lookup_expr_type(checker, key);
    if (known != nullptr) {
        return known;
    }
    int type = node_get_type(expression);
    if (pattern_name(type) == nullptr) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "checker_patterns_check_expr: not supported type");
    }
    std::vector<SymbType_ptr> types;
    bool any_error = false;
    // The loop does not stop at an error, so each operand is checked. An operand in error makes
    // the whole expression an error without calling the violation handler again.
    for (node_ptr operand : operands(expression)) {
        SymbType_ptr t = checker_base_check_operand(self, operand, context);
        any_error = any_error || SymbType_is_error(t);
        types.push_back(t);
    }
    SymbType_ptr result;
    if (any_error) {
        result = SymbTablePkg_error_type(env);
    } else if (follows_rules(type, types)) {
        result = SymbTablePkg_boolean_type(env);
    } else {
        // True from the handler means a real error. False means the violation is tolerated, and
        // the expression counts as boolean so that checking can go on. The key is handed over, not
        // the bare expression, so that the context goes with it.
        result = self->viol_handler(self, VIOLATION_TYPE_ERROR, key) ? SymbTablePkg_error_type(env)
                                                                     : SymbTablePkg_boolean_type(env);
    }
    return tc_set_expression_type(checker, key, result);
}

bool checker_patterns_viol_handler(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    CheckerViolation v;
    // When the base declines to open a report, nothing is printed, and the false returned makes
    // the caller settle on boolean.
    if (!checker_base_begin_violation(self, kind, expression, &v)) {
        return false;
    }
    if (kind != VIOLATION_TYPE_ERROR && kind != VIOLATION_TYPE_BACK_COMPATIBLE &&
        kind != VIOLATION_TYPE_WARNING) {
        error_unreachable_code();
    }
    int type = node_get_type(v.expression);
    const char* name = pattern_name(type);
    if (name == nullptr) {
        error_unreachable_code();
    }
    fputs(v.is_error ? "illegal " : "potentially incorrect ", v.stream);
    fputs("operand types of: ", v.stream);
    fputs(name, v.stream);
    fputs("\" : ", v.stream);
    std::vector<node_ptr> ops = operands(v.expression);
    for (size_t i = 0; i < ops.size(); ++i) {
        checker_base_print_type(self, v.stream, ops[i], v.context);
        // Adding 2 to i avoids subtracting from an unsigned size. Three operands print as A , B
        // and C: i = 0 gives the comma, i = 1 gives the "and", and i = 2 gives nothing.
        if (i + 2 < ops.size()) {
            fputs(" , ", v.stream);
        } else if (i + 2 == ops.size()) {
            fputs(" and ", v.stream);
        }
    }
    fputs("\n", v.stream);
    return v.is_error;
}

void checker_patterns_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (CheckerPatterns*)object;
    // The base is taken down first, while the struct that holds it still exists.
    checker_base_deinit(CHECKER_BASE(self));
    MMfree(self);
}

} // namespace

CheckerPatterns_ptr CheckerPatterns_create(BrannocEnv_ptr env) {
    auto self = (CheckerPatterns_ptr)MMalloc(sizeof(CheckerPatterns));
    checker_base_init(CHECKER_BASE(self), env, "PATTERNS CHECKER", FIRST_NODE, NODE_COUNT);
    // The finalizer and both handlers are set after checker_base_init, so that these values are
    // the ones that stand. check_expr reports through the viol_handler field, so a replacement
    // there takes effect without touching the check.
    OBJECT(self)->finalize = checker_patterns_finalize;
    CHECKER_BASE(self)->viol_handler = checker_patterns_viol_handler;
    CHECKER_BASE(self)->check_expr = checker_patterns_check_expr;
    return self;
}

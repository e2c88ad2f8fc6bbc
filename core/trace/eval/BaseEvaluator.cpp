/*
 * Computes the value of an expression by walking it recursively and replacing its symbols with
 * values from a map that the caller supplies. A context has to be set first, because the symbol
 * table, the map and the cache start out null and evaluation reads all three. Operands are
 * evaluated before their operator, which is then rebuilt over the results and passed to the
 * resolve slot. A flag carried down the recursion tells whether symbols are read in the current or
 * the next state. Errors travel upwards as FAILURE nodes, which an operator such as PLUS returns
 * unchanged.
 */
#include "core/trace/eval/BaseEvaluator_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <string>
#include <vector>

namespace {

// The environment is reached through the symbol table, so the helpers that use it need a context
// to be set.
BrannocEnv_ptr environment(const BaseEvaluator_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->st));
}

NodeMgr_ptr nodes(const BaseEvaluator_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
}

ErrorMgr_ptr errors(const BaseEvaluator_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

bool is_failure(node_ptr n) {
    return n != nullptr && node_get_type(n) == FAILURE;
}

void base_evaluator_finalize(Object_ptr object, void* arg) {
    (void)arg;
    BaseEvaluator_ptr self = BASE_EVALUATOR(object);
    base_evaluator_deinit(self);
    MMfree(self);
}

// The printed text is copied into the message before it is freed. The key carries the NEXT
// wrapper, so the message tells a missing next value from a missing current one.
node_ptr unknown_symbol(BaseEvaluator_ptr self, node_ptr key) {
    char* printed = sprint_node(
        (MasterPrinter_ptr)BrannocEnv_get_value(environment(self), ENV_WFF_PRINTER), key);
    std::string message =
        std::string("Uknown symbol: '") + (printed != nullptr ? printed : "") + "'";
    MMfree(printed);
    return ErrorMgr_failure_make(errors(self), message.c_str(), FAILURE_UNSPECIFIED, -1);
}

// The cached value of the rebuilt operator, or its resolution.
node_ptr resolve(BaseEvaluator_ptr self, node_ptr rebuilt) {
    // A rebuilt operator is itself an expression and may already be a key of the cache. With x =
    // 2, x + 1 is rebuilt as 2 + 1, and an earlier evaluation of 2 + 1 saves the call.
    node_ptr cached = find_assoc(self->cache, rebuilt);
    return cached != nullptr ? cached : self->resolve_expr(self, rebuilt);
}

node_ptr evaluate(BaseEvaluator_ptr self, node_ptr expr, bool in_next) {
    if (expr == nullptr) {
        return nullptr;
    }
    // Constants, leaves and failures are their own value in either state and bypass the cache.
    if (is_failure(expr) || SymbTable_is_symbol_constant(self->st, expr) || node_is_leaf(expr)) {
        return expr;
    }
    NodeMgr_ptr mgr = nodes(self);
    // Under next the key is NEXT(expr), so the current and next values of one expression occupy
    // separate cache entries. The map has to be filled with NEXT nodes obtained through the same
    // find function, or the lookup would miss them.
    node_ptr key = in_next ? NodeMgr_find_node(mgr, NEXT, expr, nullptr) : expr;
    node_ptr cached = find_assoc(self->cache, key);
    if (cached != nullptr) {
        return cached;
    }
    int type = node_get_type(expr);
    node_ptr result;
    switch (type) {
    case ATOM:
    case DOT:
    case ARRAY:
    case WORDARRAY:
    case UNUSED_CODE_251:
        // A symbol mapped to null looks the same as an absent one, so both give a failure, which
        // is then cached like a value.
        result = find_assoc(self->env, key);
        if (result == nullptr) {
            result = unknown_symbol(self, key);
        }
        break;

    case NEXT:
        // Nothing is stored here, because the inner call caches under NEXT of the operand. A
        // nested next sets the same flag again, so it does not read a further step ahead.
        return evaluate(self, car(expr), true);

    case CASE:
    case IFTHENELSE: {
        // The node has the shape ((condition, value), rest). Just the chosen side is evaluated, so
        // a failure in the other one has no effect, and a condition other than the true constant
        // selects the rest.
        node_ptr condition = evaluate(self, car(car(expr)), in_next);
        if (is_failure(condition)) {
            return condition;
        }
        result =
            ExprMgr_is_true((ExprMgr_ptr)BrannocEnv_get_value(environment(self), ENV_EXPR_MANAGER),
                            condition)
                ? evaluate(self, cdr(car(expr)), in_next)
                : evaluate(self, cdr(expr), in_next);
        break;
    }

    case CONS:
    case EQDEF:
    case TWODOTS:
    case COLON:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case UNION:
    case SETIN:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WRESIZE:
    case CAST_TO_UNSIGNED_WORD: {
        node_ptr left = evaluate(self, car(expr), in_next);
        if (is_failure(left)) {
            return left;
        }
        node_ptr right = evaluate(self, cdr(expr), in_next);
        if (is_failure(right)) {
            return right;
        }
        node_ptr rebuilt = NodeMgr_find_node(mgr, type, left, right);
        // Membership is decided here and not by the resolve slot. Both values become sets and the
        // right one must contain the left one, so 2 against the union of 1, 2 and 3 gives true.
        if (type == SETIN) {
            Set_t element = Set_MakeFromUnion(mgr, left);
            Set_t set = Set_MakeFromUnion(mgr, right);
            auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(environment(self), ENV_EXPR_MANAGER);
            result = Set_Contains(set, element) ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
            Set_ReleaseSet(set);
            Set_ReleaseSet(element);
        } else {
            result = resolve(self, rebuilt);
        }
        break;
    }

    case NOT:
    case UMINUS:
    case FLOOR:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED: {
        node_ptr operand = evaluate(self, car(expr), in_next);
        if (is_failure(operand)) {
            return operand;
        }
        result = resolve(self, NodeMgr_find_node(mgr, type, operand, nullptr));
        break;
    }

    case BIT_SELECTION: {
        // The bounds sit in a pair under cdr: w[3:0] is evaluated as 3, then 0, then w, and
        // rebuilt with COLON(3, 0) as its second operand.
        node_ptr high = evaluate(self, car(cdr(expr)), in_next);
        if (is_failure(high)) {
            return high;
        }
        node_ptr low = evaluate(self, cdr(cdr(expr)), in_next);
        if (is_failure(low)) {
            return low;
        }
        node_ptr word = evaluate(self, car(expr), in_next);
        if (is_failure(word)) {
            return word;
        }
        node_ptr range = NodeMgr_find_node(mgr, COLON, high, low);
        result = resolve(self, NodeMgr_find_node(mgr, BIT_SELECTION, word, range));
        break;
    }

    case WAWRITE: {
        node_ptr array = evaluate(self, car(expr), in_next);
        if (is_failure(array)) {
            return array;
        }
        node_ptr index = evaluate(self, car(cdr(expr)), in_next);
        if (is_failure(index)) {
            return index;
        }
        node_ptr value = evaluate(self, cdr(cdr(expr)), in_next);
        if (is_failure(value)) {
            return value;
        }
        // The rebuilt node repeats the shape of the source, with the index and value paired under
        // an inner WAWRITE.
        node_ptr update = NodeMgr_new_node(mgr, WAWRITE, index, value);
        result = resolve(self, NodeMgr_find_node(mgr, WAWRITE, array, update));
        break;
    }

    case NFUNCTION: {
        // The arguments keep their order, so that the application is the one the rest of the
        // library builds.
        std::vector<node_ptr> arguments;
        for (node_ptr args = cdr(expr); args != nullptr; args = cdr(args)) {
            arguments.push_back(evaluate(self, car(args), in_next));
        }
        node_ptr values = nullptr;
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
            values = NodeMgr_find_node(mgr, CONS, *it, values);
        }
        // The application is its own value and is not resolved: f(a, b) with a = 1 and b = 2 gives
        // f(1, 2). The function name is taken over unevaluated.
        result = NodeMgr_find_node(mgr, NFUNCTION, car(expr), values);
        break;
    }

    default:
        ErrorMgr_internal_error(errors(self), "%s:%d:%s Unsupported node type (%d)", __FILE__,
                                __LINE__, __func__, type);
    }
    insert_assoc(self->cache, key, result);
    return result;
}

} // namespace

BaseEvaluator_ptr BaseEvaluator_create(void) {
    auto self = (BaseEvaluator_ptr)MMalloc(sizeof(BaseEvaluator));
    base_evaluator_init(self);
    return self;
}

void BaseEvaluator_destroy(BaseEvaluator_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void base_evaluator_init(BaseEvaluator_ptr self) {
    object_init(OBJECT(self));
    OBJECT(self)->finalize = base_evaluator_finalize;
    self->st = nullptr;
    self->env = nullptr;
    self->cache = nullptr;
    self->resolve_expr = base_evaluator_resolve_expr;
}

void base_evaluator_deinit(BaseEvaluator_ptr self) {
    // The map is left alone because it belongs to the caller.
    if (self->cache != nullptr) {
        free_assoc(self->cache);
        self->cache = nullptr;
    }
    object_deinit(OBJECT(self));
}

void BaseEvaluator_set_context(BaseEvaluator_ptr self, const SymbTable_ptr st, const hash_ptr env) {
    // Cached values were computed from the previous map, so the cache is replaced even when the
    // same map is passed again. The new map is kept by pointer and must stay alive while
    // expressions are evaluated.
    if (self->cache != nullptr) {
        free_assoc(self->cache);
    }
    self->cache = new_assoc();
    self->st = st;
    self->env = env;
}

node_ptr BaseEvaluator_evaluate(BaseEvaluator_ptr self, node_ptr expr) {
    return evaluate(self, expr, false);
}

node_ptr base_evaluator_resolve_expr(BaseEvaluator_ptr self, node_ptr expr) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(environment(self), ENV_EXPR_MANAGER);
    return ExprMgr_resolve(exprs, self->st, node_get_type(expr), car(expr), cdr(expr));
}

/*
 * Determines the logic of expressions built from the core node codes. Temporal operators, NEXT and
 * leaves are decided from the top node alone, while compound operators merge the logics of their
 * operands and store the outcome in the master's cache. Operands that this recognizer can handle
 * are processed directly, and others go through the master, so the walker must be attached to one
 * before compound expressions are recognised. An operator that is not covered prints the
 * expression and exits.
 */
#include "core/wff/lr/logic_recognizer_base_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

namespace {

// The range is given as a first code and a count: 129 + 126 - 1 = 254 is the last code covered.
enum { CORE_RECOGNIZER_LOW = 129, CORE_RECOGNIZER_COUNT = 126 }; // 129 to 254

MasterLogicRecognizer_ptr recognizer_master(LogicRecognizerBase_ptr self) {
    return MASTER_LOGIC_RECOGNIZER(NODE_WALKER(self)->master);
}

[[noreturn]] void unhandled_operator(LogicRecognizerBase_ptr self, node_ptr expression) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    StreamMgr_nprint_error(streams, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_SEXP_PRINTER),
                           "Internal Error: unhandled operator in expr \n%N\n", expression);
    ErrorMgr_brannoc_exit(errmgr, 1);
}

// Sub-expressions: by this recognizer when it handles them, else by the master, which does not
// look in its cache.
LogicType recognize_sub(LogicRecognizerBase_ptr self, node_ptr expression, node_ptr context) {
    if (NodeWalker_can_handle(NODE_WALKER(self), expression)) {
        return LogicRecognizerBase_recognize(self, expression, context);
    }
    return master_logic_recognizer_recognize(recognizer_master(self), expression, context);
}

LogicType merge(LogicRecognizerBase_ptr self, LogicType type1, LogicType type2) {
    return master_logic_recognizer_merge(recognizer_master(self), type1, type2);
}

// The compound codes: the merge of their parts, memoised.
LogicType recognize_compound(LogicRecognizerBase_ptr self, node_ptr e, node_ptr context) {
    MasterLogicRecognizer_ptr master = recognizer_master(self);
    // LOGIC_NONE stands for no entry. The context is part of the lookup, so the same node is
    // evaluated separately in different contexts.
    LogicType cached = master_logic_recognizer_lookup(master, e, context);
    if (cached != LOGIC_NONE) {
        return cached;
    }
    LogicType result;
    switch (node_get_type(e)) {
    case NOT:
    case UMINUS:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WSIZEOF:
    case CAST_TOINT:
        result = recognize_sub(self, car(e), context);
        break;
    case CASE:
    case COLON:
    case IFTHENELSE:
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
    case BIT_SELECTION:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
        result =
            merge(self, recognize_sub(self, car(e), context), recognize_sub(self, cdr(e), context));
        break;
    case CONS:
        result = recognize_sub(self, car(e), context);
        // The end of a list is a null cdr, which recognizers do not handle, so it is tested before
        // descending.
        if (cdr(e) != nullptr) {
            result = merge(self, result, recognize_sub(self, cdr(e), context));
        }
        break;
    case NFUNCTION:
        // The function name is not examined.
        result = LOGIC_PROPOSITIONAL;
        // Starting from the propositional logic makes a call without arguments propositional. The
        // argument cells are followed in a loop, and each argument is merged into the result.
        for (node_ptr arguments = cdr(e); arguments != nullptr; arguments = cdr(arguments)) {
            result = merge(self, result, recognize_sub(self, car(arguments), context));
        }
        break;
    default:
        unhandled_operator(self, e);
    }
    // Reached only with a logic computed above, as the default case does not return.
    master_logic_recognizer_insert(master, e, context, result);
    return result;
}

LogicType logic_recognizer_core_recognize(LogicRecognizerBase_ptr self, node_ptr e,
                                          node_ptr context) {
    // A temporal operator at the top fixes the logic without looking at its operands; mixing with
    // another logic below it is not detected here.
    switch (Node_temporal_kind(node_get_type(e))) {
    case NODE_CTL_UNARY:
    case NODE_CTL_BOUNDED_UNARY:
    case NODE_CTL_UNTIL:
    case NODE_CTL_BOUNDED_UNTIL:
        return LOGIC_CTL;
    case NODE_LTL_UNARY:
    case NODE_LTL_BINARY:
        return LOGIC_LTL;
    case NODE_LTL_DUAL:
    case NODE_NOT_TEMPORAL:
        break;
    }
    switch (node_get_type(e)) {
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case SELF:
    case ATOM:
    case NUMBER:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
    case COUNT:
        return LOGIC_PROPOSITIONAL;
    case CONTEXT: {
        // The car becomes the context for the expression in the cdr and replaces the one passed
        // in. The result is not cached for the CONTEXT node itself, though a compound expression
        // below it is, under the new context.
        LogicType result = recognize_sub(self, cdr(e), car(e));
        if (result == LOGIC_NONE) {
            unhandled_operator(self, e);
        }
        return result;
    }
    case NEXT:
        return LOGIC_NEXT;
    default:
        return recognize_compound(self, e, context);
    }
}

} // namespace

LogicRecognizerBase_ptr LogicRecognizerCore_create(BrannocEnv_ptr env) {
    auto self = (LogicRecognizerBase_ptr)MMalloc(sizeof(LogicRecognizerBase));
    logic_recognizer_base_init(self, env, "Core WFF Logic Recognizer", CORE_RECOGNIZER_LOW,
                               CORE_RECOGNIZER_COUNT);
    // Has to follow the base initialisation, which sets recognize to the function that only raises
    // an error.
    self->recognize = logic_recognizer_core_recognize;
    return self;
}

// The dependencies of PSL expressions (node types 1000 to 1061).

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/DependencyBase_private.h"
#include "core/compile/dependency/set_union.h"
#include "core/node/node.h"
#include "core/parser/psl/psl_node.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <initializer_list>

namespace {

// Picks the sub-expressions of a PSL node by its operator and joins their dependencies. Filter and
// time pass on unchanged, even for the PSL next family; the shift of both belongs to NEXT in the
// core walker.
Set_t dependency_psl_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                      node_ptr expr, node_ptr context, int filter,
                                      bool preserve_time, int time, hash_ptr memo) {
    // Parts handed to the dispatch may thus be null, since a null part gives the empty set.
    if (expr == nullptr || filter == 0) {
        return Set_MakeEmpty();
    }
    // Parts go back through the shared dispatch: a core operand lies outside this walker's range,
    // so the master looks for a walker that handles it, while a nested PSL node stays here. Both
    // results pass through the memo.
    auto all = [&](std::initializer_list<node_ptr> parts) {
        SetUnion result;
        for (node_ptr part : parts) {
            result.add(dependency_base_throw_get_dependencies(self, symb_table, part, context,
                                                              filter, preserve_time, time, memo));
        }
        return result.release();
    };
    // The psl_node accessors take this handle; operators with a plain left and right operand are
    // read from expr with car and cdr.
    PslNode_ptr psl = PslNode_convert_from_node_ptr(expr);
    PslOp op = psl_node_get_op(psl);
    switch (op) {
    case PSL_OP_SERE_BRACES:
    case PSL_OP_SERE_COMPOUND:
    case PSL_OP_ALWAYS:
    case PSL_OP_NEVER:
    case PSL_OP_EVENTUALLY_S:
        return all({car(expr)});
    case PSL_OP_SERE_REPEAT:
        // The repeated expression alone counts; the repetition count is not walked.
        return all({psl_node_sere_repeated_get_expr(psl)});
    case PSL_OP_REPLICATED:
        return all({psl_node_repl_prop_get_property(psl)});
    case PSL_OP_INFINITY:
    case PSL_OP_RANGE:
        // Bounds end the walk: nothing beneath them is visited.
        return Set_MakeEmpty();
    case PSL_OP_SUFFIX_OVERLAP:
    case PSL_OP_SUFFIX_DIAMOND:
    case PSL_OP_SUFFIX_NEXT:
        return all({psl_node_suffix_implication_get_premise(psl),
                    psl_node_suffix_implication_get_consequence(psl)});
    case PSL_OP_WITHIN_S:
    case PSL_OP_WITHIN:
    case PSL_OP_WITHIN_SI:
    case PSL_OP_WITHIN_I:
        // car(expr) pairs two operands and cdr(expr) is the third; the pair is opened here, so the
        // pair node itself is not dispatched.
        return all({car(car(expr)), cdr(car(expr)), cdr(expr)});
    case PSL_OP_NEXT_EVENT_A_S:
    case PSL_OP_NEXT_EVENT_A:
    case PSL_OP_NEXT_EVENT_E_S:
    case PSL_OP_NEXT_EVENT_E:
    case PSL_OP_NEXT_EVENT_S:
    case PSL_OP_NEXT_EVENT:
    case PSL_OP_NEXT_A_S:
    case PSL_OP_NEXT_E_S:
    case PSL_OP_NEXT_A:
    case PSL_OP_NEXT_E:
    case PSL_OP_NEXT_S:
    case PSL_OP_NEXT:
    case PSL_OP_X_S:
    case PSL_OP_X:
        // These operators share one three-part layout, read by the extended-next accessors; a part
        // that is null adds nothing.
        return all({psl_node_extended_next_get_when(psl), psl_node_extended_next_get_condition(psl),
                    psl_node_extended_next_get_expr(psl)});
    case PSL_OP_ITE:
        return all(
            {psl_node_get_ite_cond(psl), psl_node_get_ite_then(psl), psl_node_get_ite_else(psl)});
    case PSL_OP_SELECT:
        return all({car(expr), car(cdr(expr)), cdr(cdr(expr))});
    case PSL_OP_SERE_CONCAT:
    case PSL_OP_SERE_FUSION:
    case PSL_OP_BRACE_CONCAT:
    case PSL_OP_WHILENOT_S:
    case PSL_OP_WHILENOT:
    case PSL_OP_WHILENOT_SI:
    case PSL_OP_WHILENOT_I:
    case PSL_OP_BEFORE_S:
    case PSL_OP_BEFORE:
    case PSL_OP_BEFORE_SI:
    case PSL_OP_BEFORE_I:
    case PSL_OP_UNTIL_S:
    case PSL_OP_UNTIL:
    case PSL_OP_UNTIL_SI:
    case PSL_OP_UNTIL_I:
    case PSL_OP_ABORT:
    case PSL_OP_W:
    case PSL_OP_DOUBLE_BAR:
    case PSL_OP_DOUBLE_AMP:
    case PSL_OP_OR_WORD:
    case PSL_OP_CARET:
    case PSL_OP_TILDE:
    case PSL_OP_DOUBLE_EQ:
        return all({car(expr), cdr(expr)});
    default: {
        // forall, forany, the repetition kinds and anything outside the PSL codes.
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
        StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                              "\ndependency_psl_get_dependencies: Reached undefined connective "
                              "(%d)\n",
                              op);
        // Nothing is returned after this call, so it must not come back here.
        ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), 1);
    }
    }
}

} // namespace

DependencyBase_ptr DependencyPsl_create(BrannocEnv_ptr env, const char* name) {
    auto self = (DependencyBase_ptr)MMalloc(sizeof(DependencyBase));
    // Accepting null keeps null parts in this walker. The init must come before the assignment
    // below, because it installs the pure virtual version.
    dependency_base_init(self, env, name, NODE_TYPE_PSL_FIRST, NODE_TYPE_PSL_COUNT, true);
    self->get_dependencies = dependency_psl_get_dependencies;
    return self;
}

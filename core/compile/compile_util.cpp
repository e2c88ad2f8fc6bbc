/*
 * Rewrites temporal formulas, builds identifiers from printed expressions and puts variables in a
 * given order. Both formula entry points build a TemporalRewriter for one call, run it over the
 * formula and log the outcome by comparing the result node with the input node. The rewriter
 * recurses through its memoising front methods, pop and remove_bop, which hand a node seen for the
 * first time to their _anew counterparts; results are made with NodeMgr_find_node, so equal
 * subformulas share a node. The other two functions stand apart from the rewriter and rely on the
 * wff printer and the symbol table.
 */
#include "core/compile/compile_util.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_pkg.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stack_guard.h"
#include "quarl/mm.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace {

const int REWRITE_LOG_LEVEL = 6;

// Operators that distribute over a conjunction: G p & G q holds exactly when G (p & q) does, and
// the same goes for H and AG.
bool is_g_like(int type) {
    return type == G || type == H || type == AG;
}

// The duals, which distribute over a disjunction: F p | F q is F (p | q). AF is not among them,
// because AF p | AF q is stronger than AF (p | q).
bool is_f_like(int type) {
    return type == F || type == O || type == EF;
}

// Nodes that both rewrites return as they are. Names such as DOT, ARRAY and BIT have children too,
// but are taken as a whole, so the walk stops there.
bool is_kept_leaf(int type) {
    switch (type) {
    case FAILURE:
    case BOOLEAN:
    case ARRAY:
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
        return true;
    default:
        return false;
    }
}

// Whether the node applies the same temporal operator as op, with the same bound.
bool carries(node_ptr node, node_ptr op) {
    return node != nullptr && node_get_type(node) == node_get_type(op) && cdr(node) == cdr(op);
}

// Each rewrite keeps the result of every node it has rewritten: a merge of G-like (F-like)
// operators builds a new conjunction (disjunction) over operands rewritten before and rewrites it
// again, which would walk a long chain of merges once per link, and a formula that shares
// subformulas would be walked once per path.
class TemporalRewriter {
public:
    TemporalRewriter(NodeMgr_ptr nodes, BrannocEnv_ptr env) : nodes_(nodes), env_(env) {}

    node_ptr pop(node_ptr n) {
        if (n == nullptr) {
            return nullptr;
        }
        auto known = popped_.find(n);
        if (known != popped_.end()) {
            return known->second;
        }
        node_ptr result = pop_anew(n);
        popped_.emplace(n, result);
        return result;
    }

    node_ptr remove_bop(node_ptr n) {
        if (n == nullptr) {
            return nullptr;
        }
        auto known = unbounded_.find(n);
        if (known != unbounded_.end()) {
            return known->second;
        }
        node_ptr result = remove_bop_anew(n);
        unbounded_.emplace(n, result);
        return result;
    }

private:
    node_ptr find(int type, node_ptr left, node_ptr right) const {
        return NodeMgr_find_node(nodes_, type, left, right);
    }

    node_ptr pop_anew(node_ptr n) {
        StackGuard_check(env_);
        // The loop replaces a tail call: when a rewrite yields a new operator node that may
        // simplify further, n is set to it and examined again without growing the stack.
        for (;;) {
            if (n == nullptr) {
                return nullptr;
            }
            int type = node_get_type(n);
            if (is_kept_leaf(type)) {
                return n;
            }
            if (type == CONTEXT) {
                return find(CONTEXT, car(n), pop(cdr(n)));
            }
            bool g_like = is_g_like(type);
            bool f_like = is_f_like(type);
            // G G p is G p; a bounded operator is not idempotent.
            if ((g_like || f_like) && cdr(n) == nullptr && carries(car(n), n)) {
                n = car(n);
                continue;
            }
            if (type == AND || type == OR) {
                // The operands are rewritten first, so that a merge sees their final top
                // operators. For G p & (G q & G r) the right side is G (q & r) by now, and the
                // result is G (p & (q & r)). The bound in cdr must match as well, so G p & G [1,3]
                // q does not merge.
                node_ptr left = pop(car(n));
                node_ptr right = pop(cdr(n));
                bool merge = left != nullptr && right != nullptr && carries(left, right) &&
                             ((type == AND && is_g_like(node_get_type(left))) ||
                              (type == OR && is_f_like(node_get_type(left))));
                if (merge) {
                    n = find(node_get_type(left), find(type, car(left), car(right)), cdr(left));
                    continue;
                }
                return find(type, left, right);
            }
            node_ptr operand = car(n);
            int distributed = g_like ? AND : f_like ? OR : 0;
            if (distributed != 0 && operand != nullptr && node_get_type(operand) == distributed) {
                node_ptr left = pop(car(operand));
                node_ptr right = pop(cdr(operand));
                bool stripped = false;
                if (carries(left, n)) {
                    left = car(left);
                    stripped = true;
                }
                if (carries(right, n)) {
                    right = car(right);
                    stripped = true;
                }
                n = find(type, find(distributed, left, right), cdr(n));
                if (stripped) {
                    continue;
                }
                return n;
            }
            return find(type, pop(car(n)), pop(cdr(n)));
        }
    }

    // A bounded operator's range as numbers, when it has one.
    static bool bounds(node_ptr n, int64_t* low, int64_t* high) {
        // A range whose ends are not both plain numbers is refused, and the operator then goes
        // through the generic rebuild with its range kept.
        node_ptr range = cdr(n);
        if (range == nullptr || node_get_type(range) != TWODOTS || car(range) == nullptr ||
            cdr(range) == nullptr || node_get_type(car(range)) != NUMBER ||
            node_get_type(cdr(range)) != NUMBER) {
            return false;
        }
        *low = node_get_int(car(range));
        *high = node_get_int(cdr(range));
        return true;
    }

    node_ptr remove_bop_anew(node_ptr n) {
        StackGuard_check(env_);
        int type = node_get_type(n);
        if (is_kept_leaf(type)) {
            return n;
        }
        if (type == CONTEXT) {
            return find(CONTEXT, car(n), remove_bop(cdr(n)));
        }
        int64_t low = 0;
        int64_t high = 0;
        if ((type == G || type == F || type == H || type == O) && bounds(n, &low, &high)) {
            node_ptr phi = remove_bop(car(n));
            // The chain is built from the inside out. For G [1,3] p the first loop runs 3 - 1 = 2
            // times, giving p & X (p & X p), and the second runs once, giving X (p & X (p & X p)).
            // F uses | in place of &, and H and O step back with Y. The shared phi node keeps the
            // graph growing linearly with the upper bound.
            int step = type == G || type == F ? X : Y;
            int connective = type == G || type == H ? AND : OR;
            node_ptr q = phi;
            for (int64_t i = 0; i < high - low; ++i) {
                q = find(connective, phi, find(step, q, nullptr));
            }
            for (int64_t i = 0; i < low; ++i) {
                q = find(step, q, nullptr);
            }
            return q;
        }
        return find(type, remove_bop(car(n)), remove_bop(cdr(n)));
    }

    NodeMgr_ptr nodes_;
    BrannocEnv_ptr env_;
    std::unordered_map<node_ptr, node_ptr> popped_;
    std::unordered_map<node_ptr, node_ptr> unbounded_;
};

TemporalRewriter rewriter(BrannocEnv_ptr env) {
    return TemporalRewriter((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), env);
}

// Equal addresses mean that no node changed, since rebuilding a shared node with the same type and
// children finds that same node. The changed text is a format with %N for the formula, so it needs
// the printer, while the unchanged text holds no node.
void log_rewrite(BrannocEnv_ptr env, node_ptr formula, node_ptr result, const char* unchanged,
                 const char* changed) {
    if (!opt_verbose_level_gt((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER),
                              REWRITE_LOG_LEVEL)) {
        return;
    }
    Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    if (result == formula) {
        Logger_log(logger, "%s", unchanged);
    } else {
        Logger_nlog(logger, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER), changed,
                    result);
    }
}

} // namespace

node_ptr Compile_pop_distrib_ops(BrannocEnv_ptr env, node_ptr formula) {
    node_ptr result = rewriter(env).pop(formula);
    log_rewrite(env, formula, result, "-- No simplification occured\n",
                "-- The simplified formula is: \"%N\"\n");
    return result;
}

node_ptr Compile_remove_ltl_bop(BrannocEnv_ptr env, node_ptr formula) {
    node_ptr result = rewriter(env).remove_bop(formula);
    log_rewrite(env, formula, result, "-- No bounded operators have been rewritten\n",
                "-- The rewritten formula is: \"%N\"\n");
    return result;
}

node_ptr Compile_Util_symbol_from_expr(BrannocEnv_ptr env, node_ptr expr, const char* prefix,
                                       const char* suffix) {
    char* printed =
        sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER), expr);
    std::string text = printed != nullptr ? printed : "";
    MMfree(printed);
    bool affixed =
        (prefix != nullptr && prefix[0] != '\0') || (suffix != nullptr && suffix[0] != '\0');
    // Quotes are taken off only when something will be attached: "a b" with the prefix x_ becomes
    // x_a b and then "x_a b", with the quotes outside. The first and last characters are dropped,
    // so a text opening with a quote is taken to close with one.
    bool quoted = affixed && !text.empty() && text[0] == '"';
    if (quoted) {
        text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    }
    std::string name = std::string(prefix != nullptr ? prefix : "") + text +
                       std::string(suffix != nullptr ? suffix : "");
    if (quoted) {
        name = "\"" + name + "\"";
    }
    return sym_intern(env, name.c_str());
}

Set_t Compile_make_sorted_vars_list_from_order(SymbTable_ptr symb_table, NodeList_ptr vars,
                                               NodeList_ptr order) {
    auto resolved = [symb_table](node_ptr name) {
        return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(symb_table, name, nullptr));
    };
    NodeList_ptr resolved_vars = NodeList_create();
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        NodeList_append(resolved_vars, resolved(NodeList_get_elem_at(vars, iter)));
    }
    Set_t result = Set_MakeEmpty();
    for (ListIter_ptr iter = NodeList_get_first_iter(order); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr name = resolved(NodeList_get_elem_at(order, iter));
        // Names in the order that are not in vars are passed over, so an order may mention more
        // than the caller asked about.
        if (NodeList_belongs_to(resolved_vars, name)) {
            result = Set_AddMember(result, name);
        }
    }
    // The second pass offers every variable again and relies on Set_AddMember leaving a present
    // member where it is, so only those the order left out are appended.
    for (ListIter_ptr iter = NodeList_get_first_iter(resolved_vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        result = Set_AddMember(result, NodeList_get_elem_at(resolved_vars, iter));
    }
    NodeList_destroy(resolved_vars);
    return result;
}

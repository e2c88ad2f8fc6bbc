/*
 * Rebuilds, searches, measures, prints and frees expression nodes by recursion over car and cdr.
 * The exported functions set up the state of one walk and hand it to a recursive helper in the
 * unnamed namespace. Nodes can be shared between parents, so substitution, time removal, predicate
 * collection and the size counts remember the nodes they have met; that record lasts for one call.
 * A null node ends the recursion in each helper.
 */
#include "expression_api/internal.h"

#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/object.h"

#include <unordered_map>
#include <unordered_set>

namespace brannoc_internal {

namespace {

// Constants: no walk here follows the car or cdr of these types. ATOM is not among them, so each
// walk has to deal with it separately.
bool is_leaf(node_ptr n) {
    switch (node_get_type(n)) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return true;
    default:
        return false;
    }
}

// Memo of one walk, freed when the walk ends.
class Memo {
public:
    // The object owns its table, and copying is deleted because two copies would free the same
    // one. The walks read a null from find as "not met yet".
    Memo() : table_(new_assoc()) {}
    ~Memo() { free_assoc(table_); }
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;
    node_ptr find(node_ptr key) const { return find_assoc(table_, key); }
    void insert(node_ptr key, node_ptr value) { insert_assoc(table_, key, value); }

private:
    hash_ptr table_;
};

struct Substitution {
    ExprMgr_ptr expr_mgr;
    SymbTable_ptr symb_table;
    hash_ptr map;
    bool whole_expressions;
    // Results hold only for this map and this mode, so a Substitution must not be reused with
    // another map.
    Memo memo;
};

node_ptr substitute(Substitution& s, node_ptr n) {
    if (n == nullptr) {
        return nullptr;
    }
    node_ptr known = s.memo.find(n);
    if (known != nullptr) {
        return known;
    }
    // Tested before the map is consulted, so a constant is never replaced, even when whole
    // expressions are.
    if (is_leaf(n)) {
        return n;
    }
    int type = node_get_type(n);
    node_ptr result = nullptr;
    // The lookup comes before the descent, so an entry for a whole expression wins over entries
    // for its parts. An image is taken as it is and not walked again: with x mapped to y and y to
    // x, "x & y" has its two variables swapped.
    if (s.whole_expressions || type == ATTIME || type == ATOM || type == DOT) {
        result = find_assoc(s.map, n);
    }
    if (result == nullptr) {
        if (type == ATOM) {
            result = n;
        } else {
            // A DOT or ATTIME without an entry of its own also gets here, so an entry for one of
            // its parts still takes effect.
            node_ptr left = substitute(s, car(n));
            node_ptr right = type == BIT ? cdr(n) : substitute(s, cdr(n));
            result = ExprMgr_resolve(s.expr_mgr, s.symb_table, type, left, right);
        }
    }
    s.memo.insert(n, result);
    return result;
}

node_ptr remove_time(NodeMgr_ptr nodes, Memo& memo, node_ptr n) {
    if (n == nullptr) {
        return nullptr;
    }
    node_ptr known = memo.find(n);
    if (known != nullptr) {
        return known;
    }
    node_ptr result;
    switch (node_get_type(n)) {
    case ATTIME:
    case NEXT:
        // The cdr, which for ATTIME holds the step, is dropped. The recursion goes on into the
        // car, so nested steps and nexts are peeled off together.
        result = remove_time(nodes, memo, car(n));
        break;
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case WORDARRAY:
    case UWCONST:
    case SWCONST:
        // These types come back whole, with neither child visited.
        result = n;
        break;
    default:
        // The node is put together again by type and children without ExprMgr_resolve, so nothing
        // is simplified. A missing operand stays null through the first test.
        result = NodeMgr_find_node(nodes, node_get_type(n), remove_time(nodes, memo, car(n)),
                                   remove_time(nodes, memo, cdr(n)));
        break;
    }
    memo.insert(n, result);
    return result;
}

node_ptr unprime(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table, node_ptr n) {
    if (n == nullptr || is_leaf(n) || node_get_type(n) == ATOM) {
        return n;
    }
    if (node_get_type(n) == NEXT) {
        // The operand is returned without a further walk, so one NEXT is removed on each path:
        // next(next(x)) becomes next(x), and next(x) + y becomes x + y.
        return car(n);
    }
    return ExprMgr_resolve(expr_mgr, symb_table, node_get_type(n),
                           unprime(expr_mgr, symb_table, car(n)),
                           unprime(expr_mgr, symb_table, cdr(n)));
}

void collect_predicates(TypeChecker_ptr checker, node_ptr n, std::unordered_set<node_ptr>& visited,
                        Set_t& predicates) {
    if (n == nullptr || visited.count(n) != 0) {
        return;
    }
    SymbType_ptr type = TypeChecker_get_expression_type(checker, n, nullptr);
    // A constant or a node that is not Boolean is neither collected nor searched, so a root of
    // either kind gives an empty set.
    if (!is_leaf(n) && type != nullptr && SymbType_is_boolean(type)) {
        // Only these five connectives are opened; another Boolean node is a predicate as a whole.
        // "a < 3 & !(b | c = 1)" with Boolean b gives a < 3, b and c = 1.
        switch (node_get_type(n)) {
        case AND:
        case NOT:
        case IMPLIES:
        case IFF:
        case OR:
            collect_predicates(checker, car(n), visited, predicates);
            collect_predicates(checker, cdr(n), visited, predicates);
            break;
        default:
            // The returned set has to be stored back; the reference lets the whole recursion
            // extend one set.
            predicates = Set_AddMember(predicates, n);
            break;
        }
    }
    visited.insert(n);
}

// Output function of the printer: appends each piece to the stream.
int write_to_stream(const char* text, void* arg) {
    // The argument must have been a std::ostream* when it became a void*, as it is in
    // print_node_to_stream.
    std::ostream& out = *static_cast<std::ostream*>(arg);
    out << text;
    return out.fail() ? 0 : 1;
}

// memo: the size recorded for every node met; shared nodes add it again when counting a tree.
size_t count_nodes(node_ptr n, std::unordered_map<node_ptr, size_t>& memo, bool as_tree) {
    if (n == nullptr) {
        return 0;
    }
    auto known = memo.find(n);
    if (known != memo.end()) {
        // For an AND whose two operands are the same ATOM, the second visit adds 0 in a plain
        // count, 1 + 1 + 0 = 2, and the recorded 1 in a tree count, 1 + 1 + 1 = 3.
        return as_tree ? known->second : 0;
    }
    size_t size;
    switch (node_get_type(n)) {
    case ATOM:
    case DOT:
        size = 1;
        break;
    case ATTIME:
    case BIT:
        // Only the car is counted, so the step or bit number adds nothing: an ATOM under ATTIME
        // has size 2.
        size = 1 + count_nodes(car(n), memo, as_tree);
        break;
    default:
        if (is_leaf(n)) {
            size = 1;
        } else {
            size_t left = count_nodes(car(n), memo, as_tree);
            size = 1 + left + count_nodes(cdr(n), memo, as_tree);
        }
        break;
    }
    memo.emplace(n, size);
    return size;
}

} // namespace

node_ptr ExprMgr_substitute_variables(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table,
                                      node_ptr expression, hash_ptr substitution) {
    // The empty braces create a fresh memo, which is freed on return. The map stays with the
    // caller.
    Substitution s{expr_mgr, symb_table, substitution, false, {}};
    return substitute(s, expression);
}

node_ptr ExprMgr_substitute_expressions(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table,
                                        node_ptr expression, hash_ptr substitution) {
    Substitution s{expr_mgr, symb_table, substitution, true, {}};
    return substitute(s, expression);
}

node_ptr ExprMgr_remove_time(ExprMgr_ptr expr_mgr, SymbTable_ptr, node_ptr expression) {
    Memo memo;
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(expr_mgr)), ENV_NODE_MGR);
    return remove_time(nodes, memo, expression);
}

node_ptr ExprMgr_unprime(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table, node_ptr expression) {
    return unprime(expr_mgr, symb_table, expression);
}

Set_t extract_predicates(SymbTable_ptr symb_table, node_ptr expression) {
    Set_t predicates = Set_MakeEmpty();
    std::unordered_set<node_ptr> visited;
    collect_predicates(SymbTable_get_type_checker(symb_table), expression, visited, predicates);
    return predicates;
}

void free_parse_tree(NodeMgr_ptr node_mgr, node_ptr tree) {
    if (tree == nullptr || is_leaf(tree) || node_get_type(tree) == ATOM ||
        node_get_type(tree) == DOT) {
        return;
    }
    // The children go first because car and cdr are read from the node that is then freed. No
    // record of visited nodes is kept, so a node reached twice would be freed twice.
    free_parse_tree(node_mgr, car(tree));
    free_parse_tree(node_mgr, cdr(tree));
    NodeMgr_free_node(node_mgr, tree);
}

int print_node_to_stream(BrannocEnv_ptr env, std::ostream& out, node_ptr expression) {
    MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    StreamTarget target;
    target.function = write_to_stream;
    // The printer belongs to the environment and is used again for each call, so its target is set
    // anew every time.
    MasterPrinter_set_stream_type(printer, STREAM_TYPE_FUNCTION, target, &out);
    MasterPrinter_reset_stream(printer, 0);
    if (MasterPrinter_print_node(printer, expression) == 0) {
        return 0;
    }
    // Printing counts as done only once the flush has succeeded too.
    return MasterPrinter_flush_stream(printer) != 0 ? 1 : 0;
}

size_t node_size(node_ptr expression) {
    std::unordered_map<node_ptr, size_t> memo;
    return count_nodes(expression, memo, false);
}

size_t node_tree_size(node_ptr expression) {
    std::unordered_map<node_ptr, size_t> memo;
    return count_nodes(expression, memo, true);
}

} // namespace brannoc_internal

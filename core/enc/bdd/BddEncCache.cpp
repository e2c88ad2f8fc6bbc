/*
 * Keeps three pointer-keyed tables for a BDD encoding and owns the ADDs, arrays and count cells
 * stored in them. Lookups give the caller its own reference or duplicate, so a result outlives a
 * later removal. For an evaluation the mark goes in first; set_evaluation then replaces it with
 * the array or drops it, as the caching option says. When symbols change, a KeyScan decides which
 * keys depend on them, and those entries are removed. Options, logger, printer and node manager
 * come from the symbol table's environment, so that table and the DD manager must outlive the
 * cache.
 */
#include "core/enc/bdd/BddEncCache.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/oa_hash.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// The values are owned, the keys are not: a stored leaf or variable ADD holds one reference, and a
// stored array belongs to its entry.
typedef struct BddEncCache_TAG {
    SymbTable_ptr symb_table; // not owned
    DDMgr_ptr dd;             // not owned
    // Pointer-keyed open-addressing tables: one probe of a slot array per lookup.
    OAHash_ptr constants;   // constant -> CONS(use count, leaf ADD)
    OAHash_ptr vars;        // name or NEXT(name) -> ADD variable
    OAHash_ptr evaluations; // key -> AddArray or the mark
} BddEncCache;

namespace {

// Counts the insertion messages of every cache of the process.
unsigned int inserted_evaluations = 0;

BrannocEnv_ptr environment(const BddEncCache_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->symb_table));
}

// The cast is unchecked: T must be the type that the environment holds under this key.
template <typename T> T env_value(const BddEncCache_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(environment(self), key);
}

bool logging_above(const BddEncCache_ptr self, int level) {
    return opt_verbose_level_gt(env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER), level);
}

// The address narrowed to fit the %x of the messages; it serves as a label to tell caches apart
// and can't be turned back into a pointer.
unsigned int address_of(const BddEncCache_ptr self) {
    return (unsigned int)(uintptr_t)self;
}

void log_key(const BddEncCache_ptr self, const char* fmt, node_ptr key) {
    Logger_nlog(env_value<Logger_ptr>(self, ENV_LOGGER),
                env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER), fmt, address_of(self), key);
}

// Guards each duplicate and destroy of an evaluation: the mark is not null, so a plain null test
// would let it through as if it pointed to an array.
bool is_array(AddArray_ptr value) {
    return value != nullptr && value != BDD_ENC_EVALUATING_MARK;
}

// Keys are compared as pointers, so an expression is found again only through the same node, not
// through an equal copy.
OAHash_ptr new_table() {
    return OAHash_create(OAHash_pointer_eq_fun, OAHash_mixed_pointer_hash_fun, nullptr, nullptr);
}

node_ptr lookup(OAHash_ptr table, node_ptr key) {
    return (node_ptr)OAHash_lookup(table, key);
}

// Removes the key's entry; its value, or null when there was none.
void* take(OAHash_ptr table, node_ptr key) {
    // Read before the removal, after which the table no longer leads to the value; releasing it is
    // now up to the caller.
    void* value = OAHash_lookup(table, key);
    OAHash_remove(table, key);
    return value;
}

// The leaf goes first, since its pointer is read out of the cell that is freed next.
void free_constant(BddEncCache_ptr self, node_ptr cell) {
    add_free(self->dd, (add_ptr)cdr(cell));
    NodeMgr_free_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), cell);
}

void free_evaluation(BddEncCache_ptr self, void* value) {
    if (is_array((AddArray_ptr)value)) {
        AddArray_destroy(self->dd, (AddArray_ptr)value);
    }
}

// Hands every value of the table to release, then empties it.
template <typename Release> void clear_table(OAHash_ptr table, Release release) {
    // Until the final clear the table still holds pointers to values already released, so release
    // must not look anything up in it.
    for (OAHashIter it = OAHash_get_first_iter(table); !OAHash_iter_is_end(table, it);
         it = OAHash_iter_next(table, it)) {
        void* value = nullptr;
        OAHash_iter_values(table, it, nullptr, &value);
        release(value);
    }
    OAHash_clear(table);
}

// Marks are dropped along with the arrays; free_evaluation has nothing to release for them.
void clear_evaluations(BddEncCache_ptr self) {
    clear_table(self->evaluations, [self](void* value) { free_evaluation(self, value); });
}

// Copies the keys out, so that entries can be removed later without an iterator open on the table.
std::vector<node_ptr> evaluation_keys(const BddEncCache_ptr self) {
    std::vector<node_ptr> keys;
    keys.reserve(OAHash_get_size(self->evaluations));
    for (OAHashIter it = OAHash_get_first_iter(self->evaluations);
         !OAHash_iter_is_end(self->evaluations, it); it = OAHash_iter_next(self->evaluations, it)) {
        void* key = nullptr;
        OAHash_iter_values(self->evaluations, it, &key, nullptr);
        keys.push_back((node_ptr)key);
    }
    return keys;
}

constexpr int ALL_SYMBOL_KINDS = VFT_CNIF | VFT_DEFINE | VFT_CONSTANTS;

// The constants, in which the dependency walk finds no symbol.
bool has_no_symbols(node_ptr expr) {
    switch (node_get_type(expr)) {
    case TWODOTS:
    case UWCONST:
    case SWCONST:
        return true;
    default:
        return node_is_leaf(expr);
    }
}

// The operators whose symbols are those of their operands, walked in the same context, filter
// and time.
bool is_binary_union(int type) {
    // An operator belongs here only if both operands are walked in the unchanged context. NOT and
    // CONTEXT are not listed, because find gives them one operand, and CONTEXT also switches the
    // context.
    switch (type) {
    case AND:
    case OR:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
        return true;
    default:
        return false;
    }
}

// Which keys depend on a symbol of a list, as Formula_GetDependenciesByType over every kind of
// symbol tells: the Boolean and relational operators and the contexts are taken apart here, once
// for each shared part, and only the other parts are handed to the dependency walk. The keys of a
// long chain then cost one step each instead of a dependency set each.
class KeyScan {
public:
    // The findings hold for this list of symbols and the present symbol table, so a scan serves
    // one pass. The count of keys only sizes the table.
    KeyScan(BddEncCache_ptr cache, NodeList_ptr symbols, std::size_t keys)
        : cache_(cache), symbols_(symbols) {
        for (ListIter_ptr iter = NodeList_get_first_iter(symbols); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            listed_.insert(NodeList_get_elem_at(symbols, iter));
        }
        // A power of two, so that a mask can replace the modulo. For 10 keys the goal is 40 slots:
        // 16, 32, then 64.
        std::size_t slots = 16;
        while (slots < 4 * keys) {
            slots *= 2;
        }
        known_.assign(slots, Entry{Part{nullptr, nullptr}, Finding{false, false}});
    }

    // A key with no dependency at all is taken when it, or the expression of a CONTEXT without
    // context, is itself listed.
    bool is_about(node_ptr key) {
        // A key starts without a context; a CONTEXT node inside it supplies one during the walk.
        const Finding found = find(key, nullptr);
        if (found.any) {
            return found.listed;
        }
        // A listed constant needs this test: the walk reports no dependencies for a number such as
        // 5, so the key 5, or CONTEXT with a null car around it, is matched by its node instead.
        return listed_.count(key) != 0 || (node_get_type(key) == CONTEXT && car(key) == nullptr &&
                                           listed_.count(cdr(key)) != 0);
    }

private:
    // A set listed implies a set any, which lets is_about return listed as soon as any holds.
    struct Finding {
        bool listed; // a listed symbol is among the dependencies
        bool any;    // the dependencies are not empty
    };
    // The context is part of the identity, as the same identifier may resolve to different symbols
    // in two contexts.
    struct Part {
        node_ptr expr;
        node_ptr context;
        bool operator==(const Part& other) const {
            return expr == other.expr && context == other.context;
        }
    };
    // An open-addressed table of the findings, sized for the keys and their parts, as the walk
    // meets them once each; it doubles when half full.
    struct Entry {
        Part part; // no expression: free
        Finding found;
    };
    // The slot is cut from the bits above the lowest 17 of the mix; mask must be the table size
    // minus one.
    static std::size_t slot_of(const Part& part, std::size_t mask) {
        auto mixed =
            (std::uintptr_t)part.expr * 0x9E3779B97F4A7C15ull ^ ((std::uintptr_t)part.context >> 4);
        return (std::size_t)(mixed >> 17) & mask;
    }
    // Linear probing that ends at the part or at a free slot. It terminates because remember keeps
    // at least half of the slots free.
    const Finding* lookup(const Part& part) const {
        const std::size_t mask = known_.size() - 1;
        for (std::size_t i = slot_of(part, mask);; i = (i + 1) & mask) {
            if (known_[i].part.expr == nullptr) {
                return nullptr;
            }
            if (known_[i].part == part) {
                return &known_[i].found;
            }
        }
    }
    void remember(const Part& part, Finding found) {
        // With 16 slots the ninth entry triggers growth, as 2 * 9 exceeds 16. The 8 old entries
        // are put back into 32 slots, too few to trigger growth again inside this loop.
        if (2 * (used_ + 1) > known_.size()) {
            std::vector<Entry> old;
            old.swap(known_);
            known_.assign(2 * old.size(), Entry{Part{nullptr, nullptr}, Finding{false, false}});
            used_ = 0;
            for (const Entry& entry : old) {
                if (entry.part.expr != nullptr) {
                    remember(entry.part, entry.found);
                }
            }
        }
        const std::size_t mask = known_.size() - 1;
        std::size_t i = slot_of(part, mask);
        // Stops at a free slot or at the same part; in the second case the finding is overwritten
        // and used_ stays as it was.
        while (known_[i].part.expr != nullptr && !(known_[i].part == part)) {
            i = (i + 1) & mask;
        }
        if (known_[i].part.expr == nullptr) {
            ++used_;
        }
        known_[i] = Entry{part, found};
    }
    struct Frame {
        Part part;
        int next; // the operand to walk next
        Finding found;
    };

    // Walks the operators depth first with its own stack instead of recursion, so a chain of
    // thousands of ANDs does not use up the call stack. The findings of the operands are joined by
    // OR into their parent, and each finished part is remembered for later keys.
    Finding find(node_ptr expr, node_ptr context) {
        std::vector<Frame>& stack = stack_;
        stack.clear();
        Finding last{false, false};
        if (settle(expr, context, stack, &last)) {
            return last;
        }
        bool returned = false;
        while (!stack.empty()) {
            // This reference is valid only until settle pushes a frame, which may move the whole
            // stack; that is why the loop continues right after the call.
            Frame& frame = stack.back();
            // Set when last holds the finding of an operand that the top frame is waiting for. A
            // newly pushed frame starts with it false and so does not pick up a stale finding.
            if (returned) {
                frame.found.listed = frame.found.listed || last.listed;
                frame.found.any = frame.found.any || last.any;
            }
            // A listed symbol settles the part: the other operands can only add to it.
            node_ptr operand = nullptr;
            node_ptr operand_context = frame.part.context;
            bool more = false;
            if (!frame.found.listed) {
                const int type = node_get_type(frame.part.expr);
                // The car is the context for the cdr. It replaces the outer context here and is
                // not itself walked.
                if (type == CONTEXT) {
                    more = frame.next == 0;
                    operand = cdr(frame.part.expr);
                    operand_context = car(frame.part.expr);
                } else {
                    // NOT has just operand 0, a binary operator also operand 1. For a AND b with
                    // only b listed, a gives any, b gives both flags, and the AND is stored with
                    // both.
                    more = frame.next == 0 || (frame.next == 1 && is_binary_union(type));
                    operand = frame.next == 0 ? car(frame.part.expr) : cdr(frame.part.expr);
                }
            }
            if (more) {
                // Advanced before settle, since frame may no longer be usable afterwards.
                ++frame.next;
                returned = settle(operand, operand_context, stack, &last);
                continue;
            }
            last = frame.found;
            remember(frame.part, last);
            stack.pop_back();
            returned = true;
        }
        return last;
    }

    // The finding of a part known at once, in *found; otherwise its frame is pushed.
    bool settle(node_ptr expr, node_ptr context, std::vector<Frame>& stack, Finding* found) {
        // Cheapest answers first: no symbols, then a remembered part, then an operator to take
        // apart. What remains is settled here and never pushed.
        if (expr == nullptr || has_no_symbols(expr)) {
            *found = Finding{false, false};
            return true;
        }
        if (const Finding* known = lookup(Part{expr, context})) {
            *found = *known;
            return true;
        }
        const int type = node_get_type(expr);
        // These are the types that find knows how to step through; a type added here needs its
        // operands handled there as well.
        if (type == CONTEXT || type == NOT || is_binary_union(type)) {
            stack.push_back(Frame{Part{expr, context}, 0, Finding{false, false}});
            return false;
        }
        // Under next() the walk still collects the name of every kind of variable and DEFINE.
        node_ptr name = type == NEXT ? car(expr) : expr;
        // A null operand of NEXT gets type 0, which skips the identifier shortcut and leaves the
        // part to the dependency walk.
        const int name_type = name != nullptr ? node_get_type(name) : 0;
        *found = (name_type == ATOM || name_type == DOT) && names_listed_symbol(name, context)
                     ? Finding{true, true}
                     : walked(expr, context);
        remember(Part{expr, context}, *found);
        return true;
    }

    // An identifier that names a listed variable, parameter, DEFINE, array DEFINE or constant has
    // that name among its dependencies (as the dependency walk resolves it); the walk below the
    // name is not needed then.
    bool names_listed_symbol(node_ptr expr, node_ptr context) const {
        // True settles the part as listed; false only means that the shortcut does not apply, and
        // the full walk then decides.
        SymbTable_ptr table = cache_->symb_table;
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(table, expr, context);
        // An ATOM that fails to resolve, or resolves to a parameter, is left to the walk.
        if (node_get_type(expr) == ATOM &&
            (ResolveSymbol_is_error(resolved) || ResolveSymbol_is_parameter(resolved))) {
            return false;
        }
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        // Checked before the symbol kinds, so names outside the list cost one hash lookup and no
        // further table queries.
        if (name == nullptr || listed_.count(name) == 0) {
            return false;
        }
        if (SymbTable_is_symbol_var(table, name) || SymbTable_is_symbol_parameter(table, name)) {
            return true;
        }
        if (SymbTable_is_symbol_function(table, name)) {
            return false;
        }
        if (SymbTable_is_symbol_define(table, name) ||
            SymbTable_is_symbol_array_define(table, name)) {
            return true;
        }
        const int type = node_get_type(name);
        // A constant counts only when its resolved name is an identifier and it is not a variable
        // array; otherwise the walk decides.
        return !SymbTable_is_symbol_variable_array(table, name) &&
               SymbTable_is_symbol_constant(table, name) &&
               (type == ATOM || type == DOT || type == CONTEXT);
    }

    Finding walked(node_ptr expr, node_ptr context) const {
        Set_t dependencies = Formula_GetDependenciesByType(cache_->symb_table, expr, context,
                                                           ALL_SYMBOL_KINDS, false);
        Finding found{false, !Set_IsEmpty(dependencies)};
        // Loops over the smaller side and tests membership in the other: 3 dependencies against 50
        // listed symbols take at most 3 hash lookups, 200 against 2 take at most 2 set tests.
        if (Set_GiveCardinality(dependencies) <= (int)listed_.size()) {
            for (Set_Iterator_t iter = Set_GetFirstIter(dependencies);
                 !Set_IsEndIter(iter) && !found.listed; iter = Set_GetNextIter(iter)) {
                found.listed = listed_.count((node_ptr)Set_GetMember(dependencies, iter)) != 0;
            }
        } else {
            for (ListIter_ptr iter = NodeList_get_first_iter(symbols_);
                 !ListIter_is_end(iter) && !found.listed; iter = ListIter_get_next(iter)) {
                found.listed = Set_IsMember(dependencies, NodeList_get_elem_at(symbols_, iter));
            }
        }
        // Released only now, as both loops read the set.
        Set_ReleaseSet(dependencies);
        return found;
    }

    BddEncCache_ptr cache_;
    NodeList_ptr symbols_;
    std::unordered_set<node_ptr> listed_;
    std::vector<Entry> known_;
    std::size_t used_ = 0;
    std::vector<Frame> stack_; // the parts being walked, kept from key to key
};

// An absent key or a mark is fine: take yields null or the mark, and free_evaluation ignores both.
// The logging flag is passed in so that a loop reads the option once.
void remove_evaluation(BddEncCache_ptr self, node_ptr key, bool logging) {
    if (logging) {
        log_key(self, "BddEncCache %x: removing evaluation of expression: \n--->  '%N'\n", key);
    }
    free_evaluation(self, take(self->evaluations, key));
}

// The format must take the cache label and then the number of symbols, in that order.
void log_symbols(const BddEncCache_ptr self, const char* fmt, NodeList_ptr symbols) {
    auto logger = env_value<Logger_ptr>(self, ENV_LOGGER);
    Logger_log(logger, fmt, address_of(self), NodeList_get_length(symbols));
    NodeList_print_nodes(symbols, env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER),
                         Logger_get_stream(logger));
    Logger_log(logger, "\n");
}

} // namespace

// Both pointers are borrowed and must stay valid up to the end of BddEncCache_destroy.
BddEncCache_ptr BddEncCache_create(SymbTable_ptr symb_table, DDMgr_ptr dd) {
    auto self = (BddEncCache_ptr)MMalloc(sizeof(BddEncCache));
    self->symb_table = symb_table;
    self->dd = dd;
    self->constants = new_table();
    self->vars = new_table();
    self->evaluations = new_table();
    return self;
}

// The values are released before the tables that lead to them. This still uses the DD manager and,
// for the count cells, the node manager found through the symbol table.
void BddEncCache_destroy(BddEncCache_ptr self) {
    clear_table(self->constants, [self](void* cell) { free_constant(self, (node_ptr)cell); });
    clear_table(self->vars, [self](void* add) { add_free(self->dd, (add_ptr)add); });
    clear_evaluations(self);
    OAHash_destroy(self->constants);
    OAHash_destroy(self->vars);
    OAHash_destroy(self->evaluations);
    MMfree(self);
}

// The cache takes its own reference, so the caller keeps the one to leaf. For a constant already
// stored only the count rises, and the leaf passed in is ignored.
void BddEncCache_new_constant(BddEncCache_ptr self, node_ptr constant, add_ptr leaf) {
    node_ptr cell = lookup(self->constants, constant);
    if (cell != nullptr) {
        // The count is changed inside the cell, which therefore must be a node of its own and not
        // one shared with other expressions.
        setcar(cell, NODE_FROM_INT(NODE_TO_INT(car(cell)) + 1));
        return;
    }
    cell = NodeMgr_new_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), CONS, NODE_FROM_INT(1),
                            (node_ptr)add_dup(leaf));
    OAHash_insert(self->constants, constant, cell);
}

// Undoes one BddEncCache_new_constant: after two additions the first removal lowers the count from
// 2 to 1, and the second drops the entry and frees the leaf.
void BddEncCache_remove_constant(BddEncCache_ptr self, node_ptr constant) {
    node_ptr cell = lookup(self->constants, constant);
    if (cell == nullptr) {
        // This call must not return, since the cell read below is null here.
        ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER),
                                "BddEncCache: trying to remove a constant not encoded\n");
    }
    int count = NODE_TO_INT(car(cell));
    if (count > 1) {
        setcar(cell, NODE_FROM_INT(count - 1));
        return;
    }
    // The entry goes before its cell is freed, so the table never points to a freed node.
    OAHash_remove(self->constants, constant);
    free_constant(self, cell);
}

bool BddEncCache_is_constant_encoded(const BddEncCache_ptr self, node_ptr constant) {
    node_ptr cell = lookup(self->constants, constant);
    return cell != nullptr && NODE_TO_INT(car(cell)) > 0;
}

add_ptr BddEncCache_lookup_constant(const BddEncCache_ptr self, node_ptr constant) {
    node_ptr cell = lookup(self->constants, constant);
    if (cell == nullptr || NODE_TO_INT(car(cell)) <= 0) {
        return nullptr;
    }
    return add_dup((add_ptr)cdr(cell));
}

// The check looks at the operand of NEXT, but the entry is stored under the full name, so x and
// NEXT(x) have separate ADDs.
void BddEncCache_new_boolean_var(BddEncCache_ptr self, node_ptr name, add_ptr add) {
    node_ptr var = node_get_type(name) == NEXT ? car(name) : name;
    if (!SymbTable_is_symbol_var(self->symb_table, var)) {
        ErrorMgr_internal_error(
            env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER),
            "BddEncCache: trying to encode a new var not previously declared\n");
    }
    auto old = (add_ptr)lookup(self->vars, name);
    // The new reference is taken before the old one is dropped; the order matters when both are
    // the same ADD.
    OAHash_insert(self->vars, name, add_dup(add));
    if (old != nullptr) {
        add_free(self->dd, old);
    }
}

// A name that is not encoded is ignored. Evaluations that used the variable stay stored until they
// are cleaned separately.
void BddEncCache_remove_boolean_var(BddEncCache_ptr self, node_ptr name) {
    auto add = (add_ptr)take(self->vars, name);
    if (add != nullptr) {
        add_free(self->dd, add);
    }
}

bool BddEncCache_is_boolean_var_encoded(const BddEncCache_ptr self, node_ptr name) {
    return lookup(self->vars, name) != nullptr;
}

add_ptr BddEncCache_lookup_boolean_var(const BddEncCache_ptr self, node_ptr name) {
    auto add = (add_ptr)lookup(self->vars, name);
    return add != nullptr ? add_dup(add) : nullptr;
}

// The array is consumed on each path, stored or destroyed, so the caller must not use it
// afterwards. It must not be the array already stored under the key, which is destroyed first.
void BddEncCache_set_evaluation(BddEncCache_ptr self, node_ptr key, AddArray_ptr value) {
    auto old = (AddArray_ptr)lookup(self->evaluations, key);
    if (value == BDD_ENC_EVALUATING_MARK) {
        if (is_array(old)) {
            AddArray_destroy(self->dd, old);
        }
        // Reached before the caching option is read, so marks are stored with caching off as well.
        OAHash_insert(self->evaluations, key, value);
        return;
    }
    if (!opt_enable_sexp2bdd_caching(env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER))) {
        // Nothing is stored; a mark left by the evaluation that just ended goes.
        if (old == BDD_ENC_EVALUATING_MARK) {
            OAHash_remove(self->evaluations, key);
        }
        if (value != nullptr) {
            AddArray_destroy(self->dd, value);
        }
        return;
    }
    // A mark needs no release; the insertion below simply replaces it.
    if (is_array(old)) {
        AddArray_destroy(self->dd, old);
    }
    if (logging_above(self, 4)) {
        ++inserted_evaluations;
        Logger_nlog(env_value<Logger_ptr>(self, ENV_LOGGER),
                    env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER),
                    "BddEncCache %x: (%u) inserting evaluation of expression: \n--->  '%N'\n",
                    address_of(self), inserted_evaluations, key);
    }
    OAHash_insert(self->evaluations, key, value);
}

// The caller must tell three results apart: null for nothing stored, the mark for an evaluation
// under way, or an array it has to destroy.
AddArray_ptr BddEncCache_get_evaluation(BddEncCache_ptr self, node_ptr key) {
    auto value = (AddArray_ptr)lookup(self->evaluations, key);
    return is_array(value) ? AddArray_duplicate(value) : value;
}

bool BddEncCache_is_evaluating(const BddEncCache_ptr self, node_ptr key) {
    return (AddArray_ptr)lookup(self->evaluations, key) == BDD_ENC_EVALUATING_MARK;
}

void BddEncCache_remove_evaluation(BddEncCache_ptr self, node_ptr key) {
    remove_evaluation(self, key, logging_above(self, 4));
}

void BddEncCache_clean_evaluation(BddEncCache_ptr self) {
    clear_evaluations(self);
}

// The doomed keys are gathered in full before the first removal, so the scan runs over an
// unchanged table. One KeyScan serves all keys, and parts shared between them are walked once.
void BddEncCache_clean_evaluation_about(BddEncCache_ptr self, NodeList_ptr symbols) {
    if (logging_above(self, 3)) {
        log_symbols(self, "BddEncCache %x: removing evaluation of symbols (%d):\n", symbols);
    }
    // No key is about the symbols of an empty list.
    if (!NodeList_is_empty(symbols)) {
        std::vector<node_ptr> taken;
        const std::vector<node_ptr> keys = evaluation_keys(self);
        KeyScan scan(self, symbols, keys.size());
        for (node_ptr key : keys) {
            if (scan.is_about(key)) {
                taken.push_back(key);
            }
        }
        const bool logging = logging_above(self, 4);
        for (node_ptr key : taken) {
            remove_evaluation(self, key, logging);
        }
    }
    if (logging_above(self, 3)) {
        log_symbols(self, "BddEncCache %x: done removal of evaluation of symbols (%d)\n", symbols);
    }
}

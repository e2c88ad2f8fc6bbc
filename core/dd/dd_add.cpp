// ADD operations over expression leaves: one wrapper per package call, and the composites.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_private.h"
#include "core/node/node.h"
#include "core/utils/error_mgr.h"
#include "core/wff/const_ops.h"
#include "core/wff/expr_mgr.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

DecisionDiagramManager* mgr(DDMgr_ptr dd) {
    return dd->dd;
}

// The package caches apply results by the identity of the leaf function, so every library
// operator gets a function of its own: one slot per operator, given on first use.
const int LEAF_OPERATOR_SLOTS = 64;
AddLeafOperator slot_operators[LEAF_OPERATOR_SLOTS];
int slots_used = 0;

template <int K> void* apply_slot(void* left, void* right, void* env) {
    return slot_operators[K](NODE_PTR(left), NODE_PTR(right), (BrannocEnv_ptr)env);
}

template <int... K>
std::array<DdLeafOpFn, sizeof...(K)> make_slots(std::integer_sequence<int, K...>) {
    return {{&apply_slot<K>...}};
}

const std::array<DdLeafOpFn, LEAF_OPERATOR_SLOTS> slot_functions =
    make_slots(std::make_integer_sequence<int, LEAF_OPERATOR_SLOTS>{});

DdLeafOpFn package_operator(DDMgr_ptr dd, AddLeafOperator op) {
    for (int i = 0; i < slots_used; ++i) {
        if (slot_operators[i] == op) {
            return slot_functions[(size_t)i];
        }
    }
    if (slots_used == LEAF_OPERATOR_SLOTS) {
        ErrorMgr_internal_error(dd_error_manager(dd), "add_apply: more than %d leaf operators",
                                LEAF_OPERATOR_SLOTS);
    }
    slot_operators[slots_used] = op;
    return slot_functions[(size_t)slots_used++];
}

struct LeafWalk {
    DDMgr_ptr dd;
    AddLeafVisitor visitor;
};

void visit_leaf(void* user_data, void* leaf) {
    auto walk = (LeafWalk*)user_data;
    walk->visitor(walk->dd, NODE_PTR(leaf));
}

ExprMgr_ptr expressions(DDMgr_ptr dd) {
    return (ExprMgr_ptr)BrannocEnv_get_value(dd_environment(dd), ENV_EXPR_MANAGER);
}

add_ptr referenced_leaf(add_ptr leaf) {
    Quarl_Ref(leaf);
    return leaf;
}

} // namespace

add_ptr add_true(DDMgr_ptr dd) {
    return referenced_leaf(Quarl_ReadTrue(mgr(dd)));
}

add_ptr add_false(DDMgr_ptr dd) {
    return referenced_leaf(Quarl_ReadFalse(mgr(dd)));
}

add_ptr add_one(DDMgr_ptr dd) {
    return referenced_leaf(Quarl_ReadOne(mgr(dd)));
}

add_ptr add_zero(DDMgr_ptr dd) {
    return referenced_leaf(Quarl_ReadZero(mgr(dd)));
}

int add_is_true(DDMgr_ptr dd, add_ptr f) {
    return f == Quarl_ReadTrue(mgr(dd));
}

int add_is_false(DDMgr_ptr dd, add_ptr f) {
    return f == Quarl_ReadFalse(mgr(dd));
}

int add_is_one(DDMgr_ptr dd, add_ptr f) {
    return f == Quarl_ReadOne(mgr(dd));
}

int add_is_zero(DDMgr_ptr dd, add_ptr f) {
    return f == Quarl_ReadZero(mgr(dd));
}

void add_ref(add_ptr f) {
    Quarl_Ref(f);
}

void add_deref(add_ptr f) {
    Quarl_Deref(f);
}

add_ptr add_dup(add_ptr f) {
    Quarl_Ref(f);
    return f;
}

void add_free(DDMgr_ptr dd, add_ptr f) {
    if (f == nullptr) {
        dd_report(dd, "add_free: dd_node = NULL");
    }
    Quarl_RecursiveDeref(mgr(dd), f);
}

add_ptr add_leaf(DDMgr_ptr dd, node_ptr leaf) {
    return dd_referenced(dd, Quarl_addConst(mgr(dd), leaf), "add_leaf: result = NULL");
}

int add_isleaf(add_ptr f) {
    return dd_is_constant(f) ? 1 : 0;
}

node_ptr add_get_leaf(DDMgr_ptr dd, add_ptr f) {
    if (!dd_is_constant(f)) {
        dd_report(dd, "add_get_leaf: not a leaf!");
    }
    return NODE_PTR(dd_regular(f)->leaf_value);
}

add_ptr add_then(DDMgr_ptr, add_ptr f) {
    return dd_regular(f)->then_child;
}

add_ptr add_else(DDMgr_ptr, add_ptr f) {
    return dd_regular(f)->else_child;
}

int add_index(DDMgr_ptr, add_ptr f) {
    return (int)Quarl_NodeReadIndex(f);
}

add_ptr add_build(DDMgr_ptr dd, int index, add_ptr t, add_ptr e) {
    if (t == e) {
        return add_dup(t);
    }
    // A reordering that runs inside the call interrupts it: only then is the call repeated.
    for (;;) {
        int reorderings = Quarl_ReadReorderings(mgr(dd));
        add_ptr result = quarlUniqueInter(mgr(dd), index, t, e);
        if (result != nullptr) {
            Quarl_Ref(result);
            return result;
        }
        if (Quarl_ReadReorderings(mgr(dd)) == reorderings) {
            dd_report(dd, "add_build: result = NULL");
        }
    }
}

add_ptr add_new_var_with_index(DDMgr_ptr dd, int index) {
    if (index > INT_MAX - 2) {
        ErrorMgr_rpterr(dd_error_manager(dd),
                        "Unable to allocate a new BDD variable, max. number exceeded (%d)", index);
    }
    return dd_referenced(dd, Quarl_addIthVar(mgr(dd), index),
                         "add_new_var_with_index: result = NULL");
}

add_ptr add_new_var_at_level(DDMgr_ptr dd, int level) {
    return dd_referenced(dd, Quarl_addNewVarAtLevel(mgr(dd), level),
                         "add_new_var_at_level: result = NULL");
}

add_ptr add_to_bdd(DDMgr_ptr dd, add_ptr f) {
    return dd_referenced(dd, Quarl_addBddBooleanMap(mgr(dd), f), "add_to_bdd: result = NULL");
}

add_ptr bdd_to_add(DDMgr_ptr dd, bdd_ptr f) {
    return dd_referenced(dd, Quarl_BddToAdd(mgr(dd), f), "bdd_to_add: result = NULL");
}

add_ptr bdd_to_01_add(DDMgr_ptr dd, bdd_ptr f) {
    return dd_referenced(dd, Quarl_BddTo01Add(mgr(dd), f), "bdd_to_01_add: result = NULL");
}

add_ptr add_and(DDMgr_ptr dd, add_ptr f, add_ptr g) {
    return dd_referenced(dd, Quarl_addAnd(mgr(dd), f, g), "add_and: result = NULL");
}

add_ptr add_or(DDMgr_ptr dd, add_ptr f, add_ptr g) {
    return dd_referenced(dd, Quarl_addOr(mgr(dd), f, g), "add_or: result = NULL");
}

add_ptr add_xor(DDMgr_ptr dd, add_ptr f, add_ptr g) {
    return dd_referenced(dd, Quarl_addXor(mgr(dd), f, g), "add_xor: result = NULL");
}

add_ptr add_not(DDMgr_ptr dd, add_ptr f) {
    return dd_referenced(dd, Quarl_addNot(mgr(dd), f), "add_not: result = NULL");
}

add_ptr add_xnor(DDMgr_ptr dd, add_ptr f, add_ptr g) {
    DdHeld not_g(dd, dd_referenced(dd, Quarl_addNot(mgr(dd), g), "add_xnor: not(b) = NULL"));
    return dd_referenced(dd, Quarl_addXor(mgr(dd), f, not_g.get()), "add_xnor: result = NULL");
}

add_ptr add_implies(DDMgr_ptr dd, add_ptr f, add_ptr g) {
    DdHeld not_f(dd, dd_referenced(dd, Quarl_addNot(mgr(dd), f), "add_implies: not(a) = NULL"));
    return dd_referenced(dd, Quarl_addOr(mgr(dd), not_f.get(), g), "add_implies: result = NULL");
}

add_ptr add_iff(DDMgr_ptr dd, add_ptr f, add_ptr g) {
    DdHeld x(dd, dd_referenced(dd, Quarl_addXor(mgr(dd), f, g), "add_iff: xor(a,b) = NULL"));
    return dd_referenced(dd, Quarl_addNot(mgr(dd), x.get()), "add_iff: result = NULL");
}

void add_and_accumulate(DDMgr_ptr dd, add_ptr* a, add_ptr f) {
    add_ptr result =
        dd_referenced(dd, Quarl_addAnd(mgr(dd), *a, f), "add_and_accumulate: result = NULL");
    Quarl_RecursiveDeref(mgr(dd), *a);
    *a = result;
}

void add_or_accumulate(DDMgr_ptr dd, add_ptr* a, add_ptr f) {
    add_ptr result =
        dd_referenced(dd, Quarl_addOr(mgr(dd), *a, f), "add_or_accumulate: result = NULL");
    Quarl_RecursiveDeref(mgr(dd), *a);
    *a = result;
}

add_ptr add_apply(DDMgr_ptr dd, AddLeafOperator op, add_ptr f, add_ptr g) {
    return dd_referenced(
        dd, Quarl_addApply(mgr(dd), package_operator(dd, op), f, g, dd_environment(dd)),
        "add_apply: result = NULL");
}

namespace {

// The apply of an operator that gives one value to every pair of leaves that are not failures
// and share no element (a leaf is a value or a set of values). Every element gets a number in
// the order of a walk over f, then g; each node keeps the least and greatest number below it and
// whether a failure lies below. Two nodes whose spans are apart and hold no failure have no
// element in common, so their result is the operator's value for any pair of their leaves: the
// leaves need not be visited. On a variable over many values and its next-state copy, or a
// function of it, the pairs visited are those along each value's path, where the plain apply
// visits every pair of sub-diagrams.
// A table from keys to values with open addressing, for the many small lookups of one
// operation; a key equal to Key() stands for an empty slot and is never stored.
template <typename Key, typename Value, typename Hash> class FlatTable {
public:
    FlatTable() : slots_(64) {}

    Value* find(const Key& key) {
        for (size_t i = Hash()(key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].first == key) {
                return &slots_[i].second;
            }
            if (slots_[i].first == Key()) {
                return nullptr;
            }
        }
    }
    // Stores the value of a key not in the table. Up to two thirds of the slots are used: the
    // tables of one walk over a wide diagram are its largest memory.
    void insert(const Key& key, const Value& value) {
        if (3 * (count_ + 1) > 2 * slots_.size()) {
            std::vector<std::pair<Key, Value>> old(2 * slots_.size());
            old.swap(slots_);
            for (const auto& entry : old) {
                if (!(entry.first == Key())) {
                    place(entry.first, entry.second);
                }
            }
        }
        place(key, value);
        ++count_;
    }
    template <typename Visit> void for_each(Visit visit) const {
        for (const auto& entry : slots_) {
            if (!(entry.first == Key())) {
                visit(entry.second);
            }
        }
    }

private:
    void place(const Key& key, const Value& value) {
        size_t i = Hash()(key) & (slots_.size() - 1);
        while (!(slots_[i].first == Key())) {
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = std::make_pair(key, value);
    }

    std::vector<std::pair<Key, Value>> slots_;
    size_t count_ = 0;
};

inline size_t mix(uintptr_t word) {
    word ^= word >> 29;
    word *= 0xBF58476D1CE4E5B9ull;
    return (size_t)(word ^ (word >> 32));
}

struct PointerHash {
    size_t operator()(const void* p) const { return mix((uintptr_t)p); }
};

struct PairHash {
    size_t operator()(const std::pair<DdNode*, DdNode*>& p) const {
        return mix((uintptr_t)p.first * 31 + (uintptr_t)p.second);
    }
};

class ApartApply {
public:
    ApartApply(DDMgr_ptr dd, AddLeafOperator op) : dd_(dd), op_(op) {}
    ~ApartApply() {
        results_.for_each([this](add_ptr result) { add_free(dd_, result); });
        if (apart_ != nullptr) {
            add_free(dd_, apart_);
        }
    }
    ApartApply(const ApartApply&) = delete;
    ApartApply& operator=(const ApartApply&) = delete;

    add_ptr apply(add_ptr f, add_ptr g) {
        // Against a leaf the plain apply visits each node once, as the walk of spans would.
        if (dd_is_constant(f) || dd_is_constant(g)) {
            return add_apply(dd_, op_, f, g);
        }
        Span a = span(f);
        Span b = span(g);
        return add_dup(pair(f, g, a, b));
    }

private:
    // A failure below is a low of INT_MIN, which the least of two spans keeps.
    struct Span {
        int low;
        int high;
        bool failure() const { return low == INT_MIN; }
    };

    static DdNode* some_leaf(DdNode* f) {
        while (!dd_is_constant(f)) {
            f = f->else_child;
        }
        return f;
    }

    Span span(DdNode* f) {
        if (Span* known = spans_.find(f)) {
            return *known;
        }
        Span result;
        if (dd_is_constant(f)) {
            node_ptr value = NODE_PTR(f->leaf_value);
            bool failure = value == nullptr || node_is_failure(value);
            result = Span{INT_MAX, INT_MIN};
            if (!failure) {
                bool set = node_get_type(value) == CONS;
                for (node_ptr cell = value; cell != nullptr; cell = set ? cdr(cell) : nullptr) {
                    node_ptr element = set ? car(cell) : cell;
                    // An empty element is no key of the table: such a leaf is never skipped.
                    failure = failure || element == nullptr;
                    int id = element != nullptr ? number(element) : 0;
                    result.low = std::min(result.low, id);
                    result.high = std::max(result.high, id);
                }
            }
            if (failure) {
                result.low = INT_MIN;
            }
        } else {
            Span low = span(f->else_child);
            Span high = span(f->then_child);
            result = Span{std::min(low.low, high.low), std::max(low.high, high.high)};
        }
        spans_.insert(f, result);
        return result;
    }

    int number(node_ptr element) {
        if (int* known = numbers_.find(element)) {
            return *known;
        }
        int id = next_number_++;
        numbers_.insert(element, id);
        return id;
    }

    // The result for the pair whose spans are a and b, held by this apply. Pairs apart share the
    // operator's one value for them, computed once from a leaf below each and kept out of the
    // table of results.
    add_ptr pair(DdNode* f, DdNode* g, const Span& a, const Span& b) {
        if (!a.failure() && !b.failure() && (a.high < b.low || b.high < a.low)) {
            if (apart_ == nullptr) {
                apart_ = add_apply(dd_, op_, some_leaf(f), some_leaf(g));
            }
            return apart_;
        }
        auto key = std::make_pair(f, g);
        if (add_ptr* known = results_.find(key)) {
            return *known;
        }
        add_ptr result;
        if (dd_is_constant(f) || dd_is_constant(g)) {
            result = add_apply(dd_, op_, f, g);
        } else {
            int f_level = Quarl_ReadPerm(mgr(dd_), (int)f->index);
            int g_level = Quarl_ReadPerm(mgr(dd_), (int)g->index);
            int index = f_level <= g_level ? (int)f->index : (int)g->index;
            bool split_f = f_level <= g_level;
            bool split_g = g_level <= f_level;
            DdNode* f_then = split_f ? f->then_child : f;
            DdNode* g_then = split_g ? g->then_child : g;
            add_ptr then_part =
                pair(f_then, g_then, split_f ? span(f_then) : a, split_g ? span(g_then) : b);
            DdNode* f_else = split_f ? f->else_child : f;
            DdNode* g_else = split_g ? g->else_child : g;
            add_ptr else_part =
                pair(f_else, g_else, split_f ? span(f_else) : a, split_g ? span(g_else) : b);
            result = add_build(dd_, index, then_part, else_part);
        }
        results_.insert(key, result);
        return result;
    }

    DDMgr_ptr dd_;
    AddLeafOperator op_;
    FlatTable<DdNode*, Span, PointerHash> spans_;
    FlatTable<node_ptr, int, PointerHash> numbers_;
    int next_number_ = 0;
    FlatTable<std::pair<DdNode*, DdNode*>, add_ptr, PairHash> results_;
    add_ptr apart_ = nullptr;
};

} // namespace

add_ptr add_apply_apart(DDMgr_ptr dd, AddLeafOperator op, add_ptr f, add_ptr g) {
    DdReorderingPause pause(dd);
    return ApartApply(dd, op).apply(dd_regular(f), dd_regular(g));
}

add_ptr add_monadic_apply(DDMgr_ptr dd, AddLeafOperator op, add_ptr f) {
    return dd_referenced(dd,
                         Quarl_addApply(mgr(dd), package_operator(dd, op), f,
                                        Quarl_ReadTrue(mgr(dd)), dd_environment(dd)),
                         "add_monadic_apply: result = NULL");
}

bdd_ptr add_to_bdd_strict_threshold(DDMgr_ptr dd, add_ptr f, int k) {
    DdHeld leaf(dd, add_leaf(dd, ExprMgr_number(expressions(dd), k)));
    DdHeld greater(dd, add_apply(dd, node_gt, f, leaf.get()));
    return add_to_bdd(dd, greater.get());
}

add_ptr add_exist_abstract(DDMgr_ptr dd, add_ptr f, bdd_ptr cube) {
    DdHeld add_cube(
        dd, dd_referenced(dd, Quarl_BddToAdd(mgr(dd), cube), "add_exist_abstract: cube = NULL"));
    return dd_referenced(dd,
                         Quarl_addAbstract(mgr(dd), package_operator(dd, node_plus), f,
                                           add_cube.get(), dd_environment(dd)),
                         "add_exist_abstract: result = NULL");
}

add_ptr add_ifthenelse(DDMgr_ptr dd, add_ptr i, add_ptr t, add_ptr e) {
    return dd_referenced(dd, Quarl_addIte(mgr(dd), i, t, e), "add_ifthenelse: result = NULL");
}

add_ptr add_if_then(DDMgr_ptr dd, add_ptr i, add_ptr t) {
    return dd_referenced(dd, Quarl_addIfThen(mgr(dd), i, t), "add_if_then: result = NULL");
}

add_ptr add_cube_diff(DDMgr_ptr dd, add_ptr a, add_ptr b) {
    return dd_referenced(dd, Quarl_addCubeDiff(mgr(dd), a, b), "add_cube_diff: result = NULL");
}

add_ptr add_permute(DDMgr_ptr dd, add_ptr f, int* permutation) {
    return dd_referenced(dd, Quarl_addPermute(mgr(dd), f, permutation),
                         "add_permute: result = NULL");
}

add_ptr add_support(DDMgr_ptr dd, add_ptr f) {
    DdHeld support(dd, dd_referenced(dd, Quarl_Support(mgr(dd), f), "add_support: tmp_1 = NULL"));
    return dd_referenced(dd, Quarl_BddToAdd(mgr(dd), support.get()), "add_support: result = NULL");
}

add_ptr add_simplify_assuming(DDMgr_ptr dd, add_ptr f, add_ptr care) {
    return dd_referenced(dd, Quarl_addRestrict(mgr(dd), f, care),
                         "add_simplify_assuming: result = NULL");
}

int add_size(DDMgr_ptr, add_ptr f) {
    return Quarl_DagSize(f);
}

double add_count_minterm(DDMgr_ptr dd, add_ptr f, int n) {
    return Quarl_CountMinterm(mgr(dd), f, n);
}

node_ptr add_value(DDMgr_ptr, add_ptr f) {
    return NODE_PTR(Quarl_add_value(f));
}

namespace {

void* value_at(DdNode* f, const signed char* values, int size) {
    while (!dd_is_constant(f)) {
        int index = (int)f->index;
        int value = index < size ? values[index] : -1;
        if (value == 1) {
            f = f->then_child;
        } else if (value == 0) {
            f = f->else_child;
        } else {
            void* first = value_at(f->else_child, values, size);
            if (first != Quarl_UndefinedValue) {
                return first;
            }
            f = f->then_child;
        }
    }
    return f->leaf_value;
}

} // namespace

node_ptr add_value_at(DDMgr_ptr, add_ptr f, const signed char* values, int size) {
    return NODE_PTR(value_at(dd_regular(f), values, size));
}

void add_walkleaves(DDMgr_ptr dd, AddLeafVisitor visitor, add_ptr f) {
    LeafWalk walk{dd, visitor};
    Quarl_addWalkLeaves(mgr(dd), visit_leaf, f, &walk);
}

std::vector<node_ptr> add_leaves(DDMgr_ptr dd, add_ptr f) {
    std::vector<node_ptr> leaves;
    Quarl_addWalkLeaves(
        mgr(dd),
        [](void* user_data, void* leaf) {
            ((std::vector<node_ptr>*)user_data)->push_back(NODE_PTR(leaf));
        },
        f, &leaves);
    return leaves;
}

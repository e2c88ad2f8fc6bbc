/*
 * Checks the node type codes, the predicates that classify them and the list functions built on
 * CONS cells. The predicates are run over the codes 100 to 255 and compared with sets written out
 * by hand, so a wrong answer for a code inside or outside a group shows up. The list tests compare
 * elements and also the identity of cells, because some functions build new lists while others
 * relink or free the cells they are given.
 */
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

using NodeTest = LibraryEnv;

TEST_F(NodeTest, TypePredicatesOverEveryCoreCode) {
    const std::set<int> leaves = {
        FAILURE,     FALSE,       TRUE,      NUMBER, NUMBER_UNSIGNED_WORD, NUMBER_SIGNED_WORD,
        NUMBER_FRAC, NUMBER_REAL, NUMBER_EXP};
    const std::set<int> symbols = {ARRAY, ATOM, DOT, BIT};
    const std::set<int> relations = {EQUAL, NOTEQUAL, LT, GT, LE, GE};
    const std::set<int> temporal = {EU,  AU,  EBU, ABU, EX, AX, EF, AF, EG, AG, S, U,
                                    EBF, EBG, ABF, ABG, X,  G,  F,  Y,  Z,  H,  O};
    for (int type = 100; type <= 255; ++type) {
        // The predicates look at a node, so each code gets one with null children; no real
        // expression is needed.
        node_ptr n = find(type);
        EXPECT_EQ(type == FAILURE, node_is_failure(n)) << type;
        EXPECT_EQ(leaves.count(type) == 1, node_is_leaf(n)) << type;
        EXPECT_EQ(symbols.count(type) == 1, Node_is_symbol(n)) << type;
        EXPECT_EQ(relations.count(type) == 1, Node_is_relation(n)) << type;
        EXPECT_EQ(temporal.count(type) == 1, Node_is_temporal_op(n)) << type;
    }
    // T and V are no temporal operators for this predicate, although Node_temporal_kind puts them
    // in a group of their own, NODE_LTL_DUAL. Code that must handle them has to ask for the kind.
    for (int type : {T, V, MINU, MAXU}) {
        EXPECT_FALSE(Node_is_temporal_op(find(type))) << type;
    }
}

TEST_F(NodeTest, TemporalKindOfEveryCode) {
    const std::pair<NodeTemporalKind, std::vector<int>> groups[] = {
        {NODE_CTL_UNARY, {EX, AX, EF, AF, EG, AG}},
        {NODE_CTL_BOUNDED_UNARY, {EBF, EBG, ABF, ABG}},
        {NODE_CTL_UNTIL, {EU, AU}},
        {NODE_CTL_BOUNDED_UNTIL, {EBU, ABU}},
        {NODE_LTL_UNARY, {X, G, F, Y, Z, H, O}},
        {NODE_LTL_BINARY, {S, U}},
        {NODE_LTL_DUAL, {T, V}},
    };
    // The groups are turned into a map from code to kind; a code without an entry is expected to
    // be NODE_NOT_TEMPORAL.
    std::map<int, NodeTemporalKind> kinds;
    for (const auto& group : groups) {
        for (int type : group.second) {
            kinds[type] = group.first;
        }
    }
    for (int type = 100; type <= 255; ++type) {
        const auto found = kinds.find(type);
        EXPECT_EQ(found == kinds.end() ? NODE_NOT_TEMPORAL : found->second,
                  Node_temporal_kind(type))
            << type;
    }
}

TEST_F(NodeTest, TypeNodesAreShared) {
    EXPECT_EQ(find(BOOLEAN), Node_find_boolean_type(nodes));
    EXPECT_EQ(find(INT), Node_find_integer_type(nodes));
    EXPECT_EQ(find(REAL), Node_find_real_type(nodes));
    EXPECT_EQ(nullptr, Node_find_error_type());
}

// The numbers matter beyond the names: the type code is a term of the node hash, so renumbering a
// type also moves its nodes to other buckets.
TEST_F(NodeTest, CodesMatchTheirNames) {
    struct Case {
        int code;
        int expected;
    } cases[] = {
        {TRANS, 101},
        {PSLSPEC, 110},
        {FAILURE, 130},
        {CONTEXT, 131},
        {BOOLEAN, 141},
        {CONS, 144},
        {FALSE, 149},
        {TRUE, 150},
        {ATOM, 160},
        {NUMBER, 161},
        {COMMA, 162},
        {AND, 168},
        {S, 176},
        {T, 178},
        {X, 184},
        {O, 190},
        {EQUAL, 191},
        {INT, 212},
        {NUMBER_EXP, 219},
        {LSHIFT, 220},
        {ITYPE, 247},
        {CONSTARRAY, 250},
        {CAST_TO_UNSIGNED_WORD, 254},
        {PSL_OP_SERE_BRACES, 1001},
        {PSL_OP_ALWAYS, 1014},
        {PSL_OP_DOUBLE_AMP, 1050},
        {PSL_OP_SELECT, 1061},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.code);
    }
}

// Cons lists.

class ConsListTest : public LibraryEnv {
protected:
    node_ptr list_of(const std::vector<node_ptr>& elements) {
        node_ptr list = new_list();
        // Node_conslist_add puts an element in front, so the elements are added from last to first
        // to keep the order given.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            list = Node_conslist_add(nodes, list, *it);
        }
        return list;
    }
    static std::vector<node_ptr> elements_of(node_ptr list) {
        std::vector<node_ptr> elements;
        for (; list != nullptr; list = cdr(list)) {
            elements.push_back(car(list));
        }
        return elements;
    }
    // Collects the cells themselves, not their elements, so that tests can tell a reused cell from
    // a new one holding the same element.
    static std::set<node_ptr> cells_of(node_ptr list) {
        std::set<node_ptr> cells;
        for (; list != nullptr; list = cdr(list)) {
            cells.insert(list);
        }
        return cells;
    }
    // True when the two lists share no cell.
    static bool fresh(node_ptr list1, node_ptr list2) {
        for (node_ptr cell : cells_of(list1)) {
            if (cells_of(list2).count(cell) != 0) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(ConsListTest, EmptyListEdgeCases) {
    EXPECT_TRUE(is_list_empty(new_list()));
    EXPECT_EQ(0, llength(nullptr));
    EXPECT_TRUE(Node_is_conslist(nullptr));
    EXPECT_FALSE(in_list(atom("a"), nullptr));
    EXPECT_EQ(nullptr, copy_list(nodes, nullptr));
    EXPECT_EQ(nullptr, reverse(nullptr));
    EXPECT_EQ(nullptr, node_subtract(nodes, nullptr, nullptr));
    node_ptr l = list_of({atom("a")});
    // With an empty first list the second is returned as it is, not as a copy.
    EXPECT_EQ(l, append(nullptr, l));
}

TEST_F(ConsListTest, QueriesAndConslistShape) {
    node_ptr a = atom("a"), b = atom("b"), c = atom("c");
    node_ptr l = list_of({a, b, c});
    EXPECT_EQ(3, llength(l));
    EXPECT_EQ(c, last(l));
    EXPECT_TRUE(in_list(b, l));
    EXPECT_FALSE(in_list(atom("d"), l));
    EXPECT_TRUE(Node_is_conslist(l));
    // Puts an AND node in place of the third cell. The chain still ends in null, but one link is
    // not a CONS, so it no longer counts as a list. Changing a cell in place is possible because
    // list cells are unshared; a shared node would end up in the wrong bucket.
    setcdr(cdr(l), NodeMgr_new_node(nodes, AND, c, nullptr));
    EXPECT_FALSE(Node_is_conslist(l));
}

node_ptr identity(node_ptr n) {
    return n;
}
// Returning one argument unchanged shows which list or parameter map2 and map_param pass in which
// position.
node_ptr first_of(node_ptr n, node_ptr) {
    return n;
}
node_ptr second_of(node_ptr, node_ptr n) {
    return n;
}
// walk takes a plain function with no room for data of the caller, so the visited nodes are
// gathered in a global that is cleared before use.
std::vector<node_ptr> walked;
void record(node_ptr n) {
    walked.push_back(n);
}

TEST_F(ConsListTest, FreshListOperationsKeepOrderAndShareNoCell) {
    node_ptr a = atom("a"), b = atom("b"), c = atom("c"), d = atom("d"), e = atom("e");
    node_ptr l = list_of({a, b, c, d, e});
    node_ptr m = list_of({d, e});

    // Some argument orders are easy to mistake. node_subtract takes away its first list from its
    // second: {d, e} and {a, b, c, d, e} give {a, b, c}. map2 stops at the end of the shorter
    // list, so two and five elements give two results. odd_elements counts from one and therefore
    // starts with a.
    struct Case {
        const char* name;
        node_ptr result;
        std::vector<node_ptr> expected;
    } cases[] = {
        {"copy_list", copy_list(nodes, l), {a, b, c, d, e}},
        {"reverse_ns", reverse_ns(nodes, l), {e, d, c, b, a}},
        {"append_ns", append_ns(nodes, l, m), {a, b, c, d, e, d, e}},
        {"map", map(nodes, identity, l), {a, b, c, d, e}},
        {"map_param", map_param(nodes, second_of, m, a), {a, a}},
        {"map2", map2(nodes, second_of, m, l), {a, b}},
        {"map2 first", map2(nodes, first_of, m, l), {d, e}},
        {"odd_elements", odd_elements(nodes, l), {a, c, e}},
        {"even_elements", even_elements(nodes, l), {b, d}},
        {"node_subtract", node_subtract(nodes, m, l), {a, b, c}},
        {"node_subtract empty set", node_subtract(nodes, nullptr, l), {a, b, c, d, e}},
        {"node_subtract keeps duplicates",
         node_subtract(nodes, list_of({b}), list_of({a, a, b})),
         {a, a}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, elements_of(c.result)) << c.name;
        EXPECT_TRUE(fresh(c.result, l)) << c.name;
        EXPECT_TRUE(fresh(c.result, m)) << c.name;
    }
    // The source list must come out of all these calls unchanged.
    EXPECT_EQ((std::vector<node_ptr>{a, b, c, d, e}), elements_of(l));

    walked.clear();
    walk(record, l);
    EXPECT_EQ((std::vector<node_ptr>{a, b, c, d, e}), walked);
}

TEST_F(ConsListTest, DestructiveOperationsReuseCells) {
    node_ptr a = atom("a"), b = atom("b"), c = atom("c");
    node_ptr l = list_of({a, b});
    node_ptr m = list_of({c});
    std::set<node_ptr> cells = cells_of(l);
    cells.insert(m);
    // append links the second list to the last cell of the first and returns the first, so m is
    // now the tail of l.
    node_ptr joined = append(l, m);
    EXPECT_EQ(l, joined);
    EXPECT_EQ((std::vector<node_ptr>{a, b, c}), elements_of(joined));
    // reverse turns the links round in the same cells. Afterwards l is the last cell, and the
    // whole list can be reached only through the result.
    node_ptr reversed = reverse(joined);
    EXPECT_EQ((std::vector<node_ptr>{c, b, a}), elements_of(reversed));
    EXPECT_EQ(cells, cells_of(reversed));
}

TEST_F(ConsListTest, ConslistRemoveFreesTheOldCells) {
    node_ptr a = atom("a"), b = atom("b");
    node_ptr l = list_of({a, b, a});
    // The cells are noted before the removal, because freed cells can no longer be followed as a
    // list.
    std::set<node_ptr> old_cells = cells_of(l);
    node_ptr without_a = Node_conslist_remove(nodes, l, a);
    EXPECT_EQ((std::vector<node_ptr>{b}), elements_of(without_a));
    // The freed cells come back first from the free list.
    node_ptr reused = NodeMgr_cons(nodes, nullptr, nullptr);
    EXPECT_EQ(1u, old_cells.count(reused));

    node_ptr same = list_of({a, b});
    free_list(nodes, same);
    EXPECT_EQ(1u, cells_of(same).count(NodeMgr_cons(nodes, nullptr, nullptr)));
}

TEST(SwapNodes, ExchangesTheVariables) {
    node_rec r1 = {}, r2 = {};
    node_ptr n1 = &r1, n2 = &r2;
    // Only the two pointer variables change places; the nodes they point to are not touched, so
    // plain zeroed records without a manager will do.
    swap_nodes(&n1, &n2);
    EXPECT_EQ(&r2, n1);
    EXPECT_EQ(&r1, n2);
}

} // namespace

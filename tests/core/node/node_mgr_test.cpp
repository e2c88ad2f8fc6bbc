/*
 * Checks the node manager, which keeps one shared node per triple of type, left and right in a
 * chained hash table and also hands out unshared nodes. The tests read the manager's private
 * fields to pin down the hash, the order within chains, the moment of growth and the supply of
 * memory. A lookup is not a pure read: a hit can move a node in its chain, and a lookup can make
 * the table grow. Tests that compare chain orders therefore copy the chains before they look
 * anything up again.
 */
#include "core/node/node_mgr_private.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using NodeMgrTest = LibraryEnv;

// Copies one bucket's chain, head first, by following the links directly. It makes no lookup, so
// it leaves the order as it found it.
std::vector<node_ptr> chain(NodeMgr_ptr mgr, uint32_t bucket) {
    std::vector<node_ptr> nodes;
    for (node_ptr n = mgr->buckets[bucket]; n != nullptr; n = n->link) {
        nodes.push_back(n);
    }
    return nodes;
}

// Puts the nodes (NUMBER, left, right) with the given lefts in one bucket: lefts that differ by
// a multiple of the bucket count collide.
std::vector<node_ptr> colliding_numbers(NodeMgrTest* test, int count) {
    std::vector<node_ptr> nodes;
    for (int i = 0; i < count; ++i) {
        // The left child is weighted by 4 in the hash, and 4 * 49157 is a multiple of the initial
        // bucket count. With lefts 7, 49164 and 98321 the hash is always 161 + 28 + 31 = 220.
        // After a growth these nodes would no longer have to collide.
        nodes.push_back(test->find(NUMBER, NODE_FROM_INT(7 + i * 49157)));
    }
    return nodes;
}

TEST_F(NodeMgrTest, EqualTriplesGiveOneNodeAndAnyDifferenceAnother) {
    node_ptr a = atom("a");
    node_ptr b = atom("b");
    node_ptr a_and_b = find(AND, a, b);
    EXPECT_EQ(a_and_b, find(AND, a, b));
    EXPECT_EQ(a, atom("a"));

    struct Case {
        int type;
        node_ptr left;
        node_ptr right;
    } different[] = {
        {OR, a, b}, {AND, b, a}, {AND, a, nullptr}, {AND, nullptr, b}, {AND, a, a},
    };
    // The set starts with the node for (AND, a, b), so an insertion fails both when a case gives
    // that node and when two cases give the same one. Swapped and null children count as
    // differences.
    std::set<node_ptr> seen = {a_and_b};
    for (const Case& c : different) {
        node_ptr n = find(c.type, c.left, c.right);
        EXPECT_TRUE(seen.insert(n).second) << "type " << c.type;
        EXPECT_EQ(n, find(c.type, c.left, c.right));
    }
}

TEST_F(NodeMgrTest, SharedNodeRecordsTypeChildrenLineAndZeroExtra) {
    EntryPoints_set_yylineno(42);
    node_ptr n = find(PLUS, NODE_FROM_INT(3), NODE_FROM_INT(-4));
    EXPECT_EQ(PLUS, node_get_type(n));
    EXPECT_EQ(3, NODE_TO_INT(car(n)));
    EXPECT_EQ(-4, NODE_TO_INT(cdr(n)));
    EXPECT_EQ(42, node_get_lineno(n));
    EXPECT_EQ(0u, n->extra);
    // A later hit keeps the line of the creation.
    EntryPoints_set_yylineno(7);
    EXPECT_EQ(42, node_get_lineno(find(PLUS, NODE_FROM_INT(3), NODE_FROM_INT(-4))));
    // The line number is set without naming an environment, so it is put back to 0 for whatever
    // runs next.
    EntryPoints_set_yylineno(0);
}

// The hash is type + 4 * left + 2 * right + 31, cut to 32 bits and then taken modulo the bucket
// count. For (168, 10, 20) that is 168 + 40 + 40 + 31 = 279. In the last row a left of -1
// contributes -4, which leaves 27.
TEST(NodeMgrHash, SumOfTypeAndChildrenWrapsIn32Bits) {
    struct Case {
        int type;
        uintptr_t left;
        uintptr_t right;
        uint32_t count;
        uint32_t expected;
    } cases[] = {
        {161, 0, 0, 49157, 192},
        {161, 5, 0, 49157, 212},
        {168, 10, 20, 49157, 168 + 40 + 40 + 31},
        {161, 49157, 0, 49157, 192},
        // Only the low 32 bits of the sum count: 4 * 2^30 wraps to 0.
        {161, uintptr_t(1) << 30, 0, 49157, 192},
        // Machine words above 32 bits contribute their low 32 bits only.
        {161, (uintptr_t(5) << 40) + 5, 0, 49157, 212},
        // A negative 16-bit type is sign-extended: -1 + 31 = 30.
        {-1, 0, 0, 49157, 30},
        {0, 0, 0, 98317, 31},
        {0, uintptr_t(-1), 0, 49157, (uint32_t)(0u - 4u + 31u) % 49157},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, node_mgr_hash(c.type, (node_ptr)c.left, (node_ptr)c.right, c.count))
            << c.type << " " << c.left << " " << c.right;
    }
}

TEST_F(NodeMgrTest, HitMovesOnePlaceTowardTheHead) {
    std::vector<node_ptr> n = colliding_numbers(this, 3);
    uint32_t bucket = node_mgr_hash(NUMBER, NODE_FROM_INT(7), nullptr, nodes->bucket_count);
    // New nodes go to the head.
    EXPECT_EQ((std::vector<node_ptr>{n[2], n[1], n[0]}), chain(nodes, bucket));

    // The last node exchanges places with its predecessor only.
    EXPECT_EQ(n[0], find(NUMBER, car(n[0])));
    EXPECT_EQ((std::vector<node_ptr>{n[2], n[0], n[1]}), chain(nodes, bucket));
    EXPECT_EQ(n[0], find(NUMBER, car(n[0])));
    EXPECT_EQ((std::vector<node_ptr>{n[0], n[2], n[1]}), chain(nodes, bucket));
    // At the head nothing changes.
    EXPECT_EQ(n[0], find(NUMBER, car(n[0])));
    EXPECT_EQ((std::vector<node_ptr>{n[0], n[2], n[1]}), chain(nodes, bucket));
    EXPECT_TRUE(NodeMgr_self_check(nodes, true));
}

// (NUMBER, v, w) for k = 0, 1, ...: pairs (v, 2) and (v + 1, 0) share every bucket, since the
// hash depends on 4 v + 2 w only.
node_ptr growth_node(NodeMgrTest* test, int k) {
    // For example, k = 1 gives (0, 2) and k = 2 gives (1, 0), both with a sum of 4. Chains of two
    // nodes make the order within a chain visible when the table grows.
    return test->find(NUMBER, NODE_FROM_INT(k / 2), NODE_FROM_INT((k % 2) * 2));
}

TEST_F(NodeMgrTest, TableGrowsOnTheLookupAfterLoadExceeds85Percent) {
    std::vector<node_ptr> made;
    for (int k = 0; k < 41783; ++k) {
        made.push_back(growth_node(this, k));
    }
    // 85% of 49157 is 41783.45, so 41783 nodes are just within the limit. The exact count also
    // needs a table that held no other nodes when the test began.
    EXPECT_EQ(41783, nodes->hashed);
    EXPECT_EQ(made[0], growth_node(this, 0));
    EXPECT_EQ(49157u, nodes->bucket_count);
    // The 41784th node is made while the load is still 41783 / 49157.
    made.push_back(growth_node(this, 41783));
    EXPECT_EQ(49157u, nodes->bucket_count);
    EXPECT_EQ(1, nodes->growth_index);

    // Growth appends each old chain's nodes, bucket by bucket, to the tails of the new chains.
    std::vector<std::vector<node_ptr>> expected(98317);
    for (uint32_t i = 0; i < 49157; ++i) {
        for (node_ptr n : chain(nodes, i)) {
            expected[node_mgr_hash(NUMBER, car(n), cdr(n), 98317)].push_back(n);
        }
    }
    // No node made above has negative children, so this lookup is a miss. It finds 41784 nodes,
    // over the limit, grows the table first and then puts the new node at the head of its new
    // chain.
    node_ptr fresh = find(NUMBER, NODE_FROM_INT(-1), NODE_FROM_INT(-1));
    ASSERT_EQ(98317u, nodes->bucket_count);
    EXPECT_EQ(2, nodes->growth_index);
    uint32_t fresh_bucket = node_mgr_hash(NUMBER, NODE_FROM_INT(-1), NODE_FROM_INT(-1), 98317);
    expected[fresh_bucket].insert(expected[fresh_bucket].begin(), fresh);
    // The chains are compared before the nodes are looked up again, because each hit behind the
    // head would change the order.
    for (uint32_t i = 0; i < 98317; ++i) {
        ASSERT_EQ(expected[i], chain(nodes, i)) << "bucket " << i;
    }
    for (int k = 0; k < 41784; ++k) {
        ASSERT_EQ(made[k], growth_node(this, k));
    }
    EXPECT_TRUE(NodeMgr_self_check(nodes, false));
}

TEST_F(NodeMgrTest, InPlaceRedistributionKeepsEveryNodeFindable) {
    std::vector<node_ptr> made;
    // 30000 nodes stay below the growth limit, so the table still has its first size when it is
    // redistributed by hand.
    for (int k = 0; k < 30000; ++k) {
        made.push_back(growth_node(this, k));
    }
    node_mgr_rehash_in_place(nodes, 98317);
    EXPECT_EQ(98317u, nodes->bucket_count);
    EXPECT_TRUE(NodeMgr_self_check(nodes, false));
    // The total and the lookups below work together: each node is found, and the sum of the chain
    // lengths leaves no room for one linked twice.
    size_t in_chains = 0;
    for (uint32_t i = 0; i < 98317; ++i) {
        in_chains += chain(nodes, i).size();
    }
    EXPECT_EQ(made.size(), in_chains);
    for (int k = 0; k < 30000; ++k) {
        ASSERT_EQ(made[k], growth_node(this, k));
    }
}

TEST_F(NodeMgrTest, NoGrowthAfterTheLastPrime) {
    // An index past the last prime stands for a table that cannot grow further. The loop goes
    // beyond the 41784 nodes after which the next lookup would otherwise grow it.
    nodes->growth_index = NODE_MGR_MAX_GROWTHS + 1;
    for (int k = 0; k < 41790; ++k) {
        growth_node(this, k);
    }
    EXPECT_EQ(49157u, nodes->bucket_count);
    EXPECT_EQ(node_mgr_primes[NODE_MGR_MAX_GROWTHS], 3221225081u);
}

TEST_F(NodeMgrTest, FreedUnsharedNodeIsReusedAndSharedNodeIsKept) {
    node_ptr cell = NodeMgr_cons(nodes, atom("a"), nullptr);
    NodeMgr_free_node(nodes, cell);
    EXPECT_EQ(cell, NodeMgr_new_node(nodes, PLUS, nullptr, nullptr));

    node_ptr shared = find(MINUS, atom("a"), atom("b"));
    NodeMgr_free_node(nodes, shared);
    EXPECT_EQ(shared, find(MINUS, atom("a"), atom("b")));
    // Had the shared node gone to the free list, this call would hand it out again and overwrite
    // it while it is still linked in its bucket.
    EXPECT_NE(shared, NodeMgr_new_node(nodes, PLUS, nullptr, nullptr));
    EXPECT_TRUE(NodeMgr_self_check(nodes, true));
}

TEST_F(NodeMgrTest, UnsharedNodesAreDistinctAndCarryTheirLine) {
    EntryPoints_set_yylineno(12);
    node_ptr n1 = NodeMgr_new_node(nodes, AND, atom("a"), atom("b"));
    node_ptr n2 = NodeMgr_new_node(nodes, AND, atom("a"), atom("b"));
    EXPECT_NE(n1, n2);
    EXPECT_EQ(12, node_get_lineno(n1));
    EXPECT_EQ(99, node_get_lineno(NodeMgr_new_lined_node(nodes, OR, n1, n2, 99)));
    node_ptr cell = NodeMgr_cons(nodes, n1, n2);
    EXPECT_EQ(CONS, node_get_type(cell));
    EXPECT_EQ(n1, car(cell));
    EXPECT_EQ(n2, cdr(cell));
    EntryPoints_set_yylineno(0);

    EXPECT_EQ(nullptr, NodeMgr_find_atom(nodes, nullptr));
    node_ptr shared = NodeMgr_find_atom(nodes, n1);
    EXPECT_NE(n1, shared);
    // find_atom turns an unshared node into the shared one with the same triple, so n1 and n2,
    // though distinct, lead to the same node.
    EXPECT_EQ(find(AND, atom("a"), atom("b")), shared);
    EXPECT_EQ(shared, NodeMgr_find_atom(nodes, n2));
}

TEST_F(NodeMgrTest, NodesComeFromChunksOf1022) {
    int64_t chunk_bytes = NODE_MGR_CHUNK_SLOTS * (int64_t)sizeof(node_rec);
    int64_t memory = nodes->memory;
    int64_t allocated = nodes->allocated;
    // Number of nodes the current chunk can still supply: with 1000 allocated it is 22. A multiple
    // of 1022 means that no slot is left, so the next node needs a new chunk.
    int64_t room = (nodes->allocated % 1022 == 0) ? 0 : 1022 - nodes->allocated % 1022;
    for (int64_t i = 0; i < room; ++i) {
        NodeMgr_new_node(nodes, CONS, nullptr, nullptr);
    }
    EXPECT_EQ(memory, nodes->memory);
    NodeMgr_new_node(nodes, CONS, nullptr, nullptr);
    EXPECT_EQ(memory + chunk_bytes, nodes->memory);
    EXPECT_EQ(allocated + room + 1, nodes->allocated);
}

TEST_F(NodeMgrTest, SelfCheckFindsANodeInTheWrongBucket) {
    node_ptr n = NodeMgr_new_node(nodes, AND, nullptr, nullptr);
    // The bucket after the right one, here 199 + 1 = 200; the modulo keeps the index in range
    // should the right one be the last.
    uint32_t wrong =
        (node_mgr_hash(AND, nullptr, nullptr, nodes->bucket_count) + 1) % nodes->bucket_count;
    n->link = nodes->buckets[wrong];
    nodes->buckets[wrong] = n;
    EXPECT_FALSE(NodeMgr_self_check(nodes, false));
    // The node was linked by hand at the head, so restoring its link as the head takes it out and
    // leaves the old chain as it was.
    nodes->buckets[wrong] = n->link;
    EXPECT_TRUE(NodeMgr_self_check(nodes, false));
}

TEST(NodeMgrStandalone, ManagerWithoutEnvironmentWorks) {
    NodeMgr_ptr mgr = NodeMgr_create(nullptr);
    node_ptr n = NodeMgr_find_node(mgr, TRUE, nullptr, nullptr);
    EXPECT_EQ(n, NodeMgr_find_node(mgr, TRUE, nullptr, nullptr));
    NodeMgr_destroy(mgr);
}

} // namespace

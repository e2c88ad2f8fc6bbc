#include "core/parser/psl/psl_node.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

namespace {

using PslNodeTest = LibraryEnv;

TEST_F(PslNodeTest, ViewsAndAccessors) {
    node_ptr p = atom("p"), q = atom("q");
    node_ptr always = find(PSL_ALWAYS, p, q);
    PslNode_ptr psl = PslNode_convert_from_node_ptr(always);
    EXPECT_EQ(always, PslNode_convert_to_node_ptr(psl));
    EXPECT_EQ(PSL_ALWAYS, psl_node_get_op(psl));
    EXPECT_EQ(AND, psl_node_get_op(find(AND, p, q)));
    EXPECT_EQ(p, psl_node_get_left(psl));
    EXPECT_EQ(q, psl_node_get_right(psl));
}

TEST_F(PslNodeTest, SereAndBooleanTests) {
    EXPECT_FALSE(psl_node_is_sere(nullptr));
    EXPECT_FALSE(psl_node_is_boolean_type(nullptr));
    for (int op = 1000; op <= 1061; ++op) {
        EXPECT_EQ(op >= 1001 && op <= 1005, psl_node_is_sere(find(op))) << op;
        EXPECT_FALSE(psl_node_is_boolean_type(find(op)));
    }
    EXPECT_TRUE(psl_node_is_boolean_type(find(BOOLEAN)));
    EXPECT_FALSE(psl_node_is_sere(find(AND)));
}

TEST_F(PslNodeTest, IfThenElseAndReplicatorParts) {
    node_ptr c = atom("c"), t = atom("t"), e = atom("e");
    node_ptr ite = find(PSL_ITE, find(COLON, c, t), e);
    EXPECT_EQ(c, psl_node_get_ite_cond(ite));
    EXPECT_EQ(t, psl_node_get_ite_then(ite));
    EXPECT_EQ(e, psl_node_get_ite_else(ite));

    node_ptr id = atom("i"), range = find(PSL_RANGE, number(1), number(3)), values = find(BOOLEAN);
    node_ptr replicator = find(PSL_FORALL, id, find(COLON, range, values));
    EXPECT_EQ(id, psl_node_get_replicator_id(replicator));
    EXPECT_EQ(range, psl_node_get_replicator_range(replicator));
    EXPECT_EQ(values, psl_node_get_replicator_value_set(replicator));
}

} // namespace

/*
 * Checks that normalising turns a tree of unshared nodes into the equal tree held in the
 * environment's node table. Each test builds one tree with find, which shares nodes, and its twin
 * with fresh, which doesn't, then compares the result by pointer. The remaining tests cover
 * children that aren't nodes, word numbers from another manager, the memo kept during a run, and a
 * master with no usable normalizer.
 */
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/normalizers/normalizer_base.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NormalizerTest : public NodePkgEnv {
public:
    MasterNormalizer_ptr normalizer() {
        return (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    }
    node_ptr normalize(node_ptr n) { return MasterNormalizer_normalize_node(normalizer(), n); }
    // Creates a node without looking for an equal one, so two calls with the same arguments give
    // different pointers.
    node_ptr fresh(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_new_node(nodes, type, left, right);
    }
    // Only the node is unshared; its text still comes from the string manager, as for a shared
    // atom.
    node_ptr fresh_atom(const char* name) {
        return fresh(ATOM, (node_ptr)UStringMgr_find_string(strings, name));
    }
};

TEST_F(NormalizerTest, UnsharedTreeNormalisesToItsSharedTwin) {
    node_ptr shared = find(AND, atom("a"), find(NOT, find(PLUS, atom("b"), number(2))));
    node_ptr unshared =
        fresh(AND, fresh_atom("a"),
              fresh(NOT, fresh(PLUS, fresh_atom("b"), fresh(NUMBER, NODE_FROM_INT(2)))));
    EXPECT_NE(shared, unshared);
    EXPECT_EQ(shared, normalize(unshared));
    // A tree that is already shared normalises to itself, and null stays null.
    EXPECT_EQ(shared, normalize(shared));
    EXPECT_EQ(nullptr, normalize(nullptr));
}

TEST_F(NormalizerTest, LeavesKeepTheirChildrenAsTheyAre) {
    // BIT's right child is an index, not a node: it must not be normalised.
    node_ptr bit = fresh(BIT, fresh_atom("w"), NODE_FROM_INT(3));
    node_ptr normalised = normalize(bit);
    // The expected node is built with car(bit), the unshared atom, not with atom("w"): the left
    // child has to come through untouched too.
    EXPECT_EQ(find(BIT, car(bit), NODE_FROM_INT(3)), normalised);
    for (int type : {FAILURE, BOOLEAN, FALSE, TRUE, NUMBER_FRAC, NUMBER_REAL, NUMBER_EXP}) {
        // The children are plain integers stored in pointers. Following them as nodes would read
        // invalid memory.
        node_ptr leaf = fresh(type, NODE_FROM_INT(11), NODE_FROM_INT(12));
        EXPECT_EQ(find(type, NODE_FROM_INT(11), NODE_FROM_INT(12)), normalize(leaf)) << type;
    }
}

TEST_F(NormalizerTest, WordConstantsTakeTheEnvironmentsNumber) {
    // Numbers of another manager become the environment's own; the right child is dropped.
    WordNumberMgr_ptr other = WordNumberMgr_create(env);
    WordNumber_ptr foreign = WordNumberMgr_integer_to_word_number(other, 5, 8);
    node_ptr constant = fresh(NUMBER_UNSIGNED_WORD, (node_ptr)foreign, atom("ignored"));
    node_ptr own = (node_ptr)WordNumberMgr_integer_to_word_number(words, 5, 8);
    EXPECT_EQ(find(NUMBER_UNSIGNED_WORD, own), normalize(constant));
    // The same number object serves signed and unsigned constants; the node type alone tells them
    // apart.
    EXPECT_EQ(find(NUMBER_SIGNED_WORD, own),
              normalize(fresh(NUMBER_SIGNED_WORD, (node_ptr)foreign)));
    // A parsed number keeps its text.
    WordNumber_ptr parsed = WordNumberMgr_parsed_string_to_word_number(other, "0ub8_101", nullptr);
    node_ptr own_parsed =
        (node_ptr)WordNumberMgr_parsed_string_to_word_number(words, "0ub8_101", nullptr);
    // 0ub8_101 is also 5 in 8 bits, yet the parsed number is a separate object from the computed
    // one.
    EXPECT_NE(own, own_parsed);
    EXPECT_EQ(find(NUMBER_UNSIGNED_WORD, own_parsed),
              normalize(fresh(NUMBER_UNSIGNED_WORD, (node_ptr)parsed)));
    // The second manager is destroyed last because the fresh nodes point at its numbers until they
    // have been normalised.
    WordNumberMgr_destroy(other);
}

// The tree goes from PSL to a core AND and back to PSL, so each normalizer has to hand the
// children it doesn't cover to the other.
TEST_F(NormalizerTest, PslSubtreesGoToThePslNormalizer) {
    node_ptr shared = find(PSL_OP_ALWAYS, find(AND, atom("p"), find(PSL_OP_NEXT, atom("q"))));
    node_ptr unshared =
        fresh(PSL_OP_ALWAYS, fresh(AND, fresh_atom("p"), fresh(PSL_OP_NEXT, fresh_atom("q"))));
    EXPECT_EQ(shared, normalize(unshared));
}

TEST_F(NormalizerTest, MemoIsClearedAfterEachNormalisation) {
    node_ptr a = fresh_atom("a");
    node_ptr tree = fresh(OR, a, a);
    EXPECT_EQ(find(OR, atom("a"), atom("a")), normalize(tree));
    EXPECT_EQ(nullptr, MasterNormalizer_lookup_cache(normalizer(), a));
    // Plants a wrong result for a on purpose, to make use of the memo visible.
    MasterNormalizer_insert_cache(normalizer(), a, atom("b"));
    EXPECT_EQ(atom("b"), MasterNormalizer_lookup_cache(normalizer(), a));
    // A memoised result is used within a normalisation.
    EXPECT_EQ(find(OR, atom("b"), atom("b")), master_normalizer_normalize_node(normalizer(), tree));
    // The inner function above left the memo in place, so this call still sees b. It clears the
    // memo when it ends, and the next call gives a again.
    EXPECT_EQ(find(OR, atom("b"), atom("b")), normalize(tree));
    EXPECT_EQ(find(OR, atom("a"), atom("a")), normalize(tree));
}

TEST_F(NormalizerTest, NodeWithoutNormalizerGivesNull) {
    MasterNormalizer_ptr empty = MasterNormalizer_create(env);
    // Finding no normalizer for a node gives null without raising an error.
    EXPECT_EQ(nullptr, MasterNormalizer_normalize_node(empty, atom("a")));
    NormalizerBase_ptr base = NormalizerBase_create(env, "base", 100, 156);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(empty), NODE_WALKER(base));
    // A base normalizer accepts null nodes although its creation takes no flag for that.
    EXPECT_TRUE(NodeWalker_can_handle(NODE_WALKER(base), nullptr));
    bool thrown = false;
    std::string text =
        error_output([&] { MasterNormalizer_normalize_node(empty, atom("a")); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos,
              text.find("NormalizerBase: Pure virtual method normalize_node not implemented\n"));
    MasterNormalizer_destroy(empty);
}

} // namespace

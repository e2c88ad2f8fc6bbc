// The transition-relation kinds and the BDD transition relation over a pair of cluster lists:
// names, the dispatch of the image queries, copies, products and the printed schedule.

#include "tests/core/trans/bdd/cluster_env.h"

#include "core/opt/opt.h"
#include "core/trans/GenericTrans.h"
#include "core/trans/bdd/BddTrans.h"

#include <string>
#include <vector>

namespace {

// Relations made by relation() are collected here and destroyed once, at teardown. A test that
// destroys one itself must take it out of relations_made first.
class BddTransTest : public ClusterEnv {
protected:
    void TearDown() override {
        // The relations go before the base teardown, which frees the cluster lists and the options
        // they were created from.
        for (BddTrans_ptr trans : relations_made) {
            BddTrans_destroy(trans);
        }
        relations_made.clear();
        ClusterEnv::TearDown();
    }

public:
    // State variables 0 and 1, input 2, next-state variables 3 and 4: next(x0) = x0 xor i,
    // next(x1) = x0 & x1.
    BddTrans_ptr relation(TransType type) {
        // Bit 3 is next(x0), bit 0 is x0 and bit 2 the input. For a = 9 (x0 and next(x0) set, no
        // input) 1 == 1 ^ 0 holds; for a = 13 the input is set too, 1 == 1 ^ 1 fails and the row
        // is left out.
        bdd_ptr first =
            table(5, [](int a) { return ((a >> 3) & 1) == ((a & 1) ^ ((a >> 2) & 1)); });
        // Bit 4 is next(x1): a = 19 (x0, x1 and next(x1)) is in the relation, a = 17 is not,
        // because x1 is 0 there.
        bdd_ptr second =
            table(5, [](int a) { return ((a >> 4) & 1) == ((a & 1) & ((a >> 1) & 1)); });
        ClusterList_ptr clusters = list({first, second});
        // The three cubes must name the same variables as the bits in the tables above: 0 and 1
        // for the state, 2 for the input, 3 and 4 for the next state.
        BddTrans_ptr trans = BddTrans_create(dd, clusters, cube({0, 1}), cube({2}), cube({3, 4}),
                                             type, current_options());
        relations_made.push_back(trans);
        return trans;
    }
    std::string short_info(BddTrans_ptr trans) {
        test_support::CapturedFile file;
        BddTrans_print_short_info(trans, file.get());
        return file.text();
    }

    std::vector<BddTrans_ptr> relations_made;
};

// Names are matched with their exact case, and an unknown or empty one gives -1.
TEST_F(BddTransTest, KindNames) {
    struct Row {
        const char* text;
        TransType type;
    } rows[] = {{"Monolithic", 0}, {"Threshold", 1}, {"Iwls95CP", 2},
                {"threshold", -1}, {"Iwls95cp", -1}, {"", -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.type, TransType_from_string(row.text)) << row.text;
        // The rows with -1 have no name to map back to; the two calls after the loop cover kinds
        // outside the range.
        if (row.type >= 0) {
            EXPECT_STREQ(row.text, TransType_to_string(row.type));
        }
    }
    EXPECT_STREQ("Unknown", TransType_to_string(3));
    EXPECT_STREQ("Unknown", TransType_to_string(-1));
    GenericTrans_ptr generic = GenericTrans_create(env, TRANS_TYPE_IWLS95CP);
    GenericTrans_ptr copy = GenericTrans_copy(generic);
    // The original goes first, so the copy has to answer from its own data.
    GenericTrans_destroy(generic);
    EXPECT_EQ(TRANS_TYPE_IWLS95CP, GenericTrans_get_type(copy));
    GenericTrans_destroy(copy);
}

// The image queries reach the structure's operations with their kind and count.
TEST_F(BddTransTest, QueriesDispatchTheirKinds) {
    // The lambdas below are passed as plain function pointers and so cannot capture; static locals
    // are what they can still reach. Statics outlive one run of the test, hence the clear and the
    // new assignment of the manager.
    static std::vector<std::string> calls;
    calls.clear();
    static DDMgr_ptr manager = nullptr;
    manager = dd;
    BddTrans_ptr trans = BddTrans_generic_create(
        env, TRANS_TYPE_MONOLITHIC, nullptr, [](void*) -> void* { return nullptr; },
        [](void*) { calls.push_back("destroy"); },
        [](void*, bdd_ptr, int kind) {
            calls.push_back("image " + std::to_string(kind));
            return bdd_true(manager);
        },
        [](void*, bdd_ptr, int k, int kind) {
            // The operation receives k before the kind but logs the kind first: "k-image 0 2" is
            // kind 0 with k = 2.
            calls.push_back("k-image " + std::to_string(kind) + " " + std::to_string(k));
            return bdd_true(manager);
        },
        [](void*) { return bdd_false(manager); }, [](void*, void*) { calls.push_back("product"); },
        [](void*, FILE*) { calls.push_back("print"); },
        [](void*) { return ClusterList_create(manager); });
    bdd_ptr set = var(0);
    using Query = bdd_ptr (*)(BddTrans_ptr, bdd_ptr);
    using KQuery = bdd_ptr (*)(BddTrans_ptr, bdd_ptr, int);
    // The order of the queries fixes the kinds in the log: forward state is 0, forward state and
    // input 1, backward state 2, backward state and input 3.
    for (Query query :
         {BddTrans_get_forward_image_state, BddTrans_get_forward_image_state_input,
          BddTrans_get_backward_image_state, BddTrans_get_backward_image_state_input}) {
        bdd_free(dd, query(trans, set));
    }
    // Starting at 2 keeps k apart from the kind in every call (kind 1 gets k = 3), so swapped
    // arguments would change the log.
    int k = 2;
    for (KQuery query :
         {BddTrans_get_k_forward_image_state, BddTrans_get_k_forward_image_state_input,
          BddTrans_get_k_backward_image_state, BddTrans_get_k_backward_image_state_input}) {
        bdd_free(dd, query(trans, set, k++));
    }
    BddTrans_apply_synchronous_product(trans, trans);
    BddTrans_print_short_info(trans, stderr);
    // This operation and the cluster list one log nothing. The first is checked by its value, and
    // both results are the caller's to release.
    DdHeld monolithic(dd, BddTrans_get_monolithic_bdd(trans));
    EXPECT_TRUE(bdd_is_false(dd, monolithic.get()));
    ClusterList_destroy(BddTrans_get_clusterlist(trans));
    EXPECT_EQ(TRANS_TYPE_MONOLITHIC, GenericTrans_get_type(GENERIC_TRANS(trans)));
    // Destroying before the comparison makes "destroy" the last entry of the log.
    BddTrans_destroy(trans);
    EXPECT_EQ((std::vector<std::string>{"image 0", "image 1", "image 2", "image 3", "k-image 0 2",
                                        "k-image 1 3", "k-image 2 4", "k-image 3 5", "product",
                                        "print", "destroy"}),
              calls);
}

TEST_F(BddTransTest, EveryKindGivesTheSameImagesAndPrintsBothSchedules) {
    // x0 & !x1 & !i, and !x0 & x1 & i: both go to next(x0) & !next(x1).
    bdd_ptr from = table(3, [](int a) { return a == 1 || a == 6; });
    DdHeld expected_forward(dd, nullptr);
    for (TransType type : {TRANS_TYPE_MONOLITHIC, TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95CP}) {
        BddTrans_ptr trans = relation(type);
        DdHeld forward(dd, BddTrans_get_forward_image_state(trans, from));
        // The first kind's image becomes the reference for the other two. Equal functions are the
        // same node within one manager, so comparing pointers is enough.
        if (expected_forward.get() == nullptr) {
            expected_forward.reset(bdd_dup(forward.get()));
        }
        EXPECT_EQ(expected_forward.get(), forward.get()) << type;
        std::string info = short_info(trans);
        std::string forward_header = "Forward Partitioning Schedule BDD cluster size (#nodes):\n";
        std::string backward_header = "Backward Partitioning Schedule BDD cluster size (#nodes):\n";
        ASSERT_EQ(0u, info.find(forward_header)) << info;
        size_t middle = info.find(backward_header);
        ASSERT_NE(std::string::npos, middle) << info;
        // The forward section runs from the end of its header to middle, the backward one from the
        // end of its header to the end of the text. Only these two kinds are held to equal
        // listings.
        if (type != TRANS_TYPE_IWLS95CP) {
            // The backward list has the forward list's clusters.
            EXPECT_EQ(info.substr(forward_header.size(), middle - forward_header.size()),
                      info.substr(middle + backward_header.size()))
                << info;
        }
    }
    // The expected image is worked out without the relation: a == 8 sets only next(x0), and
    // quantifying variables 0 to 2 drops the state and input bits which that equality pins to
    // zero. Forward images are thus over the next-state variables.
    EXPECT_EQ(keep(bdd_forsome(dd, table(5, [](int a) { return a == (1 << 3); }), cube({0, 1, 2}))),
              expected_forward.get());
}

TEST_F(BddTransTest, CopiesAreDeepAndProductsConjoin) {
    BddTrans_ptr trans = relation(TRANS_TYPE_THRESHOLD);
    BddTrans_ptr copy = BddTrans_copy(trans);
    // Taken while the original still exists, to compare with the copy after the original is
    // destroyed.
    DdHeld monolithic(dd, BddTrans_get_monolithic_bdd(trans));
    // The relation is the only entry, so begin() is the right one; left in the vector it would be
    // destroyed again at teardown.
    relations_made.erase(relations_made.begin());
    BddTrans_destroy(trans);
    DdHeld copied(dd, BddTrans_get_monolithic_bdd(copy));
    EXPECT_EQ(monolithic.get(), copied.get());
    EXPECT_EQ(TRANS_TYPE_THRESHOLD, GenericTrans_get_type(GENERIC_TRANS(copy)));

    bdd_ptr extra = table(4, [](int a) { return ((a >> 3) & 1) == 0; }); // !next(x0)
    ClusterList_ptr other_clusters = list({extra});
    BddTrans_ptr other = BddTrans_create(dd, other_clusters, cube({0, 1}), cube({2}), cube({3, 4}),
                                         TRANS_TYPE_MONOLITHIC, current_options());
    // The product changes its first argument in place; the second is still the test's to destroy.
    BddTrans_apply_synchronous_product(copy, other);
    DdHeld product(dd, BddTrans_get_monolithic_bdd(copy));
    EXPECT_EQ(keep(bdd_and(dd, monolithic.get(), extra)), product.get());
    // The list handed out belongs to the caller, which is why it is destroyed here.
    ClusterList_ptr clusters = BddTrans_get_clusterlist(copy);
    EXPECT_TRUE(ClusterList_check_schedule(clusters));
    ClusterList_destroy(clusters);
    // Backward images see the product too: nothing reaches next(x0).
    DdHeld predecessors(dd, BddTrans_get_backward_image_state(copy, var(3)));
    EXPECT_TRUE(bdd_is_false(dd, predecessors.get()));
    // Neither of these went through relation(), so teardown does not know them.
    BddTrans_destroy(other);
    BddTrans_destroy(copy);
}

} // namespace

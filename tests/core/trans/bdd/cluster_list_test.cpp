// Clusters, cluster lists and their regroupings, schedules and images, over a few diagram
// variables; images and counting images checked against truth tables.

#include "tests/core/trans/bdd/cluster_env.h"

#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"

#include <random>

namespace {

class ClusterListTest : public ClusterEnv {};

TEST_F(ClusterListTest, AClusterHoldsTrueUntilSetAndCopiesItsFields) {
    Cluster_ptr cluster = Cluster_create(dd);
    // The getters return references the caller has to free, even for a constant.
    for (bdd_ptr field : {Cluster_get_trans(cluster), Cluster_get_quantification_state(cluster),
                          Cluster_get_quantification_state_input(cluster)}) {
        EXPECT_TRUE(bdd_is_true(dd, field));
        bdd_free(dd, field);
    }
    bdd_ptr x = var(0);
    Cluster_set_trans(cluster, dd, x);
    // A null relation leaves the current one in place: the copy made below still holds x.
    Cluster_set_trans(cluster, dd, nullptr);
    Cluster_set_quantification_state(cluster, dd, cube({1}));
    Cluster_ptr copy = Cluster_copy(cluster);
    EXPECT_TRUE(Cluster_is_equal(cluster, copy));
    DdHeld trans(dd, Cluster_get_trans(copy));
    DdHeld state(dd, Cluster_get_quantification_state(copy));
    EXPECT_EQ(x, trans.get());
    EXPECT_EQ(cube({1}), state.get());
    // Only the relation of the copy changes, which is enough to make the two unequal.
    Cluster_set_trans(copy, dd, var(1));
    EXPECT_FALSE(Cluster_is_equal(cluster, copy));
    // These clusters were never put in a list, so the test destroys them itself.
    Cluster_destroy(copy, dd);
    Cluster_destroy(cluster, dd);
}

TEST_F(ClusterListTest, TheIwls95BenefitWeighsTheFourRatios) {
    // The benefit is 6 v/w + 1 w/x - 1 y/z + 2 m/M. The first row gives 3 + 0.5 - 0.25 + 1 = 4.25.
    // A ratio with a zero denominator counts as 0: with w = 0 the second row loses its first term
    // and gives 0 - 0.25 + 1 = 0.75, and the third keeps only the 3.
    ClusterOptions_ptr weights = current_options(); // 6, 1, 1, 2
    struct Row {
        double v, w, x, y, z, m, M;
        double benefit;
    } rows[] = {
        {2, 4, 8, 1, 4, 3, 6, 6.0 * 2 / 4 + 4.0 / 8 - 1.0 / 4 + 2.0 * 3 / 6},
        {2, 0, 8, 1, 4, 3, 6, 0.0 / 8 - 1.0 / 4 + 2.0 * 3 / 6},
        {2, 4, 0, 1, 0, 3, 0, 6.0 * 2 / 4},
        {0, 0, 0, 0, 0, 0, 0, 0.0},
    };
    for (const Row& row : rows) {
        ClusterIwls95_ptr cluster =
            ClusterIwls95_create(dd, weights, row.v, row.w, row.x, row.y, row.z, row.m, row.M);
        EXPECT_DOUBLE_EQ(row.benefit, ClusterIwls95_get_benefit(cluster));
        // Copying through the base type must still produce the derived cluster, or the cast and
        // the benefit read below would not be valid.
        Cluster_ptr copy = Cluster_copy(CLUSTER(cluster));
        EXPECT_DOUBLE_EQ(row.benefit, ClusterIwls95_get_benefit(CLUSTER_IWLS95(copy)));
        Cluster_destroy(copy, dd);
        Cluster_destroy(CLUSTER(cluster), dd);
    }
}

TEST_F(ClusterListTest, ListEditing) {
    bdd_ptr a = var(0), b = var(1), c = var(2);
    ClusterList_ptr l = list({a, b, a, c});
    EXPECT_EQ(4, ClusterList_length(l));
    // Stepping on from the end is allowed and stays at the end.
    EXPECT_EQ(nullptr, ClusterListIterator_next(nullptr));
    ClusterList_reverse(l);
    EXPECT_EQ((std::vector<bdd_ptr>{c, a, b, a}), relations(l));
    // Equal clusters go together; the cells go, the clusters stay the caller's.
    Cluster_ptr probe = Cluster_create(dd);
    Cluster_set_trans(probe, dd, a);
    // In c, a, b, a the equal clusters sit at positions 1 and 3. Their pointers are fetched before
    // the removal, since afterwards the list no longer leads to them.
    ClusterListIterator_ptr first_a = ClusterListIterator_next(ClusterList_begin(l));
    Cluster_ptr kept_a = ClusterList_get_cluster(l, first_a);
    ClusterListIterator_ptr last_a = ClusterListIterator_next(ClusterListIterator_next(first_a));
    Cluster_ptr kept_last = ClusterList_get_cluster(l, last_a);
    // The probe is a separate cluster with the same relation, so matching goes by content and not
    // by address. The result is the number of cells removed: 2, then 0.
    EXPECT_EQ(2, ClusterList_remove_cluster(l, probe));
    EXPECT_EQ(0, ClusterList_remove_cluster(l, probe));
    Cluster_destroy(kept_a, dd);
    Cluster_destroy(kept_last, dd);
    EXPECT_EQ((std::vector<bdd_ptr>{c, b}), relations(l));
    // The last cell is right after removing the last cluster.
    ClusterList_append_cluster(l, probe);
    EXPECT_EQ((std::vector<bdd_ptr>{c, b, a}), relations(l));
    // The probe already sits at the end of the list, so a copy goes to the front and each cell has
    // a cluster of its own.
    ClusterList_prepend_cluster(l, Cluster_copy(probe));
    Cluster_ptr replacement = Cluster_create(dd);
    Cluster_set_trans(replacement, dd, c);
    // The list is a, c, b, a at this point; replacing the first cluster gives c, c, b, a.
    ClusterList_set_cluster(l, ClusterList_begin(l), replacement);
    EXPECT_EQ((std::vector<bdd_ptr>{c, c, b, a}), relations(l));
    ClusterList_ptr copy = own(ClusterList_copy(l));
    EXPECT_EQ(relations(l), relations(copy));
    // Equal relations in different cluster objects: the copy is deep.
    EXPECT_NE(ClusterList_get_cluster(l, ClusterList_begin(l)),
              ClusterList_get_cluster(copy, ClusterList_begin(copy)));
}

TEST_F(ClusterListTest, ThresholdGroupingFollowsTheListAndTheLimit) {
    // With affinity off, the grouping is a plain pass along the list.
    unset_affinity(opts);
    // The relations are x0 | x1, then x2 & !x3, then x4 != x1. None is constant, so each is larger
    // than the limit of 1 used in the rows.
    bdd_ptr a = table(3, [](int x) { return (x & 3) != 0; });
    bdd_ptr b = table(4, [](int x) { return ((x >> 2) & 3) == 1; });
    bdd_ptr c = table(5, [](int x) { return (x >> 4) != ((x >> 1) & 1); });
    ClusterList_ptr source = list({a, b, c});
    struct Row {
        int threshold;
        bool append;
        std::vector<bdd_ptr> expected;
    } rows[] = {
        // Below every size: one cluster each, in source order or reversed.
        {1, true, {a, b, c}},
        {1, false, {c, b, a}},
    };
    for (const Row& row : rows) {
        set_conj_part_threshold(opts, row.threshold);
        // When appending is off, each finished cluster goes to the front of the result, which
        // reverses the source order.
        row.append ? set_append_clusters(opts) : unset_append_clusters(opts);
        ClusterList_ptr grouped = own(ClusterList_apply_threshold(source, current_options()));
        EXPECT_EQ(row.expected, relations(grouped)) << row.threshold << " " << row.append;
    }
    // Within the limit everywhere: one cluster holding the conjunction.
    set_conj_part_threshold(opts, 1000);
    ClusterList_ptr single = own(ClusterList_apply_threshold(source, current_options()));
    DdHeld all(dd, ClusterList_get_monolithic_bdd(source));
    EXPECT_EQ(std::vector<bdd_ptr>{all.get()}, relations(single));
    // Grouping builds a new list and leaves its source as it was.
    EXPECT_EQ(3, ClusterList_length(source));
    ClusterList_ptr empty = own(ClusterList_create(dd));
    EXPECT_EQ(0, ClusterList_length(own(ClusterList_apply_threshold(empty, current_options()))));
    // A monolithic list of nothing is TRUE.
    ClusterList_ptr nothing = own(ClusterList_apply_monolithic(empty));
    EXPECT_EQ(std::vector<bdd_ptr>{keep(bdd_true(dd))}, relations(nothing));
}

// Clusters i and i + 50 share a variable: affinity pairs them; threshold grouping pairs neighbours.
// Affinity is used up to 100 clusters.
TEST_F(ClusterListTest, AffinityGroupsUpToAHundredClusters) {
    set_affinity(opts);
    // A conjunction of two variables has 3 nodes, counting the constant, so each cluster is just
    // within the limit and any merge of two goes beyond it. Groups therefore stop at pairs.
    set_conj_part_threshold(opts, 3);
    for (int n : {100, 101}) {
        ClusterList_ptr source = own(ClusterList_create(dd));
        for (int i = 0; i < n; ++i) {
            Cluster_ptr cluster = Cluster_create(dd);
            // Cluster 0 is over variables 0 and 50 and cluster 50 over 0 and 100, so they share
            // variable 0. Neighbours such as clusters 0 and 1 share nothing.
            Cluster_set_trans(cluster, dd, conj({i % 50, 50 + i}));
            ClusterList_append_cluster(source, cluster);
        }
        ClusterList_ptr grouped = own(ClusterList_apply_threshold(source, current_options()));
        int shared = 0;
        for (bdd_ptr relation : relations(grouped)) {
            DdHeld support(dd, bdd_support(dd, relation));
            // The support is a cube with one node per variable plus the constant, hence the minus
            // 1. A pair with a common variable covers 3 variables (0, 50 and 100), a pair of
            // neighbours 4.
            shared += bdd_size(dd, support.get()) - 1 == 3 ? 1 : 0;
        }
        EXPECT_EQ(n == 100 ? 50 : 0, shared) << n;
        // With 101 clusters, neighbours form 50 pairs and the last cluster is left alone, which
        // makes 51.
        EXPECT_EQ(n == 100 ? 50 : 51, ClusterList_length(grouped)) << n;
    }
}

TEST_F(ClusterListTest, AffinityPoolEdges) {
    set_affinity(opts);
    set_conj_part_threshold(opts, 3);
    // Each has 3 nodes, the limit itself; their conjunction over variables 0, 1 and 2 has 4.
    bdd_ptr a = conj({0, 1});
    bdd_ptr b = conj({1, 2});
    // Merged beyond the limit: both leave the pool together as one cluster.
    ClusterList_ptr pair = list({a, b});
    EXPECT_EQ(std::vector<bdd_ptr>{keep(bdd_and(dd, a, b))},
              relations(own(ClusterList_apply_threshold(pair, current_options()))));
    // A single small cluster comes out unchanged; a large one goes to the result at once.
    ClusterList_ptr one = list({a});
    EXPECT_EQ(std::vector<bdd_ptr>{a},
              relations(own(ClusterList_apply_threshold(one, current_options()))));
    // Four variables make 5 nodes, over the limit of 3.
    bdd_ptr large = conj({0, 1, 2, 3});
    ClusterList_ptr mixed = list({large, a});
    EXPECT_EQ((std::vector<bdd_ptr>{large, a}),
              relations(own(ClusterList_apply_threshold(mixed, current_options()))));
    // The large cluster still enters the result first, but a is then put in front of it, so the
    // order turns round.
    unset_append_clusters(opts);
    EXPECT_EQ((std::vector<bdd_ptr>{a, large}),
              relations(own(ClusterList_apply_threshold(mixed, current_options()))));
}

TEST_F(ClusterListTest, Iwls95KeepsEachDiagramOnce) {
    bdd_ptr a = conj({0, 3});
    bdd_ptr b = conj({1, 4});
    bdd_ptr state = cube({0, 1});
    bdd_ptr input = cube({2});
    bdd_ptr next = cube({3, 4});
    // The limit of 1 is below the 3 nodes of a and of b, so the two are not merged and the result
    // can be compared with them directly.
    set_image_cluster_size(opts, 1);
    for (bool preorder : {true, false}) {
        preorder ? set_iwls95_preorder(opts) : unset_iwls95_preorder(opts);
        ClusterList_ptr source = list({a, a, b});
        ClusterList_ptr ordered =
            own(ClusterList_apply_iwls95_partition(source, state, input, next, current_options()));
        std::vector<bdd_ptr> result = relations(ordered);
        // The order chosen by the partitioning is not under test. Both sides are sorted by
        // pointer, which works because equal BDDs are the same node.
        std::sort(result.begin(), result.end());
        std::vector<bdd_ptr> expected = {a, b};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, result) << preorder;
        // The duplicate is dropped from the result only; the source still has its three clusters.
        EXPECT_EQ(3, ClusterList_length(source));
    }
}

TEST_F(ClusterListTest, TheScheduleQuantifiesWhatNoLaterClusterNeeds) {
    bdd_ptr state = cube({0, 1, 2});
    bdd_ptr input = cube({3});
    ClusterList_ptr l = list({conj({0, 4}), conj({1, 3, 5}), conj({1, 6})});
    ClusterList_build_schedule(l, state, input);
    // The last cluster quantifies everything; variables needed by none go at the first.
    std::vector<bdd_ptr> expected_state = {cube({0, 2}), cube({0, 2}), cube({0, 1, 2})};
    // Input 3 occurs in the second cluster, so it joins from there on.
    std::vector<bdd_ptr> expected_state_input = {cube({0, 2}), cube({0, 2, 3}), cube({0, 1, 2, 3})};
    size_t i = 0;
    for (ClusterListIterator_ptr it = ClusterList_begin(l); !ClusterListIterator_is_end(it);
         it = ClusterListIterator_next(it), ++i) {
        DdHeld s(dd, Cluster_get_quantification_state(ClusterList_get_cluster(l, it)));
        DdHeld si(dd, Cluster_get_quantification_state_input(ClusterList_get_cluster(l, it)));
        EXPECT_EQ(expected_state[i], s.get()) << i;
        EXPECT_EQ(expected_state_input[i], si.get()) << i;
    }
    EXPECT_TRUE(ClusterList_check_schedule(l));
    // Quantifying early what a later cluster needs breaks the schedule.
    Cluster_set_quantification_state_input(ClusterList_get_cluster(l, ClusterList_begin(l)), dd,
                                           cube({1}));
    // Variable 1 occurs in the second and third clusters, so the first must not quantify it.
    EXPECT_FALSE(ClusterList_check_schedule(l));
    DdHeld all(dd, ClusterList_get_clusters_cube(l));
    // The cube is the union of the supports; state variable 2 is missing because no cluster
    // mentions it.
    EXPECT_EQ(cube({0, 1, 3, 4, 5, 6}), all.get());
}

// A random relation over state variables 0-2, input 3 and next-state variables 4-6, split into
// clusters of overlapping supports: images and counting images by brute force.
TEST_F(ClusterListTest, ImagesAndCountingImagesMatchTruthTables) {
    // The fixed seed repeats the same relations on every run, so a failing round can be
    // reproduced.
    std::mt19937 rng(5);
    std::bernoulli_distribution coin(0.6);
    bdd_ptr state = cube({0, 1, 2});
    bdd_ptr input = cube({3});
    for (int round = 0; round < 6; ++round) {
        std::vector<std::vector<bool>> tables(3, std::vector<bool>(128));
        for (auto& t : tables) {
            for (size_t a = 0; a < t.size(); ++a) {
                t[a] = coin(rng);
            }
        }
        std::vector<bool> set(128);
        for (size_t a = 0; a < set.size(); ++a) {
            set[a] = coin(rng);
        }
        // Each cluster reads only some variables: its table is taken at the others' zero.
        std::vector<int> reads = {0x13, 0x2b, 0x54};
        std::vector<bdd_ptr> clusters;
        for (size_t c = 0; c < 3; ++c) {
            clusters.push_back(
                table(7, [&, c](int a) { return tables[c][(size_t)(a & reads[c])]; }));
        }
        bdd_ptr x = table(4, [&](int a) { return set[(size_t)a]; });
        ClusterList_ptr l = list({clusters[0], clusters[1], clusters[2]});
        // The images quantify by the cubes stored in the clusters, so the schedule has to be built
        // before them.
        ClusterList_build_schedule(l, state, input);
        for (int k = 1; k <= 3; ++k) {
            // Next-state assignments n with at least k (state, input) pairs leading there.
            bdd_ptr expected = table(7, [&](int a) {
                // The next state is in bits 4 to 6: a = 0x50 gives n = 5, variables 4 and 6 set.
                int n = a >> 4;
                int count = 0;
                // Runs through the 8 states times 2 inputs. A pair counts when it is in the set
                // and all three clusters accept it together with n.
                for (int si = 0; si < 16; ++si) {
                    int full = si | (n << 4);
                    bool related = set[(size_t)si];
                    for (size_t c = 0; c < 3; ++c) {
                        related = related && tables[c][(size_t)(full & reads[c])];
                    }
                    count += related ? 1 : 0;
                }
                // Only the row with state and input bits at zero stands for each n, which avoids
                // repeating the count for the other 15. The quantification below then removes
                // those four variables.
                return (a & 15) == 0 && count >= k;
            });
            // Over the next-state variables only.
            DdHeld low(dd, bdd_forsome(dd, expected, cube({0, 1, 2, 3})));
            DdHeld counted(dd, ClusterList_get_k_image_state(l, x, k));
            EXPECT_EQ(low.get(), counted.get()) << round << " k " << k;
            // At least one predecessor pair is the ordinary image, so for k = 1 the two must
            // agree.
            if (k == 1) {
                DdHeld plain(dd, ClusterList_get_image_state(l, x));
                EXPECT_EQ(low.get(), plain.get()) << round;
            }
        }
    }
}

TEST_F(ClusterListTest, ImagesOfNothingAndOverNothing) {
    bdd_ptr state = cube({0});
    bdd_ptr input = cube({1});
    ClusterList_ptr l = list({conj({0, 2})});
    ClusterList_build_schedule(l, state, input);
    DdHeld none(dd, ClusterList_get_image_state(l, keep(bdd_false(dd))));
    EXPECT_TRUE(bdd_is_false(dd, none.get()));
    ClusterList_ptr empty = own(ClusterList_create(dd));
    ClusterList_build_schedule(empty, state, input);
    bdd_ptr x = conj({0, 1});
    // With no cluster there is nothing to conjoin and no cube to quantify by, so the set comes
    // back unchanged, variables 0 and 1 included. The counting image with k = 1 does the same.
    DdHeld same(dd, ClusterList_get_image_state(empty, x));
    EXPECT_EQ(x, same.get());
    DdHeld counted(dd, ClusterList_get_k_image_state_input(empty, x, 1));
    EXPECT_EQ(x, counted.get());
}

TEST_F(ClusterListTest, TheProductAppendsCopiesAndSchedulesAnew) {
    bdd_ptr state = cube({0, 1});
    bdd_ptr input = cube({2});
    ClusterList_ptr first = list({conj({0, 3})});
    ClusterList_ptr second = list({conj({1, 2, 4})});
    ClusterList_build_schedule(first, state, input);
    ClusterList_build_schedule(second, state, input);
    // This list is never scheduled, yet it has to compare equal to the product below: the
    // comparison looks at the relations and not at the quantification cubes.
    ClusterList_ptr expected = list({conj({0, 3}), conj({1, 2, 4})});
    ClusterList_apply_synchronous_product(first, second);
    EXPECT_EQ(2, ClusterList_length(first));
    // The second list keeps its cluster, as the product appends a copy.
    EXPECT_EQ(1, ClusterList_length(second));
    EXPECT_TRUE(ClusterList_check_equality(first, expected));
    EXPECT_FALSE(ClusterList_check_equality(first, second));
    // Before the product the only cluster of the first list was also its last and could quantify
    // variables 1 and 2. The appended cluster needs both, so the old cubes would no longer pass
    // this check.
    EXPECT_TRUE(ClusterList_check_schedule(first));
    Cluster_ptr last =
        ClusterList_get_cluster(first, ClusterListIterator_next(ClusterList_begin(first)));
    DdHeld everything(dd, Cluster_get_quantification_state_input(last));
    // The appended cluster is now the last one and quantifies all state and input variables.
    EXPECT_EQ(cube({0, 1, 2}), everything.get());
}

TEST_F(ClusterListTest, ShortInfoAndOptionsPrint) {
    // The sizes count the constant node: two variables give 3, a single one 2.
    ClusterList_ptr l = list({conj({0, 1}), var(2)});
    test_support::CapturedFile file;
    ClusterList_print_short_info(l, file.get());
    ClusterOptions_print(current_options(), file.get());
    // The user option is a string and replaces the default weight 6. The options are built again
    // before the second print, because an existing object does not follow changes in opts.
    ASSERT_TRUE(OptsHandler_register_user_option(opts, "image_W1", "12"));
    ClusterOptions_print(current_options(), file.get());
    // W1 is padded to two places, so 6 has an extra space before it and 12 does not; the other
    // weights are not padded.
    EXPECT_EQ("cluster 1\t:\tsize 3\n"
              "cluster 2\t:\tsize 2\n"
              "Printing cluster options:\n"
              "   Threshold Value of Bdd Size For Creating Clusters = 1000\n"
              "   Affinity = enabled\n"
              "   Preorder = disabled\n"
              "   W1 =  6\n"
              "   W2 = 1\n"
              "   W3 = 1\n"
              "   W4 = 2\n"
              "Use \"set image_cluster_size value\" to set this to desired value.\n"
              "Use \"set image_verbosity value\" to set this to desired value.\n"
              "Use \"set image_W? value\" to set these to the desired values.\n"
              "Printing cluster options:\n"
              "   Threshold Value of Bdd Size For Creating Clusters = 1000\n"
              "   Affinity = enabled\n"
              "   Preorder = disabled\n"
              "   W1 = 12\n"
              "   W2 = 1\n"
              "   W3 = 1\n"
              "   W4 = 2\n"
              "Use \"set image_cluster_size value\" to set this to desired value.\n"
              "Use \"set image_verbosity value\" to set this to desired value.\n"
              "Use \"set image_W? value\" to set these to the desired values.\n",
              file.text());
}

} // namespace

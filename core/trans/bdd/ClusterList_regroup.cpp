// The regroupings of a cluster list: one cluster, threshold grouping in list order, affinity
// grouping and the IWLS95 ordering and partition. Each makes a new list.

#include "core/trans/bdd/ClusterList_private.h"

#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/trans/bdd/Cluster_private.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/heap.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"

#include <cfloat>
#include <deque>
#include <vector>

namespace {

std::vector<Cluster_ptr> clusters_of(const ClusterList_ptr self) {
    std::vector<Cluster_ptr> result;
    for (ClusterListIterator_ptr iter = ClusterList_begin(self); !ClusterListIterator_is_end(iter);
         iter = ClusterListIterator_next(iter)) {
        result.push_back(ClusterList_get_cluster(self, iter));
    }
    return result;
}

// Conjoins the relations in list order; a group is closed when the next relation or the group
// so far exceeds the limit, and every group takes at least one relation.
ClusterList_ptr regroup_by_threshold(const ClusterList_ptr self, int limit, bool append) {
    DDMgr_ptr dd = self->dd;
    ClusterList_ptr result = ClusterList_create(dd);
    std::vector<Cluster_ptr> source = clusters_of(self);
    bdd_ptr group = bdd_true(dd);
    bool first = true;
    size_t i = 0;
    while (i < source.size()) {
        bdd_ptr trans = source[i]->trans;
        // The sizes are tested before the product, so a closed group can itself exceed the limit.
        // With limit 10, relations of 6 and 7 nodes are joined even if the result has 20, and the
        // next relation then starts a new group. The first flag lets an oversized relation in;
        // without it the loop would never get past that relation.
        if (first || (bdd_size(dd, group) <= limit && bdd_size(dd, trans) <= limit)) {
            bdd_and_accumulate(dd, &group, trans);
            first = false;
            ++i;
        } else {
            cluster_list_place(result, cluster_list_new_cluster(dd, group), append);
            bdd_free(dd, group);
            group = bdd_true(dd);
            first = true;
        }
    }
    // Closing a group does not advance i, so the loop ends only after conjoining a relation, and a
    // non-empty source leaves one group open here. An empty source gives an empty list.
    if (!source.empty()) {
        cluster_list_place(result, cluster_list_new_cluster(dd, group), append);
    }
    bdd_free(dd, group);
    return result;
}

// The owned flag is false for a cluster borrowed from the source list and true for a merged one,
// which the pool destroys. A record outlives its validity because pairs in the heap may still
// point to it.
struct PoolEntry {
    bool valid;
    Cluster_ptr cluster;
    bool owned;
};

struct PoolPair {
    PoolEntry* a;
    PoolEntry* b;
};

// The pool of small clusters waiting to be merged, with every pair of valid entries in a heap
// under its affinity.
class AffinityPool {
public:
    explicit AffinityPool(DDMgr_ptr dd) : dd_(dd), pairs_(heap_create()) {}
    // Merged clusters that are still valid are destroyed here; invalidate has already destroyed
    // the others and nulled their pointers.
    ~AffinityPool() {
        while (!heap_isempty(pairs_)) {
            delete (PoolPair*)heap_getmax(pairs_);
        }
        heap_destroy(pairs_);
        for (PoolEntry* entry : entries_) {
            if (entry->owned && entry->cluster != nullptr) {
                Cluster_destroy(entry->cluster, dd_);
            }
            delete entry;
        }
    }
    AffinityPool(const AffinityPool&) = delete;
    AffinityPool& operator=(const AffinityPool&) = delete;

    // Pairs the newcomer with each valid entry before adding it to the deque, so it never meets
    // itself. With owned set, the pool takes the cluster over.
    void enter(Cluster_ptr cluster, bool owned) {
        auto entry = new PoolEntry{true, cluster, owned};
        bdd_ptr support = bdd_support(dd_, cluster->trans);
        for (PoolEntry* other : entries_) {
            if (!other->valid) {
                continue;
            }
            bdd_ptr other_support = bdd_support(dd_, other->cluster->trans);
            bdd_ptr shared = bdd_cube_intersection(dd_, support, other_support);
            bdd_ptr all = bdd_cube_union(dd_, support, other_support);
            // The shared part of the two supports over their union, in cube nodes, which count one
            // more than the variables. {a, b, c} and {b, c, d} give 3 / 5 = 0.6, and disjoint {a}
            // and {b} give 1 / 3, not 0. The divisor is at least 1 even for two constants.
            auto affinity = (float)((double)bdd_size(dd_, shared) / (double)bdd_size(dd_, all));
            bdd_free(dd_, all);
            bdd_free(dd_, shared);
            bdd_free(dd_, other_support);
            heap_add(pairs_, new PoolPair{entry, other}, affinity);
        }
        bdd_free(dd_, support);
        entries_.push_front(entry);
        ++valid_;
    }

    int valid_count() const { return valid_; }

    // The pair of highest affinity whose entries are both still valid, or false when none is.
    bool take_best(PoolPair* out) {
        // Invalidated entries leave their pairs in the heap; such outdated pairs are dropped here
        // when they come to the top, which spares searching the heap at each merge.
        while (!heap_isempty(pairs_)) {
            auto pair = (PoolPair*)heap_getmax(pairs_);
            PoolPair taken = *pair;
            delete pair;
            if (taken.a->valid && taken.b->valid) {
                *out = taken;
                return true;
            }
        }
        return false;
    }

    void invalidate(PoolEntry* entry) {
        entry->valid = false;
        --valid_;
        if (entry->owned) {
            Cluster_destroy(entry->cluster, dd_);
            entry->cluster = nullptr;
        }
    }

    PoolEntry* first_valid() const {
        for (PoolEntry* entry : entries_) {
            if (entry->valid) {
                return entry;
            }
        }
        return nullptr;
    }

private:
    DDMgr_ptr dd_;
    heap pairs_;
    std::deque<PoolEntry*> entries_; // the newest first
    int valid_ = 0;
};

// Large relations become clusters at once; small ones are merged pairwise, the pair of highest
// support affinity first, until each merge exceeds the limit or one cluster is left.
ClusterList_ptr regroup_by_affinity(const ClusterList_ptr self, int limit, bool append) {
    DDMgr_ptr dd = self->dd;
    ClusterList_ptr result = ClusterList_create(dd);
    AffinityPool pool(dd);
    for (Cluster_ptr cluster : clusters_of(self)) {
        if (bdd_size(dd, cluster->trans) > limit) {
            cluster_list_place(result, cluster_list_new_cluster(dd, cluster->trans), append);
        } else {
            pool.enter(cluster, false);
        }
    }
    PoolPair pair{};
    // Each turn takes out two entries and puts back at most one, so the loop ends. With limit 10
    // and small A, B and C: if A and B merge to 8 nodes, the product re-enters and meets C; if
    // that product has 15, it goes to the result and the pool has no valid entry left.
    while (pool.valid_count() > 1 && pool.take_best(&pair)) {
        // Must come before the invalidations, which destroy operands the pool owns.
        bdd_ptr merged = bdd_and(dd, pair.a->cluster->trans, pair.b->cluster->trans);
        pool.invalidate(pair.a);
        pool.invalidate(pair.b);
        Cluster_ptr cluster = cluster_list_new_cluster(dd, merged);
        if (bdd_size(dd, merged) > limit) {
            cluster_list_place(result, cluster, append);
        } else {
            pool.enter(cluster, true);
        }
        bdd_free(dd, merged);
    }
    if (pool.valid_count() == 1) {
        PoolEntry* last = pool.first_valid();
        if (last == nullptr) {
            StreamMgr_print_output(cluster_list_streams(self),
                                   "Affinity Optimized Inconsistency!!!\n");
            error_unreachable_code();
        }
        // A new cluster, because the entry's own one belongs to the source list or is destroyed
        // with the pool.
        cluster_list_place(result, cluster_list_new_cluster(dd, last->cluster->trans), append);
    }
    return result;
}

ClusterList_ptr regroup(const ClusterList_ptr self, int limit, const ClusterOptions_ptr options) {
    bool append = ClusterOptions_clusters_appended(options);
    // The pool starts with n(n - 1) / 2 pairs for n small clusters, 4950 for 100, each with its
    // own cube computations; longer lists are grouped in list order.
    if (ClusterOptions_is_affinity(options) && ClusterList_length(self) <= 100) {
        return regroup_by_affinity(self, limit, append);
    }
    return regroup_by_threshold(self, limit, append);
}

// Variables of a cube.
double variables(DDMgr_ptr dd, bdd_ptr cube) {
    return (double)(bdd_size(dd, cube) - 1);
}

// Orders the clusters by the IWLS95 benefit: each pass picks the cluster that best lets
// variables be quantified early, depends on few of the remaining variables and on many
// next-state ones, and moves it (once for all its equal clusters) to the result.
ClusterList_ptr order_by_benefit(const ClusterList_ptr self, bdd_ptr state_vars_cube,
                                 bdd_ptr input_vars_cube, bdd_ptr next_state_vars_cube,
                                 const ClusterOptions_ptr options) {
    DDMgr_ptr dd = self->dd;
    ClusterList_ptr result = ClusterList_create(dd);
    bdd_ptr state_input = bdd_and(dd, state_vars_cube, input_vars_cube);
    std::vector<Cluster_ptr> work = clusters_of(self);
    std::vector<bdd_ptr> supports;
    for (Cluster_ptr cluster : work) {
        supports.push_back(bdd_support(dd, cluster->trans));
    }
    while (!work.empty()) {
        bdd_ptr all = bdd_true(dd);
        for (bdd_ptr support : supports) {
            bdd_and_accumulate(dd, &all, support);
        }
        bdd_ptr all_state_input = bdd_cube_intersection(dd, all, state_input);
        bdd_ptr all_next = bdd_cube_intersection(dd, all, next_state_vars_cube);
        // These two are node counts, one above the number of variables, so neither can be zero as
        // a divisor.
        double x = bdd_size(dd, all_state_input);
        double z = bdd_size(dd, all_next);
        double lowest = bdd_get_lowest_index(dd, all_state_input);

        std::vector<ClusterIwls95_ptr> candidates;
        for (size_t i = 0; i < work.size(); ++i) {
            Cluster_ptr cluster = work[i];
            bdd_ptr mine = bdd_cube_intersection(dd, supports[i], state_input);
            bdd_ptr others = bdd_true(dd);
            for (size_t j = 0; j < work.size(); ++j) {
                // Clusters with an equal relation are not counted as others, because they leave
                // the work list together with this one; otherwise duplicates would hide the
                // variables they share.
                if (!Cluster_is_equal(work[j], cluster)) {
                    bdd_and_accumulate(dd, &others, supports[j]);
                }
            }
            // What no other waiting relation needs. For supports {a, b} and {b, c} of state
            // variables the first gets {a}: v is 1, w is 2 and x is 3 + 1 = 4, so with weights of
            // 1 the first two benefit terms are 1 / 2 and 2 / 4.
            bdd_ptr quantified = bdd_cube_diff(dd, mine, others);
            bdd_ptr next = bdd_cube_intersection(dd, supports[i], next_state_vars_cube);
            ClusterIwls95_ptr candidate = ClusterIwls95_create(
                dd, options, variables(dd, quantified), variables(dd, mine), x, variables(dd, next),
                z, bdd_get_lowest_index(dd, mine), lowest);
            Cluster_set_trans(CLUSTER(candidate), dd, cluster->trans);
            Cluster_set_quantification_state(CLUSTER(candidate), dd, cluster->quantification_state);
            // Holds just the variables found above, while the state cube is carried over from the
            // source cluster. ClusterList_build_schedule replaces both.
            Cluster_set_quantification_state_input(CLUSTER(candidate), dd, quantified);
            candidates.push_back(candidate);
            bdd_free(dd, next);
            bdd_free(dd, quantified);
            bdd_free(dd, others);
            bdd_free(dd, mine);
        }

        size_t best = 0;
        // A benefit can be negative, so the search starts at the lowest double; the strict
        // comparison lets the earliest cluster win a tie.
        double best_benefit = -DBL_MAX;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (ClusterIwls95_get_benefit(candidates[i]) > best_benefit) {
                best_benefit = ClusterIwls95_get_benefit(candidates[i]);
                best = i;
            }
        }
        Cluster_ptr chosen = CLUSTER(candidates[best]);
        std::vector<Cluster_ptr> remaining;
        std::vector<bdd_ptr> remaining_supports;
        for (size_t i = 0; i < work.size(); ++i) {
            // At least the cluster the candidate was made from matches, so each pass shortens the
            // list. Equal clusters go with it without a copy of their own, which leaves the
            // conjunction unchanged. The clusters themselves belong to the source list and are not
            // destroyed.
            if (Cluster_is_equal(work[i], chosen)) {
                bdd_free(dd, supports[i]);
            } else {
                remaining.push_back(work[i]);
                remaining_supports.push_back(supports[i]);
            }
        }
        work.swap(remaining);
        supports.swap(remaining_supports);
        // Copied before the candidates are destroyed, as the chosen one is among them; the copy is
        // again an IWLS95 cluster with its benefit.
        ClusterList_append_cluster(result, Cluster_copy(chosen));
        for (ClusterIwls95_ptr candidate : candidates) {
            Cluster_destroy(CLUSTER(candidate), dd);
        }
        bdd_free(dd, all_next);
        bdd_free(dd, all_state_input);
        bdd_free(dd, all);
    }
    bdd_free(dd, state_input);
    return result;
}

} // namespace

ClusterList_ptr ClusterList_apply_monolithic(const ClusterList_ptr self) {
    ClusterList_ptr result = ClusterList_create(self->dd);
    bdd_ptr relation = ClusterList_get_monolithic_bdd(self);
    // The new cluster has TRUE cubes, so ClusterList_build_schedule must run before an image can
    // quantify anything.
    ClusterList_append_cluster(result, cluster_list_new_cluster(self->dd, relation));
    bdd_free(self->dd, relation);
    return result;
}

ClusterList_ptr ClusterList_apply_threshold(const ClusterList_ptr self,
                                            const ClusterOptions_ptr options) {
    return regroup(self, ClusterOptions_get_threshold(options), options);
}

ClusterList_ptr ClusterList_apply_iwls95_partition(const ClusterList_ptr self,
                                                   bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                                   bdd_ptr next_state_vars_cube,
                                                   const ClusterOptions_ptr options) {
    Logger_ptr logger = cluster_list_logger(self);
    ClusterList_ptr preordered = nullptr;
    if (ClusterOptions_is_iwls95_preorder(options)) {
        if (cluster_list_verbose_gt(self, 1)) {
            Logger_log(logger, "...Performing clusters preordering...");
        }
        // The order decides which relations are neighbours and so can share a group in the
        // threshold pass; this step also drops repeated relations.
        preordered =
            order_by_benefit(self, state_vars_cube, input_vars_cube, next_state_vars_cube, options);
        if (cluster_list_verbose_gt(self, 1)) {
            Logger_log(logger, "...done\n");
        }
    }
    if (cluster_list_verbose_gt(self, 2)) {
        Logger_log(logger, "Applying threshold to clusters...");
    }
    // Affinity is chosen by the size of the list given, preordered or not.
    bool append = ClusterOptions_clusters_appended(options);
    ClusterList_ptr source = preordered != nullptr ? preordered : self;
    int limit = ClusterOptions_get_cluster_size(options);
    // Tests self instead of calling regroup on the source: of 120 clusters preordering may leave
    // 90 distinct ones, and threshold grouping is still used.
    ClusterList_ptr grouped = ClusterOptions_is_affinity(options) && ClusterList_length(self) <= 100
                                  ? regroup_by_affinity(source, limit, append)
                                  : regroup_by_threshold(source, limit, append);
    if (preordered != nullptr) {
        ClusterList_destroy(preordered);
    }
    if (cluster_list_verbose_gt(self, 1)) {
        Logger_log(logger, "done\nOrdering clusters...");
    }
    // Ordering comes last because the benefits depend on the final groups. The grouped clusters
    // have TRUE cubes, so the state cubes of the result are TRUE as well until
    // ClusterList_build_schedule is run.
    ClusterList_ptr result =
        order_by_benefit(grouped, state_vars_cube, input_vars_cube, next_state_vars_cube, options);
    if (cluster_list_verbose_gt(self, 1)) {
        Logger_log(logger, "...done\n");
    }
    ClusterList_destroy(grouped);
    return result;
}

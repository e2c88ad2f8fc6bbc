/*
 * Keeps a conjunctive transition relation as a singly linked chain of cells with a head and a tail
 * pointer, and computes images by walking that chain from the head. ClusterList_build_schedule
 * walks it backwards and stores in the clusters the variables each product may drop; the images
 * read those cubes, so it has to run first, and again after the order or the relations change.
 * Until then new clusters carry TRUE cubes and nothing is quantified. The BDD manager's
 * environment supplies the node manager, options and logger.
 */
#include "core/trans/bdd/ClusterList_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/trans/bdd/Cluster_private.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/wff/const_ops.h"
#include "quarl/mm.h"

#include <algorithm>
#include <vector>

namespace {

BrannocEnv_ptr environment(const ClusterList_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->dd));
}

Cluster_ptr cluster_at(node_ptr cell) {
    return CLUSTER(car(cell));
}

// Borrowed pointers in list order, for callers that index or walk backwards, which the one-way
// cells do not allow; the list still owns the clusters.
std::vector<Cluster_ptr> clusters_of(const ClusterList_ptr self) {
    std::vector<Cluster_ptr> result;
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        result.push_back(cluster_at(cell));
    }
    return result;
}

// The supports of the clusters' relations, in list order; the caller frees them.
std::vector<bdd_ptr> supports_of(const ClusterList_ptr self) {
    std::vector<bdd_ptr> result;
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        result.push_back(bdd_support(self->dd, cluster_at(cell)->trans));
    }
    return result;
}

void free_all(DDMgr_ptr dd, std::vector<bdd_ptr>& bdds) {
    for (bdd_ptr f : bdds) {
        bdd_free(dd, f);
    }
    bdds.clear();
}

// Image over the schedule: the set multiplied by each relation in turn, the cluster's cube
// quantified away at once.
bdd_ptr image(const ClusterList_ptr self, bdd_ptr states, bool quantify_inputs) {
    DDMgr_ptr dd = self->dd;
    bool verbose = cluster_list_verbose_gt(self, 5);
    Logger_ptr logger = cluster_list_logger(self);
    long max_trans = 0;
    long max_cube = 0;
    long max_product = 0;
    // A reference of its own, so the loop can free each product alike and the caller's set
    // survives; an empty list returns the set itself.
    bdd_ptr product = bdd_dup(states);
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        Cluster_ptr cluster = cluster_at(cell);
        bdd_ptr cube =
            quantify_inputs ? cluster->quantification_state_input : cluster->quantification_state;
        // Dropping the cube during the product can keep intermediate diagrams small, and is
        // correct only while no later relation depends on the cube's variables. With relations
        // over a and then b, the cubes are {a} and {a, b}: a is gone before the second product.
        bdd_ptr next = bdd_and_abstract(dd, product, cluster->trans, cube);
        bdd_free(dd, product);
        product = next;
        if (verbose) {
            long trans_size = bdd_size(dd, cluster->trans);
            long cube_size = bdd_size(dd, cube);
            long product_size = bdd_size(dd, product);
            Logger_log(logger, "          Size of intermediate trans   = %10ld (BDD nodes).\n",
                       trans_size);
            Logger_log(logger, "          Size of intermediate EX vars = %10ld (BDD nodes).\n",
                       cube_size);
            Logger_log(logger, "          Size of intermediate product = %10ld (BDD nodes).\n",
                       product_size);
            max_trans = std::max(max_trans, trans_size);
            max_cube = std::max(max_cube, cube_size);
            max_product = std::max(max_product, product_size);
        }
    }
    if (verbose) {
        Logger_log(logger, "Max. BDD size for intermediate trans   = %10ld (BDD nodes)\n",
                   max_trans);
        Logger_log(logger, "Max. BDD size for intermediate EX vars = %10ld (BDD nodes)\n",
                   max_cube);
        Logger_log(logger, "Max. BDD size for intermediate product = %10ld (BDD nodes)\n",
                   max_product);
    }
    return product;
}

// The counting image: a 0-1 ADD multiplied by each relation, the scheduled variables summed out.
// A schedule may name a variable at several clusters (the last one names them all); a sum, unlike
// an existential quantification, must take each variable once, at the first cluster naming it.
bdd_ptr k_image(const ClusterList_ptr self, bdd_ptr states, int k, bool quantify_inputs) {
    DDMgr_ptr dd = self->dd;
    bool verbose = cluster_list_verbose_gt(self, 5);
    Logger_ptr logger = cluster_list_logger(self);
    long max_product = 0;
    add_ptr product = bdd_to_01_add(dd, states);
    bdd_ptr summed = bdd_true(dd);
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        Cluster_ptr cluster = cluster_at(cell);
        bdd_ptr scheduled =
            quantify_inputs ? cluster->quantification_state_input : cluster->quantification_state;
        // Leave out what an earlier cluster summed: with cubes {a} and {a, b} the second step sums
        // b alone. Summing a again, when the product no longer depends on it, would double the
        // counts.
        bdd_ptr cube = bdd_cube_diff(dd, scheduled, summed);
        bdd_and_accumulate(dd, &summed, cube);
        add_ptr trans = bdd_to_01_add(dd, cluster->trans);
        add_ptr multiplied = add_apply(dd, node_times, product, trans);
        add_free(dd, trans);
        add_free(dd, product);
        product = add_exist_abstract(dd, multiplied, cube);
        add_free(dd, multiplied);
        bdd_free(dd, cube);
        if (verbose) {
            long size = add_size(dd, product);
            Logger_log(logger, "          Size of intermediate product = %10ld (ADD nodes).\n",
                       size);
            max_product = std::max(max_product, size);
        }
    }
    if (verbose) {
        Logger_log(logger, "Max. ADD size for intermediate product = %10ld (ADD nodes)\n",
                   max_product);
    }
    // Counts are whole numbers, so above k - 1 means at least k: for k = 2 the counts 0, 1 and 3
    // give false, false and true. A k of 0 accepts even a count of 0.
    bdd_ptr result = add_to_bdd_strict_threshold(dd, product, k - 1);
    add_free(dd, product);
    bdd_free(dd, summed);
    return result;
}

} // namespace

// The cluster takes its own reference to the relation; the caller still frees the one it passed
// in.
Cluster_ptr cluster_list_new_cluster(DDMgr_ptr dd, bdd_ptr trans) {
    Cluster_ptr cluster = Cluster_create(dd);
    Cluster_set_trans(cluster, dd, trans);
    return cluster;
}

void cluster_list_place(ClusterList_ptr self, Cluster_ptr cluster, bool append) {
    if (append) {
        ClusterList_append_cluster(self, cluster);
    } else {
        ClusterList_prepend_cluster(self, cluster);
    }
}

bool cluster_list_verbose_gt(const ClusterList_ptr self, int level) {
    return opt_verbose_level_gt(
        (OptsHandler_ptr)BrannocEnv_get_value(environment(self), ENV_OPTS_HANDLER), level);
}

Logger_ptr cluster_list_logger(const ClusterList_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(environment(self), ENV_LOGGER);
}

StreamMgr_ptr cluster_list_streams(const ClusterList_ptr self) {
    return (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
}

// The manager must already have an environment with a node manager in it, since the cells come
// from there.
ClusterList_ptr ClusterList_create(DDMgr_ptr dd) {
    auto self = (ClusterList_ptr)MMalloc(sizeof(ClusterList));
    self->first = nullptr;
    self->last = nullptr;
    self->dd = dd;
    self->nodes =
        (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(dd)), ENV_NODE_MGR);
    return self;
}

void ClusterList_destroy(ClusterList_ptr self) {
    node_ptr cell = self->first;
    while (cell != nullptr) {
        node_ptr next = cdr(cell);
        Cluster_destroy(cluster_at(cell), self->dd);
        NodeMgr_free_node(self->nodes, cell);
        cell = next;
    }
    MMfree(self);
}

ClusterList_ptr ClusterList_copy(const ClusterList_ptr self) {
    ClusterList_ptr copy = ClusterList_create(self->dd);
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        // Cluster_copy dispatches on the object, so an IWLS95 cluster stays one with its benefit,
        // and the cubes come along, leaving the copy scheduled as the source is.
        ClusterList_append_cluster(copy, Cluster_copy(cluster_at(cell)));
    }
    return copy;
}

int ClusterList_length(const ClusterList_ptr self) {
    int length = 0;
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        ++length;
    }
    return length;
}

DDMgr_ptr ClusterList_get_dd_manager(const ClusterList_ptr self) {
    return self->dd;
}

// A null tail stands for an empty list, so first and last must be null together.
void ClusterList_append_cluster(ClusterList_ptr self, Cluster_ptr cluster) {
    node_ptr cell = NodeMgr_cons(self->nodes, (node_ptr)cluster, nullptr);
    if (self->last == nullptr) {
        self->first = cell;
    } else {
        setcdr(self->last, cell);
    }
    self->last = cell;
}

void ClusterList_prepend_cluster(ClusterList_ptr self, Cluster_ptr cluster) {
    self->first = NodeMgr_cons(self->nodes, (node_ptr)cluster, self->first);
    if (self->last == nullptr) {
        self->last = self->first;
    }
}

void ClusterList_reverse(ClusterList_ptr self) {
    // The old head becomes the tail, so it is saved before first is overwritten; this relies on
    // reverse relinking the existing cells. The clusters' cubes were made for the old order and
    // need a new ClusterList_build_schedule.
    self->last = self->first;
    self->first = reverse(self->first);
}

// The previous pointer stays at the last cell kept, so runs of equal clusters are unlinked too.
// Removing B from A, B, B returns 2 and leaves A as both head and tail; removing everything makes
// both null. Afterwards the caller is responsible for the unlinked clusters, which the list no
// longer reaches.
int ClusterList_remove_cluster(ClusterList_ptr self, Cluster_ptr cluster) {
    int removed = 0;
    node_ptr previous = nullptr;
    node_ptr cell = self->first;
    while (cell != nullptr) {
        node_ptr next = cdr(cell);
        if (Cluster_is_equal(cluster_at(cell), cluster)) {
            if (previous == nullptr) {
                self->first = next;
            } else {
                setcdr(previous, next);
            }
            if (self->last == cell) {
                self->last = previous;
            }
            NodeMgr_free_node(self->nodes, cell);
            ++removed;
        } else {
            previous = cell;
        }
        cell = next;
    }
    return removed;
}

ClusterListIterator_ptr ClusterList_begin(const ClusterList_ptr self) {
    return self->first;
}

ClusterListIterator_ptr ClusterListIterator_next(const ClusterListIterator_ptr iter) {
    return iter != nullptr ? cdr(iter) : nullptr;
}

bool ClusterListIterator_is_end(const ClusterListIterator_ptr iter) {
    return iter == nullptr;
}

Cluster_ptr ClusterList_get_cluster(const ClusterList_ptr self,
                                    const ClusterListIterator_ptr iter) {
    (void)self;
    return cluster_at(iter);
}

void ClusterList_set_cluster(ClusterList_ptr self, const ClusterListIterator_ptr iter,
                             Cluster_ptr cluster) {
    Cluster_ptr old = cluster_at(iter);
    setcar(iter, (node_ptr)cluster);
    // Compared by address, not by Cluster_is_equal: storing the same object again must not destroy
    // it, while a different cluster with the same relation still replaces the old one.
    if (old != cluster) {
        Cluster_destroy(old, self->dd);
    }
}

// Goes from the last cluster to the first, collecting the supports seen so far. For state
// variables {a, b} and relations over a and then b, the last cluster gets {a, b}, the collected
// support becomes {b}, and the first gets {a}. The last cluster thus also takes the variables no
// relation uses.
void ClusterList_build_schedule(ClusterList_ptr self, bdd_ptr state_vars_cube,
                                bdd_ptr input_vars_cube) {
    DDMgr_ptr dd = self->dd;
    std::vector<Cluster_ptr> clusters = clusters_of(self);
    // A cube is the conjunction of its variables, so conjoining two cubes unites them, and TRUE is
    // the empty cube.
    bdd_ptr both = bdd_and(dd, state_vars_cube, input_vars_cube);
    // The support of the clusters after the current one.
    bdd_ptr later = bdd_true(dd);
    for (size_t i = clusters.size(); i-- > 0;) {
        Cluster_ptr cluster = clusters[i];
        bdd_ptr state = bdd_cube_diff(dd, state_vars_cube, later);
        bdd_ptr state_input = bdd_cube_diff(dd, both, later);
        Cluster_set_quantification_state(cluster, dd, state);
        Cluster_set_quantification_state_input(cluster, dd, state_input);
        bdd_free(dd, state);
        bdd_free(dd, state_input);
        // Added after the cluster's own cubes are set: its variables may be quantified with its
        // own product, but not before it.
        bdd_ptr support = bdd_support(dd, cluster->trans);
        bdd_and_accumulate(dd, &later, support);
        bdd_free(dd, support);
    }
    bdd_free(dd, later);
    bdd_free(dd, both);
}

// Quantifies the scheduled inputs as well, so they leave the result, whereas
// ClusterList_get_image_state_input keeps them.
bdd_ptr ClusterList_get_image_state(const ClusterList_ptr self, bdd_ptr states) {
    return image(self, states, true);
}

bdd_ptr ClusterList_get_image_state_input(const ClusterList_ptr self, bdd_ptr states) {
    return image(self, states, false);
}

bdd_ptr ClusterList_get_k_image_state(const ClusterList_ptr self, bdd_ptr states, int k) {
    return k_image(self, states, k, true);
}

bdd_ptr ClusterList_get_k_image_state_input(const ClusterList_ptr self, bdd_ptr states, int k) {
    return k_image(self, states, k, false);
}

bdd_ptr ClusterList_get_monolithic_bdd(const ClusterList_ptr self) {
    bdd_ptr result = bdd_true(self->dd);
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        bdd_and_accumulate(self->dd, &result, cluster_at(cell)->trans);
    }
    return result;
}

bdd_ptr ClusterList_get_clusters_cube(const ClusterList_ptr self) {
    bdd_ptr result = bdd_true(self->dd);
    std::vector<bdd_ptr> supports = supports_of(self);
    for (bdd_ptr support : supports) {
        bdd_and_accumulate(self->dd, &result, support);
    }
    free_all(self->dd, supports);
    return result;
}

// Both lists must share a manager and have been scheduled, because their cubes are the sole source
// of the variables to quantify; with TRUE cubes the new schedule would quantify nothing.
void ClusterList_apply_synchronous_product(ClusterList_ptr self, const ClusterList_ptr other) {
    DDMgr_ptr dd = self->dd;
    bdd_ptr state = bdd_true(dd);
    bdd_ptr state_input = bdd_true(dd);
    for (const ClusterList_ptr list : {self, other}) {
        for (node_ptr cell = list->first; cell != nullptr; cell = cdr(cell)) {
            bdd_and_accumulate(dd, &state, cluster_at(cell)->quantification_state);
            bdd_and_accumulate(dd, &state_input, cluster_at(cell)->quantification_state_input);
        }
    }
    // The inputs are what the larger cube adds: {a, b, i} less {a, b} leaves {i}.
    bdd_ptr input = bdd_cube_diff(dd, state_input, state);
    for (node_ptr cell = other->first; cell != nullptr; cell = cdr(cell)) {
        ClusterList_append_cluster(self, Cluster_copy(cluster_at(cell)));
    }
    // The old cubes no longer hold: the former last cluster of self may name variables that the
    // appended relations still depend on.
    ClusterList_build_schedule(self, state, input);
    bdd_free(dd, input);
    bdd_free(dd, state_input);
    bdd_free(dd, state);
}

void ClusterList_print_short_info(const ClusterList_ptr self, FILE* file) {
    int position = 1;
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
        std::fprintf(file, "cluster %d\t:\tsize %d\n", position++,
                     bdd_size(self->dd, cluster_at(cell)->trans));
    }
}

bool ClusterList_check_equality(const ClusterList_ptr self, const ClusterList_ptr other) {
    bdd_ptr mine = ClusterList_get_monolithic_bdd(self);
    bdd_ptr theirs = ClusterList_get_monolithic_bdd(other);
    // Comparing pointers is enough when both lists use one manager; grouping, order and cubes do
    // not matter.
    bool equal = mine == theirs;
    bdd_free(self->dd, theirs);
    bdd_free(self->dd, mine);
    return equal;
}

// Compares each cluster's cube with the supports of the clusters after it and stops at the first
// clash; a list of zero or one cluster passes. Only the cube with inputs is looked at, which in a
// schedule from ClusterList_build_schedule contains the state cube.
bool ClusterList_check_schedule(const ClusterList_ptr self) {
    DDMgr_ptr dd = self->dd;
    std::vector<Cluster_ptr> clusters = clusters_of(self);
    std::vector<bdd_ptr> supports = supports_of(self);
    bool holds = true;
    for (size_t i = 0; i < clusters.size() && holds; ++i) {
        for (size_t j = i + 1; j < clusters.size() && holds; ++j) {
            bdd_ptr shared =
                bdd_cube_intersection(dd, clusters[i]->quantification_state_input, supports[j]);
            holds = bdd_is_true(dd, shared) != 0;
            bdd_free(dd, shared);
        }
    }
    free_all(dd, supports);
    return holds;
}

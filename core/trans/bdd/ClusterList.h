#ifndef CORE_TRANS_BDD_CLUSTERLIST_H
#define CORE_TRANS_BDD_CLUSTERLIST_H

// A transition relation as a list of clusters whose conjunction it is. The list owns its
// clusters. It regroups them (into one cluster, by a size threshold, by support affinity or by
// the IWLS95 cost function), schedules for every cluster the variables an image can quantify
// right after it (those no later cluster depends on), and computes images and counting images
// over the schedule without building the whole relation.
//
// An iterator is a list cell; the end iterator is null. Every BDD returned carries one reference
// owned by the caller; arguments are never consumed.

#include "core/trans/bdd/Cluster.h"
#include "core/trans/bdd/ClusterOptions.h"
#include "core/utils/handles.h"

#include <cstdio>

typedef node_ptr ClusterListIterator_ptr;

#define CLUSTER_LIST(x) ((ClusterList_ptr)(x))

ClusterList_ptr ClusterList_create(DDMgr_ptr dd);
// Destroys every cluster.
void ClusterList_destroy(ClusterList_ptr self);
// A new list with a copy of every cluster, in the same order.
ClusterList_ptr ClusterList_copy(const ClusterList_ptr self);
int ClusterList_length(const ClusterList_ptr self);
DDMgr_ptr ClusterList_get_dd_manager(const ClusterList_ptr self);

// The list takes the cluster over.
void ClusterList_append_cluster(ClusterList_ptr self, Cluster_ptr cluster);
void ClusterList_prepend_cluster(ClusterList_ptr self, Cluster_ptr cluster);
void ClusterList_reverse(ClusterList_ptr self);
// Unlinks every cell whose cluster equals the given one (the clusters stay alive); returns how
// many cells went.
int ClusterList_remove_cluster(ClusterList_ptr self, Cluster_ptr cluster);

ClusterListIterator_ptr ClusterList_begin(const ClusterList_ptr self);
// Null stays null.
ClusterListIterator_ptr ClusterListIterator_next(const ClusterListIterator_ptr iter);
bool ClusterListIterator_is_end(const ClusterListIterator_ptr iter);
Cluster_ptr ClusterList_get_cluster(const ClusterList_ptr self, const ClusterListIterator_ptr iter);
// The list takes the cluster over and destroys the one it replaces.
void ClusterList_set_cluster(ClusterList_ptr self, const ClusterListIterator_ptr iter,
                             Cluster_ptr cluster);

// Regroupings: new lists; the source stays as it was.

// One cluster holding the conjunction of all clusters (TRUE for an empty list).
ClusterList_ptr ClusterList_apply_monolithic(const ClusterList_ptr self);
// Groups with the threshold option as the size limit: by affinity when the option is on and the
// list has at most 100 clusters, else in list order.
ClusterList_ptr ClusterList_apply_threshold(const ClusterList_ptr self,
                                            const ClusterOptions_ptr options);
// IWLS95: optionally ordered first, then grouped with the cluster-size option as the limit,
// then ordered by the IWLS95 benefit.
ClusterList_ptr ClusterList_apply_iwls95_partition(const ClusterList_ptr self,
                                                   bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                                   bdd_ptr next_state_vars_cube,
                                                   const ClusterOptions_ptr options);

// Sets every cluster's quantification cubes: the variables of the first cube (and, with inputs,
// of both cubes) that no later cluster depends on.
void ClusterList_build_schedule(ClusterList_ptr self, bdd_ptr state_vars_cube,
                                bdd_ptr input_vars_cube);

// The image of the set, quantifying both kinds of scheduled variables (state_input) or only the
// first kind.
bdd_ptr ClusterList_get_image_state(const ClusterList_ptr self, bdd_ptr states);
bdd_ptr ClusterList_get_image_state_input(const ClusterList_ptr self, bdd_ptr states);
// The assignments of the remaining variables reached by at least k assignments of the
// quantified ones.
bdd_ptr ClusterList_get_k_image_state(const ClusterList_ptr self, bdd_ptr states, int k);
bdd_ptr ClusterList_get_k_image_state_input(const ClusterList_ptr self, bdd_ptr states, int k);

bdd_ptr ClusterList_get_monolithic_bdd(const ClusterList_ptr self);
// The cube of every variable some cluster depends on.
bdd_ptr ClusterList_get_clusters_cube(const ClusterList_ptr self);

// Appends copies of the other's clusters and schedules the whole list anew over the variables
// the two lists quantified.
void ClusterList_apply_synchronous_product(ClusterList_ptr self, const ClusterList_ptr other);

// "cluster %d\t:\tsize %d\n" per cluster, counted from 1.
void ClusterList_print_short_info(const ClusterList_ptr self, FILE* file);

// The two monolithic relations are the same diagram.
bool ClusterList_check_equality(const ClusterList_ptr self, const ClusterList_ptr other);
// No cluster quantifies an input or state variable that a later cluster depends on.
bool ClusterList_check_schedule(const ClusterList_ptr self);

#endif

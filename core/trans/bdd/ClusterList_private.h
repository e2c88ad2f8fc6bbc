#ifndef CORE_TRANS_BDD_CLUSTERLIST_PRIVATE_H
#define CORE_TRANS_BDD_CLUSTERLIST_PRIVATE_H

// The list record and what the regroupings share with the list operations.

#include "core/trans/bdd/ClusterList.h"

typedef struct ClusterList_TAG {
    node_ptr first; // CONS cells whose left child is the cluster
    node_ptr last;
    DDMgr_ptr dd;
    NodeMgr_ptr nodes;
} ClusterList;

// A new cluster holding the relation, with TRUE cubes.
Cluster_ptr cluster_list_new_cluster(DDMgr_ptr dd, bdd_ptr trans);
// Appends or prepends, as the options say.
void cluster_list_place(ClusterList_ptr self, Cluster_ptr cluster, bool append);
bool cluster_list_verbose_gt(const ClusterList_ptr self, int level);
Logger_ptr cluster_list_logger(const ClusterList_ptr self);
StreamMgr_ptr cluster_list_streams(const ClusterList_ptr self);

#endif

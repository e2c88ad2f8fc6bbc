/*
 * Lays out the cluster structs with the parent embedded as first member, so that a ClusterIwls95
 * pointer can be cast to its Cluster or Object part.
 */
#ifndef CORE_TRANS_BDD_CLUSTER_PRIVATE_H
#define CORE_TRANS_BDD_CLUSTER_PRIVATE_H

#include "core/trans/bdd/Cluster.h"
#include "core/utils/object.h"

typedef struct Cluster_TAG {
    Object __parent__;
    bdd_ptr trans;
    bdd_ptr quantification_state_input;
    bdd_ptr quantification_state;
} Cluster;

typedef struct ClusterIwls95_TAG {
    Cluster __parent__;
    double benefit;
} ClusterIwls95;

void cluster_init(Cluster_ptr self, DDMgr_ptr dd);
void cluster_deinit(Cluster_ptr self, DDMgr_ptr dd);
void cluster_copy_aux(const Cluster_ptr self, Cluster_ptr copy);

#endif

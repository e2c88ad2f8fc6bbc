#ifndef CORE_TRANS_BDD_CLUSTER_H
#define CORE_TRANS_BDD_CLUSTER_H

// One conjunct of a partitioned transition relation with its quantification schedule: the
// variables that an image quantifies right after multiplying the conjunct in, once with the input
// variables (quantification_state_input) and once without (quantification_state). A new cluster
// holds TRUE in all three fields. The cluster owns one reference to each field; getters give new
// references. A cluster is destroyed through Object_destroy with its manager as the argument.

#include "core/trans/bdd/ClusterOptions.h"
#include "core/utils/handles.h"

typedef struct ClusterIwls95_TAG* ClusterIwls95_ptr;

#define CLUSTER(x) ((Cluster_ptr)(x))
#define CLUSTER_IWLS95(x) ((ClusterIwls95_ptr)(x))

Cluster_ptr Cluster_create(DDMgr_ptr dd);
void Cluster_destroy(Cluster_ptr self, DDMgr_ptr dd);
// The same fields, new references; the same class.
Cluster_ptr Cluster_copy(const Cluster_ptr self);

// Same trans diagram.
bool Cluster_is_equal(const Cluster_ptr self, const Cluster_ptr other);

bdd_ptr Cluster_get_trans(const Cluster_ptr self);
bdd_ptr Cluster_get_quantification_state_input(const Cluster_ptr self);
bdd_ptr Cluster_get_quantification_state(const Cluster_ptr self);
// Release the old value and keep a new reference to the given one; null changes nothing.
void Cluster_set_trans(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr trans);
void Cluster_set_quantification_state_input(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr cube);
void Cluster_set_quantification_state(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr cube);

// A cluster of the IWLS95 ordering, whose benefit is computed once from the numbers: v variables
// quantified after it, w state and input variables it depends on, x state and input variables the
// remaining clusters depend on, y next-state variables it depends on, z next-state variables the
// remaining clusters depend on, m its lowest variable index and M that of the remaining clusters.
ClusterIwls95_ptr ClusterIwls95_create(DDMgr_ptr dd, const ClusterOptions_ptr options, double v,
                                       double w, double x, double y, double z, double m, double M);
double ClusterIwls95_get_benefit(const ClusterIwls95_ptr self);

#endif

#ifndef CORE_TRANS_BDD_CLUSTEROPTIONS_H
#define CORE_TRANS_BDD_CLUSTEROPTIONS_H

// The partitioning settings, read once from the option handler and then only read: the size
// limits of threshold and IWLS95 regrouping, affinity, IWLS95 preordering, whether regroupings
// append or prepend the clusters they make, and the four IWLS95 weights (options "image_W1" to
// "image_W4" when registered, else 6, 1, 1 and 2).

#include "core/utils/handles.h"

#include <cstdio>

typedef struct ClusterOptions_TAG* ClusterOptions_ptr;

ClusterOptions_ptr ClusterOptions_create(OptsHandler_ptr opts);
void ClusterOptions_destroy(ClusterOptions_ptr self);

int ClusterOptions_get_threshold(const ClusterOptions_ptr self);
bool ClusterOptions_is_affinity(const ClusterOptions_ptr self);
bool ClusterOptions_clusters_appended(const ClusterOptions_ptr self);
bool ClusterOptions_is_iwls95_preorder(const ClusterOptions_ptr self);
int ClusterOptions_get_cluster_size(const ClusterOptions_ptr self);
int ClusterOptions_get_w1(const ClusterOptions_ptr self);
int ClusterOptions_get_w2(const ClusterOptions_ptr self);
int ClusterOptions_get_w3(const ClusterOptions_ptr self);
int ClusterOptions_get_w4(const ClusterOptions_ptr self);

void ClusterOptions_print(const ClusterOptions_ptr self, FILE* file);

#endif

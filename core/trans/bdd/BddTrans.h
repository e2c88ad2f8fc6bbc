#ifndef CORE_TRANS_BDD_BDDTRANS_H
#define CORE_TRANS_BDD_BDDTRANS_H

// The transition relation of a BDD machine: forward and backward images, with or without the
// input variables, over an opaque transition structure reached through a table of operations.
// The library's own structure is a pair of cluster lists, one scheduled for forward images over
// the state and input variables and one for backward images over the next-state and input
// variables. Every BDD returned carries one reference owned by the caller.

#include "core/trans/GenericTrans.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/trans/bdd/ClusterOptions.h"
#include "core/utils/handles.h"

#include <cstdio>

typedef struct BddTrans_TAG* BddTrans_ptr;

#define BDD_TRANS(x) ((BddTrans_ptr)(x))

// Image kinds: 0 forward (state and input variables removed, over next-state variables),
// 1 forward keeping the inputs, 2 backward (next-state and input variables removed, over state
// variables), 3 backward keeping the inputs.
enum TransImageKind {
    TRANS_IMAGE_FORWARD_STATE = 0,
    TRANS_IMAGE_FORWARD_STATE_INPUT = 1,
    TRANS_IMAGE_BACKWARD_STATE = 2,
    TRANS_IMAGE_BACKWARD_STATE_INPUT = 3,
};

typedef void* (*BddTransCopyFun)(void* transition);
typedef void (*BddTransDestroyFun)(void* transition);
typedef bdd_ptr (*BddTransComputeImageFun)(void* transition, bdd_ptr set, int kind);
typedef bdd_ptr (*BddTransComputeKImageFun)(void* transition, bdd_ptr set, int k, int kind);
typedef bdd_ptr (*BddTransGetMonolithicBddFun)(void* transition);
typedef ClusterList_ptr (*BddTransGetClusterListFun)(void* transition);
typedef void (*BddTransSynchronousProductFun)(void* transition, void* other);
typedef void (*BddTransPrintShortInfoFun)(void* transition, FILE* file);

// A relation over any structure, which it owns from then on.
BddTrans_ptr BddTrans_generic_create(BrannocEnv_ptr env, TransType type, void* transition,
                                     BddTransCopyFun copy, BddTransDestroyFun destroy,
                                     BddTransComputeImageFun compute_image,
                                     BddTransComputeKImageFun compute_k_image,
                                     BddTransGetMonolithicBddFun get_monolithic_bdd,
                                     BddTransSynchronousProductFun synchronous_product,
                                     BddTransPrintShortInfoFun print_short_info,
                                     BddTransGetClusterListFun get_clusterlist);
// The clustered relation of the kind from the list, which stays the caller's.
BddTrans_ptr BddTrans_create(DDMgr_ptr dd, const ClusterList_ptr clusters, bdd_ptr state_vars_cube,
                             bdd_ptr input_vars_cube, bdd_ptr next_state_vars_cube, TransType type,
                             const ClusterOptions_ptr options);
// Lets the images of a clustered relation go value by value of its inputs where that
// pays (core/trans/bdd/InputPartition.h): conjuncts are the relation's conjuncts before any
// regrouping (the list stays the caller's), stay_relations the relations next(v) = v of its
// state variables, next_index gives for each variable index below size the index of its
// next-state variable (-1 for others). Other relations are left as they are.
void BddTrans_split_by_inputs(BddTrans_ptr self, const ClusterList_ptr conjuncts,
                              bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                              const bdd_ptr* stay_relations, int stay_count, const int* next_index,
                              int size);
void BddTrans_destroy(BddTrans_ptr self);
// A deep copy.
BddTrans_ptr BddTrans_copy(const BddTrans_ptr self);

bdd_ptr BddTrans_get_forward_image_state(const BddTrans_ptr self, bdd_ptr states);
// The same image over the current-state variables where the relation computes it so (the split
// by inputs does); NULL otherwise.
bdd_ptr BddTrans_get_forward_image_state_current(const BddTrans_ptr self, bdd_ptr states);
bdd_ptr BddTrans_get_forward_image_state_input(const BddTrans_ptr self, bdd_ptr states);
bdd_ptr BddTrans_get_backward_image_state(const BddTrans_ptr self, bdd_ptr states);
bdd_ptr BddTrans_get_backward_image_state_input(const BddTrans_ptr self, bdd_ptr states);
// The backward images of a set over current-state variables, as if renamed to next-state ones,
// where the relation computes them so (the split by inputs does); NULL otherwise.
bdd_ptr BddTrans_get_backward_image_state_current(const BddTrans_ptr self, bdd_ptr states);
bdd_ptr BddTrans_get_backward_image_state_input_current(const BddTrans_ptr self, bdd_ptr states);
bdd_ptr BddTrans_get_k_forward_image_state(const BddTrans_ptr self, bdd_ptr states, int k);
bdd_ptr BddTrans_get_k_forward_image_state_input(const BddTrans_ptr self, bdd_ptr states, int k);
bdd_ptr BddTrans_get_k_backward_image_state(const BddTrans_ptr self, bdd_ptr states, int k);
bdd_ptr BddTrans_get_k_backward_image_state_input(const BddTrans_ptr self, bdd_ptr states, int k);

bdd_ptr BddTrans_get_monolithic_bdd(const BddTrans_ptr self);
// A new list owned by the caller.
ClusterList_ptr BddTrans_get_clusterlist(const BddTrans_ptr self);
// Multiplies the other relation into this one; the other stays as it was.
void BddTrans_apply_synchronous_product(BddTrans_ptr self, const BddTrans_ptr other);
void BddTrans_print_short_info(const BddTrans_ptr self, FILE* file);

#endif

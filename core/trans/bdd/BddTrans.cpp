/*
 * Keeps a transition relation as an opaque structure with a table of functions, and forwards the
 * public calls to that table. The built-in structure holds two cluster lists, one scheduled for
 * each image direction, and optionally a split of the relation by input values. Forward state
 * images try the split first and fall back to the list, while the functions ending in _current use
 * the split alone and return null without it. A relation is recognised as having the built-in
 * structure when its compute_image pointer equals clustered_image, and code that reaches the split
 * from outside the table tests this before casting.
 */
#include "core/trans/bdd/BddTrans.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/trans/GenericTrans_private.h"
#include "core/trans/bdd/ClusterList_private.h"
#include "core/trans/bdd/InputPartition.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

// The parent must stay the first member: the casts between this type, GenericTrans and Object rely
// on their sharing one address.
typedef struct BddTrans_TAG {
    GenericTrans __parent__;
    // Owned by the relation, which releases it through destroy and duplicates it through copy. Its
    // layout is known only to the functions stored beside it.
    void* transition;
    BddTransCopyFun copy;
    BddTransDestroyFun destroy;
    BddTransComputeImageFun compute_image;
    BddTransComputeKImageFun compute_k_image;
    BddTransGetMonolithicBddFun get_monolithic_bdd;
    BddTransGetClusterListFun get_clusterlist;
    BddTransSynchronousProductFun synchronous_product;
    BddTransPrintShortInfoFun print_short_info;
} BddTrans;

namespace {

// The clustered structure: a forward and a backward list over the same relation, and the
// relation split by its inputs' values for forward images where that was asked for (or NULL).
struct ClusteredTransition {
    ClusterList_ptr forward;
    ClusterList_ptr backward;
    InputPartition_ptr by_inputs;
};

ClusteredTransition* clustered(void* transition) {
    return (ClusteredTransition*)transition;
}

// Being noreturn lets the image switches end in this call without returning a value. The list
// serves only as a way to the environment and its error manager.
[[noreturn]] void impossible_kind(const ClusterList_ptr list) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(ClusterList_get_dd_manager(list)));
    ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                            "impossible code in bdd_trans_clusterlist_compute_image");
}

// Both lists and the split are duplicated, so the copy and the original can be changed or
// destroyed independently.
void* clustered_copy(void* transition) {
    auto copy = (ClusteredTransition*)MMalloc(sizeof(ClusteredTransition));
    copy->forward = ClusterList_copy(clustered(transition)->forward);
    copy->backward = ClusterList_copy(clustered(transition)->backward);
    InputPartition_ptr by_inputs = clustered(transition)->by_inputs;
    copy->by_inputs = by_inputs != nullptr ? InputPartition_copy(by_inputs) : nullptr;
    return copy;
}

// The pointer is cleared after the split is destroyed, because the structure may live on: later
// images then see that there is no split, and a second call does nothing.
void drop_partition(ClusteredTransition* self) {
    if (self->by_inputs != nullptr) {
        InputPartition_destroy(self->by_inputs);
        self->by_inputs = nullptr;
    }
}

void clustered_destroy(void* transition) {
    drop_partition(clustered(transition));
    ClusterList_destroy(clustered(transition)->forward);
    ClusterList_destroy(clustered(transition)->backward);
    MMfree(transition);
}

bdd_ptr clustered_image(void* transition, bdd_ptr set, int kind) {
    ClusteredTransition* self = clustered(transition);
    switch (kind) {
    case TRANS_IMAGE_FORWARD_STATE: {
        // The lists' products are logged at verbosity above 5; the split has none.
        if (self->by_inputs != nullptr && !cluster_list_verbose_gt(self->forward, 5)) {
            // A null from the split means that it gave no image for this set, and the list below
            // then computes it. A non-null image goes to the caller as it is.
            bdd_ptr image = InputPartition_get_image_state(self->by_inputs, set);
            if (image != nullptr) {
                return image;
            }
        }
        return ClusterList_get_image_state(self->forward, set);
    }
    case TRANS_IMAGE_FORWARD_STATE_INPUT:
        return ClusterList_get_image_state_input(self->forward, set);
    case TRANS_IMAGE_BACKWARD_STATE:
        return ClusterList_get_image_state(self->backward, set);
    case TRANS_IMAGE_BACKWARD_STATE_INPUT:
        return ClusterList_get_image_state_input(self->backward, set);
    default:
        impossible_kind(self->forward);
    }
}

// Images over k go to the lists for every kind; the split is not consulted here.
bdd_ptr clustered_k_image(void* transition, bdd_ptr set, int k, int kind) {
    ClusteredTransition* self = clustered(transition);
    switch (kind) {
    case TRANS_IMAGE_FORWARD_STATE:
        return ClusterList_get_k_image_state(self->forward, set, k);
    case TRANS_IMAGE_FORWARD_STATE_INPUT:
        return ClusterList_get_k_image_state_input(self->forward, set, k);
    case TRANS_IMAGE_BACKWARD_STATE:
        return ClusterList_get_k_image_state(self->backward, set, k);
    case TRANS_IMAGE_BACKWARD_STATE_INPUT:
        return ClusterList_get_k_image_state_input(self->backward, set, k);
    default:
        impossible_kind(self->forward);
    }
}

// The forward list is enough, since the two lists differ in grouping and schedule but stand for
// the same relation.
bdd_ptr clustered_monolithic(void* transition) {
    return ClusterList_get_monolithic_bdd(clustered(transition)->forward);
}

ClusterList_ptr clustered_clusterlist(void* transition) {
    // The caller gets a copy it can change or destroy while the relation keeps its own list.
    return ClusterList_copy(clustered(transition)->forward);
}

// Both structures are read as ClusteredTransition. Each direction is multiplied with its
// counterpart, so the two lists go on standing for one and the same relation.
void clustered_product(void* transition, void* other) {
    // The split describes the relation as it was before the product, so keeping it would give
    // images that ignore the other relation. It is not rebuilt here: forward images use the list
    // until BddTrans_split_by_inputs is called again.
    drop_partition(clustered(transition));
    ClusterList_apply_synchronous_product(clustered(transition)->forward,
                                          clustered(other)->forward);
    ClusterList_apply_synchronous_product(clustered(transition)->backward,
                                          clustered(other)->backward);
}

void clustered_print(void* transition, FILE* file) {
    std::fprintf(file, "Forward Partitioning Schedule BDD cluster size (#nodes):\n");
    ClusterList_print_short_info(clustered(transition)->forward, file);
    std::fprintf(file, "Backward Partitioning Schedule BDD cluster size (#nodes):\n");
    ClusterList_print_short_info(clustered(transition)->backward, file);
}

// The record itself is freed last, because the destroy function and the transition pointer are
// read from it.
void bdd_trans_finalize(Object_ptr object, void* arg) {
    (void)arg;
    BddTrans_ptr self = BDD_TRANS(object);
    generic_trans_deinit(GENERIC_TRANS(self));
    self->destroy(self->transition);
    MMfree(self);
}

// The parent part is filled by generic_trans_copy_aux and the rest field by field. A field added
// to BddTrans must be added here as well, or it will not reach the copy.
Object_ptr bdd_trans_copy(const Object_ptr object) {
    BddTrans_ptr self = BDD_TRANS(object);
    auto copy = (BddTrans_ptr)MMalloc(sizeof(BddTrans));
    generic_trans_copy_aux(GENERIC_TRANS(self), GENERIC_TRANS(copy));
    copy->transition = self->copy(self->transition);
    copy->copy = self->copy;
    copy->destroy = self->destroy;
    copy->compute_image = self->compute_image;
    copy->compute_k_image = self->compute_k_image;
    copy->get_monolithic_bdd = self->get_monolithic_bdd;
    copy->get_clusterlist = self->get_clusterlist;
    copy->synchronous_product = self->synchronous_product;
    copy->print_short_info = self->print_short_info;
    return OBJECT(copy);
}

} // namespace

// The function pointers are stored without a check and later called without one, so each operation
// that will be used needs a real function. Note that get_clusterlist is the last parameter,
// although it is not the last field.
BddTrans_ptr BddTrans_generic_create(BrannocEnv_ptr env, TransType type, void* transition,
                                     BddTransCopyFun copy, BddTransDestroyFun destroy,
                                     BddTransComputeImageFun compute_image,
                                     BddTransComputeKImageFun compute_k_image,
                                     BddTransGetMonolithicBddFun get_monolithic_bdd,
                                     BddTransSynchronousProductFun synchronous_product,
                                     BddTransPrintShortInfoFun print_short_info,
                                     BddTransGetClusterListFun get_clusterlist) {
    auto self = (BddTrans_ptr)MMalloc(sizeof(BddTrans));
    generic_trans_init(GENERIC_TRANS(self), env, type);
    self->transition = transition;
    self->copy = copy;
    self->destroy = destroy;
    self->compute_image = compute_image;
    self->compute_k_image = compute_k_image;
    self->get_monolithic_bdd = get_monolithic_bdd;
    self->get_clusterlist = get_clusterlist;
    self->synchronous_product = synchronous_product;
    self->print_short_info = print_short_info;
    // These must follow generic_trans_init, which installs hooks for a plain GenericTrans. With
    // those left in place, destroying the relation would leak its transition structure, and
    // copying it would allocate too small a record.
    OBJECT(self)->finalize = bdd_trans_finalize;
    OBJECT(self)->copy = bdd_trans_copy;
    return self;
}

BddTrans_ptr BddTrans_create(DDMgr_ptr dd, const ClusterList_ptr clusters, bdd_ptr state_vars_cube,
                             bdd_ptr input_vars_cube, bdd_ptr next_state_vars_cube, TransType type,
                             const ClusterOptions_ptr options) {
    // With these three types accepted, the default branch of the switch below stands for
    // TRANS_TYPE_MONOLITHIC.
    if (type != TRANS_TYPE_THRESHOLD && type != TRANS_TYPE_IWLS95CP &&
        type != TRANS_TYPE_MONOLITHIC) {
        error_unreachable_code();
    }
    auto transition = (ClusteredTransition*)MMalloc(sizeof(ClusteredTransition));
    // The relation starts without a split. The null matters, since drop_partition and the image
    // functions test this pointer before using it.
    transition->by_inputs = nullptr;
    switch (type) {
    case TRANS_TYPE_THRESHOLD:
        transition->forward = ClusterList_apply_threshold(clusters, options);
        // Grouping by threshold takes no variable cubes and so does not depend on the direction.
        // One result serves both, but it has to be copied, as each list gets its own schedule and
        // is destroyed separately.
        transition->backward = ClusterList_copy(transition->forward);
        break;
    case TRANS_TYPE_IWLS95CP:
        transition->forward = ClusterList_apply_iwls95_partition(
            clusters, state_vars_cube, input_vars_cube, next_state_vars_cube, options);
        // The state and next-state cubes trade places for the backward direction, so the partition
        // is computed a second time instead of being copied from the forward list.
        transition->backward = ClusterList_apply_iwls95_partition(
            clusters, next_state_vars_cube, input_vars_cube, state_vars_cube, options);
        break;
    default:
        transition->forward = ClusterList_apply_monolithic(clusters);
        transition->backward = ClusterList_copy(transition->forward);
        break;
    }
    // The cubes name the variables that an image in that direction removes: state and input
    // variables going forward, next-state and input variables going backward. Exchanging them
    // would schedule each list for the wrong direction.
    ClusterList_build_schedule(transition->forward, state_vars_cube, input_vars_cube);
    ClusterList_build_schedule(transition->backward, next_state_vars_cube, input_vars_cube);
    return BddTrans_generic_create(EnvObject_get_environment(ENV_OBJECT(dd)), type, transition,
                                   clustered_copy, clustered_destroy, clustered_image,
                                   clustered_k_image, clustered_monolithic, clustered_product,
                                   clustered_print, clustered_clusterlist);
}

void BddTrans_split_by_inputs(BddTrans_ptr self, const ClusterList_ptr conjuncts,
                              bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                              const bdd_ptr* stay_relations, int stay_count, const int* next_index,
                              int size) {
    // Another structure may have any layout, so it must not be cast to ClusteredTransition. The
    // call then has no effect and reports nothing.
    if (self->compute_image != clustered_image) {
        return;
    }
    ClusteredTransition* transition = clustered(self->transition);
    // An earlier split is released first, so calling this again replaces it.
    drop_partition(transition);
    transition->by_inputs = InputPartition_create(ClusterList_get_dd_manager(transition->forward),
                                                  conjuncts, state_vars_cube, input_vars_cube,
                                                  stay_relations, stay_count, next_index, size);
}

void BddTrans_destroy(BddTrans_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

BddTrans_ptr BddTrans_copy(const BddTrans_ptr self) {
    return BDD_TRANS(Object_copy(OBJECT(self)));
}

bdd_ptr BddTrans_get_forward_image_state(const BddTrans_ptr self, bdd_ptr states) {
    return self->compute_image(self->transition, states, TRANS_IMAGE_FORWARD_STATE);
}

namespace {

// The split by inputs of a clustered relation for images the lists would not log; NULL otherwise.
InputPartition_ptr quiet_partition(const BddTrans_ptr self, bool forward) {
    if (self->compute_image != clustered_image) {
        return nullptr;
    }
    ClusteredTransition* transition = clustered(self->transition);
    ClusterList_ptr list = forward ? transition->forward : transition->backward;
    if (transition->by_inputs == nullptr || cluster_list_verbose_gt(list, 5)) {
        return nullptr;
    }
    return transition->by_inputs;
}

} // namespace

// On null, the caller has to rename the set to next-state variables and use
// BddTrans_get_backward_image_state instead.
bdd_ptr BddTrans_get_backward_image_state_current(const BddTrans_ptr self, bdd_ptr states) {
    InputPartition_ptr partition = quiet_partition(self, false);
    return partition != nullptr ? InputPartition_get_backward_image_state_current(partition, states)
                                : nullptr;
}

bdd_ptr BddTrans_get_backward_image_state_input_current(const BddTrans_ptr self, bdd_ptr states) {
    InputPartition_ptr partition = quiet_partition(self, false);
    return partition != nullptr
               ? InputPartition_get_backward_image_state_input_current(partition, states)
               : nullptr;
}

// On null, the caller can use BddTrans_get_forward_image_state, but that image is over next-state
// variables and has to be renamed to match this one.
bdd_ptr BddTrans_get_forward_image_state_current(const BddTrans_ptr self, bdd_ptr states) {
    InputPartition_ptr partition = quiet_partition(self, true);
    return partition != nullptr ? InputPartition_get_image_state_current(partition, states)
                                : nullptr;
}

bdd_ptr BddTrans_get_forward_image_state_input(const BddTrans_ptr self, bdd_ptr states) {
    return self->compute_image(self->transition, states, TRANS_IMAGE_FORWARD_STATE_INPUT);
}

// The set must be over next-state variables here, unlike the one given to
// BddTrans_get_backward_image_state_current.
bdd_ptr BddTrans_get_backward_image_state(const BddTrans_ptr self, bdd_ptr states) {
    return self->compute_image(self->transition, states, TRANS_IMAGE_BACKWARD_STATE);
}

bdd_ptr BddTrans_get_backward_image_state_input(const BddTrans_ptr self, bdd_ptr states) {
    return self->compute_image(self->transition, states, TRANS_IMAGE_BACKWARD_STATE_INPUT);
}

// This and the three functions after it pass k on unchecked, so its accepted range is up to the
// structure's own function.
bdd_ptr BddTrans_get_k_forward_image_state(const BddTrans_ptr self, bdd_ptr states, int k) {
    return self->compute_k_image(self->transition, states, k, TRANS_IMAGE_FORWARD_STATE);
}

bdd_ptr BddTrans_get_k_forward_image_state_input(const BddTrans_ptr self, bdd_ptr states, int k) {
    return self->compute_k_image(self->transition, states, k, TRANS_IMAGE_FORWARD_STATE_INPUT);
}

bdd_ptr BddTrans_get_k_backward_image_state(const BddTrans_ptr self, bdd_ptr states, int k) {
    return self->compute_k_image(self->transition, states, k, TRANS_IMAGE_BACKWARD_STATE);
}

bdd_ptr BddTrans_get_k_backward_image_state_input(const BddTrans_ptr self, bdd_ptr states, int k) {
    return self->compute_k_image(self->transition, states, k, TRANS_IMAGE_BACKWARD_STATE_INPUT);
}

bdd_ptr BddTrans_get_monolithic_bdd(const BddTrans_ptr self) {
    return self->get_monolithic_bdd(self->transition);
}

// For a relation made by BddTrans_create this is a copy of the forward list, so changes to it do
// not affect later images.
ClusterList_ptr BddTrans_get_clusterlist(const BddTrans_ptr self) {
    return self->get_clusterlist(self->transition);
}

// The other relation's structure is handed to this relation's function, and the types are not
// compared. Both relations must therefore use the same kind of structure, for example both made by
// BddTrans_create.
void BddTrans_apply_synchronous_product(BddTrans_ptr self, const BddTrans_ptr other) {
    self->synchronous_product(self->transition, other->transition);
}

void BddTrans_print_short_info(const BddTrans_ptr self, FILE* file) {
    self->print_short_info(self->transition, file);
}

/*
 * Records how far the build of a model has come, as one integer flag for each stage. A stage's
 * code marks its flag through a setter, and later code asks the getter whether the stage has been
 * done. Setters store 1 and may be repeated without effect; only read_model, bmc_init and
 * bmc_setup can also be put back to 0 on a live record. No order between stages is enforced here,
 * so that remains the callers' duty.
 */
#include "core/compile/cmp_struct.h"

#include "quarl/mm.h"

#include <cstdint>

// Defined here and not in the header, so other code has to go through the accessors.
struct cmp_struct {
    int32_t read_model;
    int32_t hrc_built;
    int32_t flatten_hrc;
    int32_t encode_variables;
    int32_t process_selector;
    int32_t build_frames;
    int32_t build_model;
    int32_t build_flat_model;
    int32_t build_bool_model;
    int32_t bmc_init;
    int32_t bmc_setup;
    int32_t fairness;
    int32_t coi;
};

// Null until a record is installed. The accessors dereference their argument untested, so a record
// must be in place before they are called with cmps.
cmp_struct_ptr cmps = nullptr;

cmp_struct_ptr cmp_struct_init(void) {
    // The assignment of a value-initialised record below clears the flags, whatever the allocated
    // memory held.
    auto cmp = (cmp_struct_ptr)MMalloc(sizeof(struct cmp_struct));
    *cmp = cmp_struct{};
    return cmp;
}

// Frees the record but leaves cmps as it is: a caller that passes cmps must then install another
// pointer or null.
void cmp_struct_quit(cmp_struct_ptr cmp) {
    if (cmp != nullptr) {
        MMfree(cmp);
    }
}

int cmp_struct_get_read_model(cmp_struct_ptr cmp) {
    return cmp->read_model;
}

void cmp_struct_set_read_model(cmp_struct_ptr cmp) {
    cmp->read_model = 1;
}

void cmp_struct_unset_read_model(cmp_struct_ptr cmp) {
    cmp->read_model = 0;
}

int cmp_struct_get_hrc_built(cmp_struct_ptr cmp) {
    return cmp->hrc_built;
}

void cmp_struct_set_hrc_built(cmp_struct_ptr cmp) {
    cmp->hrc_built = 1;
}

int cmp_struct_get_flatten_hrc(cmp_struct_ptr cmp) {
    return cmp->flatten_hrc;
}

void cmp_struct_set_flatten_hrc(cmp_struct_ptr cmp) {
    cmp->flatten_hrc = 1;
}

int cmp_struct_get_encode_variables(cmp_struct_ptr cmp) {
    return cmp->encode_variables;
}

void cmp_struct_set_encode_variables(cmp_struct_ptr cmp) {
    cmp->encode_variables = 1;
}

int cmp_struct_get_process_selector(cmp_struct_ptr cmp) {
    return cmp->process_selector;
}

void cmp_struct_set_process_selector(cmp_struct_ptr cmp) {
    cmp->process_selector = 1;
}

int cmp_struct_get_build_frames(cmp_struct_ptr cmp) {
    return cmp->build_frames;
}

void cmp_struct_set_build_frames(cmp_struct_ptr cmp) {
    cmp->build_frames = 1;
}

int cmp_struct_get_build_model(cmp_struct_ptr cmp) {
    return cmp->build_model;
}

void cmp_struct_set_build_model(cmp_struct_ptr cmp) {
    cmp->build_model = 1;
}

int cmp_struct_get_build_flat_model(cmp_struct_ptr cmp) {
    return cmp->build_flat_model;
}

void cmp_struct_set_build_flat_model(cmp_struct_ptr cmp) {
    cmp->build_flat_model = 1;
}

int cmp_struct_get_build_bool_model(cmp_struct_ptr cmp) {
    return cmp->build_bool_model;
}

void cmp_struct_set_build_bool_model(cmp_struct_ptr cmp) {
    cmp->build_bool_model = 1;
}

int cmp_struct_get_bmc_init(cmp_struct_ptr cmp) {
    return cmp->bmc_init;
}

void cmp_struct_set_bmc_init(cmp_struct_ptr cmp) {
    cmp->bmc_init = 1;
}

void cmp_struct_unset_bmc_init(cmp_struct_ptr cmp) {
    cmp->bmc_init = 0;
}

int cmp_struct_get_bmc_setup(cmp_struct_ptr cmp) {
    return cmp->bmc_setup;
}

void cmp_struct_set_bmc_setup(cmp_struct_ptr cmp) {
    cmp->bmc_setup = 1;
}

void cmp_struct_unset_bmc_setup(cmp_struct_ptr cmp) {
    cmp->bmc_setup = 0;
}

int cmp_struct_get_fairness(cmp_struct_ptr cmp) {
    return cmp->fairness;
}

void cmp_struct_set_fairness(cmp_struct_ptr cmp) {
    cmp->fairness = 1;
}

int cmp_struct_get_coi(cmp_struct_ptr cmp) {
    return cmp->coi;
}

void cmp_struct_set_coi(cmp_struct_ptr cmp) {
    cmp->coi = 1;
}

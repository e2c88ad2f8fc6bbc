#ifndef CORE_COMPILE_CMP_STRUCT_H
#define CORE_COMPILE_CMP_STRUCT_H

// How far the model of the current environment has been built: one record for the process,
// reached through cmps. Compile_init installs a fresh record and Compile_quit frees it; an
// environment of its own (the abstraction manager's) saves and restores the pointer around them.

typedef struct cmp_struct* cmp_struct_ptr;

extern cmp_struct_ptr cmps;

// A zeroed record.
cmp_struct_ptr cmp_struct_init(void);
// Ignores null.
void cmp_struct_quit(cmp_struct_ptr cmp);

int cmp_struct_get_read_model(cmp_struct_ptr cmp);
void cmp_struct_set_read_model(cmp_struct_ptr cmp);
void cmp_struct_unset_read_model(cmp_struct_ptr cmp);
int cmp_struct_get_hrc_built(cmp_struct_ptr cmp);
void cmp_struct_set_hrc_built(cmp_struct_ptr cmp);
int cmp_struct_get_flatten_hrc(cmp_struct_ptr cmp);
void cmp_struct_set_flatten_hrc(cmp_struct_ptr cmp);
int cmp_struct_get_encode_variables(cmp_struct_ptr cmp);
void cmp_struct_set_encode_variables(cmp_struct_ptr cmp);
int cmp_struct_get_process_selector(cmp_struct_ptr cmp);
void cmp_struct_set_process_selector(cmp_struct_ptr cmp);
int cmp_struct_get_build_frames(cmp_struct_ptr cmp);
void cmp_struct_set_build_frames(cmp_struct_ptr cmp);
int cmp_struct_get_build_model(cmp_struct_ptr cmp);
void cmp_struct_set_build_model(cmp_struct_ptr cmp);
int cmp_struct_get_build_flat_model(cmp_struct_ptr cmp);
void cmp_struct_set_build_flat_model(cmp_struct_ptr cmp);
int cmp_struct_get_build_bool_model(cmp_struct_ptr cmp);
void cmp_struct_set_build_bool_model(cmp_struct_ptr cmp);
int cmp_struct_get_bmc_init(cmp_struct_ptr cmp);
void cmp_struct_set_bmc_init(cmp_struct_ptr cmp);
void cmp_struct_unset_bmc_init(cmp_struct_ptr cmp);
int cmp_struct_get_bmc_setup(cmp_struct_ptr cmp);
void cmp_struct_set_bmc_setup(cmp_struct_ptr cmp);
void cmp_struct_unset_bmc_setup(cmp_struct_ptr cmp);
int cmp_struct_get_fairness(cmp_struct_ptr cmp);
void cmp_struct_set_fairness(cmp_struct_ptr cmp);
int cmp_struct_get_coi(cmp_struct_ptr cmp);
void cmp_struct_set_coi(cmp_struct_ptr cmp);

#endif

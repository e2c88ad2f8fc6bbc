#ifndef CORE_SIMULATE_SIMULATETRANSSET_H
#define CORE_SIMULATE_SIMULATETRANSSET_H

// The candidate transitions offered for a choice: each next state of a set, with the inputs
// that lead to it from the starting state (none without a starting state). Choices are
// numbered over the pairs: a state with k inputs takes k consecutive numbers, one without
// inputs one.

#include "core/utils/handles.h"
#include "core/utils/output_stream.h"

typedef struct SimulateTransSet_TAG* SimulateTransSet_ptr;

// from_state may be null (choosing an initial state). Sets whose counts an int cannot hold are
// refused with a library error.
SimulateTransSet_ptr SimulateTransSet_create(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from_state,
                                             bdd_ptr next_states, double next_states_count);
void SimulateTransSet_destroy(SimulateTransSet_ptr self);

// New references, or null.
bdd_ptr SimulateTransSet_get_from_state(const SimulateTransSet_ptr self);
int SimulateTransSet_get_next_state_num(const SimulateTransSet_ptr self);
bdd_ptr SimulateTransSet_get_next_state(const SimulateTransSet_ptr self, int state_index);
int SimulateTransSet_get_inputs_num_at_state(const SimulateTransSet_ptr self, int state_index);
bdd_ptr SimulateTransSet_get_input_at_state(const SimulateTransSet_ptr self, int state_index,
                                            int input_index);
// The pair numbered by the choice index; *input is null for a state without inputs.
void SimulateTransSet_get_state_input_at(const SimulateTransSet_ptr self, int index, bdd_ptr* state,
                                         bdd_ptr* input);
void SimulateTransSet_get_state_input_rand(const SimulateTransSet_ptr self, bdd_ptr* state,
                                           bdd_ptr* input);
void SimulateTransSet_get_state_input_det(const SimulateTransSet_ptr self, bdd_ptr* state,
                                          bdd_ptr* input);
// The highest choice index, -1 when there is no next state.
int SimulateTransSet_print(const SimulateTransSet_ptr self, bool changes_only, OStream_ptr stream);

#endif

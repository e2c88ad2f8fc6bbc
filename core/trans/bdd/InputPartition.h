#ifndef CORE_TRANS_BDD_INPUTPARTITION_H
#define CORE_TRANS_BDD_INPUTPARTITION_H

// A transition relation split by the values of its input variables. Under one value of the
// inputs most conjuncts of a relation often only keep their variable (next(v) = v); such a
// variable needs no quantification and no renaming, and the image under that value touches only
// the variables it changes. The forward image is the disjunction of these images over the
// values, taken in one walk down the set in which each value's image is made at the highest
// node at or below the topmost variable it touches; backward images go the same way, each value
// renaming to next-state bits only the variables it changes. What a walk finds of a set is kept
// for the walks that follow while they meet the set and the order stays. The split is made on
// first use and only for relations whose inputs select among few small changes (a scheduler
// choosing the component that moves); for other relations, and for sets that name next-state
// variables or the split inputs, the image is left to the cluster lists.
//
// A variable whose encoding gives a value several codes keeps its value, not its code: its stay
// relation next(v) = v relates all codes of a value. The split then needs the set closed under
// codes of one value and conjuncts that read only values of the variables they do not change;
// the first is tested at every image, the second once.

#include "core/dd/dd.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/utils/handles.h"

typedef struct InputPartition_TAG* InputPartition_ptr;

// The conjuncts of the relation (the list stays the caller's), the state and input cubes, the
// stay relation next(v) = v of every state variable v (over its current and next bits), and for
// every variable index below size the index of its next-state variable (-1 for others).
InputPartition_ptr InputPartition_create(DDMgr_ptr dd, const ClusterList_ptr conjuncts,
                                         bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                         const bdd_ptr* stay_relations, int stay_count,
                                         const int* next_index, int size);
void InputPartition_destroy(InputPartition_ptr self);
InputPartition_ptr InputPartition_copy(const InputPartition_ptr self);

// The image of kind 0 of the set (state and input variables removed, over the next-state
// variables), referenced; NULL when the partition does not serve the relation or the set.
bdd_ptr InputPartition_get_image_state(InputPartition_ptr self, bdd_ptr states);
// The same image over the current-state variables, as it is computed; NULL likewise.
bdd_ptr InputPartition_get_image_state_current(InputPartition_ptr self, bdd_ptr states);
// The backward images of a set over current-state variables, as if renamed to next-state ones:
// the states with a successor in the set (kind 2), or those states with the inputs that lead
// there (kind 3), referenced; NULL when the partition does not serve the relation or the set, or
// when the set names inputs.
bdd_ptr InputPartition_get_backward_image_state_current(InputPartition_ptr self, bdd_ptr states);
bdd_ptr InputPartition_get_backward_image_state_input_current(InputPartition_ptr self,
                                                              bdd_ptr states);

#endif

#ifndef CORE_FSM_BDD_FAIRNESSLIST_H
#define CORE_FSM_BDD_FAIRNESSLIST_H

// The fairness constraints of a BDD machine: justice lists of sets p (visited infinitely often)
// and compassion lists of pairs (p, q). A list holds its elements as a chain of cells; each new
// element goes to the front, so a list reads in the reverse order of its additions. The list
// holds one reference per BDD; getters give new references.

#include "core/utils/handles.h"

typedef struct FairnessList_TAG* FairnessList_ptr;
typedef FairnessList_ptr JusticeList_ptr;
typedef FairnessList_ptr CompassionList_ptr;
typedef node_ptr FairnessListIterator_ptr;

#define FAIRNESS_LIST(x) ((FairnessList_ptr)(x))

FairnessList_ptr FairnessList_create(DDMgr_ptr dd);
JusticeList_ptr JusticeList_create(DDMgr_ptr dd);
CompassionList_ptr CompassionList_create(DDMgr_ptr dd);
void FairnessList_destroy(FairnessList_ptr self);
// A list with copies of the elements and new references.
FairnessList_ptr FairnessList_copy(const FairnessList_ptr self);

bool FairnessList_is_empty(const FairnessList_ptr self);
FairnessListIterator_ptr FairnessList_begin(const FairnessList_ptr self);
bool FairnessListIterator_is_end(const FairnessListIterator_ptr iter);
// Null stays null.
FairnessListIterator_ptr FairnessListIterator_next(const FairnessListIterator_ptr iter);

void JusticeList_append_p(JusticeList_ptr self, bdd_ptr p);
bdd_ptr JusticeList_get_p(const JusticeList_ptr self, const FairnessListIterator_ptr iter);
// Adds every element of the other list, in that list's order.
void JusticeList_apply_synchronous_product(JusticeList_ptr self, const JusticeList_ptr other);

void CompassionList_append_p_q(CompassionList_ptr self, bdd_ptr p, bdd_ptr q);
bdd_ptr CompassionList_get_p(const CompassionList_ptr self, const FairnessListIterator_ptr iter);
bdd_ptr CompassionList_get_q(const CompassionList_ptr self, const FairnessListIterator_ptr iter);
void CompassionList_apply_synchronous_product(CompassionList_ptr self,
                                              const CompassionList_ptr other);

#endif

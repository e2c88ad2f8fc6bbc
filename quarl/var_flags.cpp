// Per-variable flags used by reordering. A flag lives in the subtable of the
// variable's current level, so it moves with the variable.
#include "quarl/quarl_int.h"

namespace {

// Values of var_type. They share one field, so a variable has one type at a time and setting
// another replaces it.
const int VAR_PRIMARY_INPUT = 0;
const int VAR_PRESENT_STATE = 1;
const int VAR_NEXT_STATE = 2;

// Values of var_to_be_grouped. The first two are soft and give way to any setter; the last two are
// changed only by the hard-group and ungroup setters.
const int GROUPING_NONE = 0;
const int GROUPING_TO_BE_GROUPED = 1;
const int GROUPING_HARD_GROUP = 2;
const int GROUPING_TO_BE_UNGROUPED = 3;

// Goes from index to subtable through perm, the current order. Call it anew for each access: after
// a reordering, a kept pointer may belong to another variable. An index outside 0 to size - 1
// gives null, which the callers turn into 0 or -1.
UniqueSubtable* levelOf(DecisionDiagramManager* manager, int index) {
    if (index < 0 || index >= manager->size) {
        return nullptr;
    }
    return &manager->subtables[manager->perm[index]];
}

int setVarType(DecisionDiagramManager* manager, int index, int type) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    subtable->var_type = type;
    return 1;
}

// Three results: 1 for a match, 0 for another type, -1 for a bad index. Since -1 counts as true in
// a condition, compare with 1 where the index may be out of range.
int isVarType(DecisionDiagramManager* manager, int index, int type) {
    UniqueSubtable* subtable = levelOf(manager, index);
    return subtable == nullptr ? -1 : subtable->var_type == type;
}

int isGrouping(DecisionDiagramManager* manager, int index, int value) {
    UniqueSubtable* subtable = levelOf(manager, index);
    return subtable == nullptr ? -1 : subtable->var_to_be_grouped == value;
}

int isSoftGrouping(int value) {
    return value != GROUPING_HARD_GROUP && value != GROUPING_TO_BE_UNGROUPED;
}

} // namespace

int Quarl_bddBindVar(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    subtable->bind_var = 1;
    return 1;
}

int Quarl_bddUnbindVar(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    subtable->bind_var = 0;
    return 1;
}

// A bad index reads as unbound here, whereas the type and grouping queries report -1.
int Quarl_bddVarIsBound(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    return subtable == nullptr ? 0 : subtable->bind_var;
}

int Quarl_bddSetPiVar(DecisionDiagramManager* manager, int index) {
    return setVarType(manager, index, VAR_PRIMARY_INPUT);
}
int Quarl_bddSetPsVar(DecisionDiagramManager* manager, int index) {
    return setVarType(manager, index, VAR_PRESENT_STATE);
}
int Quarl_bddSetNsVar(DecisionDiagramManager* manager, int index) {
    return setVarType(manager, index, VAR_NEXT_STATE);
}
int Quarl_bddIsPiVar(DecisionDiagramManager* manager, int index) {
    return isVarType(manager, index, VAR_PRIMARY_INPUT);
}
int Quarl_bddIsPsVar(DecisionDiagramManager* manager, int index) {
    return isVarType(manager, index, VAR_PRESENT_STATE);
}
int Quarl_bddIsNsVar(DecisionDiagramManager* manager, int index) {
    return isVarType(manager, index, VAR_NEXT_STATE);
}

// Only the record of index changes. To pair 4 with 5 in both directions, call it again with the
// two swapped.
int Quarl_bddSetPairIndex(DecisionDiagramManager* manager, int index, int pairIndex) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    subtable->pair_index = pairIndex;
    return 1;
}

// The -1 for a bad index looks the same as a stored pair index of -1.
int Quarl_bddReadPairIndex(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    return subtable == nullptr ? -1 : subtable->pair_index;
}

// Returns 1 for any valid index, even when a hard group or a pending ungroup request makes it
// leave the value alone. Success therefore doesn't prove that the variable is now marked.
int Quarl_bddSetVarToBeGrouped(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    if (isSoftGrouping(subtable->var_to_be_grouped)) {
        subtable->var_to_be_grouped = GROUPING_TO_BE_GROUPED;
    }
    return 1;
}

// Written without the soft check, so it also replaces a pending ungroup request.
int Quarl_bddSetVarHardGroup(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    subtable->var_to_be_grouped = GROUPING_HARD_GROUP;
    return 1;
}

// Withdraws a soft request only. Through the functions here, a variable once set to hard group or
// to be ungrouped can switch between those two but not return to GROUPING_NONE.
int Quarl_bddResetVarToBeGrouped(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    if (isSoftGrouping(subtable->var_to_be_grouped)) {
        subtable->var_to_be_grouped = GROUPING_NONE;
    }
    return 1;
}

// Not a plain yes or no: a soft request gives 1, a hard group 2, and a bad index -1. A pending
// ungroup request, stored as 3, is reported as 0.
int Quarl_bddIsVarToBeGrouped(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return -1;
    }
    int value = subtable->var_to_be_grouped;
    return value == GROUPING_TO_BE_UNGROUPED ? 0 : value;
}

// Overrides every earlier state, a hard group included.
int Quarl_bddSetVarToBeUngrouped(DecisionDiagramManager* manager, int index) {
    UniqueSubtable* subtable = levelOf(manager, index);
    if (subtable == nullptr) {
        return 0;
    }
    subtable->var_to_be_grouped = GROUPING_TO_BE_UNGROUPED;
    return 1;
}

int Quarl_bddIsVarToBeUngrouped(DecisionDiagramManager* manager, int index) {
    return isGrouping(manager, index, GROUPING_TO_BE_UNGROUPED);
}

int Quarl_bddIsVarHardGroup(DecisionDiagramManager* manager, int index) {
    return isGrouping(manager, index, GROUPING_HARD_GROUP);
}

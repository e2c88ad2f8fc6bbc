#ifndef CORE_ENC_BE_BEENC_H
#define CORE_ENC_BE_BEENC_H

// The Boolean-expression encoding: a client of the Boolean encoding that gives every Boolean
// variable and bit of the committed layers variables of a circuit manager for SAT-based
// checking. With S state, F frozen and I input variables (B = S + F + I, U = 2S + F + I) the
// logical positions are laid out without gaps as
//
//   [0, S) current state, [S, S+F) frozen, [S+F, B) input, [B, U) next state (the k-th belongs
//   to the k-th state variable), then for every time t from 0 to the maximum time T one block
//   U + t*B of the state, frozen and input variables at t.
//
// A frozen variable has one circuit variable at every time. The next-state variable k lies where
// state variable k at time t + 1 lies relative to time t, so untimed expressions move to a time
// by a constant shift. An index is a circuit variable's (physical) index; the positions of the
// variables of earlier commits come first within each segment. Shifted expressions are memoised
// until the layout changes.

#include "core/be/be.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/utils/handles.h"

typedef struct BeEnc_TAG* BeEnc_ptr;

// The symbol table's handled hash under which expressions converted to BEs are memoised (by the
// BMC conversions); an encoding empties it when it goes, since its BEs go with it.
#define BE_ENC_CONVERSION_MEMO_KEY "bcbh"
// The same for the tableaux of bounded model checking.
#define BE_ENC_TABLEAU_MEMO_KEY "btlh"

#define BE_ENC(x) ((BeEnc_ptr)(x))

// Categories of untimed variables, as bits of a mask.
enum BeVarType {
    BE_VAR_TYPE_CURR = 1,
    BE_VAR_TYPE_FROZEN = 2,
    BE_VAR_TYPE_INPUT = 4,
    BE_VAR_TYPE_NEXT = 8,
    BE_VAR_TYPE_ALL = 15,
};

// Layers are committed with BaseEnc_commit_layer, after the Boolean encoding's.
BeEnc_ptr BeEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc);
void BeEnc_destroy(BeEnc_ptr self);

int BeEnc_get_state_vars_num(const BeEnc_ptr self);
int BeEnc_get_frozen_vars_num(const BeEnc_ptr self);
int BeEnc_get_input_vars_num(const BeEnc_ptr self);
// S + F + I.
int BeEnc_get_vars_num(const BeEnc_ptr self);
// -1 until a timed block exists.
int BeEnc_get_max_time(const BeEnc_ptr self);
Be_Manager_ptr BeEnc_get_be_manager(const BeEnc_ptr self);

// Names (a variable, a bit, or NEXT of either for a next-state variable), variables and indices.

// The untimed variable, or null.
be_ptr BeEnc_name_to_untimed(const BeEnc_ptr self, node_ptr name);
// -1 for a name without an untimed variable.
int BeEnc_name_to_index(const BeEnc_ptr self, node_ptr name);
// The name of an untimed variable; null for any other index.
node_ptr BeEnc_index_to_name(const BeEnc_ptr self, int index);
node_ptr BeEnc_var_to_name(const BeEnc_ptr self, be_ptr var);
be_ptr BeEnc_index_to_var(const BeEnc_ptr self, int index);
int BeEnc_var_to_index(const BeEnc_ptr self, be_ptr var);

// Times. The timed blocks are first extended to t (t + 1 for a next-state variable).

// An untimed current, frozen or input variable at time t; a next-state variable gives the state
// variable at time t + 1.
be_ptr BeEnc_index_to_timed(BeEnc_ptr self, int index, int time);
be_ptr BeEnc_var_to_timed(BeEnc_ptr self, be_ptr var, int time);
be_ptr BeEnc_name_to_timed(BeEnc_ptr self, node_ptr name, int time);
// A timed variable's untimed variable, a next-state variable's current-state variable, any other
// index itself.
int BeEnc_index_to_untimed_index(const BeEnc_ptr self, int index);
be_ptr BeEnc_var_to_untimed(const BeEnc_ptr self, be_ptr var);
// -1 for an untimed variable (next state included).
int BeEnc_index_to_time(const BeEnc_ptr self, int index);
be_ptr BeEnc_var_curr_to_next(const BeEnc_ptr self, be_ptr var);
be_ptr BeEnc_var_next_to_curr(const BeEnc_ptr self, be_ptr var);

// Kinds, by logical position.
bool BeEnc_is_index_untimed(const BeEnc_ptr self, int index);
bool BeEnc_is_index_untimed_curr(const BeEnc_ptr self, int index);
bool BeEnc_is_index_untimed_frozen(const BeEnc_ptr self, int index);
bool BeEnc_is_index_untimed_input(const BeEnc_ptr self, int index);
bool BeEnc_is_index_untimed_curr_frozen_input(const BeEnc_ptr self, int index);
bool BeEnc_is_index_untimed_next(const BeEnc_ptr self, int index);
// At every time, since a frozen variable has one index.
bool BeEnc_is_index_frozen_var(const BeEnc_ptr self, int index);
// At every time and, for state variables, in the next-state block too.
bool BeEnc_is_index_state_var(const BeEnc_ptr self, int index);
bool BeEnc_is_index_input_var(const BeEnc_ptr self, int index);

// Iteration over the untimed variables of the categories of a mask (BeVarType bits), in the order
// current, frozen, input, next; -1 ends it.
int BeEnc_get_first_untimed_var_index(const BeEnc_ptr self, int type_mask);
// The index offset positions further in index's category when that category is selected and
// still holds it; otherwise the first variable of the selected categories after index's.
int BeEnc_get_var_index_with_offset(const BeEnc_ptr self, int from_index, int offset,
                                    int type_mask);
int BeEnc_get_next_var_index(const BeEnc_ptr self, int var_index, int type_mask);
bool BeEnc_is_var_index_valid(const BeEnc_ptr self, int var_index);

// Shifting untimed expressions, memoised. Time codes per group (current, frozen, input, next):
// t >= 0 the variables at time t (next state: the state variables at t); -1 current to next
// state, next state unchanged; -2 current unchanged, next state to current; -3 unchanged; -4
// must not occur. Frozen and input variables take only t >= 0, -3 and -4.
be_ptr BeEnc_untimed_expr_to_times(BeEnc_ptr self, be_ptr expr, int ctime, int ftime, int itime,
                                   int ntime);
// At time t, next-state variables at t + 1.
be_ptr BeEnc_untimed_expr_to_timed(BeEnc_ptr self, be_ptr expr, int time);
// Current-state variables become next-state variables; no input or next-state variable may occur.
be_ptr BeEnc_shift_curr_to_next(BeEnc_ptr self, be_ptr expr);
// The conjunction (disjunction) of the expression at every time from from to to; true (false)
// when to < from.
be_ptr BeEnc_untimed_to_timed_and_interval(BeEnc_ptr self, be_ptr expr, int from, int to);
be_ptr BeEnc_untimed_to_timed_or_interval(BeEnc_ptr self, be_ptr expr, int from, int to);

#endif

#ifndef CORE_PROP_PROP_H
#define CORE_PROP_PROP_H

// A property of the model-checking library: a formula of a kind with its verdict, name, index in
// the property database, counterexample trace number, cone of influence and the machines that
// the checkers verify it on. A library class: a subclass overrides the slots of Prop_private.h.

#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/be/BeFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/prop/prop_type.h"
#include "core/set/set.h"
#include "core/utils/handles.h"

#define PROP(x) ((Prop_ptr)(x))

typedef enum Prop_Status : int {
    Prop_NoStatus = 0,
    Prop_Unchecked = 1,
    Prop_True = 2,
    Prop_False = 3,
    Prop_Number = 4,
} Prop_Status;

// Values of the number field besides the computed results.
enum {
    PROP_NUMBER_INFINITE = -1,
    PROP_NUMBER_UNCHECKED = -2,
    PROP_NUMBER_UNDEFINED = -3,
};

// Print methods (option "prop_print_method") and database row formats.
typedef enum PropDb_PrintMethod : int {
    PROPDB_PRINT_METHOD_FORMULA = 0,
    PROPDB_PRINT_METHOD_TRUNCATED = 1,
    PROPDB_PRINT_METHOD_INDEX = 2,
    PROPDB_PRINT_METHOD_NAME = 3,
} PropDb_PrintMethod;

typedef enum PropDb_PrintFmt : int {
    PROPDB_PRINT_FMT_TABULAR = 0,
    PROPDB_PRINT_FMT_XML = 1,
} PropDb_PrintFmt;

// Creation.
Prop_ptr Prop_create(BrannocEnv_ptr env);
// Index -1, status Unchecked.
Prop_ptr Prop_create_partial(BrannocEnv_ptr env, node_ptr formula, PropType type);
// A new set of partial properties, one per element of the node list.
Set_t Prop_set_from_formula_list(BrannocEnv_ptr env, node_ptr list, PropType type);
// Parses the text as a formula of the kind; null after a message on failure.
Prop_ptr Prop_create_from_string(BrannocEnv_ptr env, const char* text, PropType type);
Prop_ptr Prop_copy(const Prop_ptr self);
void Prop_destroy(Prop_ptr self);

// Accessors.
BrannocEnv_ptr Prop_get_environment(const Prop_ptr self);
int Prop_get_index(const Prop_ptr self);
void Prop_set_index(Prop_ptr self, int index);
node_ptr Prop_get_name(const Prop_ptr self);
void Prop_set_name(Prop_ptr self, node_ptr name);
// Newly allocated texts, owned by the caller.
char* Prop_get_name_as_string(const Prop_ptr self);
Prop_Status Prop_get_status(const Prop_ptr self);
void Prop_set_status(Prop_ptr self, Prop_Status status);
int Prop_get_number(const Prop_ptr self);
void Prop_set_number(Prop_ptr self, int number);
void Prop_set_number_infinite(Prop_ptr self);
void Prop_set_number_undefined(Prop_ptr self);
int Prop_get_trace(const Prop_ptr self);
void Prop_set_trace(Prop_ptr self, int trace);
PropType Prop_get_type(const Prop_ptr self);
// The cone is held as a share: copies of the property share one frozen set, and each releases its
// share when it goes. The setter takes over the caller's share of the set.
Set_t Prop_get_cone(const Prop_ptr self);
void Prop_set_cone(Prop_ptr self, Set_t cone);

// Formula forms.
node_ptr Prop_get_expr(const Prop_ptr self);
node_ptr Prop_get_expr_core(const Prop_ptr self);
node_ptr Prop_get_flattened_expr(const Prop_ptr self, SymbTable_ptr symb_table);
node_ptr Prop_get_expr_core_for_coi(const Prop_ptr self);

// Texts: newly allocated ones are owned by the caller.
char* Prop_get_text(const Prop_ptr self);
char* Prop_get_context_text(const Prop_ptr self);
const char* Prop_get_type_as_string(const Prop_ptr self);
const char* Prop_get_status_as_string(const Prop_ptr self);
char* Prop_get_number_as_string(const Prop_ptr self);

// Kinds.
// 0 when the property is of the expected kind, else 1 after a message.
int Prop_check_type(const Prop_ptr self, PropType expected);
bool Prop_is_psl_ltl(const Prop_ptr self);
bool Prop_is_psl_obe(const Prop_ptr self);
bool Prop_needs_rewriting(SymbTable_ptr symb_table, const Prop_ptr self);
// Whether the invariant's value depends on an input or a next value, by its diagram in the
// encoding: such an invariant is checked on the transitions, while one that only mentions them
// (i & !i) is a condition on the states.
bool Prop_invariant_reads_transitions(const Prop_ptr self, BddEnc_ptr enc);

// Printing.
void Prop_print(const Prop_ptr self, OStream_ptr stream, PropDb_PrintMethod method);
void Prop_print_db(const Prop_ptr self, OStream_ptr stream, PropDb_PrintFmt format);

// Verification and conversion.
void Prop_verify(Prop_ptr self);
// A new Invar property of an AG p (CTL) or G p (LTL) property with p propositional, else null.
Prop_ptr Prop_convert_to_invar(Prop_ptr self);

// Machines and cone of influence. The getters answer the machine or null; the setters store a
// copy (the given machine stays the caller's).
SexpFsm_ptr Prop_get_scalar_sexp_fsm(const Prop_ptr self);
BoolSexpFsm_ptr Prop_get_bool_sexp_fsm(const Prop_ptr self);
BddFsm_ptr Prop_get_bdd_fsm(const Prop_ptr self);
BeFsm_ptr Prop_get_be_fsm(const Prop_ptr self);
void Prop_set_scalar_sexp_fsm(Prop_ptr self, SexpFsm_ptr fsm);
void Prop_set_bool_sexp_fsm(Prop_ptr self, BoolSexpFsm_ptr fsm);
void Prop_set_bdd_fsm(Prop_ptr self, BddFsm_ptr fsm);
void Prop_set_be_fsm(Prop_ptr self, BeFsm_ptr fsm);
void Prop_set_environment_fsms(const BrannocEnv_ptr env, Prop_ptr self);
// The symbol table of the BDD, BE or scalar machine's encoding, in that order; null without one.
SymbTable_ptr Prop_get_symb_table(const Prop_ptr self);
// A new set: the variables of the formula and the fairness constraints, closed under the
// dependencies of the hierarchy.
Set_t Prop_compute_cone(const Prop_ptr self, FlatHierarchy_ptr hierarchy, SymbTable_ptr symb_table);
void Prop_apply_coi_for_scalar(const BrannocEnv_ptr env, Prop_ptr self);
void Prop_apply_coi_for_bdd(const BrannocEnv_ptr env, Prop_ptr self);
void Prop_apply_coi_for_bmc(const BrannocEnv_ptr env, Prop_ptr self);
SexpFsm_ptr Prop_compute_ground_sexp_fsm(const BrannocEnv_ptr env, Prop_ptr self);
BddFsm_ptr Prop_compute_ground_bdd_fsm(const BrannocEnv_ptr env, Prop_ptr self);
BeFsm_ptr Prop_compute_ground_be_fsm(const BrannocEnv_ptr env, Prop_ptr self);
void Prop_destroy_coi_for_bmc(Prop_ptr self);

#endif

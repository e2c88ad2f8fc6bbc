#ifndef CORE_PROP_PROP_PRIVATE_H
#define CORE_PROP_PROP_PRIVATE_H

// The record and the init, deinit and slots of Prop, for the package and its subclasses.

#include "core/prop/Prop.h"
#include "core/utils/object_private.h"

#include <string>

typedef node_ptr (*Prop_get_expr_method)(const Prop_ptr self);
typedef const char* (*Prop_get_type_as_string_method)(const Prop_ptr self);
typedef void (*Prop_print_method)(const Prop_ptr self, OStream_ptr stream);
typedef void (*Prop_verify_method)(Prop_ptr self);
typedef Prop_ptr (*Prop_convert_to_invar_method)(Prop_ptr self);
typedef void (*Prop_set_environment_fsms_method)(const BrannocEnv_ptr env, Prop_ptr self);

struct Prop_TAG {
    EnvObject __parent__;

    int index;
    node_ptr prop;
    node_ptr name;
    Set_t cone;
    PropType type;
    Prop_Status status;
    int number;
    int trace;
    SexpFsm_ptr scalar_fsm;
    BoolSexpFsm_ptr bool_fsm;
    BddFsm_ptr bdd_fsm;
    BeFsm_ptr be_fsm;
    // The last core forms computed and the expression each was computed from: a PSL property's
    // conversion walks the whole expansion of its replicators.
    node_ptr core_source;
    node_ptr core;
    node_ptr coi_source;
    node_ptr coi_core;
    // The same for a PSL property's replicator expansion, and the last expression found in the
    // LTL-like fragment (a negative answer may print messages, so only a positive one is kept).
    node_ptr expansion_source;
    node_ptr expansion;
    node_ptr psl_ltl_source;

    Prop_get_expr_method get_expr;
    Prop_get_type_as_string_method get_type_as_string;
    Prop_print_method print;
    Prop_print_method print_truncated;
    Prop_print_method print_db_tabular;
    Prop_print_method print_db_xml;
    Prop_verify_method verify;
    Prop_convert_to_invar_method convert_to_invar;
    Prop_set_environment_fsms_method set_environment_fsms;
};

void prop_init(Prop_ptr self, BrannocEnv_ptr env);

// The PSL expression with its replicators expanded, as PslNode_remove_forall_replicators gives it.
node_ptr prop_get_psl_expansion(const Prop_ptr self);
// Records that the PSL expression of the property lies in the LTL-like fragment.
void prop_set_psl_ltl(Prop_ptr self);
void prop_deinit(Prop_ptr self);

node_ptr prop_get_expr(const Prop_ptr self);
const char* prop_get_type_as_string(const Prop_ptr self);
void prop_print(const Prop_ptr self, OStream_ptr stream);
void prop_print_truncated(const Prop_ptr self, OStream_ptr stream);
void prop_print_db_tabular(const Prop_ptr self, OStream_ptr stream);
void prop_print_db_xml(const Prop_ptr self, OStream_ptr stream);
void prop_verify(Prop_ptr self);
Prop_ptr prop_convert_to_invar(Prop_ptr self);
void prop_set_environment_fsms(const BrannocEnv_ptr env, Prop_ptr self);

// The machine setters: the held machine is destroyed; then a copy of the new one is stored when
// duplicate is set, else the machine itself, which the property then owns.
void prop_set_scalar_sexp_fsm(Prop_ptr self, SexpFsm_ptr fsm, bool duplicate);
void prop_set_bool_sexp_fsm(Prop_ptr self, BoolSexpFsm_ptr fsm, bool duplicate);
void prop_set_bdd_fsm(Prop_ptr self, BddFsm_ptr fsm, bool duplicate);
void prop_set_be_fsm(Prop_ptr self, BeFsm_ptr fsm, bool duplicate);

// Reads the text as a formula of the kind (for PSL a PSL context node around it); false when the
// reader rejects it or gives nothing.
bool prop_parse_formula(BrannocEnv_ptr env, const char* text, PropType type, node_ptr* formula);

// The determinisation layer of the SAT-based cone: "determ_" and the index with at least three
// digits, as long as the index needs.
std::string prop_coi_layer_name(const Prop_ptr self);

#endif

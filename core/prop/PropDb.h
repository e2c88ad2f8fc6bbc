#ifndef CORE_PROP_PROPDB_H
#define CORE_PROP_PROPDB_H

// The database of a model's properties, in the order they were added: a property's index is its
// position. A library class; the package keeps one per environment under "+/_prop_db".

#include "core/compile/FlatHierarchy.h"
#include "core/prop/Prop.h"
#include "core/set/set.h"
#include "core/utils/handles.h"
#include "core/utils/list.h"

#include <cstdio>

#define PROP_DB(x) ((PropDb_ptr)(x))

PropDb_ptr PropDb_create(BrannocEnv_ptr env);
void PropDb_destroy(PropDb_ptr self);
// Destroys the stored properties; the database is empty and tabular afterwards.
void PropDb_clean(PropDb_ptr self);

// Adding. PropDb_add: 0, or 1 when the array cannot grow; an index of -1 becomes the size.
int PropDb_add(PropDb_ptr self, Prop_ptr prop);
// The new index, or -1 after a message when the property is not well typed or cannot be added.
int PropDb_prop_create_and_add(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr formula,
                               PropType type);
// Enters the pairs (formula, name) of the lists (CTL, COMPUTE, LTL, PSL, invariant) in this
// order: 0 when every one was entered; the first failure stops with 1.
int PropDb_fill(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr ctl, node_ptr compute,
                node_ptr ltl, node_ptr psl, node_ptr invar);
int PropDb_prop_parse_and_add(PropDb_ptr self, SymbTable_ptr symb_table, const char* text,
                              PropType type, node_ptr name);

// Lookup; indices are -1 for none.
int PropDb_get_size(const PropDb_ptr self);
Prop_ptr PropDb_get_prop_at_index(const PropDb_ptr self, int index);
Prop_ptr PropDb_get_last(const PropDb_ptr self);
// A new list of the properties of the kind, in database order.
lsList PropDb_get_props_of_type(const PropDb_ptr self, PropType type);
// A new set of the properties named by "i", "a-b" pieces separated by "," or ":"; errors go
// through the error manager.
Set_t PropDb_get_props_at_indices(const PropDb_ptr self, ErrorMgr_ptr errmgr, const char* indices);
int PropDb_get_prop_name_index(const PropDb_ptr self, node_ptr name);
int PropDb_prop_parse_name(const PropDb_ptr self, const char* text);
int PropDb_get_prop_index_from_string(const PropDb_ptr self, const char* text);
// The property whose trace number is the trace index plus one.
int PropDb_get_prop_index_from_trace_index(const PropDb_ptr self, int trace_index);
bool PropDb_is_prop_registered(PropDb_ptr self, Prop_ptr prop);

// Printing.
PropDb_PrintFmt PropDb_get_print_fmt(const PropDb_ptr self);
// Returns the previous format.
PropDb_PrintFmt PropDb_set_print_fmt(const PropDb_ptr self, PropDb_PrintFmt new_fmt);
void PropDb_print_list_header(const PropDb_ptr self, OStream_ptr stream);
void PropDb_print_list_footer(const PropDb_ptr self, OStream_ptr stream);
// 0, or 1 when there is no property at the index.
int PropDb_print_prop_at_index(const PropDb_ptr self, OStream_ptr stream, int index);
void PropDb_print_all(const PropDb_ptr self, OStream_ptr stream);
void PropDb_print_all_type(const PropDb_ptr self, OStream_ptr stream, PropType type);
void PropDb_print_all_status(const PropDb_ptr self, OStream_ptr stream, Prop_Status status);
// Status NoStatus matches every status, kind NoType every kind.
void PropDb_print_all_status_type(const PropDb_ptr self, OStream_ptr stream, Prop_Status status,
                                  PropType type);
int PropDb_show_property(const PropDb_ptr self, bool print_props_num, PropDb_PrintFmt fmt,
                         PropType type, Prop_Status status, int prop_no, FILE* outstream);

// Verification.
void PropDb_verify_prop_at_index(const PropDb_ptr self, int index);
void PropDb_verify_all(const PropDb_ptr self);
// Returns the database size.
int PropDb_verify_all_type(const PropDb_ptr self, PropType type);
void PropDb_verify_all_type_wrapper(const PropDb_ptr self, PropType type);
void PropDb_ordered_verify_all(const PropDb_ptr self, FlatHierarchy_ptr hierarchy);
void PropDb_ordered_verify_all_type(const PropDb_ptr self, FlatHierarchy_ptr hierarchy,
                                    PropType type);
// 0 on success, 1 when parsing, adding or verifying failed.
int PropDb_check_property(const PropDb_ptr self, PropType type, const char* formula, int index);

// Ordering by cone of influence. A new list of pairs (property, its new cone) in ascending cone
// size, equal sizes in database order; the caller releases pairs and cones.
lsList PropDb_get_ordered_properties(const PropDb_ptr self, FlatHierarchy_ptr hierarchy);
// A new list of the properties of the kind (NoType: all) in cone order.
lsList PropDb_get_ordered_props_of_type(const PropDb_ptr self, FlatHierarchy_ptr hierarchy,
                                        PropType type);
// Cone order with option "use_coi_size_sorting", else database order; a new list.
lsList PropDb_prepare_prop_list(const PropDb_ptr self, PropType type);
// A new list of pairs (cone, set of the properties with that cone), in ascending cone size.
lsList PropDb_get_coi_grouped_properties(const PropDb_ptr self, FlatHierarchy_ptr hierarchy);

#endif

#ifndef CORE_OPT_OPTS_HANDLER_H
#define CORE_OPT_OPTS_HANDLER_H

// The registry of named, typed options of one environment, under "+,_opts_handler". Every
// option keeps its default and current value as text; typed accessors convert through the
// option's check and get functions, and triggers let a package react to (or veto) every set,
// reset and read of an option.

#include "core/utils/handles.h"

#include <cstdio>

// Error value of the typed reads.
#define OPTS_VALUE_ERROR (-9999)
#define OPTS_VALUE_ERROR_PTR ((void*)(long)OPTS_VALUE_ERROR)

enum Option_Type {
    GENERIC_OPTION = 0,
    USER_OPTION = 1,
    INTEGER_OPTION = 2,
    ENUM_OPTION = 3,
    BOOL_OPTION = 4,
};

// What a trigger is told about: the value is the candidate for a set, the value held before a
// reset, the current value for a read.
enum Trigger_Action {
    ACTION_SET = 0,
    ACTION_RESET = 1,
    ACTION_GET = 2,
};

// The argument is the option's enumeration value list when it has one, else its argument.
typedef bool (*Opts_CheckFnType)(OptsHandler_ptr self, const char* value, void* arg);
typedef void* (*Opts_ReturnFnType)(OptsHandler_ptr self, const char* value, void* arg);
// False refuses a set or reset; ignored on a read.
typedef bool (*Opts_TriggerFnType)(OptsHandler_ptr self, const char* name, const char* value,
                                   Trigger_Action action, void* arg);

typedef struct Opts_EnumRec_TAG {
    const char* name;
    int value;
} Opts_EnumRec;

OptsHandler_ptr OptsHandler_create(void);
void OptsHandler_destroy(OptsHandler_ptr self);

// Every register operation returns false, and changes nothing, for a name already registered.
bool OptsHandler_register_option(OptsHandler_ptr self, const char* name, const char* def,
                                 Opts_CheckFnType check, Opts_ReturnFnType get, bool is_public,
                                 Option_Type type, void* arg);
bool OptsHandler_register_generic_option(OptsHandler_ptr self, const char* name, const char* def,
                                         bool is_public);
bool OptsHandler_register_user_option(OptsHandler_ptr self, const char* name, const char* value);
bool OptsHandler_register_enum_option(OptsHandler_ptr self, const char* name, const char* def,
                                      const Opts_EnumRec* values, int num_values, bool is_public);
bool OptsHandler_register_bool_option(OptsHandler_ptr self, const char* name, bool def,
                                      bool is_public);
bool OptsHandler_register_int_option(OptsHandler_ptr self, const char* name, int def,
                                     bool is_public);
bool OptsHandler_unregister_option(OptsHandler_ptr self, const char* name);

bool OptsHandler_is_option_registered(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_option_not_registered(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_option_public(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_generic_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_user_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_int_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_enum_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_bool_option(OptsHandler_ptr self, const char* name);

// A new array of new copies of the value names, in value-list order; the caller frees both.
void OptsHandler_get_enum_option_values(OptsHandler_ptr self, const char* name, char*** values,
                                        int* num_values);
// A list of unshared cons cells of the value names as interned atoms, in registration order.
node_ptr OptsHandler_get_enum_option_values_as_node(OptsHandler_ptr self, BrannocEnv_ptr env,
                                                    const char* name, int* num_values);

bool OptsHandler_set_option_value(OptsHandler_ptr self, const char* name, const char* value);
bool OptsHandler_set_enum_option_value(OptsHandler_ptr self, const char* name, const char* value);
bool OptsHandler_set_int_option_value(OptsHandler_ptr self, const char* name, int value);
// Runs the triggers only: no check, whatever the option's kind.
bool OptsHandler_set_bool_option_value(OptsHandler_ptr self, const char* name, bool value);
bool OptsHandler_reset_option_value(OptsHandler_ptr self, const char* name);

// Reads run every trigger of the option with ACTION_GET and the current value first.
// OPTS_VALUE_ERROR_PTR for an unregistered option, null for a null value.
void* OptsHandler_get_option_value(OptsHandler_ptr self, const char* name);
void* OptsHandler_get_option_default_value(OptsHandler_ptr self, const char* name);
// Owned by the handler until the option is next set, reset or unregistered.
const char* OptsHandler_get_string_option_value(OptsHandler_ptr self, const char* name);
const char* OptsHandler_get_string_option_default_value(OptsHandler_ptr self, const char* name);
// OPTS_VALUE_ERROR for an unregistered option, 0 for a null value.
int OptsHandler_get_enum_option_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_enum_option_default_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_int_option_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_int_option_default_value(OptsHandler_ptr self, const char* name);
// Reading an unregistered option is an internal error: a misspelt name must not read as true.
bool OptsHandler_get_bool_option_value(OptsHandler_ptr self, const char* name);
bool OptsHandler_get_bool_option_default_value(OptsHandler_ptr self, const char* name);
// A new copy of the text, or the new text "NULL" for a null value; null when unregistered.
char* OptsHandler_get_string_representation_option_value(OptsHandler_ptr self, const char* name);
char* OptsHandler_get_string_representation_option_default_value(OptsHandler_ptr self,
                                                                 const char* name);

// Triggers run most recent first.
bool OptsHandler_add_option_trigger(OptsHandler_ptr self, const char* name,
                                    Opts_TriggerFnType trigger, void* arg);
bool OptsHandler_remove_option_trigger(OptsHandler_ptr self, const char* name,
                                       Opts_TriggerFnType trigger);

// One iteration per handler at a time, in the option table's order.
void Opts_Gen_init(OptsHandler_ptr self);
bool Opts_Gen_next(OptsHandler_ptr self, char** name, char** value);
void Opts_Gen_deinit(OptsHandler_ptr self);

// Names and current values sorted by name without regard to case.
void OptsHandler_print_all_options(OptsHandler_ptr self, FILE* file, bool print_private);
// Registers in the target the source's options it lacks, then copies differing values.
void OptsHandler_copy(OptsHandler_ptr src, OptsHandler_ptr dst);
// The "set" (or "unset") command checks of every public option.
void OptsHandler_generate_test(OptsHandler_ptr self, FILE* file, bool is_unset);

#endif

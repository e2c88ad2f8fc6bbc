// The symbol-table package: the environment's table and the memory-shared types.

#include "core/compile/symb_table/symb_table.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"

#include <cstdint>

namespace {

// These strings are the environment keys of the shared types. placeholder_values compares them by
// address, not by text, so code in this package must pass these constants themselves; a copy with
// the same text would not match.
const char* const NO_TYPE = "symb_table_no_type";
const char* const STATEMENT_TYPE = "symb_table_statement_type";
const char* const BOOLEAN_TYPE = "symb_table_boolean_type";
const char* const PURE_SYMBOLIC_ENUM_TYPE = "symb_table_pure_symbol_enum_type";
const char* const INT_SYMBOLIC_ENUM_TYPE = "symb_table_int_sym_enum_type";
const char* const PURE_INT_ENUM_TYPE = "symb_table_pure_int_enum_type";
const char* const INTEGER_TYPE = "symb_table_integer_type";
const char* const REAL_TYPE = "symb_table_real_type";
const char* const CONTINUOUS_TYPE = "symb_table_continuous_type";
const char* const STRING_TYPE = "symb_table_string_type";
const char* const BOOLEAN_SET_TYPE = "symb_table_boolean_set_type";
const char* const INTEGER_SET_TYPE = "symb_table_integer_set_type";
const char* const SYMBOLIC_SET_TYPE = "symb_table_symbolic_set_type";
const char* const INTEGER_SYMBOLIC_SET_TYPE = "symb_table_integer_symbolic_set_type";
const char* const ERROR_TYPE = "symb_table_error_type";

// Keys of the hash tables that hold the parametrised types. A type enters its table on the first
// request for its parameters, unlike the singletons, which exist as soon as SymbTablePkg_init has
// run.
const char* const WORD_TYPES = "symb_table_width_to_word_type_hash";
const char* const WORDARRAY_TYPES = "symb_table_widths_to_wordarray_type_hash";
const char* const ARRAY_TYPES = "symb_table_subtypes";
const char* const INTARRAY_TYPES = "symb_table_intarray_subtypes";

// The singletons in creation order, with their tags.
struct Singleton {
    const char* key;
    SymbTypeKind tag;
};

// Init and quit both walk this table, so a new row is created and destroyed without further code.
// A new row tagged SYMB_TYPE_ENUM also needs a case in placeholder_values, because a key not named
// there gets the list that holds just the number 0.
const Singleton singletons[] = {
    {NO_TYPE, SYMB_TYPE_NONE},
    {STATEMENT_TYPE, SYMB_TYPE_STATEMENT},
    {BOOLEAN_TYPE, SYMB_TYPE_BOOLEAN},
    {PURE_SYMBOLIC_ENUM_TYPE, SYMB_TYPE_ENUM},
    {INT_SYMBOLIC_ENUM_TYPE, SYMB_TYPE_ENUM},
    {PURE_INT_ENUM_TYPE, SYMB_TYPE_ENUM},
    {INTEGER_TYPE, SYMB_TYPE_INTEGER},
    {REAL_TYPE, SYMB_TYPE_REAL},
    {CONTINUOUS_TYPE, SYMB_TYPE_CONTINUOUS},
    {STRING_TYPE, SYMB_TYPE_STRING},
    {BOOLEAN_SET_TYPE, SYMB_TYPE_SET_BOOL},
    {INTEGER_SET_TYPE, SYMB_TYPE_SET_INT},
    {SYMBOLIC_SET_TYPE, SYMB_TYPE_SET_SYMB},
    {INTEGER_SYMBOLIC_SET_TYPE, SYMB_TYPE_SET_INT_SYMB},
    {ERROR_TYPE, SYMB_TYPE_ERROR},
};

// SymbTablePkg_quit keeps these tables in an array of 4 and loops to 4, so adding a family means
// changing that size and that bound too.
const char* const family_keys[] = {WORD_TYPES, WORDARRAY_TYPES, ARRAY_TYPES, INTARRAY_TYPES};

SymbType_ptr get_type(const BrannocEnv_ptr env, const char* key) {
    return SYMB_TYPE(BrannocEnv_get_value(env, key));
}

hash_ptr family(const BrannocEnv_ptr env, const char* key) {
    return (hash_ptr)BrannocEnv_get_value(env, key);
}

NodeMgr_ptr node_manager(const BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

// The placeholder values of the shared enumerations: class 1 an unnamed atom, class 2 that atom
// and the number 0, class 0 the number 0.
node_ptr placeholder_values(BrannocEnv_ptr env, const char* key, node_ptr atom) {
    NodeMgr_ptr nodes = node_manager(env);
    // The zero comes from find_node and is shared through the node manager, so quit frees the list
    // cells around it but not this node.
    node_ptr zero = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(0), nullptr);
    if (key == PURE_SYMBOLIC_ENUM_TYPE) {
        return NodeMgr_cons(nodes, atom, nullptr);
    }
    if (key == INT_SYMBOLIC_ENUM_TYPE) {
        // The atom stands first in both lists that contain it; quit relies on this when it looks
        // for an ATOM at the head of a list.
        return NodeMgr_cons(nodes, atom, NodeMgr_cons(nodes, zero, nullptr));
    }
    return NodeMgr_cons(nodes, zero, nullptr);
}

// Destroys the type but leaves its entry in place, so between this walk and free_assoc the table
// holds dangling values and must not be searched. The key stays untouched: in the word family it
// is a plain integer, not a node.
enum StVisitResult destroy_family_member(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    SymbType_destroy_memory_sharing_type(SYMB_TYPE(value));
    return ST_CONTINUE;
}

// Returns the one shared type for a width and signedness, creating it on the first request, so
// equal word types can be compared by pointer. The width is not range-checked here;
// TypeChecker_is_type_wellformed reports a declared word whose width is out of range.
SymbType_ptr word_type(const BrannocEnv_ptr env, uint32_t width, bool is_signed) {
    hash_ptr words = family(env, WORD_TYPES);
    // Signed words live under 2^32 - width, computed in 64 bits so that width 0 stays apart.
    uintptr_t key = is_signed ? (uintptr_t)((uint64_t)1 << 32) - width : (uintptr_t)width;
    // Width 8 is looked up under 8 when unsigned and under 4294967288 when signed, which lets both
    // kinds share one table. The key is an integer in pointer clothing and must never be
    // dereferenced.
    SymbType_ptr type = SYMB_TYPE(find_assoc(words, (node_ptr)key));
    if (type == nullptr) {
        node_ptr width_node =
            NodeMgr_find_node(node_manager(env), NUMBER, NODE_FROM_INT((int32_t)width), nullptr);
        type = SymbType_create_memory_sharing_type(
            env, is_signed ? SYMB_TYPE_SIGNED_WORD : SYMB_TYPE_UNSIGNED_WORD, width_node);
        // Storing the type also hands it to the package: quit destroys whatever the family tables
        // hold.
        insert_assoc(words, (node_ptr)key, (node_ptr)type);
    }
    return type;
}

// The symbol-table entry points the runtime below calls.
bool entry_is_constant(SymbTable_ptr table, node_ptr name) {
    return SymbTable_is_symbol_constant(table, name);
}
bool entry_is_frozen_var(SymbTable_ptr table, node_ptr name) {
    return SymbTable_is_symbol_frozen_var(table, name);
}
int entry_category(SymbTable_ptr table, node_ptr name) {
    return SymbTable_get_symbol_category(table, name);
}
bool entry_is_boolean(SymbType_ptr type) {
    return SymbType_is_boolean(type);
}
bool entry_is_integer(SymbType_ptr type) {
    return SymbType_is_integer(type);
}
bool entry_is_word(SymbType_ptr type) {
    return SymbType_is_word(type);
}
bool entry_is_unsigned_word(SymbType_ptr type) {
    return SymbType_is_unsigned_word(type);
}
bool entry_is_set(SymbType_ptr type) {
    return SymbType_is_set(type);
}
int entry_word_width(SymbType_ptr type) {
    return SymbType_get_word_width(type);
}
TypeChecker_ptr entry_type_checker(SymbTable_ptr table) {
    return SymbTable_get_type_checker(table);
}

// Fills the table through which the runtime reaches this package without calling it directly. Some
// functions are stored as they are, the rest through the entry_ wrappers above. No environment is
// involved, so initialising a second environment merely writes the same pointers again.
void register_entry_points() {
    SymbTableEntryPoints& e = EntryPoints_symb_table();
    e.SymbTable_is_symbol_constant = entry_is_constant;
    e.SymbTable_is_symbol_frozen_var = entry_is_frozen_var;
    e.SymbTable_resolve_symbol = SymbTable_resolve_symbol;
    e.ResolveSymbol_get_resolved_name = ResolveSymbol_get_resolved_name;
    e.SymbTable_get_symbol_category = entry_category;
    e.SymbTable_get_type_checker = entry_type_checker;
    e.SymbType_is_boolean = entry_is_boolean;
    e.SymbType_is_integer = entry_is_integer;
    e.SymbType_is_word = entry_is_word;
    e.SymbType_is_unsigned_word = entry_is_unsigned_word;
    e.SymbType_is_set = entry_is_set;
    e.SymbType_get_word_width = entry_word_width;
    e.TypeChecker_get_expression_type = TypeChecker_get_expression_type;
    e.TypeChecker_is_expression_type_checked = TypeChecker_is_expression_type_checked;
}

} // namespace

// Expects the options handler, the logger and the node manager to be in the environment already,
// since all three are fetched from it here.
void SymbTablePkg_init(BrannocEnv_ptr env) {
    OptsHandler_ptr options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    register_entry_points();
    if (opt_verbose_level_gt(options, 4)) {
        Logger_log(logger,
                   "Instantiating the SymbTable instance within the given environment...\n");
    }
    // The table is created before any shared type is in the environment, so SymbTable_create runs
    // without them.
    BrannocEnv_set_value(env, ENV_SYMB_TABLE, SymbTable_create(env));

    // One atom serves both symbolic enumerations. It is made with new_node rather than looked up,
    // and quit has to free it by hand.
    node_ptr unnamed_atom = NodeMgr_new_node(node_manager(env), ATOM, nullptr, nullptr);
    for (const Singleton& singleton : singletons) {
        // Enum rows get a value list as their body; the other singletons have no parameters and
        // pass null.
        node_ptr body = singleton.tag == SYMB_TYPE_ENUM
                            ? placeholder_values(env, singleton.key, unnamed_atom)
                            : nullptr;
        BrannocEnv_set_value(env, singleton.key,
                             SymbType_create_memory_sharing_type(env, singleton.tag, body));
    }
    // The families start empty and are filled by the word and array functions below.
    for (const char* key : family_keys) {
        BrannocEnv_set_value(env, key, new_assoc());
    }
}

// Undoes SymbTablePkg_init. The options, logger and node manager must still be in the environment,
// because they are used throughout the teardown.
void SymbTablePkg_quit(BrannocEnv_ptr env) {
    OptsHandler_ptr options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    hash_ptr families[4];
    for (int i = 0; i < 4; ++i) {
        // The tables leave the environment now but their members are destroyed last, after the
        // symbol table and the singletons; the local array keeps them reachable until then.
        families[i] = (hash_ptr)BrannocEnv_remove_value(env, family_keys[i]);
    }
    if (opt_verbose_level_gt(options, 3)) {
        Logger_log(logger, "Clearing the symbol table package...\n");
    }
    auto table = (SymbTable_ptr)BrannocEnv_remove_value(env, ENV_SYMB_TABLE);
    if (table != nullptr) {
        if (opt_verbose_level_gt(options, 4)) {
            Logger_log(logger, "Clearing the SymbTable instance in the given environment...\n");
        }
        // The singletons are still registered while the symbol table is being destroyed.
        SymbTable_destroy(table);
    }

    // The placeholder value lists belong to the package.
    NodeMgr_ptr nodes = node_manager(env);
    node_ptr unnamed_atom = nullptr;
    for (const Singleton& singleton : singletons) {
        SymbType_ptr type = SYMB_TYPE(BrannocEnv_remove_value(env, singleton.key));
        if (type == nullptr) {
            continue;
        }
        if (singleton.tag == SYMB_TYPE_ENUM) {
            // The list is fetched before its type is destroyed, since afterwards there would be no
            // way to ask the type for it.
            node_ptr values = SymbType_get_enum_type_values(type);
            if (node_get_type(car(values)) == ATOM) {
                // Both symbolic enumerations lead to the same atom, so it is only remembered here.
                // Freeing it inside the loop would free it twice, and the second list would be
                // read through a dead node.
                unnamed_atom = car(values);
            }
            SymbType_destroy_memory_sharing_type(type);
            free_list(nodes, values);
        } else {
            SymbType_destroy_memory_sharing_type(type);
        }
    }
    if (unnamed_atom != nullptr) {
        NodeMgr_free_node(nodes, unnamed_atom);
    }
    for (hash_ptr members : families) {
        if (members != nullptr) {
            assoc_foreach(members, destroy_family_member, nullptr);
            free_assoc(members);
        }
    }
}

// This and the accessors that follow return types owned by the package. Callers must not destroy
// them, and the pointers end with SymbTablePkg_quit.
SymbType_ptr SymbTablePkg_no_type(const BrannocEnv_ptr env) {
    return get_type(env, NO_TYPE);
}

SymbType_ptr SymbTablePkg_statement_type(const BrannocEnv_ptr env) {
    return get_type(env, STATEMENT_TYPE);
}

SymbType_ptr SymbTablePkg_boolean_type(const BrannocEnv_ptr env) {
    return get_type(env, BOOLEAN_TYPE);
}

SymbType_ptr SymbTablePkg_pure_symbolic_enum_type(const BrannocEnv_ptr env) {
    return get_type(env, PURE_SYMBOLIC_ENUM_TYPE);
}

SymbType_ptr SymbTablePkg_int_symbolic_enum_type(const BrannocEnv_ptr env) {
    return get_type(env, INT_SYMBOLIC_ENUM_TYPE);
}

SymbType_ptr SymbTablePkg_pure_int_enum_type(const BrannocEnv_ptr env) {
    return get_type(env, PURE_INT_ENUM_TYPE);
}

SymbType_ptr SymbTablePkg_integer_type(const BrannocEnv_ptr env) {
    return get_type(env, INTEGER_TYPE);
}

SymbType_ptr SymbTablePkg_real_type(const BrannocEnv_ptr env) {
    return get_type(env, REAL_TYPE);
}

SymbType_ptr SymbTablePkg_continuous_type(const BrannocEnv_ptr env) {
    return get_type(env, CONTINUOUS_TYPE);
}

SymbType_ptr SymbTablePkg_string_type(const BrannocEnv_ptr env) {
    return get_type(env, STRING_TYPE);
}

SymbType_ptr SymbTablePkg_boolean_set_type(const BrannocEnv_ptr env) {
    return get_type(env, BOOLEAN_SET_TYPE);
}

SymbType_ptr SymbTablePkg_integer_set_type(const BrannocEnv_ptr env) {
    return get_type(env, INTEGER_SET_TYPE);
}

SymbType_ptr SymbTablePkg_symbolic_set_type(const BrannocEnv_ptr env) {
    return get_type(env, SYMBOLIC_SET_TYPE);
}

SymbType_ptr SymbTablePkg_integer_symbolic_set_type(const BrannocEnv_ptr env) {
    return get_type(env, INTEGER_SYMBOLIC_SET_TYPE);
}

SymbType_ptr SymbTablePkg_error_type(const BrannocEnv_ptr env) {
    return get_type(env, ERROR_TYPE);
}

SymbType_ptr SymbTablePkg_unsigned_word_type(const BrannocEnv_ptr env, uint32_t width) {
    return word_type(env, width, false);
}

SymbType_ptr SymbTablePkg_signed_word_type(const BrannocEnv_ptr env, uint32_t width) {
    return word_type(env, width, true);
}

// The key is a CONS of the address width and the element type's pointer. Address width 4 over the
// shared unsigned word of 8 gives the same node on each call, so the second call finds the first
// call's type. This works because the word type is itself shared; a private copy of it would
// produce a separate array type.
SymbType_ptr SymbTablePkg_wordarray_type(const BrannocEnv_ptr env, uint32_t awidth,
                                         SymbType_ptr subtype) {
    NodeMgr_ptr nodes = node_manager(env);
    node_ptr key = NodeMgr_find_node(
        nodes, CONS, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT((int32_t)awidth), nullptr),
        (node_ptr)subtype);
    hash_ptr members = family(env, WORDARRAY_TYPES);
    SymbType_ptr type = SYMB_TYPE(find_assoc(members, key));
    if (type == nullptr) {
        // The key node doubles as the body of the new type.
        type = SymbType_create_memory_sharing_type(env, SYMB_TYPE_WORDARRAY, key);
        insert_assoc(members, key, (node_ptr)type);
    }
    return type;
}

SymbType_ptr SymbTablePkg_array_type(SymbType_ptr subtype, int lower_bound, int upper_bound) {
    // No environment parameter is needed, as the subtype carries its own; the array type is
    // therefore filed in the environment its subtype belongs to.
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(subtype));
    NodeMgr_ptr nodes = node_manager(env);
    // The bounds sit in the inner CONS as raw integers, not as NUMBER nodes, so its car and cdr
    // must not be followed as nodes. Both bounds belong to the key: 0..3 and 1..4 over one subtype
    // are different types.
    node_ptr key = NodeMgr_find_node(
        nodes, CONS, (node_ptr)subtype,
        NodeMgr_find_node(nodes, CONS, NODE_FROM_INT(lower_bound), NODE_FROM_INT(upper_bound)));
    hash_ptr members = family(env, ARRAY_TYPES);
    SymbType_ptr type = SYMB_TYPE(find_assoc(members, key));
    if (type == nullptr) {
        // Unlike the other families, the type is built from its parts and not from the key.
        type = SymbType_create_memory_sharing_array_type(subtype, lower_bound, upper_bound);
        insert_assoc(members, key, (node_ptr)type);
    }
    return type;
}

SymbType_ptr SymbTablePkg_intarray_type(const BrannocEnv_ptr env, SymbType_ptr subtype) {
    // The subtype alone identifies the type, since there are no bounds to record; the null cdr
    // just completes the pair.
    node_ptr key = NodeMgr_find_node(node_manager(env), CONS, (node_ptr)subtype, nullptr);
    hash_ptr members = family(env, INTARRAY_TYPES);
    SymbType_ptr type = SYMB_TYPE(find_assoc(members, key));
    if (type == nullptr) {
        type = SymbType_create_memory_sharing_type(env, SYMB_TYPE_INTARRAY, key);
        insert_assoc(members, key, (node_ptr)type);
    }
    return type;
}

/*
 * Ties a list of layers to one shared cache and answers for the whole table. Queries about a
 * symbol's kind, type or body go to the cache, and table iterators run over it too, while layers
 * are held in an ordered list and found by name through a map keyed by interned text. Layer
 * classes store copies of layer names, not layer pointers, so renaming or removing a layer has to
 * update the classes and the map as well. On top of this the table makes unused names, works out
 * the type of defines and finds the bounding elements of variable arrays.
 */
#include "core/compile/symb_table/SymbTable.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_pkg.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable_private.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/tuple.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>
#include <string>

namespace {

const int LAYER_LOG_LEVEL = 3;

// One counter for every table of the process.
int fresh_symbol_counter = 0;

Logger_ptr table_logger(const SymbTable_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                            ENV_LOGGER);
}

bool logging(const SymbTable_ptr self) {
    // True from verbosity 4 on. Callers test this first, so the logger is fetched from the
    // environment only when a line will be printed.
    return opt_verbose_level_gt(self->options, LAYER_LOG_LEVEL);
}

node_ptr interned(const SymbTable_ptr self, const char* text) {
    // The interned string is used as a hash key: two texts with the same characters lead to the
    // same entry, wherever they are stored.
    return (node_ptr)UStringMgr_find_string(self->strings, text);
}

// The interned name of a class; null means the default class.
node_ptr class_key(const SymbTable_ptr self, const char* class_name) {
    // A null argument makes sense only once SymbTable_set_default_layers_class_name has stored a
    // name.
    const char* name = class_name != nullptr ? class_name : self->default_class_name;
    return interned(self, name);
}

array_t* class_array(const SymbTable_ptr self, const char* class_name) {
    // Null when the class was never created. find_in_class does not test for that, so its callers
    // must know that the class exists.
    return (array_t*)find_assoc(self->class_layers, class_key(self, class_name));
}

// The index of the first entry equal to the name, or -1.
int find_in_class(array_t* names, const char* layer_name) {
    for (int i = 0; i < array_n(names); ++i) {
        if (std::strcmp(array_fetch(char*, names, i), layer_name) == 0) {
            return i;
        }
    }
    return -1;
}

// Frees the text and closes the gap, keeping the order of the rest. Removing index 0 of [a, b, c]
// frees a, shifts the others to [b, c, c], clears the last slot to give [b, c, null] and lowers
// the count to 2. The index must be 0 or more and below the count.
void remove_class_entry(array_t* names, int index) {
    MMfree(array_fetch(char*, names, index));
    for (int i = index; i + 1 < array_n(names); ++i) {
        array_insert(char*, names, i, array_fetch(char*, names, i + 1));
    }
    // The count is still the old one here, so this is the last slot. Its text now belongs to the
    // slot before it, or was freed above if the last entry is the one removed, so the slot is
    // cleared without freeing.
    array_insert(char*, names, array_n(names) - 1, nullptr);
    --names->num;
}

// A layer may be in several classes, so the walk goes on after a hit.
void remove_from_every_class(SymbTable_ptr self, const char* layer_name) {
    for (ListIter_ptr iter = NodeList_get_first_iter(self->class_names); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto names =
            (array_t*)find_assoc(self->class_layers, NodeList_get_elem_at(self->class_names, iter));
        int index = find_in_class(names, layer_name);
        if (index >= 0) {
            remove_class_entry(names, index);
        }
    }
}

node_ptr name_node(const SymbTable_ptr self, const char* text) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    // The node has the form DOT(null, text). Both name generators below build this form and test
    // it against the declared symbols.
    return NodeMgr_find_node(self->nodes, DOT, nullptr, sym_intern(env, text));
}

// Asks the layers in list order, with one hash look-up for each. A constant may be held by several
// layers, and then the first one in the list is returned. The result is null when no layer holds
// the name.
SymbLayer_ptr first_layer_holding(const SymbTable_ptr self, node_ptr name) {
    for (ListIter_ptr iter = NodeList_get_first_iter(self->layers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto layer = (SymbLayer_ptr)NodeList_get_elem_at(self->layers, iter);
        if (SymbLayer_is_symbol_in_layer(layer, name)) {
            return layer;
        }
    }
    return nullptr;
}

// Stops at the first variable whose type passes the test, and is false when there are no
// variables.
bool any_var_type(const SymbTable_ptr self, bool (*test)(const SymbType_ptr)) {
    SymbTableIter iter;
    for (SymbTable_gen_iter(self, &iter, STT_VAR); !SymbTable_iter_is_end(self, &iter);
         SymbTable_iter_next(self, &iter)) {
        if (test(SymbTable_get_var_type(self, SymbTable_iter_get_symbol(self, &iter)))) {
            return true;
        }
    }
    return false;
}

// Indexes the variable array with its lower or upper bound until a scalar element is reached.
node_ptr bound_variable(const SymbTable_ptr self, node_ptr name, bool upper) {
    // Each round adds one index. For an array a with bounds 0..3 whose elements are arrays with
    // bounds 5..7, the upper variant goes from a to a[3] and then to a[3][7], where it stops
    // because that is no variable array. A name that is not a variable array comes back unchanged.
    while (SymbTable_is_symbol_variable_array(self, name)) {
        SymbType_ptr type = SymbTable_get_variable_array_type(self, name);
        int bound =
            upper ? SymbType_get_array_upper_bound(type) : SymbType_get_array_lower_bound(type);
        name = NodeMgr_find_node(
            self->nodes, ARRAY, name,
            NodeMgr_find_node(self->nodes, NUMBER, NODE_FROM_INT(bound), nullptr));
    }
    return name;
}

// The entries are separate copies made with util_strsav, so they are freed one by one before the
// array itself.
void free_class_array(array_t* names) {
    for (int i = 0; i < array_n(names); ++i) {
        MMfree(array_fetch(char*, names, i));
    }
    array_free(names);
}

enum StVisitResult free_handled_pair(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    // The first member is the hash and the second its cleaner, or null when the entries need no
    // freeing. The outer hash is freed by symb_table_deinit after the walk.
    auto pair = (Pair_ptr)value;
    // Entries that own memory go with their cleaner, so that a table holding memoised results
    // frees them.
    if (pair->second != nullptr) {
        clear_assoc_and_free_entries((hash_ptr)pair->first,
                                     (SymbTableHandledHashCleaner)pair->second);
    }
    free_assoc((hash_ptr)pair->first);
    Pair_destroy(pair);
    return ST_CONTINUE;
}

// Each container is freed only after the walk that needs it: the class arrays are reached through
// class_names and class_layers, and the layers through the list. The base part of the object goes
// last.
void symb_table_deinit(SymbTable_ptr self) {
    free_assoc(self->simplification_hash);
    TypeChecker_destroy(self->type_checker);
    for (ListIter_ptr iter = NodeList_get_first_iter(self->class_names); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        free_class_array((array_t*)find_assoc(self->class_layers,
                                              NodeList_get_elem_at(self->class_names, iter)));
    }
    NodeList_destroy(self->class_names);
    free_assoc(self->class_layers);
    MMfree(self->default_class_name);
    for (ListIter_ptr iter = NodeList_get_first_iter(self->layers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        // The raw form leaves the cache alone, which is enough because the cache is destroyed as a
        // whole right after the list. The other form would first remove the symbols of each layer
        // from it.
        SymbLayer_destroy_raw((SymbLayer_ptr)NodeList_get_elem_at(self->layers, iter));
    }
    NodeList_destroy(self->layers);
    SymbCache_destroy(self->cache);
    free_assoc(self->categories);
    free_assoc(self->name_to_layer);
    ResolveSymbol_destroy(self->resolver);
    // Frees the hashes and pairs that the outer table points to; free_assoc on the outer table
    // would not reach them.
    assoc_foreach(self->handled_hashes, free_handled_pair, nullptr);
    free_assoc(self->handled_hashes);
    env_object_deinit(ENV_OBJECT(self));
}

// Reached from SymbTable_destroy through Object_destroy. The struct is freed here, after its
// contents.
void symb_table_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (SymbTable_ptr)object;
    symb_table_deinit(self);
    MMfree(self);
}

} // namespace

// Creation and destruction.

SymbTable_ptr SymbTable_create(BrannocEnv_ptr env) {
    auto self = (SymbTable_ptr)MMalloc(sizeof(SymbTable));
    std::memset((void*)self, 0, sizeof(SymbTable));
    // The base is set up first and its finalize hook is set afterwards, so that Object_destroy
    // reaches symb_table_finalize.
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = symb_table_finalize;
    self->options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    self->streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    self->nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    self->printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    self->strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    self->cache = SymbCache_create(self, env);
    self->categories = new_assoc();
    self->temp_layer_name_suffix = 0;
    self->layers = NodeList_create();
    self->class_layers = new_assoc();
    self->class_names = NodeList_create();
    self->default_class_name = nullptr;
    self->name_to_layer = new_assoc();
    self->det_counter = 0;
    self->simplification_hash = new_assoc();
    self->resolver = ResolveSymbol_create();
    self->handled_hashes = new_assoc();
    // Created last because it is handed the table itself, whose other fields above are set by
    // then.
    self->type_checker = TypeChecker_create_with_default_checkers(self);
    return self;
}

void SymbTable_destroy(SymbTable_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

TypeChecker_ptr SymbTable_get_type_checker(const SymbTable_ptr self) {
    return self->type_checker;
}

// Layers.

SymbLayer_ptr SymbTable_create_layer(SymbTable_ptr self, const char* layer_name,
                                     const SymbLayerPolicy ins_policy) {
    char temp_name[50];
    // A null name asks for a generated one: the first such layer is __TempLayer_0, the next
    // __TempLayer_1. The text lives in a local buffer, which is enough because the layer and the
    // class entries keep copies of their own.
    if (layer_name == nullptr) {
        int written = std::snprintf(temp_name, sizeof(temp_name), "__TempLayer_%d",
                                    self->temp_layer_name_suffix);
        SNPRINTF_CHECK(written, sizeof(temp_name));
        ++self->temp_layer_name_suffix;
        layer_name = temp_name;
    }
    SymbLayer_ptr layer = SymbLayer_create(layer_name, ins_policy, self->cache);
    ListIter_ptr iter = NodeList_get_first_iter(self->layers);
    // Stops at the first layer that the new one must precede. When there is none, the iterator is
    // at the end and the layer goes last. The list is therefore kept in policy order, and layers
    // of the default policy stay in order of creation.
    for (; !ListIter_is_end(iter); iter = ListIter_get_next(iter)) {
        if (SymbLayer_must_insert_before(layer,
                                         (SymbLayer_ptr)NodeList_get_elem_at(self->layers, iter))) {
            break;
        }
    }
    NodeList_insert_before(self->layers, iter, (node_ptr)layer);
    // The map holds one layer for each name, so a name that is in use should not be given again.
    insert_assoc(self->name_to_layer, interned(self, layer_name), (node_ptr)layer);
    if (logging(self)) {
        Logger_log(table_logger(self), "SymbTable: created new layer '%s'\n", layer_name);
    }
    return layer;
}

SymbLayer_ptr SymbTable_get_layer(const SymbTable_ptr self, const char* layer_name) {
    if (layer_name == nullptr) {
        return nullptr;
    }
    return (SymbLayer_ptr)find_assoc(self->name_to_layer, interned(self, layer_name));
}

bool SymbTable_has_layer(const SymbTable_ptr self, const char* layer_name) {
    // Removing or renaming a layer leaves the old key in the map with a null value, which counts
    // as absent here.
    return SymbTable_get_layer(self, layer_name) != nullptr;
}

NodeList_ptr SymbTable_get_layers(const SymbTable_ptr self) {
    // This is the table's own list, in layer order. The caller must not free it.
    return self->layers;
}

void SymbTable_rename_layer(const SymbTable_ptr self, const char* layer_name,
                            const char* new_name) {
    // The old name may be the layer's own text, which renaming frees.
    std::string old_name = layer_name;
    // A layer must exist under the old name. When the new name is null, the layer stays in the
    // list but loses its map entry and its place in the classes, so it can no longer be found by
    // name.
    SymbLayer_ptr layer = SymbTable_get_layer(self, old_name.c_str());
    for (ListIter_ptr iter = NodeList_get_first_iter(self->class_names); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto names =
            (array_t*)find_assoc(self->class_layers, NodeList_get_elem_at(self->class_names, iter));
        int index = find_in_class(names, old_name.c_str());
        if (index < 0) {
            continue;
        }
        if (new_name != nullptr) {
            // The entry is replaced in its slot, so the layer keeps its place within the class.
            MMfree(array_fetch(char*, names, index));
            array_insert(char*, names, index, util_strsav(new_name));
        } else {
            remove_class_entry(names, index);
        }
    }
    SymbLayer_set_name(layer, new_name);
    // The old key is cleared before the new one is set. In the reverse order, renaming a layer to
    // an equal text would leave the name mapped to null.
    insert_assoc(self->name_to_layer, interned(self, old_name.c_str()), nullptr);
    if (new_name != nullptr) {
        insert_assoc(self->name_to_layer, interned(self, new_name), (node_ptr)layer);
    }
    if (logging(self)) {
        Logger_log(table_logger(self), "SymbTable: renamed layer '%s' to '%s'\n", old_name.c_str(),
                   new_name != nullptr ? new_name : "(null)");
    }
}

void SymbTable_remove_layer(SymbTable_ptr self, SymbLayer_ptr layer) {
    // Points to the layer's own text, which SymbLayer_destroy frees, so the name must be used up
    // before that call.
    const char* name = SymbLayer_get_name(layer);
    if (logging(self)) {
        Logger_log(table_logger(self), "SymbTable: destroying layer '%s'\n",
                   name != nullptr ? name : "(null)");
    }
    if (name != nullptr) {
        remove_from_every_class(self, name);
    }
    ListIter_ptr iter = NodeList_search(self->layers, nullptr, layer);
    // A layer that is not in this table's list is not destroyed.
    if (ListIter_is_end(iter)) {
        return;
    }
    // The layer leaves the list and the map before it is destroyed, so code that runs while its
    // symbols are removed does not find it there.
    NodeList_remove_elem_at(self->layers, iter);
    if (name != nullptr) {
        insert_assoc(self->name_to_layer, interned(self, name), nullptr);
    }
    SymbLayer_destroy(layer);
    // Stored results may mention symbols that went with the layer, so the hash is emptied as a
    // whole.
    clear_assoc(self->simplification_hash);
}

// Classes.

void SymbTable_set_default_layers_class_name(SymbTable_ptr self, const char* class_name) {
    // The old text is freed before the new one is copied, so do not pass the pointer returned by
    // SymbTable_get_default_layers_class_name. Only the meaning of a null class name changes; no
    // class is created or renamed.
    MMfree(self->default_class_name);
    self->default_class_name = class_name != nullptr ? util_strsav(class_name) : nullptr;
    if (class_name != nullptr && logging(self)) {
        Logger_log(table_logger(self), "SymbTable: default layers class set to '%s'\n", class_name);
    }
}

const char* SymbTable_get_default_layers_class_name(const SymbTable_ptr self) {
    return self->default_class_name;
}

void SymbTable_create_layer_class(SymbTable_ptr self, const char* class_name) {
    node_ptr key = class_key(self, class_name);
    // An existing class keeps its entries. The test also keeps each key in class_names once: with
    // a second one, symb_table_deinit would free the same array twice.
    if (find_assoc(self->class_layers, key) != nullptr) {
        return;
    }
    // The 1 is the room reserved at first, not a count; the class starts without entries.
    insert_assoc(self->class_layers, key, (node_ptr)array_alloc(char*, 1));
    NodeList_append(self->class_names, key);
}

bool SymbTable_layer_class_exists(SymbTable_ptr self, const char* class_name) {
    return class_array(self, class_name) != nullptr;
}

void SymbTable_layer_add_to_class(SymbTable_ptr self, const char* layer_name,
                                  const char* class_name) {
    // After this call the class exists, so class_array cannot give null below. The layer itself is
    // not looked up, which means that its name may be added before the layer is created.
    SymbTable_create_layer_class(self, class_name);
    array_t* names = class_array(self, class_name);
    if (find_in_class(names, layer_name) >= 0) {
        return;
    }
    // The class owns this copy until remove_class_entry, a rename or free_class_array frees it.
    array_insert_last(char*, names, util_strsav(layer_name));
    if (logging(self)) {
        Logger_ptr logger = table_logger(self);
        Logger_log(logger, "SymbTable: Added layer '%s' to class ", layer_name);
        Logger_log(logger, "'%s'\n", class_name != nullptr ? class_name : self->default_class_name);
    }
}

void SymbTable_layer_remove_from_class(SymbTable_ptr self, const char* layer_name,
                                       const char* class_name) {
    // The class must exist. A layer name that it does not contain changes nothing.
    array_t* names = class_array(self, class_name);
    int index = find_in_class(names, layer_name);
    if (index >= 0) {
        remove_class_entry(names, index);
    }
}

array_t* SymbTable_get_class_layer_names(SymbTable_ptr self, const char* class_name) {
    // Returns the table's own array, or null for an unknown class. Renaming or removing a layer
    // frees texts in it and may shift the entries, so copy the names before doing either during a
    // walk.
    return class_array(self, class_name);
}

bool SymbTable_is_layer_in_class(SymbTable_ptr self, const char* layer_name,
                                 const char* class_name) {
    return find_in_class(class_array(self, class_name), layer_name) >= 0;
}

const char* SymbTable_get_class_of_layer(const SymbTable_ptr self, const char* layer_name) {
    // Classes are searched in the order of their creation, and the first match wins for a layer
    // that is in several. The key is the interned class name, so its text can be returned without
    // a copy. The result is null for a layer in no class.
    for (ListIter_ptr iter = NodeList_get_first_iter(self->class_names); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr key = NodeList_get_elem_at(self->class_names, iter);
        if (find_in_class((array_t*)find_assoc(self->class_layers, key), layer_name) >= 0) {
            return UStringMgr_get_string_text((string_ptr)key);
        }
    }
    return nullptr;
}

// Counts.

int SymbTable_get_vars_num(const SymbTable_ptr self) {
    // The counts come from the cache and so cover the whole table, unlike the layer functions of
    // similar name. Variable arrays are counted separately and are not included here.
    return SymbCache_get_state_vars_num(self->cache) + SymbCache_get_input_vars_num(self->cache) +
           SymbCache_get_frozen_vars_num(self->cache);
}

int SymbTable_get_state_vars_num(const SymbTable_ptr self) {
    return SymbCache_get_state_vars_num(self->cache);
}

int SymbTable_get_frozen_vars_num(const SymbTable_ptr self) {
    return SymbCache_get_frozen_vars_num(self->cache);
}

int SymbTable_get_input_vars_num(const SymbTable_ptr self) {
    return SymbCache_get_input_vars_num(self->cache);
}

int SymbTable_get_constants_num(const SymbTable_ptr self) {
    return SymbCache_get_constants_num(self->cache);
}

int SymbTable_get_defines_num(const SymbTable_ptr self) {
    return SymbCache_get_defines_num(self->cache);
}

int SymbTable_get_array_defines_num(const SymbTable_ptr self) {
    return SymbCache_get_array_defines_num(self->cache);
}

int SymbTable_get_parameters_num(const SymbTable_ptr self) {
    return SymbCache_get_parameters_num(self->cache);
}

int SymbTable_get_functions_num(const SymbTable_ptr self) {
    return SymbCache_get_functions_num(self->cache);
}

int SymbTable_get_symbols_num(const SymbTable_ptr self) {
    return SymbCache_get_symbols_num(self->cache);
}

// Symbol queries.

bool SymbTable_is_symbol_declared(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_declared(self->cache, name);
}

bool SymbTable_is_symbol_state_var(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_state_var(self->cache, name);
}

bool SymbTable_is_symbol_frozen_var(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_frozen_var(self->cache, name);
}

bool SymbTable_is_symbol_state_frozen_var(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_state_frozen_var(self->cache, name);
}

bool SymbTable_is_symbol_input_var(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_input_var(self->cache, name);
}

bool SymbTable_is_symbol_var(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_var(self->cache, name);
}

bool SymbTable_is_symbol_bool_var(const SymbTable_ptr self, node_ptr name) {
    // The variable test comes first, so the type is asked only for a name that has a variable
    // type.
    return SymbCache_is_symbol_var(self->cache, name) &&
           SymbType_is_boolean(SymbCache_get_var_type(self->cache, name));
}

bool SymbTable_is_symbol_constant(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_constant(self->cache, name);
}

bool SymbTable_is_symbol_define(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_define(self->cache, name);
}

bool SymbTable_is_symbol_array_define(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_array_define(self->cache, name);
}

bool SymbTable_is_symbol_parameter(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_parameter(self->cache, name);
}

bool SymbTable_is_symbol_function(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_function(self->cache, name);
}

bool SymbTable_is_symbol_variable_array(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_is_symbol_variable_array(self->cache, name);
}

bool SymbTable_is_var_finite(const SymbTable_ptr self, node_ptr name) {
    // The name must be a variable. Word arrays and integer arrays are refused along with the types
    // of infinite precision.
    SymbType_ptr type = SymbTable_get_var_type(self, name);
    return !SymbType_is_infinite_precision(type) && !SymbType_is_wordarray(type) &&
           !SymbType_is_intarray(type);
}

SymbType_ptr SymbTable_get_var_type(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_var_type(self->cache, name);
}

SymbType_ptr SymbTable_get_variable_array_type(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_variable_array_type(self->cache, name);
}

SymbType_ptr SymbTable_get_function_type(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_function_type(self->cache, name);
}

NFunction_ptr SymbTable_get_function(const SymbTable_ptr self, node_ptr name) {
    return SymbType_get_nfunction_type(SymbCache_get_function_type(self->cache, name));
}

node_ptr SymbTable_get_function_context(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_function_context(self->cache, name);
}

node_ptr SymbTable_get_define_body(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_define_body(self->cache, name);
}

node_ptr SymbTable_get_define_context(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_define_context(self->cache, name);
}

node_ptr SymbTable_get_define_flatten_body(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_define_flatten_body(self->cache, name);
}

node_ptr SymbTable_get_actual_parameter(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_actual_parameter(self->cache, name);
}

node_ptr SymbTable_get_actual_parameter_context(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_actual_parameter_context(self->cache, name);
}

node_ptr SymbTable_get_flatten_actual_parameter(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_flatten_actual_parameter(self->cache, name);
}

node_ptr SymbTable_get_array_define_body(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_array_define_body(self->cache, name);
}

node_ptr SymbTable_get_array_define_context(const SymbTable_ptr self, node_ptr name) {
    return SymbCache_get_array_define_context(self->cache, name);
}

namespace {

node_ptr flatten_array_body(const SymbTable_ptr self, node_ptr body, node_ptr context) {
    if (body == nullptr) {
        return nullptr;
    }
    int type = node_get_type(body);
    // CONS and ARRAY_DEF nodes form the structure of the body. Whatever else is reached is an
    // element expression and is flattened in the given context.
    if (type != CONS && type != ARRAY_DEF) {
        return ENTRY_POINT(EntryPoints_flattener(), Compile_FlattenSexp)(self, body, context);
    }
    // Rebuilds the node with the same type, so the shape is kept: CONS(x, CONS(y, null)) becomes
    // CONS(flat x, CONS(flat y, null)). The recursion follows both sides, so its depth grows with
    // the length of the list.
    return NodeMgr_find_node(self->nodes, type, flatten_array_body(self, car(body), context),
                             flatten_array_body(self, cdr(body), context));
}

} // namespace

node_ptr SymbTable_get_array_define_flatten_body(const SymbTable_ptr self, node_ptr name) {
    // The flattened body is put together on each call; nothing is stored here.
    return flatten_array_body(self, SymbTable_get_array_define_body(self, name),
                              SymbTable_get_array_define_context(self, name));
}

SymbType_ptr SymbTable_get_symbol_type(const SymbTable_ptr self, node_ptr name) {
    // Variables, variable arrays and functions have a stored type and end the loop. Other symbols
    // are first reduced to what they stand for. With a define d that stands for variable x, the
    // first round turns d into x and the second returns the type of x.
    for (;;) {
        if (SymbTable_is_symbol_var(self, name)) {
            return SymbTable_get_var_type(self, name);
        }
        if (SymbTable_is_symbol_variable_array(self, name)) {
            return SymbTable_get_variable_array_type(self, name);
        }
        if (SymbTable_is_symbol_function(self, name)) {
            return SymbTable_get_function_type(self, name);
        }
        // Array defines and undeclared names end here with null, so callers must be ready for a
        // missing type.
        if (!SymbTable_is_symbol_define(self, name) && !SymbTable_is_symbol_parameter(self, name) &&
            !SymbTable_is_symbol_constant(self, name)) {
            return nullptr;
        }
        node_ptr flat = ENTRY_POINT(EntryPoints_flattener(),
                                    Compile_FlattenSexpExpandDefine)(self, name, nullptr);
        // Anything that is not a declared symbol, such as x + 1, has its type worked out by the
        // type checker. Constants go the same way, because a constant that flattens to itself
        // would otherwise keep the loop running.
        if (!SymbTable_is_symbol_declared(self, flat) || SymbTable_is_symbol_constant(self, flat)) {
            SymbTableEntryPoints& symb = EntryPoints_symb_table();
            return ENTRY_POINT(symb, TypeChecker_get_expression_type)(self->type_checker, flat,
                                                                      nullptr);
        }
        name = flat;
    }
}

bool SymbTable_list_contains_input_var(const SymbTable_ptr self, NodeList_ptr var_list) {
    return SymbCache_list_contains_input_var(self->cache, var_list);
}

bool SymbTable_list_contains_state_frozen_var(const SymbTable_ptr self, NodeList_ptr var_list) {
    return SymbCache_list_contains_state_frozen_var(self->cache, var_list);
}

bool SymbTable_list_contains_undef_var(const SymbTable_ptr self, NodeList_ptr var_list) {
    return SymbCache_list_contains_undef_var(self->cache, var_list);
}

SymbLayer_ptr SymbTable_variable_get_layer(SymbTable_ptr self, node_ptr name) {
    // The kind test comes first, so a name of another kind gives null without a scan of the
    // layers, even if a layer holds it.
    return SymbTable_is_symbol_var(self, name) ? first_layer_holding(self, name) : nullptr;
}

SymbLayer_ptr SymbTable_symbol_get_layer(SymbTable_ptr self, node_ptr name) {
    return SymbTable_is_symbol_declared(self, name) ? first_layer_holding(self, name) : nullptr;
}

SymbLayer_ptr SymbTable_define_get_layer(SymbTable_ptr self, node_ptr name) {
    return SymbTable_is_symbol_define(self, name) ? first_layer_holding(self, name) : nullptr;
}

SymbLayer_ptr SymbTable_function_get_layer(SymbTable_ptr self, node_ptr name) {
    return SymbTable_is_symbol_function(self, name) ? first_layer_holding(self, name) : nullptr;
}

// Names.

node_ptr SymbTable_get_fresh_symbol_name(SymbTable_ptr self, const char* prefix) {
    if (prefix == nullptr) {
        prefix = "__fresh_var_";
    }
    // Sixteen extra bytes hold the longest int, 11 characters with its sign, and the final zero.
    size_t size = std::strlen(prefix) + 16;
    auto text = (char*)MMalloc(size);
    node_ptr name;
    do {
        int written = std::snprintf(text, size, "%s%d", prefix, fresh_symbol_counter);
        SNPRINTF_CHECK(written, size);
        // The counter moves on for each attempt, including the last, so two calls give different
        // names even if the first name is never declared. With prefix p, counter 4 and p4 already
        // declared, the call returns p5 and leaves the counter at 6. The name is not declared
        // here.
        ++fresh_symbol_counter;
        name = name_node(self, text);
    } while (SymbTable_is_symbol_declared(self, name));
    MMfree(text);
    return name;
}

node_ptr SymbTable_get_determinization_var_name(SymbTable_ptr self) {
    // The prefix takes 6 characters and the final zero 1, which leaves room for nine digits.
    char text[16];
    node_ptr name;
    do {
        int written =
            std::snprintf(text, sizeof(text), "%s%lu", "__det_", (unsigned long)self->det_counter);
        SNPRINTF_CHECK(written, sizeof(text));
        // This counter belongs to the table, unlike the one for fresh names, so two tables may
        // produce the same text.
        ++self->det_counter;
        name = name_node(self, text);
    } while (SymbTable_is_symbol_declared(self, name));
    return name;
}

ResolveSymbol_ptr SymbTable_resolve_symbol(SymbTable_ptr self, node_ptr expr, node_ptr context) {
    // The same resolver object serves each call and its contents are replaced by the next one.
    // Take the results out before resolving another symbol, and do not free it.
    ResolveSymbol_resolve(self->resolver, self, expr, context);
    return self->resolver;
}

// Iteration.

void SymbTable_gen_iter(const SymbTable_ptr self, SymbTableIter* iter, unsigned int mask) {
    SymbCache_gen_iter(self->cache, iter, mask);
}

void SymbTable_iter_next(const SymbTable_ptr self, SymbTableIter* iter) {
    SymbCache_next_iter(self->cache, iter);
}

bool SymbTable_iter_is_end(const SymbTable_ptr self, const SymbTableIter* iter) {
    return SymbCache_is_iter_end(self->cache, iter);
}

node_ptr SymbTable_iter_get_symbol(const SymbTable_ptr self, const SymbTableIter* iter) {
    return SymbCache_iter_get_symbol(self->cache, iter);
}

void SymbTable_iter_set_filter(const SymbTable_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg) {
    // The filter takes the table as its first argument, so the iterator has to carry it. It is set
    // before the cache call, in case the filter is already run there.
    iter->st = self;
    SymbCache_iter_set_filter(self->cache, iter, filter, arg);
}

void SymbTable_foreach(SymbTable_ptr self, unsigned int mask, SymbTableForeachFun fun, void* arg) {
    SymbTableIter iter;
    for (SymbTable_gen_iter(self, &iter, mask); !SymbTable_iter_is_end(self, &iter);
         SymbTable_iter_next(self, &iter)) {
        // The iterator moves on only after fun has returned, so it still stands on the symbol
        // during the call.
        fun(self, SymbTable_iter_get_symbol(self, &iter), arg);
    }
}

Set_t SymbTable_iter_to_set(const SymbTable_ptr self, SymbTableIter iter) {
    Set_t result = Set_MakeEmpty();
    for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
        result = Set_AddMember(result, SymbTable_iter_get_symbol(self, &iter));
    }
    return result;
}

NodeList_ptr SymbTable_iter_to_list(const SymbTable_ptr self, SymbTableIter iter) {
    // The list is created here and passes to the caller. The iterator is a copy, so the caller's
    // own one stays where it was.
    NodeList_ptr result = NodeList_create();
    for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
        NodeList_append(result, SymbTable_iter_get_symbol(self, &iter));
    }
    return result;
}

unsigned int SymbTable_iter_count(const SymbTable_ptr self, SymbTableIter iter) {
    unsigned int count = 0;
    for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
        ++count;
    }
    return count;
}

bool SymbTable_iter_filter_out_var_array_elems(const SymbTable_ptr self, node_ptr sym, void* arg) {
    (void)arg;
    // A filter keeps the symbols for which it returns true, hence the negation.
    return !SymbTable_is_symbol_array_var_element(self, sym);
}

void SymbTable_add_trigger(const SymbTable_ptr self, SymbTableTriggerFun trigger,
                           SymbTableTriggerAction action, void* arg, bool must_free_arg) {
    SymbCache_add_trigger(self->cache, trigger, action, arg, must_free_arg);
}

void SymbTable_remove_trigger(const SymbTable_ptr self, SymbTableTriggerFun trigger,
                              SymbTableTriggerAction action) {
    SymbCache_remove_trigger(self->cache, trigger, action);
}

// Variable arrays.

bool SymbTable_is_symbol_array_var_element(const SymbTable_ptr self, node_ptr name) {
    // An element is an ARRAY node with a literal NUMBER as index. Each round drops the last index
    // until the base is a declared variable array. A plain name does not enter the loop and gives
    // false.
    while (name != nullptr && node_get_type(name) == ARRAY && cdr(name) != nullptr &&
           node_get_type(cdr(name)) == NUMBER) {
        node_ptr base = car(name);
        if (SymbTable_is_symbol_variable_array(self, base)) {
            SymbType_ptr type = SymbTable_get_variable_array_type(self, base);
            int index = node_get_int(cdr(name));
            // Only the index next to the array that was found is checked. With bounds 0..3 for a,
            // a[2] is an element and a[7] is not.
            return SymbType_get_array_lower_bound(type) <= index &&
                   index <= SymbType_get_array_upper_bound(type);
        }
        name = base;
    }
    return false;
}

node_ptr SymbTable_get_var_array_from_element(const SymbTable_ptr self, node_ptr name) {
    // The name must be an element, as its left child is taken without a test. All indices that
    // lead to an element are dropped: a[2][5] gives a[2] and, if that is an element too, a.
    node_ptr result = car(name);
    while (SymbTable_is_symbol_array_var_element(self, result)) {
        result = car(result);
    }
    return result;
}

node_ptr SymbTable_get_array_lower_bound_variable(const SymbTable_ptr self, node_ptr name) {
    return bound_variable(self, name, false);
}

node_ptr SymbTable_get_array_upper_bound_variable(const SymbTable_ptr self, node_ptr name) {
    return bound_variable(self, name, true);
}

bool SymbTable_is_symbol_state_var_array(const SymbTable_ptr self, node_ptr name) {
    // An array has no variable kind of its own here, so the element at the lower bounds stands for
    // all of them. For bounds 0..3 the answer is the kind of a[0]. The array test comes first,
    // because bound_variable returns a plain variable unchanged and that would pass the second
    // test.
    return SymbTable_is_symbol_variable_array(self, name) &&
           SymbTable_is_symbol_state_var(self, bound_variable(self, name, false));
}

bool SymbTable_is_symbol_frozen_var_array(const SymbTable_ptr self, node_ptr name) {
    return SymbTable_is_symbol_variable_array(self, name) &&
           SymbTable_is_symbol_frozen_var(self, bound_variable(self, name, false));
}

bool SymbTable_is_symbol_input_var_array(const SymbTable_ptr self, node_ptr name) {
    return SymbTable_is_symbol_variable_array(self, name) &&
           SymbTable_is_symbol_input_var(self, bound_variable(self, name, false));
}

// Summaries.

bool SymbTable_contains_infinite_precision_variables(const SymbTable_ptr self) {
    // A single function is enough for a true result, whatever its type; the variables are then not
    // walked.
    return SymbTable_get_functions_num(self) > 0 ||
           any_var_type(self, SymbType_is_infinite_precision);
}

bool SymbTable_contains_enum_variables(const SymbTable_ptr self) {
    return SymbCache_get_enum_vars_num(self->cache) > 0;
}

bool SymbTable_contains_word_variables(const SymbTable_ptr self) {
    return any_var_type(self, SymbType_is_word);
}

bool SymbTable_contains_array_variables(const SymbTable_ptr self) {
    return SymbCache_get_variable_arrays_num(self->cache) > 0;
}

Set_t SymbTable_get_type_tags(const SymbTable_ptr self) {
    Set_t tags = Set_MakeEmpty();
    SymbTableIter iter;
    for (SymbTable_gen_iter(self, &iter, STT_VAR | STT_FUNCTION);
         !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
        SymbType_ptr type = SymbTable_get_symbol_type(self, SymbTable_iter_get_symbol(self, &iter));
        // The tag is an integer stored in a pointer, not a real node, so members of the set must
        // not be read as nodes. Equal tags fall together: three boolean variables add one member.
        tags = Set_AddMember(tags, NODE_FROM_INT(SymbType_get_tag(type)));
    }
    return tags;
}

// Simplification hash.

hash_ptr SymbTable_get_simplification_hash(SymbTable_ptr self) {
    // The table keeps ownership. Callers fill and read the hash directly, but must not free it or
    // count on an entry after SymbTable_remove_layer, which empties it.
    return self->simplification_hash;
}

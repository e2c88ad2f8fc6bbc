// Copies of a symbol table: a plain copy, and a copy whose names go through an anonymizer.

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbTable_private.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "quarl/mm.h"

#include <string>

namespace {

// Maps names, context and bodies of the copied declarations; the identity for a plain copy.
struct CopyNames {
    // Rebuilds a symbol table by declaring its symbols again in a new table of the same
    // environment. copy_table recreates the layers in order and hands the symbols outside the
    // blacklist to copy_symbol, which picks the declaration by the symbol's kind. Names pass
    // through this record: a null anonymizer leaves them as they are, so the plain and the
    // anonymized copy share one walk. Questions about a symbol go to the source under its old
    // name, while declarations in the copy use the new one.
    NodeAnonymizerBase_ptr anonymizer;

    node_ptr map(node_ptr expr) const {
        if (anonymizer == nullptr) {
            return expr;
        }
        return ENTRY_POINT(EntryPoints_flattener(), NodeAnonymizerBase_map_expr)(anonymizer, expr);
    }
};

// The first class, in creation order, that holds the layer's name.
const char* first_class_of(const SymbTable_ptr self, const char* layer_name) {
    return layer_name != nullptr ? SymbTable_get_class_of_layer(self, layer_name) : nullptr;
}

// The same constant can turn up several times, as a value of more than one enum and as a symbol of
// its own, so the layer is asked first.
void declare_constant_once(SymbLayer_ptr layer, node_ptr name) {
    if (SymbLayer_can_declare_constant(layer, name)) {
        SymbLayer_declare_constant(layer, name);
    }
}

void declare_var_like(SymbTable_ptr source, SymbLayer_ptr layer, node_ptr name, node_ptr new_name,
                      SymbType_ptr type) {
    // The kind is asked under the old name, the one the source knows. The caller has checked that
    // it is a variable, so what is neither state nor frozen is an input.
    if (SymbTable_is_symbol_state_var(source, name)) {
        SymbLayer_declare_state_var(layer, new_name, type);
    } else if (SymbTable_is_symbol_frozen_var(source, name)) {
        SymbLayer_declare_frozen_var(layer, new_name, type);
    } else {
        SymbLayer_declare_input_var(layer, new_name, type);
    }
}

[[noreturn]] void report_not_handled(SymbTable_ptr self, const char* format, node_ptr name) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    char* printed = sprint_node(self->printer, name);
    // Copied into a std::string so that the printed buffer can be freed before the error is
    // raised, after which control does not come back.
    std::string text = printed != nullptr ? printed : "";
    MMfree(printed);
    ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), format,
                    text.c_str());
}

void copy_symbol(SymbTable_ptr self, SymbLayer_ptr layer, node_ptr name, const CopyNames& names,
                 const char* not_handled_format) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    FlattenerEntryPoints& flattener = EntryPoints_flattener();
    node_ptr new_name = names.map(name);

    if (SymbTable_is_symbol_var(self, name)) {
        SymbType_ptr type = SymbTable_get_var_type(self, name);
        SymbType_ptr new_type;
        if (SymbType_is_enum(type) && names.anonymizer != nullptr) {
            // The list is mapped once, and both the constants and the new type are made from the
            // mapped nodes, so they agree on the names. If {red, green} maps to {v1, v2}, then v1
            // and v2 are declared first and the type lists the same two.
            node_ptr values = names.map(SymbType_get_enum_type_values(type));
            for (node_ptr iter = values; iter != nullptr; iter = cdr(iter)) {
                declare_constant_once(layer, car(iter));
            }
            new_type = SymbType_create(env, SYMB_TYPE_ENUM, values);
        } else {
            if (SymbType_is_enum(type)) {
                for (node_ptr iter = SymbType_get_enum_type_values(type); iter != nullptr;
                     iter = cdr(iter)) {
                    node_ptr value = car(iter);
                    // A dotted value is declared under its resolved name, while the type copied
                    // below keeps the value list as it was written.
                    if (node_get_type(value) == DOT) {
                        value = ResolveSymbol_get_resolved_name(
                            SymbTable_resolve_symbol(self, value, nullptr));
                    }
                    declare_constant_once(layer, value);
                }
            }
            // The new variable gets a type object of its own; for an enum both types still point
            // to the same value list.
            new_type = SymbType_copy(type);
        }
        declare_var_like(self, layer, name, new_name, new_type);
    } else if (SymbTable_is_symbol_constant(self, name)) {
        declare_constant_once(layer, new_name);
    } else if (SymbTable_is_symbol_variable_array(self, name)) {
        SymbLayer_declare_variable_array(
            layer, new_name, SymbType_copy(SymbTable_get_variable_array_type(self, name)));
    } else if (SymbTable_is_symbol_array_define(self, name)) {
        // Fetched before the flattener is told to drop its information on the name. The body is
        // already flattened, so it is declared with a null context.
        node_ptr body = SymbTable_get_array_define_flatten_body(self, name);
        ENTRY_POINT(flattener, Flatten_remove_symbol_info)(env, name);
        SymbLayer_declare_array_define(layer, new_name, nullptr, body);
    } else if (SymbTable_is_symbol_define(self, name)) {
        ENTRY_POINT(flattener, Flatten_remove_symbol_info)(env, name);
        // Unlike an array define, a define is copied with its context and its body as declared,
        // not in flattened form.
        SymbLayer_declare_define(layer, new_name,
                                 names.map(SymbTable_get_define_context(self, name)),
                                 names.map(SymbTable_get_define_body(self, name)));
    } else if (SymbTable_is_symbol_parameter(self, name)) {
        SymbLayer_declare_parameter(layer, new_name,
                                    SymbTable_get_actual_parameter_context(self, name),
                                    SymbTable_get_actual_parameter(self, name));
    } else if (SymbTable_is_symbol_function(self, name)) {
        SymbLayer_declare_function(layer, new_name, SymbTable_get_function_context(self, name),
                                   SymbType_copy(SymbTable_get_function_type(self, name)));
    } else {
        report_not_handled(self, not_handled_format, name);
    }
}

SymbTable_ptr copy_table(SymbTable_ptr self, Set_t blacklist, const CopyNames& names,
                         const char* not_handled_format) {
    SymbTable_ptr copy = SymbTable_create(EnvObject_get_environment(ENV_OBJECT(self)));
    SymbTable_set_default_layers_class_name(copy, SymbTable_get_default_layers_class_name(self));
    for (ListIter_ptr iter = NodeList_get_first_iter(self->layers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto source_layer = (SymbLayer_ptr)NodeList_get_elem_at(self->layers, iter);
        const char* layer_name = SymbLayer_get_name(source_layer);
        SymbLayer_ptr layer =
            SymbTable_create_layer(copy, layer_name, SymbLayer_get_insert_policy(source_layer));
        // The layer is added to at most one class here, the first that holds it in the source.
        const char* class_name = first_class_of(self, layer_name);
        if (class_name != nullptr) {
            SymbTable_layer_add_to_class(copy, layer_name, class_name);
        }
        SymbLayerIter symbols;
        for (SymbLayer_gen_iter(source_layer, &symbols, STT_ALL);
             !SymbLayer_iter_is_end(source_layer, &symbols);
             SymbLayer_iter_next(source_layer, &symbols)) {
            node_ptr name = SymbLayer_iter_get_symbol(source_layer, &symbols);
            // The blacklist holds names of the source, so it is checked before mapping. Values
            // that copy_symbol declares for an enum variable are not looked up in it.
            if (!Set_IsMember(blacklist, name)) {
                copy_symbol(self, layer, name, names, not_handled_format);
            }
        }
    }
    return copy;
}

} // namespace

SymbTable_ptr SymbTable_copy(SymbTable_ptr self, Set_t blacklist) {
    return copy_table(self, blacklist, CopyNames{nullptr},
                      "SymbTable_copy: Symbol %s not handled.\n");
}

SymbTable_ptr SymbTable_anonymize(const SymbTable_ptr self, Set_t blacklist,
                                  NodeAnonymizerBase_ptr anonymizer) {
    // Layer and class names are taken over unchanged; the anonymizer sees symbol names, enum
    // values, and the contexts and bodies of defines.
    return copy_table(self, blacklist, CopyNames{anonymizer},
                      "SymbTable_anonymize: Symbol %s not handled.\n");
}

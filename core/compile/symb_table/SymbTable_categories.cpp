// Categories of symbols and expressions (constant, over current state, inputs, next values),
// the filters and layer lists built on them, and the handled hashes other packages attach to a
// table.

#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbTable_private.h"
#include "core/node/node.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/tuple.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

namespace {

// The flags a category carries: S current state, I input, N next.
enum CategoryFlag { FLAG_S = 1, FLAG_I = 2, FLAG_N = 4 };

// Sorts symbols and expressions by what their value depends on: constants, the current state,
// inputs or next values. A define's flattened body is walked bottom-up; the operands' categories
// become bit flags, are or-ed together and turned back into a category. Answers are memoised in
// the table's categories hash, so removing a symbol or changing its kind must go through the hooks
// here that drop stale entries. The iterator filters read these categories, and the layer lists
// walk the table with a mask or such a filter. The last part keeps hashes under a text key and
// ties them to the table's triggers.
int category_flags(int category) {
    switch (category) {
    case SYMBOL_STATE_DEFINE:
        return FLAG_S;
    case SYMBOL_INPUT_DEFINE:
        return FLAG_I;
    case SYMBOL_STATE_INPUT_DEFINE:
        return FLAG_S | FLAG_I;
    case SYMBOL_NEXT_DEFINE:
        return FLAG_N;
    case SYMBOL_STATE_NEXT_DEFINE:
        return FLAG_S | FLAG_N;
    case SYMBOL_INPUT_NEXT_DEFINE:
        return FLAG_I | FLAG_N;
    case SYMBOL_STATE_INPUT_NEXT_DEFINE:
        return FLAG_S | FLAG_I | FLAG_N;
    default:
        return 0;
    }
}

// The inverse of category_flags for flags 1 to 7. Zero gives SYMBOL_INVALID, so the caller tests
// for it first and settles constants itself.
SymbCategory category_of_flags(int flags) {
    switch (flags) {
    case FLAG_S:
        return SYMBOL_STATE_DEFINE;
    case FLAG_I:
        return SYMBOL_INPUT_DEFINE;
    case FLAG_S | FLAG_I:
        return SYMBOL_STATE_INPUT_DEFINE;
    case FLAG_N:
        return SYMBOL_NEXT_DEFINE;
    case FLAG_S | FLAG_N:
        return SYMBOL_STATE_NEXT_DEFINE;
    case FLAG_I | FLAG_N:
        return SYMBOL_INPUT_NEXT_DEFINE;
    case FLAG_S | FLAG_I | FLAG_N:
        return SYMBOL_STATE_INPUT_NEXT_DEFINE;
    default:
        return SYMBOL_INVALID;
    }
}

// A missing entry reads as 0, which is SYMBOL_INVALID, so callers take that value as not computed
// yet. A result that really is invalid is therefore worked out again on the next request.
SymbCategory memoised(const SymbTable_ptr self, node_ptr node) {
    return (SymbCategory)NODE_TO_INT(find_assoc(self->categories, node));
}

void memoise(const SymbTable_ptr self, node_ptr node, SymbCategory category) {
    insert_assoc(self->categories, node, NODE_FROM_INT(category));
}

// Recurses over car and cdr of a flattened expression. Names answer with the define categories, so
// a state variable inside an expression counts as SYMBOL_STATE_DEFINE. A define name met here is
// not expanded, hence the need for a flattened input.
SymbCategory expression_category(const SymbTable_ptr self, node_ptr expr) {
    if (expr == nullptr) {
        return SYMBOL_INVALID;
    }
    int type = node_get_type(expr);
    // Settled without looking at the operand. For next(x) & y over state variables the sides give
    // flags 4 and 1, and 5 stands for SYMBOL_STATE_NEXT_DEFINE.
    if (type == NEXT) {
        return SYMBOL_NEXT_DEFINE;
    }
    if (node_is_leaf(expr)) {
        return SYMBOL_CONSTANT;
    }
    // Names return before the memo is read. The same hash holds answers of
    // SymbTable_get_symbol_category, such as SYMBOL_STATE_VAR, which category_flags maps to 0, so
    // using one here would lose the dependency.
    if (type == DOT || type == ATOM || type == ARRAY) {
        if (SymbTable_is_symbol_constant(self, expr)) {
            return SYMBOL_CONSTANT;
        }
        if (SymbTable_is_symbol_state_frozen_var(self, expr)) {
            return SYMBOL_STATE_DEFINE;
        }
        if (SymbTable_is_symbol_input_var(self, expr)) {
            return SYMBOL_INPUT_DEFINE;
        }
        if (SymbTable_is_symbol_variable_array(self, expr)) {
            // The element at the lower bound stands for the whole array; if it is neither state
            // nor frozen, the array counts as input.
            node_ptr first = SymbTable_get_array_lower_bound_variable(self, expr);
            return SymbTable_is_symbol_state_frozen_var(self, first) ? SYMBOL_STATE_DEFINE
                                                                     : SYMBOL_INPUT_DEFINE;
        }
        return SYMBOL_INVALID;
    }
    SymbCategory known = memoised(self, expr);
    if (known != SYMBOL_INVALID) {
        return known;
    }
    SymbCategory left = expression_category(self, car(expr));
    SymbCategory right = expression_category(self, cdr(expr));
    SymbCategory result;
    if (left == SYMBOL_STATE_INPUT_NEXT_DEFINE || right == SYMBOL_STATE_INPUT_NEXT_DEFINE) {
        result = SYMBOL_STATE_INPUT_NEXT_DEFINE;
    } else {
        int flags = category_flags(left) | category_flags(right);
        // A constant or invalid side brings no flags, so x + 1 over a state variable stays a state
        // define. The null cdr of a unary operator is invalid and is ignored in the same way.
        if (flags != 0) {
            result = category_of_flags(flags);
        } else if (left == SYMBOL_CONSTANT || right == SYMBOL_CONSTANT) {
            result = SYMBOL_CONSTANT;
        } else {
            result = SYMBOL_INVALID;
        }
    }
    memoise(self, expr, result);
    return result;
}

bool is_sf_category(SymbCategory category) {
    return category == SYMBOL_CONSTANT || category == SYMBOL_STATE_DEFINE ||
           category == SYMBOL_STATE_NEXT_DEFINE;
}

bool is_i_category(SymbCategory category) {
    return category == SYMBOL_INPUT_DEFINE || category == SYMBOL_INPUT_NEXT_DEFINE;
}

bool is_sf_i_category(SymbCategory category) {
    return category == SYMBOL_STATE_INPUT_DEFINE || category == SYMBOL_STATE_INPUT_NEXT_DEFINE;
}

// Walks the table once and tests the layers inside, so the result follows the table's order and
// not that of layer_names. The list is made anew for the caller.
NodeList_ptr layers_symbols(SymbTable_ptr self, const array_t* layer_names, unsigned int mask,
                            SymbTableIterFilterFun filter) {
    NodeList_ptr result = NodeList_create();
    SymbTableIter iter;
    SymbTable_gen_iter(self, &iter, mask);
    if (filter != nullptr) {
        SymbTable_iter_set_filter(self, &iter, filter, nullptr);
    }
    for (; !SymbTable_iter_is_end(self, &iter); SymbTable_iter_next(self, &iter)) {
        node_ptr symbol = SymbTable_iter_get_symbol(self, &iter);
        for (int i = 0; i < array_n(layer_names); ++i) {
            SymbLayer_ptr layer =
                SymbTable_get_layer(self, array_fetch(char*, const_cast<array_t*>(layer_names), i));
            // A name without a layer is skipped. The check on the result keeps a symbol from being
            // listed twice when layer_names repeats a name.
            if (layer != nullptr && SymbLayer_is_symbol_in_layer(layer, symbol) &&
                !NodeList_belongs_to(result, symbol)) {
                NodeList_append(result, symbol);
            }
        }
    }
    return result;
}

// The argument of the standard remove trigger.
struct HandledHashCleaning {
    hash_ptr hash;
    SymbTableHandledHashCleaner cleaner;
};

} // namespace

void symb_table_symbol_removed(SymbTable_ptr self, node_ptr name) {
    (void)name;
    // Categories of DEFINEs and expressions may depend on the removed symbol.
    if (self->categories->entry_count > 0) {
        // Nothing records which expressions use which symbol, so the whole memo goes and is
        // refilled on demand.
        clear_assoc(self->categories);
    }
}

void symb_table_symbol_changed_kind(SymbTable_ptr self, node_ptr name) {
    // The symbol's own entry is enough when a state variable becomes frozen: expression_category
    // gives SYMBOL_STATE_DEFINE for both kinds, so entries of expressions over it still hold.
    remove_assoc(self->categories, name);
}

SymbCategory SymbTable_get_symbol_category(const SymbTable_ptr self, node_ptr name) {
    SymbCategory known = memoised(self, name);
    if (known != SYMBOL_INVALID) {
        return known;
    }
    SymbCategory result;
    if (SymbTable_is_symbol_constant(self, name)) {
        result = SYMBOL_CONSTANT;
    } else if (SymbTable_is_symbol_frozen_var(self, name)) {
        result = SYMBOL_FROZEN_VAR;
    } else if (SymbTable_is_symbol_state_var(self, name)) {
        result = SYMBOL_STATE_VAR;
    } else if (SymbTable_is_symbol_input_var(self, name)) {
        result = SYMBOL_INPUT_VAR;
    } else if (SymbTable_is_symbol_define(self, name)) {
        result = expression_category(self, SymbTable_get_define_flatten_body(self, name));
    } else if (SymbTable_is_symbol_function(self, name)) {
        result = SYMBOL_FUNCTION;
    } else if (SymbTable_is_symbol_parameter(self, name)) {
        result = SYMBOL_PARAMETER;
    } else if (SymbTable_is_symbol_variable_array(self, name)) {
        result = SYMBOL_VARIABLE_ARRAY;
    } else if (SymbTable_is_symbol_array_define(self, name)) {
        result = expression_category(self, SymbTable_get_array_define_flatten_body(self, name));
    } else if (name != nullptr && node_get_type(name) == ARRAY) {
        // An indexed name that is no symbol by itself takes the category of its array. For a[1][2]
        // this goes to a[1] and then to a, if neither indexed name is declared.
        result = SymbTable_get_symbol_category(self, car(name));
    } else {
        result = SYMBOL_INVALID;
    }
    memoise(self, name, result);
    return result;
}

// The texts are indexed by the category's number, so their order must follow SymbCategory. The
// returned string is static and must not be freed.
const char* SymbTable_sprint_category(const SymbTable_ptr self, node_ptr name) {
    static const char* const texts[] = {
        "invalid",        "constant",          "frozen variable",   "state variable",
        "input variable", "state define",      "input define",      "state input define",
        "next define",    "state next define", "input next define", "state input next define",
        "define",         "function",          "parameter",         "array define",
        "variable array",
    };
    unsigned int category = (unsigned int)SymbTable_get_symbol_category(self, name);
    if (category >= sizeof(texts) / sizeof(texts[0])) {
        error_unreachable_code();
    }
    return texts[category];
}

// A constant that is not a define does not pass, though a define with a constant body does.
bool SymbTable_iter_filter_sf_symbols(const SymbTable_ptr self, node_ptr sym, void* arg) {
    (void)arg;
    if (SymbTable_is_symbol_define(self, sym)) {
        return is_sf_category(SymbTable_get_symbol_category(self, sym));
    }
    return SymbTable_is_symbol_state_frozen_var(self, sym);
}

bool SymbTable_iter_filter_i_symbols(const SymbTable_ptr self, node_ptr sym, void* arg) {
    (void)arg;
    if (SymbTable_is_symbol_define(self, sym)) {
        return is_i_category(SymbTable_get_symbol_category(self, sym));
    }
    return SymbTable_is_symbol_input_var(self, sym);
}

// A define passes if its body mixes state and inputs; one over state alone does not, while a
// variable of any kind does.
bool SymbTable_iter_filter_sf_i_symbols(const SymbTable_ptr self, node_ptr sym, void* arg) {
    (void)arg;
    if (SymbTable_is_symbol_define(self, sym)) {
        return is_sf_i_category(SymbTable_get_symbol_category(self, sym));
    }
    return SymbTable_is_symbol_var(self, sym);
}

NodeList_ptr SymbTable_get_layers_sf_vars(SymbTable_ptr self, const array_t* layer_names) {
    return layers_symbols(self, layer_names, STT_STATE_VAR | STT_FROZEN_VAR, nullptr);
}

NodeList_ptr SymbTable_get_layers_i_vars(SymbTable_ptr self, const array_t* layer_names) {
    return layers_symbols(self, layer_names, STT_INPUT_VAR, nullptr);
}

NodeList_ptr SymbTable_get_layers_sf_i_vars(SymbTable_ptr self, const array_t* layer_names) {
    return layers_symbols(self, layer_names, STT_VAR, nullptr);
}

NodeList_ptr SymbTable_get_layers_sf_symbols(SymbTable_ptr self, const array_t* layer_names) {
    // What a define counts as depends on its body, not on its declaration, so the mask is wide
    // open and the filter decides.
    return layers_symbols(self, layer_names, STT_ALL, SymbTable_iter_filter_sf_symbols);
}

NodeList_ptr SymbTable_get_layers_i_symbols(SymbTable_ptr self, const array_t* layer_names) {
    return layers_symbols(self, layer_names, STT_ALL, SymbTable_iter_filter_i_symbols);
}

NodeList_ptr SymbTable_get_layers_sf_i_symbols(SymbTable_ptr self, const array_t* layer_names) {
    return layers_symbols(self, layer_names, STT_ALL, SymbTable_iter_filter_sf_i_symbols);
}

// Handled hashes.

hash_ptr SymbTable_get_handled_hash_ptr(SymbTable_ptr self, const char* key, st_compare_fn compare,
                                        st_hash_fn hash, SymbTableHandledHashCleaner cleaner,
                                        SymbTableTriggerFun add_action,
                                        SymbTableTriggerFun remove_action,
                                        SymbTableTriggerFun redeclare_action) {
    // Interning gives equal texts the same address, so callers that pass the same text share one
    // hash.
    node_ptr interned_key = (node_ptr)UStringMgr_find_string(self->strings, key);
    auto known = (Pair_ptr)find_assoc(self->handled_hashes, interned_key);
    // On a hit the other arguments are ignored and no trigger is added again: the first request
    // decides compare, hash, cleaner and actions.
    if (known != nullptr) {
        return (hash_ptr)known->first;
    }
    hash_ptr result = compare != nullptr || hash != nullptr
                          ? new_assoc_with_params(compare != nullptr ? compare : st_ptrcmp,
                                                  hash != nullptr ? hash : assoc_hash_ptr)
                          : new_assoc();
    // The cleaner is kept with the hash: the table frees the entries with it when it goes.
    insert_assoc(self->handled_hashes, interned_key, (node_ptr)Pair_create(result, (void*)cleaner));
    if (add_action != nullptr) {
        SymbTable_add_trigger(self, add_action, ST_TRIGGER_SYMBOL_ADD, result, false);
    }
    if (remove_action != nullptr) {
        // The remove action receives this record, whereas the add and redeclare actions receive
        // the hash itself. It has to outlive this call, so it is allocated.
        auto cleaning = (HandledHashCleaning*)MMalloc(sizeof(HandledHashCleaning));
        cleaning->hash = result;
        cleaning->cleaner = cleaner;
        SymbTable_add_trigger(self, remove_action, ST_TRIGGER_SYMBOL_REMOVE, cleaning, true);
    }
    if (redeclare_action != nullptr) {
        SymbTable_add_trigger(self, redeclare_action, ST_TRIGGER_SYMBOL_REDECLARE, result, false);
    }
    return result;
}

void SymbTable_clear_handled_remove_action_hash(SymbTable_ptr table, node_ptr symbol,
                                                SymbTableTriggerAction action, void* arg) {
    (void)table;
    (void)symbol;
    (void)action;
    // The whole hash is emptied whichever symbol goes, since nothing here tells which entries
    // depend on it. The hash object stays, so pointers already handed out remain usable.
    auto cleaning = (HandledHashCleaning*)arg;
    if (cleaning->hash->entry_count == 0) {
        return;
    }
    if (cleaning->cleaner != nullptr) {
        clear_assoc_and_free_entries(cleaning->hash, cleaning->cleaner);
    } else {
        clear_assoc(cleaning->hash);
    }
}

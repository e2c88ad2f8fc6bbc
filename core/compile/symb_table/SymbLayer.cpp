/*
 * Keeps the symbols of one layer in two parallel arrays, in declaration order, and carries each
 * declaration and removal into the symbol cache that the layers share. A declaration goes to the
 * cache first and then through append_symbol; a removal ends in remove_from_layer, and the
 * counters are kept in step with both. A hash gives the slot of a symbol, so membership and
 * removal need no scan. Removing leaves a hole, which iterators step over until enough holes
 * gather and the arrays are packed. Questions about a symbol's kind or type go to the cache, while
 * walks read the kind stored in the slot.
 */
#include "core/compile/symb_table/SymbLayer.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/oa_hash.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>

namespace {

// The order is used in arithmetic: each Boolean counter stands eight places after the counter of
// the same variable kind, so LAYER_STATE_VARS (1) leads to 1 + 8 = 9, LAYER_BOOL_STATE_VARS. A new
// symbol kind must go before LAYER_BOOL_STATE_VARS to enter the symbol total, and the three
// variable kinds must keep the same order in both groups. LAYER_COUNTERS is the size of the
// counter array.
enum LayerCounter {
    LAYER_CONSTANTS,
    LAYER_STATE_VARS,
    LAYER_INPUT_VARS,
    LAYER_FROZEN_VARS,
    LAYER_DEFINES,
    LAYER_FUNCTIONS,
    LAYER_ARRAY_DEFINES,
    LAYER_VARIABLE_ARRAYS,
    LAYER_PARAMETERS,
    LAYER_BOOL_STATE_VARS,
    LAYER_BOOL_INPUT_VARS,
    LAYER_BOOL_FROZEN_VARS,
    LAYER_COUNTERS,
};

// The nine kind counters come first; the Boolean ones are not symbols of their own.
const int LAYER_KIND_COUNTERS = LAYER_BOOL_STATE_VARS;

// Capacity doubles from this value and halves on packing without falling below it. It must not be
// zero, because doubling zero gives no room.
const uint32_t LAYER_INITIAL_CAPACITY = 8;
const int DECLARATION_LOG_LEVEL = 3;
const int COMMIT_LOG_LEVEL = 4;

} // namespace

// Live symbols and holes share the slots below symbols_index. The layer owns its name, the two
// arrays and the hash, which free_layer releases; the handlers come from the environment and the
// cache from the caller.
typedef struct SymbLayer_TAG {
    OptsHandler_ptr options;
    StreamMgr_ptr streams;
    MasterPrinter_ptr printer;
    ErrorMgr_ptr errors;
    Logger_ptr logger;

    char* name;
    int32_t insert_policy;
    // Moved by SymbLayer_committed_to_enc and SymbLayer_removed_from_enc; here it serves the log
    // lines only.
    int32_t committed_to_encs;

    node_ptr* symbols; // declaration order; a removed symbol leaves a hole (null)
    uint16_t* kinds;   // the kind of the symbol in each slot, so that a walk reads no hash
    uint32_t symbols_allocated;
    uint32_t symbols_index;
    // Holes made since the last packing. Packing is decided by comparing this with the capacity,
    // not with symbols_index.
    uint32_t symbols_empty;
    OAHash_ptr symbol_hash; // symbol -> 1-based position

    SymbCache_ptr cache;

    // A boolean variable is counted twice, once under its kind and once under its Boolean counter.
    int32_t counters[LAYER_COUNTERS];
} SymbLayer;

namespace {

void log_declaration(const SymbLayer_ptr self, const char* format, node_ptr name) {
    // Verbosity must exceed 3, so 4 is the first level that prints. The format has to take the
    // layer name as %s and then the node as %N, in that order.
    if (opt_verbose_level_gt(self->options, DECLARATION_LOG_LEVEL)) {
        Logger_nlog(self->logger, self->printer, format, self->name, name);
    }
}

[[noreturn]] void refuse_declaration(const SymbLayer_ptr self, const char* error_line,
                                     const char* internal_error, node_ptr name) {
    // The error line must contain %N for the name. The internal error text is passed through %s,
    // so a percent sign in it is not read as a format. Callers rely on this function not returning
    // and have no return of their own after it.
    StreamMgr_nprint_error(self->streams, self->printer, error_line, name);
    ErrorMgr_internal_error(self->errors, "%s", internal_error);
}

// 1 + the slot of a symbol of the layer, 0 for another symbol.
uint32_t symbol_position(const SymbLayer_ptr self, node_ptr name) {
    // The hash stores the position as an integer inside the pointer value. Counting from 1 keeps
    // the symbol in slot 0 apart from a missing one, for which the look-up yields null.
    return (uint32_t)(uintptr_t)OAHash_lookup(self->symbol_hash, name);
}

// Appends a symbol the cache already holds with the given kind.
void append_symbol(SymbLayer_ptr self, node_ptr name, SymbKindMask kind) {
    // Both arrays grow together, so one index is valid in both. With capacity 8, the ninth append
    // finds symbols_index at 8 and grows to 16. Holes are not filled again, which keeps the
    // declaration order.
    if (self->symbols_index == self->symbols_allocated) {
        self->symbols_allocated *= 2;
        self->symbols =
            (node_ptr*)MMrealloc(self->symbols, sizeof(node_ptr) * (size_t)self->symbols_allocated);
        self->kinds =
            (uint16_t*)MMrealloc(self->kinds, sizeof(uint16_t) * (size_t)self->symbols_allocated);
    }
    self->kinds[self->symbols_index] = (uint16_t)kind;
    self->symbols[self->symbols_index++] = name;
    // symbols_index has already moved on and is now the 1-based position: the third symbol goes
    // into slot 2 and is recorded as 3.
    OAHash_insert(self->symbol_hash, name, (void*)(uintptr_t)self->symbols_index);
}

// Turns the symbol's slot into a hole and sometimes packs the arrays. The layer must hold the
// name, since the slot is position - 1. Packing renumbers the slots, so an iterator kept across a
// removal may afterwards stand on another symbol.
void remove_from_layer(SymbLayer_ptr self, node_ptr name) {
    uint32_t position = symbol_position(self, name);
    OAHash_remove(self->symbol_hash, name);
    self->symbols[position - 1] = nullptr;
    ++self->symbols_empty;
    // Arrays of the initial size are not packed. At capacity 16, 12 holes give exactly 0.75 and
    // stay; the 13th hole triggers packing.
    if (self->symbols_allocated <= LAYER_INITIAL_CAPACITY ||
        (double)self->symbols_empty / (double)self->symbols_allocated <= 0.75) {
        return;
    }
    // Half the room is enough, because more than three quarters of the slots are holes: going from
    // 16 to 8 keeps at most 3 symbols and leaves space for further appends.
    uint32_t capacity = self->symbols_allocated / 2;
    auto symbols = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)capacity);
    auto kinds = (uint16_t*)MMalloc(sizeof(uint16_t) * (size_t)capacity);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < self->symbols_index; ++i) {
        node_ptr symbol = self->symbols[i];
        if (symbol != nullptr) {
            kinds[kept] = self->kinds[i];
            symbols[kept++] = symbol;
            // Replaces the old position of the symbol. kept has already been raised, so it is
            // again the slot plus 1.
            OAHash_insert(self->symbol_hash, symbol, (void*)(uintptr_t)kept);
        }
    }
    MMfree(self->symbols);
    MMfree(self->kinds);
    self->symbols = symbols;
    self->kinds = kinds;
    self->symbols_allocated = capacity;
    self->symbols_index = kept;
    self->symbols_empty = 0;
}

// Releases what the layer owns without touching the cache or the nodes the slots point to. Both
// destroy functions end here.
void free_layer(SymbLayer_ptr self) {
    MMfree(self->name);
    OAHash_destroy(self->symbol_hash);
    MMfree(self->symbols);
    MMfree(self->kinds);
    MMfree(self);
}

// The hole test comes first, so a filter is not called with a null symbol. The filter runs last
// and sees only symbols whose kind is in the mask.
bool passes(const SymbLayer_ptr self, const SymbLayerIter* iter, uint32_t index) {
    node_ptr name = self->symbols[index];
    if (name == nullptr || (self->kinds[index] & iter->mask) == 0) {
        return false;
    }
    return iter->filter == nullptr || iter->filter(self, name, iter->arg);
}

// Leaves the iterator on a matching symbol or at symbols_index, which is the end. An iterator
// already on a match does not move, so this can be called again after a filter is set.
void skip_to_match(const SymbLayer_ptr self, SymbLayerIter* iter) {
    while (iter->index < self->symbols_index && !passes(self, iter, iter->index)) {
        ++iter->index;
    }
}

// Common path of the three variable kinds. Pass only a state, input or frozen kind: the last
// branch of each choice treats any other value as frozen.
void declare_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type, SymbKindMask kind) {
    const char* what = kind == STT_STATE_VAR ? "state" : kind == STT_INPUT_VAR ? "input" : "frozen";
    if (!SymbLayer_can_declare_var(self, var)) {
        char line[64];
        // The doubled %% leaves '%N' in the built text for the node printer to fill in later; only
        // the kind word is inserted now.
        int written =
            std::snprintf(line, sizeof(line), "Error: Cannot declare %s variable '%%N'\n", what);
        SNPRINTF_CHECK(written, sizeof(line));
        refuse_declaration(self, line, "Symbol already declared", var);
    }
    // Read before the type is handed to the cache, which takes it over.
    bool is_boolean = SymbType_is_boolean(type);
    switch (kind) {
    case STT_STATE_VAR:
        SymbCache_new_state_var(self->cache, var, type);
        break;
    case STT_INPUT_VAR:
        SymbCache_new_input_var(self->cache, var, type);
        break;
    default:
        SymbCache_new_frozen_var(self->cache, var, type);
        break;
    }
    append_symbol(self, var, kind);
    int counter = kind == STT_STATE_VAR   ? LAYER_STATE_VARS
                  : kind == STT_INPUT_VAR ? LAYER_INPUT_VARS
                                          : LAYER_FROZEN_VARS;
    ++self->counters[counter];
    if (is_boolean) {
        // For an input variable the counter is 2 and the offset is 9 - 1 = 8, which gives 10,
        // LAYER_BOOL_INPUT_VARS.
        ++self->counters[counter + (LAYER_BOOL_STATE_VARS - LAYER_STATE_VARS)];
    }
    char format[64];
    int written = std::snprintf(format, sizeof(format),
                                "SymbLayer '%%s': declared new %s variable '%%N'\n", what);
    SNPRINTF_CHECK(written, sizeof(format));
    log_declaration(self, format, var);
}

void log_removal(const SymbLayer_ptr self, const char* format, node_ptr name) {
    log_declaration(self, format, name);
}

} // namespace

// Life and identity.

SymbLayer_ptr SymbLayer_create(const char* name, const SymbLayerPolicy policy,
                               SymbCache_ptr cache) {
    auto self = (SymbLayer_ptr)MMalloc(sizeof(SymbLayer));
    // The zero fill also starts the counters, symbols_index and symbols_empty at 0; they are not
    // set again below.
    std::memset(self, 0, sizeof(SymbLayer));
    BrannocEnv_ptr env = SymbCache_get_environment(cache);
    self->options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    self->streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    self->printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    self->errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    self->logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    // Copied, so the caller may pass a local buffer, as SymbTable_create_layer does for a
    // temporary layer.
    self->name = name != nullptr ? util_strsav(name) : nullptr;
    self->insert_policy = policy;
    self->committed_to_encs = 0;
    self->symbols_allocated = LAYER_INITIAL_CAPACITY;
    self->symbols = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)self->symbols_allocated);
    self->kinds = (uint16_t*)MMalloc(sizeof(uint16_t) * (size_t)self->symbols_allocated);
    // Keys are compared by pointer, so a look-up needs the very node that was declared, not
    // another one with equal content.
    self->symbol_hash =
        OAHash_create(OAHash_pointer_eq_fun, OAHash_mixed_pointer_hash_fun, nullptr, nullptr);
    self->cache = cache;
    return self;
}

void SymbLayer_destroy(SymbLayer_ptr self) {
    // Freed and cleared first, so the layer has no name while the cache drops its symbols, and the
    // MMfree in free_layer receives null instead of a freed pointer.
    MMfree(self->name);
    self->name = nullptr;
    // The slots are passed with their holes, up to symbols_index. This has to come before
    // free_layer, which frees the array.
    SymbCache_remove_symbols(self->cache, self->symbols, self->symbols_index);
    free_layer(self);
}

void SymbLayer_destroy_raw(SymbLayer_ptr self) {
    free_layer(self);
}

void SymbLayer_set_name(SymbLayer_ptr self, const char* new_name) {
    // The old text is freed before the new one is copied, so new_name must not point to the
    // layer's present name.
    MMfree(self->name);
    self->name = new_name != nullptr ? util_strsav(new_name) : nullptr;
}

const char* SymbLayer_get_name(const SymbLayer_ptr self) {
    return self->name;
}

BrannocEnv_ptr SymbLayer_get_environment(const SymbLayer_ptr self) {
    return SymbCache_get_environment(self->cache);
}

SymbLayerPolicy SymbLayer_get_insert_policy(const SymbLayer_ptr self) {
    return self->insert_policy == SYMB_LAYER_POS_BOTTOM ? SYMB_LAYER_POS_DEFAULT
                                                        : (SymbLayerPolicy)self->insert_policy;
}

bool SymbLayer_must_insert_before(const SymbLayer_ptr self, const SymbLayer_ptr other) {
    // Both policies are read through SymbLayer_get_insert_policy, so BOTTOM compares as DEFAULT. A
    // new TOP layer goes ahead of older TOP ones but behind FORCE_TOP, while a DEFAULT layer
    // passes only FORCE_BOTTOM. With TOP, DEFAULT and FORCE_BOTTOM in the list, a new DEFAULT
    // layer becomes the third of four.
    SymbLayerPolicy other_policy = SymbLayer_get_insert_policy(other);
    switch (SymbLayer_get_insert_policy(self)) {
    case SYMB_LAYER_POS_FORCE_TOP:
        return true;
    case SYMB_LAYER_POS_TOP:
        return other_policy != SYMB_LAYER_POS_FORCE_TOP;
    case SYMB_LAYER_POS_DEFAULT:
        return other_policy == SYMB_LAYER_POS_FORCE_BOTTOM;
    default:
        ErrorMgr_internal_error(self->errors, "Unexpected layer insertion policy");
    }
}

void SymbLayer_committed_to_enc(SymbLayer_ptr self) {
    ++self->committed_to_encs;
    if (opt_verbose_level_gt(self->options, COMMIT_LOG_LEVEL)) {
        Logger_log(self->logger, "SymbLayer '%s': committed to %d encodings\n", self->name,
                   self->committed_to_encs);
    }
}

void SymbLayer_removed_from_enc(SymbLayer_ptr self) {
    // Pairs with one earlier call of SymbLayer_committed_to_enc.
    --self->committed_to_encs;
    if (opt_verbose_level_gt(self->options, COMMIT_LOG_LEVEL)) {
        Logger_log(self->logger, "SymbLayer '%s': removed from encoding (%d remaining)\n",
                   self->name, self->committed_to_encs);
    }
}

// Declaration tests.

bool SymbLayer_can_declare_constant(const SymbLayer_ptr self, node_ptr name) {
    // Asks this layer only and not the cache, because a constant that another layer has declared
    // may be declared here as well.
    return symbol_position(self, name) == 0;
}

bool SymbLayer_can_declare_var(const SymbLayer_ptr self, node_ptr name) {
    // Asks the cache, so a name held by another layer, or under another kind, also blocks the
    // declaration.
    return !SymbCache_is_symbol_declared(self->cache, name);
}

bool SymbLayer_can_declare_define(const SymbLayer_ptr self, node_ptr name) {
    return !SymbCache_is_symbol_declared(self->cache, name);
}

bool SymbLayer_can_declare_function(const SymbLayer_ptr self, node_ptr name) {
    return !SymbCache_is_symbol_declared(self->cache, name);
}

bool SymbLayer_can_declare_parameter(const SymbLayer_ptr self, node_ptr name) {
    return !SymbCache_is_symbol_declared(self->cache, name);
}

bool SymbLayer_can_declare_array_define(const SymbLayer_ptr self, node_ptr name) {
    return !SymbCache_is_symbol_declared(self->cache, name);
}

bool SymbLayer_can_declare_variable_array(const SymbLayer_ptr self, node_ptr name) {
    return !SymbCache_is_symbol_declared(self->cache, name);
}

// Declarations.

void SymbLayer_declare_constant(SymbLayer_ptr self, node_ptr name) {
    // A name of another kind is not this layer's to record: destroying the layer would remove
    // the other declaration.
    if (SymbCache_is_symbol_declared(self->cache, name) &&
        !SymbCache_is_symbol_constant(self->cache, name)) {
        return;
    }
    // Also called for a constant the cache already knows, so each layer that lists a constant has
    // declared it there too. Destroying the layer hands the constant back to the cache for
    // removal.
    SymbCache_new_constant(self->cache, name);
    append_symbol(self, name, STT_CONSTANT);
    ++self->counters[LAYER_CONSTANTS];
    log_declaration(self, "SymbLayer '%s': declared new constant '%N'\n", name);
}

void SymbLayer_declare_state_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
    declare_var(self, var, type, STT_STATE_VAR);
}

void SymbLayer_declare_input_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
    declare_var(self, var, type, STT_INPUT_VAR);
}

void SymbLayer_declare_frozen_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
    declare_var(self, var, type, STT_FROZEN_VAR);
}

void SymbLayer_declare_define(SymbLayer_ptr self, node_ptr name, node_ptr context,
                              node_ptr definition) {
    // refuse_declaration does not return, so neither the cache nor the arrays see a name that is
    // already taken.
    if (!SymbLayer_can_declare_define(self, name)) {
        refuse_declaration(self, "Error: Cannot declare DEFINE '%N'\n",
                           "SymbLayer_declare_define: name already declared\n", name);
    }
    SymbCache_new_define(self->cache, name, context, definition);
    append_symbol(self, name, STT_DEFINE);
    ++self->counters[LAYER_DEFINES];
    log_declaration(self, "SymbLayer '%s': declared new DEFINE '%N'\n", name);
}

void SymbLayer_declare_function(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                SymbType_ptr type) {
    SymbCache_new_function(self->cache, name, context, type);
    append_symbol(self, name, STT_FUNCTION);
    ++self->counters[LAYER_FUNCTIONS];
    log_declaration(self, "SymbLayer '%s': declared new function '%N'\n", name);
}

void SymbLayer_declare_parameter(SymbLayer_ptr self, node_ptr formal, node_ptr context,
                                 node_ptr actual) {
    if (!SymbLayer_can_declare_parameter(self, formal)) {
        refuse_declaration(self, "Error: Cannot declare parameter '%N'\n",
                           "SymbLayer_declare_parameter: formal param already declared\n", formal);
    }
    SymbCache_new_parameter(self->cache, formal, context, actual);
    append_symbol(self, formal, STT_PARAMETER);
    ++self->counters[LAYER_PARAMETERS];
    log_declaration(self, "SymbLayer '%s': declared new parameter '%N'\n", formal);
}

void SymbLayer_declare_array_define(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                    node_ptr definition) {
    if (!SymbLayer_can_declare_array_define(self, name)) {
        refuse_declaration(self, "Error: Cannot declare define array '%N'\n",
                           "SymbLayer_declare_define: name already declared\n", name);
    }
    SymbCache_new_array_define(self->cache, name, context, definition);
    append_symbol(self, name, STT_ARRAY_DEFINE);
    ++self->counters[LAYER_ARRAY_DEFINES];
    log_declaration(self, "SymbLayer '%s': declared new define array '%N'\n", name);
}

void SymbLayer_declare_variable_array(SymbLayer_ptr self, node_ptr var, SymbType_ptr type) {
    if (!SymbLayer_can_declare_variable_array(self, var)) {
        refuse_declaration(self, "Error: Cannot declare variable array '%N'\n",
                           "Symbol already declared", var);
    }
    SymbCache_new_variable_array(self->cache, var, type);
    append_symbol(self, var, STT_VARIABLE_ARRAY);
    ++self->counters[LAYER_VARIABLE_ARRAYS];
    log_declaration(self, "SymbLayer '%s': declared new variable_array '%N'\n", var);
}

void SymbLayer_redeclare_state_as_frozen_var(SymbLayer_ptr self, node_ptr var) {
    SymbCache_redeclare_state_as_frozen_var(self->cache, var);
    uint32_t position = symbol_position(self, var);
    if (position != 0) {
        // The symbol keeps its slot and with it its place in the declaration order. Only the
        // stored kind changes, which moves the symbol from state walks to frozen walks.
        self->kinds[position - 1] = STT_FROZEN_VAR;
    }
    // One unit moves from one kind to another, so the variable count and the symbol total stay the
    // same. A boolean variable moves between the Boolean counters too.
    ++self->counters[LAYER_FROZEN_VARS];
    --self->counters[LAYER_STATE_VARS];
    if (SymbType_is_boolean(SymbCache_get_var_type(self->cache, var))) {
        ++self->counters[LAYER_BOOL_FROZEN_VARS];
        --self->counters[LAYER_BOOL_STATE_VARS];
    }
    log_declaration(self, "SymbLayer '%s': redeclared state var '%N' as frozen var\n", var);
}

// Removals.

void SymbLayer_remove_var(SymbLayer_ptr self, node_ptr name) {
    int counter;
    // The kind is asked of the cache, so this must run before SymbCache_remove_var. A name that is
    // no variable ends in error_unreachable_code.
    if (SymbCache_is_symbol_state_var(self->cache, name)) {
        counter = LAYER_STATE_VARS;
    } else if (SymbCache_is_symbol_frozen_var(self->cache, name)) {
        counter = LAYER_FROZEN_VARS;
    } else if (SymbCache_is_symbol_input_var(self->cache, name)) {
        counter = LAYER_INPUT_VARS;
    } else {
        error_unreachable_code();
    }
    // The type must be read while the cache still holds the variable.
    bool is_boolean = SymbType_is_boolean(SymbCache_get_var_type(self->cache, name));
    --self->counters[counter];
    if (is_boolean) {
        --self->counters[counter + (LAYER_BOOL_STATE_VARS - LAYER_STATE_VARS)];
    }
    SymbCache_remove_var(self->cache, name);
    remove_from_layer(self, name);
    log_removal(self, "SymbLayer '%s': removed variable '%N'\n", name);
}

void SymbLayer_remove_define(SymbLayer_ptr self, node_ptr name) {
    // The name must be a define of this layer. Functions and variable arrays are removed below in
    // the same three steps: cache, slot, counter.
    SymbCache_remove_define(self->cache, name);
    remove_from_layer(self, name);
    --self->counters[LAYER_DEFINES];
    log_removal(self, "SymbLayer '%s': removed define '%N'\n", name);
}

void SymbLayer_remove_function(SymbLayer_ptr self, node_ptr name) {
    SymbCache_remove_function(self->cache, name);
    remove_from_layer(self, name);
    --self->counters[LAYER_FUNCTIONS];
    log_removal(self, "SymbLayer '%s': removed function '%N'\n", name);
}

void SymbLayer_remove_variable_array(SymbLayer_ptr self, node_ptr name) {
    SymbCache_remove_variable_array(self->cache, name);
    remove_from_layer(self, name);
    --self->counters[LAYER_VARIABLE_ARRAYS];
    log_removal(self, "SymbLayer '%s': removed array '%N'\n", name);
}

void SymbLayer_remove_symbol(SymbLayer_ptr self, node_ptr name) {
    // Tries the kinds in turn and leaves the counting to the function it picks. A name of none of
    // these kinds changes nothing.
    if (SymbCache_is_symbol_var(self->cache, name)) {
        SymbLayer_remove_var(self, name);
    } else if (SymbCache_is_symbol_define(self->cache, name)) {
        SymbLayer_remove_define(self, name);
    } else if (SymbCache_is_symbol_function(self->cache, name)) {
        SymbLayer_remove_function(self, name);
    } else if (SymbCache_is_symbol_variable_array(self->cache, name)) {
        SymbLayer_remove_variable_array(self, name);
    }
}

// Counts and membership.

int SymbLayer_get_constants_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_CONSTANTS];
}

int SymbLayer_get_state_vars_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_STATE_VARS];
}

int SymbLayer_get_input_vars_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_INPUT_VARS];
}

int SymbLayer_get_frozen_vars_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_FROZEN_VARS];
}

int SymbLayer_get_defines_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_DEFINES];
}

int SymbLayer_get_functions_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_FUNCTIONS];
}

int SymbLayer_get_array_defines_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_ARRAY_DEFINES];
}

int SymbLayer_get_variable_arrays_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_VARIABLE_ARRAYS];
}

int SymbLayer_get_parameters_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_PARAMETERS];
}

int SymbLayer_get_bool_state_vars_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_BOOL_STATE_VARS];
}

int SymbLayer_get_bool_input_vars_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_BOOL_INPUT_VARS];
}

int SymbLayer_get_bool_frozen_vars_num(const SymbLayer_ptr self) {
    return self->counters[LAYER_BOOL_FROZEN_VARS];
}

int SymbLayer_get_vars_num(const SymbLayer_ptr self) {
    // Variable arrays have a counter of their own and are not included.
    return self->counters[LAYER_STATE_VARS] + self->counters[LAYER_INPUT_VARS] +
           self->counters[LAYER_FROZEN_VARS];
}

int SymbLayer_get_symbols_num(const SymbLayer_ptr self) {
    int sum = 0;
    // Stops before the Boolean counters. Two boolean state variables and one define give 2 + 1 =
    // 3; going on would count the variables again and give 5.
    for (int i = 0; i < LAYER_KIND_COUNTERS; ++i) {
        sum += self->counters[i];
    }
    return sum;
}

bool SymbLayer_is_symbol_in_layer(SymbLayer_ptr self, node_ptr name) {
    return symbol_position(self, name) != 0;
}

bool SymbLayer_is_variable_in_layer(SymbLayer_ptr self, node_ptr name) {
    return SymbLayer_is_symbol_in_layer(self, name) && SymbCache_is_symbol_var(self->cache, name);
}

// Iteration.

void SymbLayer_gen_iter(const SymbLayer_ptr self, SymbLayerIter* iter, unsigned int mask) {
    // The first match is sought at once, so the iterator can be tested and read without a first
    // call to SymbLayer_iter_next. A layer with no symbol in the mask is at its end straight away.
    iter->index = 0;
    iter->mask = (int32_t)mask;
    iter->filter = nullptr;
    iter->arg = nullptr;
    skip_to_match(self, iter);
}

void SymbLayer_iter_next(const SymbLayer_ptr self, SymbLayerIter* iter) {
    // Steps off the current symbol before searching, since skip_to_match would otherwise stay on
    // it.
    ++iter->index;
    skip_to_match(self, iter);
}

void SymbLayer_iter_set_filter(const SymbLayer_ptr self, SymbLayerIter* iter,
                               SymbLayerIterFilterFun filter, void* arg) {
    // The index is not reset: the filter applies from the current symbol on, and that symbol is
    // skipped if it fails. To filter the whole layer, set it right after SymbLayer_gen_iter.
    iter->filter = filter;
    iter->arg = arg;
    skip_to_match(self, iter);
}

bool SymbLayer_iter_is_end(const SymbLayer_ptr self, const SymbLayerIter* iter) {
    return iter->index >= self->symbols_index;
}

node_ptr SymbLayer_iter_get_symbol(const SymbLayer_ptr self, const SymbLayerIter* iter) {
    // Call only while SymbLayer_iter_is_end is false; from symbols_index on the slots hold no
    // symbols.
    return self->symbols[iter->index];
}

Set_t SymbLayer_iter_to_set(const SymbLayer_ptr self, SymbLayerIter iter) {
    Set_t result = Set_MakeEmpty();
    for (; !SymbLayer_iter_is_end(self, &iter); SymbLayer_iter_next(self, &iter)) {
        result = Set_AddMember(result, (Set_Element_t)SymbLayer_iter_get_symbol(self, &iter));
    }
    return result;
}

NodeList_ptr SymbLayer_iter_to_list(const SymbLayer_ptr self, SymbLayerIter iter) {
    // The list is created here and passes to the caller.
    NodeList_ptr result = NodeList_create();
    for (; !SymbLayer_iter_is_end(self, &iter); SymbLayer_iter_next(self, &iter)) {
        NodeList_append(result, SymbLayer_iter_get_symbol(self, &iter));
    }
    return result;
}

unsigned int SymbLayer_iter_count(const SymbLayer_ptr self, SymbLayerIter iter) {
    unsigned int count = 0;
    for (; !SymbLayer_iter_is_end(self, &iter); SymbLayer_iter_next(self, &iter)) {
        ++count;
    }
    return count;
}

bool SymbLayer_iter_filter_bool_vars(const SymbLayer_ptr self, node_ptr sym, void* arg) {
    (void)arg;
    // The variable test guards the type look-up, so the filter also works with a mask that lets
    // other kinds through.
    return SymbCache_is_symbol_var(self->cache, sym) &&
           SymbType_is_boolean(SymbCache_get_var_type(self->cache, sym));
}

/*
 * Keeps the symbols of a symbol table in three linked views: a hash from name to record, a pair of
 * arrays in declaration order, and counters by kind. Declarations go through new_symbol and
 * removals through remove_symbol, which update the views together and call the registered
 * triggers. A removed name stays in the hash under a mark and leaves a hole in the arrays, so a
 * later declaration can be recognised as a redeclaration. Iterators are plain slot indexes into
 * the arrays; compaction after removals moves symbols to lower slots.
 */
#include "core/compile/symb_table/SymbCache.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbCache_private.h"
#include "core/compile/symb_table/SymbTable_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stack.h"
#include "quarl/mm.h"

#include <cstdio>
#include <cstring>

namespace {

const int TRIGGER_LOG_LEVEL = 4;

// The value a removed symbol keeps in the hash: distinct from every record.
SymbolInfo removed_mark_record;
node_ptr const REMOVED_MARK = (node_ptr)&removed_mark_record;

// Gives the raw hash value, which has three cases: null for a name never declared, REMOVED_MARK
// for one declared and then removed, or a live record. Only new_symbol needs to tell the first two
// apart.
node_ptr symbol_value(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)OAHash_lookup(self->symbol_hash, name);
}

// Folds the removed mark into null, so a removed name looks undeclared to the rest of the code.
// The mark must never be used as a record, hence lookups that read fields come through here.
SymbolInfo* find_record(const SymbCache_ptr self, node_ptr name) {
    node_ptr value = symbol_value(self, name);
    return value == REMOVED_MARK ? nullptr : (SymbolInfo*)value;
}

// The counter of a kind; a kind outside the nine bits is unreachable.
int32_t& kind_counter(SymbCache_ptr self, int32_t kind) {
    switch (kind) {
    case STT_CONSTANT:
        return self->counters[SYMB_CACHE_CONSTANTS];
    case STT_STATE_VAR:
        return self->counters[SYMB_CACHE_STATE_VARS];
    case STT_INPUT_VAR:
        return self->counters[SYMB_CACHE_INPUT_VARS];
    case STT_FROZEN_VAR:
        return self->counters[SYMB_CACHE_FROZEN_VARS];
    case STT_DEFINE:
        return self->counters[SYMB_CACHE_DEFINES];
    case STT_FUNCTION:
        return self->counters[SYMB_CACHE_FUNCTIONS];
    case STT_ARRAY_DEFINE:
        return self->counters[SYMB_CACHE_ARRAY_DEFINES];
    case STT_VARIABLE_ARRAY:
        return self->counters[SYMB_CACHE_VARIABLE_ARRAYS];
    case STT_PARAMETER:
        return self->counters[SYMB_CACHE_PARAMETERS];
    default:
        error_unreachable_code();
    }
}

// Takes a record from the free list, adding a zeroed block of 1024 when the list is empty. Blocks
// are never moved or resized, so record pointers held in the hash stay valid while the arrays grow
// or shrink. Records go back to the list one by one, but their memory is freed by the block in
// SymbCache_destroy.
SymbolInfo* take_free_record(SymbCache_ptr self) {
    if (self->free_records == nullptr) {
        auto block = (SymbolInfo*)MMalloc(sizeof(SymbolInfo) * SYMB_CACHE_RECORD_BLOCK);
        std::memset(block, 0, sizeof(SymbolInfo) * SYMB_CACHE_RECORD_BLOCK);
        Stack_push(self->record_blocks, block);
        // Links entries 0 to 1022 to their successors. The last one keeps the null left by the
        // memset, which ends the list.
        for (int i = 0; i < SYMB_CACHE_RECORD_BLOCK - 1; ++i) {
            block[i].next_free = &block[i + 1];
        }
        self->free_records = block;
    }
    SymbolInfo* record = self->free_records;
    self->free_records = record->next_free;
    record->next_free = nullptr;
    return record;
}

// The kind is tested before the type because field1 holds a type only for some kinds; for a
// constant it is a number stored in a pointer. Variable arrays also have a type there but are not
// counted as enum variables.
bool is_enum_var(int32_t kind, void* type) {
    return (kind == STT_STATE_VAR || kind == STT_INPUT_VAR || kind == STT_FROZEN_VAR) &&
           type != nullptr && SymbType_is_enum(SYMB_TYPE(type));
}

// Runs the triggers of one action from the head of its list. The log line is written once per
// symbol, not once per trigger, and not at all when the list is empty.
void call_triggers(SymbCache_ptr self, node_ptr name, SymbTableTriggerAction action,
                   const char* log_format) {
    if (self->triggers[action] == nullptr) {
        return;
    }
    if (opt_verbose_level_gt(self->options, TRIGGER_LOG_LEVEL)) {
        Logger_nlog(self->logger, self->printer, log_format, name);
    }
    for (SymbTableTrigger* trigger = self->triggers[action]; trigger != nullptr;
         trigger = trigger->next) {
        trigger->trigger(self->symb_table, name, action, trigger->arg);
    }
}

// Shared path of all declarations. It does not check for a live declaration of the same name: the
// caller must have ruled that out, as SymbCache_new_constant does, or the old record would lose
// its hash entry while its slot and count remained.
void new_symbol(SymbCache_ptr self, node_ptr name, int32_t kind, void* field1, void* field2) {
    SymbolInfo* record = take_free_record(self);
    record->kind = kind;
    record->field1 = field1;
    record->field2 = field2;
    record->field3 = nullptr;

    // Must be read before the insert, which overwrites the removed mark that decides below whether
    // the redeclare triggers run.
    node_ptr previous = symbol_value(self, name);
    OAHash_insert(self->symbol_hash, name, record);

    // Both arrays share one capacity and grow together, from 128 to 256 slots and so on. Holes are
    // not reused, since filling one would break declaration order; a redeclared name therefore
    // gets a new slot at the end.
    if (self->symbols_index == self->symbols_allocated) {
        self->symbols_allocated *= 2;
        self->symbols =
            (node_ptr*)MMrealloc(self->symbols, sizeof(node_ptr) * (size_t)self->symbols_allocated);
        self->kinds =
            (uint16_t*)MMrealloc(self->kinds, sizeof(uint16_t) * (size_t)self->symbols_allocated);
    }
    // The record remembers its slot so that remove_symbol can punch the hole without searching the
    // array.
    record->position = self->symbols_index;
    // The largest kind bit is 256, so the narrowing to 16 bits loses nothing. This copy must
    // follow every change of record->kind.
    self->kinds[self->symbols_index] = (uint16_t)kind;
    self->symbols[self->symbols_index++] = name;

    ++kind_counter(self, kind);
    if (is_enum_var(kind, field1)) {
        ++self->enum_vars;
    }

    // Triggers run last, when hash, arrays and counters already include the symbol, so a trigger
    // can query it. For a redeclared name the add triggers come first and the redeclare triggers
    // second.
    call_triggers(self, name, ST_TRIGGER_SYMBOL_ADD,
                  "SymbCache: Calling add symbol triggers for symbol '%N'\n");
    if (previous == REMOVED_MARK) {
        call_triggers(self, name, ST_TRIGGER_SYMBOL_REDECLARE,
                      "SymbCache: Calling redeclare symbol triggers for symbol '%N'\n");
    }
}

// Halves the array when more than three quarters of it are holes, keeping the order.
void shrink_if_needed(SymbCache_ptr self) {
    // With 256 slots, 192 holes give exactly 0.75 and nothing happens; 193 holes leave at most 63
    // live symbols, which fit easily in the new 128. The capacity never drops below the initial
    // 128, and one call halves it only once.
    if (self->symbols_allocated <= SYMB_CACHE_INITIAL_CAPACITY ||
        (double)self->symbols_empty / (double)self->symbols_allocated <= 0.75) {
        return;
    }
    uint32_t capacity = self->symbols_allocated / 2;
    auto symbols = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)capacity);
    auto kinds = (uint16_t*)MMalloc(sizeof(uint16_t) * (size_t)capacity);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < self->symbols_index; ++i) {
        node_ptr name = self->symbols[i];
        if (name != nullptr) {
            // Each non-null slot has a live record, so the lookup cannot give null here. The
            // stored position has to follow the move, or a later removal would clear another
            // symbol's slot.
            find_record(self, name)->position = kept;
            kinds[kept] = self->kinds[i];
            symbols[kept++] = name;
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

// Removes without the shrink test.
void remove_symbol(SymbCache_ptr self, node_ptr name) {
    SymbolInfo* record = find_record(self, name);
    // Triggers run first, while the symbol can still be looked up with its type and data. For a
    // constant they run on each removal, including those that only lower the count.
    call_triggers(self, name, ST_TRIGGER_SYMBOL_REMOVE,
                  "SymbCache: Calling remove symbol triggers for symbol '%N'\n");

    switch (record->kind) {
    case STT_CONSTANT: {
        // The count lives in the pointer field itself. A constant declared three times holds 3:
        // two removals leave 2 and then 1 and return early, and the third reaches 0 and goes on to
        // free the record.
        intptr_t count = (intptr_t)record->field1 - 1;
        record->field1 = (void*)count;
        if (count > 0) {
            return;
        }
        --kind_counter(self, record->kind);
        break;
    }
    case STT_STATE_VAR:
    case STT_INPUT_VAR:
    case STT_FROZEN_VAR:
    case STT_VARIABLE_ARRAY:
        --kind_counter(self, record->kind);
        // The enum test reads the type, so it has to come before SymbType_destroy. It is false for
        // a variable array, which leaves enum_vars unchanged.
        if (is_enum_var(record->kind, record->field1)) {
            --self->enum_vars;
        }
        SymbType_destroy(SYMB_TYPE(record->field1));
        break;
    // A function keeps its context in field1 and its type in field2, so the type to destroy is in
    // a different field than for variables.
    case STT_FUNCTION:
        --kind_counter(self, record->kind);
        SymbType_destroy(SYMB_TYPE(record->field2));
        break;
    case STT_DEFINE:
    case STT_ARRAY_DEFINE:
    case STT_PARAMETER:
        --kind_counter(self, record->kind);
        break;
    default:
        error_unreachable_code();
    }

    // The mark replaces the record instead of deleting the key; new_symbol relies on it to detect
    // a redeclaration.
    OAHash_insert(self->symbol_hash, name, REMOVED_MARK);
    // Uses record->position, so it must stay ahead of the memset that clears the record.
    self->symbols[record->position] = nullptr;
    ++self->symbols_empty;
    // Also drops the memo in field3, so a reused record cannot return a flattened body of its
    // former symbol.
    std::memset(record, 0, sizeof(SymbolInfo));
    record->next_free = self->free_records;
    self->free_records = record;

    // The table is told after the cache has forgotten the symbol, in contrast to the remove
    // triggers. A cache may exist without a table, hence the test.
    if (self->symb_table != nullptr) {
        symb_table_symbol_removed(self->symb_table, name);
    }
}

void remove_symbol_and_shrink(SymbCache_ptr self, node_ptr name) {
    remove_symbol(self, name);
    shrink_if_needed(self);
}

// The mask may join several kinds, and one common bit is enough. Undeclared and removed names give
// false.
bool has_kind(const SymbCache_ptr self, node_ptr name, int32_t mask) {
    SymbolInfo* record = find_record(self, name);
    return record != nullptr && (record->kind & mask) != 0;
}

// No null test: the name must be declared. What the field means depends on the kind, so callers
// must also know that the kind fits.
void* field1(const SymbCache_ptr self, node_ptr name) {
    return find_record(self, name)->field1;
}

void* field2(const SymbCache_ptr self, node_ptr name) {
    return find_record(self, name)->field2;
}

// Rejects holes and other kinds from the arrays alone, without a hash lookup. The filter therefore
// sees only live symbols whose kind is in the mask.
bool passes(const SymbCache_ptr self, const SymbTableIter* iter, uint32_t index) {
    node_ptr name = self->symbols[index];
    if (name == nullptr || (self->kinds[index] & iter->mask) == 0) {
        return false;
    }
    return iter->filter == nullptr || iter->filter(iter->st, name, iter->arg);
}

// The action is used as an index into an array of three lists, so other values must be stopped
// before that.
void check_action(SymbTableTriggerAction action) {
    if (action != ST_TRIGGER_SYMBOL_ADD && action != ST_TRIGGER_SYMBOL_REMOVE &&
        action != ST_TRIGGER_SYMBOL_REDECLARE) {
        std::printf("Invalid trigger action");
        error_unreachable_code();
    }
}

void free_trigger(SymbTableTrigger* trigger) {
    if (trigger->must_free_arg) {
        MMfree(trigger->arg);
    }
    MMfree(trigger);
}

} // namespace

// The memset gives the zero counters and empty trigger lists that the rest relies on. The hash
// compares names by pointer, so a symbol is found only through the very same node, not through an
// equal copy.
SymbCache_ptr SymbCache_create(SymbTable_ptr symb_table, BrannocEnv_ptr env) {
    auto self = (SymbCache_ptr)MMalloc(sizeof(SymbCache));
    std::memset(self, 0, sizeof(SymbCache));
    self->environment = env;
    self->options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    self->nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    self->printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    self->logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    self->symb_table = symb_table;
    self->symbol_hash =
        OAHash_create(OAHash_pointer_eq_fun, OAHash_mixed_pointer_hash_fun, nullptr, nullptr);
    self->free_records = nullptr;
    self->record_blocks = Stack_create();
    self->symbols_allocated = SYMB_CACHE_INITIAL_CAPACITY;
    self->symbols = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)self->symbols_allocated);
    self->kinds = (uint16_t*)MMalloc(sizeof(uint16_t) * (size_t)self->symbols_allocated);
    self->symbols_index = 0;
    self->symbols_empty = 0;
    return self;
}

// Destroys the types of live symbols only; those of removed symbols were destroyed in
// remove_symbol. The loop needs the hash to find the records, so it must precede the release of
// the hash and the record blocks.
void SymbCache_destroy(SymbCache_ptr self) {
    for (uint32_t i = 0; i < self->symbols_index; ++i) {
        node_ptr name = self->symbols[i];
        if (name == nullptr) {
            continue;
        }
        SymbolInfo* record = find_record(self, name);
        switch (record->kind) {
        case STT_STATE_VAR:
        case STT_INPUT_VAR:
        case STT_FROZEN_VAR:
        case STT_VARIABLE_ARRAY:
            SymbType_destroy(SYMB_TYPE(record->field1));
            break;
        case STT_FUNCTION:
            SymbType_destroy(SYMB_TYPE(record->field2));
            break;
        default:
            break;
        }
    }
    OAHash_destroy(self->symbol_hash);
    while (!Stack_is_empty(self->record_blocks)) {
        MMfree(Stack_pop(self->record_blocks));
    }
    Stack_destroy(self->record_blocks);
    MMfree(self->symbols);
    MMfree(self->kinds);
    for (SymbTableTrigger* list : self->triggers) {
        while (list != nullptr) {
            SymbTableTrigger* next = list->next;
            free_trigger(list);
            list = next;
        }
    }
    MMfree(self);
}

BrannocEnv_ptr SymbCache_get_environment(const SymbCache_ptr self) {
    return self->environment;
}

// Declarations.

void SymbCache_new_state_var(SymbCache_ptr self, node_ptr name, SymbType_ptr type) {
    new_symbol(self, name, STT_STATE_VAR, type, nullptr);
}

void SymbCache_new_input_var(SymbCache_ptr self, node_ptr name, SymbType_ptr type) {
    new_symbol(self, name, STT_INPUT_VAR, type, nullptr);
}

void SymbCache_new_frozen_var(SymbCache_ptr self, node_ptr name, SymbType_ptr type) {
    new_symbol(self, name, STT_FROZEN_VAR, type, nullptr);
}

void SymbCache_new_define(SymbCache_ptr self, node_ptr name, node_ptr context, node_ptr body) {
    new_symbol(self, name, STT_DEFINE, context, body);
}

void SymbCache_new_parameter(SymbCache_ptr self, node_ptr formal, node_ptr context,
                             node_ptr actual) {
    new_symbol(self, formal, STT_PARAMETER, context, actual);
}

void SymbCache_new_array_define(SymbCache_ptr self, node_ptr name, node_ptr context,
                                node_ptr body) {
    new_symbol(self, name, STT_ARRAY_DEFINE, context, body);
}

// Unlike a variable's, the type goes into field2, because field1 is taken by the context. The
// cache still owns it.
void SymbCache_new_function(SymbCache_ptr self, node_ptr name, node_ptr context,
                            SymbType_ptr type) {
    new_symbol(self, name, STT_FUNCTION, context, type);
}

void SymbCache_new_variable_array(SymbCache_ptr self, node_ptr name, SymbType_ptr type) {
    new_symbol(self, name, STT_VARIABLE_ARRAY, type, nullptr);
}

// Only the first declaration goes through new_symbol and runs triggers; further ones just raise
// the count in field1. Each needs its own SymbCache_remove_constant before the symbol disappears.
void SymbCache_new_constant(SymbCache_ptr self, node_ptr name) {
    SymbolInfo* record = find_record(self, name);
    if (record == nullptr) {
        new_symbol(self, name, STT_CONSTANT, (void*)(intptr_t)1, nullptr);
    } else if (record->kind == STT_CONSTANT) {
        record->field1 = (void*)((intptr_t)record->field1 + 1);
    }
    // A symbol of another kind keeps its declaration.
}

// The variable must be a declared state variable, since the counters move by one on that
// assumption. Slot, type and enum_vars stay as they are, because both kinds count as enum
// variables. No trigger runs; only the table is notified.
void SymbCache_redeclare_state_as_frozen_var(SymbCache_ptr self, node_ptr var) {
    SymbolInfo* record = find_record(self, var);
    record->kind = STT_FROZEN_VAR;
    // Iteration filters on this array and not on the record, so without this line a walk over
    // frozen variables would miss the symbol.
    self->kinds[record->position] = STT_FROZEN_VAR;
    ++self->counters[SYMB_CACHE_FROZEN_VARS];
    --self->counters[SYMB_CACHE_STATE_VARS];
    if (self->symb_table != nullptr) {
        symb_table_symbol_changed_kind(self->symb_table, var);
    }
}

// Removals.

void SymbCache_remove_var(SymbCache_ptr self, node_ptr var) {
    remove_symbol_and_shrink(self, var);
}

void SymbCache_remove_define(SymbCache_ptr self, node_ptr define) {
    remove_symbol_and_shrink(self, define);
}

void SymbCache_remove_function(SymbCache_ptr self, node_ptr fun) {
    remove_symbol_and_shrink(self, fun);
}

void SymbCache_remove_parameter(SymbCache_ptr self, node_ptr formal) {
    remove_symbol_and_shrink(self, formal);
}

void SymbCache_remove_variable_array(SymbCache_ptr self, node_ptr symbol) {
    remove_symbol_and_shrink(self, symbol);
}

void SymbCache_remove_constant(SymbCache_ptr self, node_ptr constant) {
    remove_symbol_and_shrink(self, constant);
}

// Each name must still be declared when its turn comes; a constant listed twice gives up two
// declarations. Compaction waits until the end so that the arrays are not copied repeatedly. As it
// halves once, 1024 slots with 900 holes become 512, not 128.
void SymbCache_remove_symbols(SymbCache_ptr self, const node_ptr* symbols, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        if (symbols[i] != nullptr) {
            remove_symbol(self, symbols[i]);
        }
    }
    shrink_if_needed(self);
}

// Data.

SymbType_ptr SymbCache_get_var_type(const SymbCache_ptr self, node_ptr name) {
    return SYMB_TYPE(field1(self, name));
}

SymbType_ptr SymbCache_get_variable_array_type(const SymbCache_ptr self, node_ptr name) {
    return SYMB_TYPE(field1(self, name));
}

node_ptr SymbCache_get_define_body(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field2(self, name);
}

node_ptr SymbCache_get_define_context(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field1(self, name);
}

node_ptr SymbCache_get_define_flatten_body(const SymbCache_ptr self, node_ptr name) {
    SymbolInfo* record = find_record(self, name);
    // Null means not computed yet. The const in the signature applies to the pointer and not to
    // the cache behind it, so the memo can be written here.
    if (record->field3 == nullptr) {
        node_ptr flat = ENTRY_POINT(EntryPoints_flattener(),
                                    Flatten_GetDefinition)(self->symb_table, name, true);
        // The flattener may have declared symbols meanwhile: look the record up again.
        find_record(self, name)->field3 = flat;
    }
    return (node_ptr)find_record(self, name)->field3;
}

node_ptr SymbCache_get_actual_parameter(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field2(self, name);
}

node_ptr SymbCache_get_actual_parameter_context(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field1(self, name);
}

node_ptr SymbCache_get_flatten_actual_parameter(const SymbCache_ptr self, node_ptr name) {
    SymbolInfo* record = find_record(self, name);
    if (record->field3 == nullptr) {
        // Joins the stored context and actual value into one CONTEXT node; despite the method's
        // name, the flattener is not called.
        record->field3 = NodeMgr_find_node(self->nodes, CONTEXT, (node_ptr)record->field1,
                                           (node_ptr)record->field2);
    }
    return (node_ptr)record->field3;
}

node_ptr SymbCache_get_array_define_body(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field2(self, name);
}

node_ptr SymbCache_get_array_define_context(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field1(self, name);
}

node_ptr SymbCache_get_function_context(const SymbCache_ptr self, node_ptr name) {
    return (node_ptr)field1(self, name);
}

SymbType_ptr SymbCache_get_function_type(const SymbCache_ptr self, node_ptr name) {
    return SYMB_TYPE(field2(self, name));
}

// Reads the record directly, so the name must be declared. The kind tests below accept undeclared
// names.
SymbKindMask SymbCache_get_symbol_type(const SymbCache_ptr self, node_ptr name) {
    return (SymbKindMask)find_record(self, name)->kind;
}

// Kind tests.

bool SymbCache_is_symbol_declared(const SymbCache_ptr self, node_ptr name) {
    return find_record(self, name) != nullptr;
}

bool SymbCache_is_symbol_constant(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_CONSTANT);
}

bool SymbCache_is_symbol_state_var(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_STATE_VAR);
}

bool SymbCache_is_symbol_input_var(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_INPUT_VAR);
}

bool SymbCache_is_symbol_frozen_var(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_FROZEN_VAR);
}

bool SymbCache_is_symbol_state_frozen_var(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_STATE_VAR | STT_FROZEN_VAR);
}

// STT_VAR covers state, input and frozen variables; a variable array is not a variable in this
// sense.
bool SymbCache_is_symbol_var(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_VAR);
}

bool SymbCache_is_symbol_define(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_DEFINE);
}

bool SymbCache_is_symbol_array_define(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_ARRAY_DEFINE);
}

bool SymbCache_is_symbol_parameter(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_PARAMETER);
}

bool SymbCache_is_symbol_function(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_FUNCTION);
}

bool SymbCache_is_symbol_variable_array(const SymbCache_ptr self, node_ptr name) {
    return has_kind(self, name, STT_VARIABLE_ARRAY);
}

// List tests.

namespace {

// Applies one of the kind tests to each element until one holds. An empty list gives false.
bool list_contains(const SymbCache_ptr self, NodeList_ptr list,
                   bool (*test)(const SymbCache_ptr, node_ptr)) {
    for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        if (test(self, NodeList_get_elem_at(list, iter))) {
            return true;
        }
    }
    return false;
}

// Gives the negated test the signature list_contains expects. A removed name counts as undeclared
// too.
bool is_undeclared(const SymbCache_ptr self, node_ptr name) {
    return !SymbCache_is_symbol_declared(self, name);
}

} // namespace

bool SymbCache_list_contains_input_var(const SymbCache_ptr self, NodeList_ptr var_list) {
    return list_contains(self, var_list, SymbCache_is_symbol_input_var);
}

bool SymbCache_list_contains_state_frozen_var(const SymbCache_ptr self, NodeList_ptr var_list) {
    return list_contains(self, var_list, SymbCache_is_symbol_state_frozen_var);
}

bool SymbCache_list_contains_undef_var(const SymbCache_ptr self, NodeList_ptr var_list) {
    return list_contains(self, var_list, is_undeclared);
}

// Counters.

int SymbCache_get_constants_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_CONSTANTS];
}

int SymbCache_get_state_vars_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_STATE_VARS];
}

int SymbCache_get_input_vars_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_INPUT_VARS];
}

int SymbCache_get_enum_vars_num(const SymbCache_ptr self) {
    return self->enum_vars;
}

int SymbCache_get_frozen_vars_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_FROZEN_VARS];
}

int SymbCache_get_defines_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_DEFINES];
}

int SymbCache_get_functions_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_FUNCTIONS];
}

int SymbCache_get_array_defines_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_ARRAY_DEFINES];
}

int SymbCache_get_variable_arrays_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_VARIABLE_ARRAYS];
}

int SymbCache_get_parameters_num(const SymbCache_ptr self) {
    return self->counters[SYMB_CACHE_PARAMETERS];
}

// Each live symbol is in exactly one kind counter, so the sum counts it once, and a constant once
// however often it was declared. enum_vars is kept outside the array because its symbols are
// already counted under their own kinds.
int SymbCache_get_symbols_num(const SymbCache_ptr self) {
    int sum = 0;
    for (int32_t counter : self->counters) {
        sum += counter;
    }
    return sum;
}

// Iteration.

void SymbCache_gen_iter(const SymbCache_ptr self, SymbTableIter* iter, unsigned int mask) {
    iter->mask = (int32_t)mask;
    iter->filter = nullptr;
    iter->arg = nullptr;
    iter->index = 0;
    while (iter->index < self->symbols_index && !passes(self, iter, iter->index)) {
        ++iter->index;
    }
}

// Steps before testing, otherwise it would stay on the current symbol for ever.
void SymbCache_next_iter(const SymbCache_ptr self, SymbTableIter* iter) {
    do {
        ++iter->index;
    } while (iter->index < self->symbols_index && !passes(self, iter, iter->index));
}

// Rechecks the current symbol, which was chosen without the filter, and moves on if it fails. It
// does not go back to the start, so it belongs before the first use of the iterator.
void SymbCache_iter_set_filter(const SymbCache_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg) {
    iter->filter = filter;
    iter->arg = arg;
    while (iter->index < self->symbols_index && !passes(self, iter, iter->index)) {
        ++iter->index;
    }
}

// Compares with the current number of used slots, so symbols declared during a walk are reached as
// well.
bool SymbCache_is_iter_end(const SymbCache_ptr self, const SymbTableIter* iter) {
    return iter->index >= self->symbols_index;
}

// Valid only before the end. If the symbol was removed after the iterator stopped on it, its slot
// is a hole and gives null.
node_ptr SymbCache_iter_get_symbol(const SymbCache_ptr self, const SymbTableIter* iter) {
    return self->symbols[iter->index];
}

// Triggers.

void SymbCache_add_trigger(const SymbCache_ptr self, SymbTableTriggerFun trigger,
                           SymbTableTriggerAction action, void* arg, bool must_free_arg) {
    check_action(action);
    auto record = (SymbTableTrigger*)MMalloc(sizeof(SymbTableTrigger));
    record->trigger = trigger;
    record->arg = arg;
    record->must_free_arg = must_free_arg;
    record->next = nullptr;
    // Walks the links rather than the nodes, so an empty list needs no special case: the new
    // trigger goes into whichever link is null, the head included. Adding at the tail keeps the
    // calling order.
    SymbTableTrigger** tail = &self->triggers[action];
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = record;
}

// Matches on the function alone, not on its argument. If the same function was added twice for an
// action, only the earlier entry goes; with no match nothing changes.
void SymbCache_remove_trigger(const SymbCache_ptr self, SymbTableTriggerFun trigger,
                              SymbTableTriggerAction action) {
    check_action(action);
    for (SymbTableTrigger** link = &self->triggers[action]; *link != nullptr;
         link = &(*link)->next) {
        if ((*link)->trigger == trigger) {
            // Kept aside because the link is redirected past the trigger before it is freed,
            // together with its argument if the cache owns that.
            SymbTableTrigger* found = *link;
            *link = found->next;
            free_trigger(found);
            return;
        }
    }
}

/*
 * Stores a trace as a doubly linked list of steps, with value arrays laid out by section, a
 * section being one kind of variable or define. Creation fixes the language: the accepted symbols
 * are sorted into sections, and those with a value get a slot index that stays the same in all
 * steps. Reads and writes first turn a symbol into its section and index, then ask the step for
 * that section's array, where null means unassigned. Frozen variables share one array for the
 * whole trace. Freezing a trace switches its loopbacks from being computed to being stored marks.
 */
#include "core/trace/Trace_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>
#include <string>

namespace {

const char* const ARTIFACTS_CLASS = "Artifacts Class";

// The accessors below look their object up in the environment at each call, so in trace_init they
// work only after env_object_init.
BrannocEnv_ptr environment(const Trace_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

ErrorMgr_ptr errors(const Trace_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

OptsHandler_ptr options(const Trace_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(environment(self), ENV_OPTS_HANDLER);
}

Logger_ptr logger(const Trace_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(environment(self), ENV_LOGGER);
}

StreamMgr_ptr streams(const Trace_ptr self) {
    return (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
}

MasterPrinter_ptr printer(const Trace_ptr self) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(environment(self), ENV_WFF_PRINTER);
}

// The text from sprint_node is copied and freed here, so callers own nothing; a null text becomes
// an empty string.
std::string printed(const Trace_ptr self, node_ptr expr) {
    char* text = sprint_node(printer(self), expr);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

// Called through Object_destroy: trace_deinit releases what the trace holds, and the struct itself
// is freed last.
void trace_finalize(Object_ptr object, void* arg) {
    (void)arg;
    Trace_ptr self = TRACE(object);
    trace_deinit(self);
    MMfree(self);
}

// The symbol is kept in the language: not a bit (unless allowed), not of array type, not
// declared in an artifacts layer.
bool language_accepts(Trace_ptr self, node_ptr symbol) {
    // The level is tested here because printed would otherwise build the symbol's text for a
    // message that is not logged.
    if (opt_verbose_level_ge(options(self), 6)) {
        Logger_log(logger(self), "%s:%d:%s: considering symbol '%s' for inclusion in language\n",
                   __FILE__, __LINE__, __func__, printed(self, symbol).c_str());
    }
    if (node_get_type(symbol) == BIT && !self->allow_bits) {
        return false;
    }
    int category = SymbTable_get_symbol_category(self->st, symbol);
    // A function name has a signature, not a type of its own.
    if (category != SYMBOL_FUNCTION) {
        SymbType_ptr type =
            TypeChecker_get_expression_type(SymbTable_get_type_checker(self->st), symbol, nullptr);
        // A symbol for which the checker has no type is kept.
        if (type != nullptr && SymbType_is_array(type)) {
            return false;
        }
    }
    if (SymbTable_layer_class_exists(self->st, ARTIFACTS_CLASS)) {
        SymbLayer_ptr layer = SymbTable_symbol_get_layer(self->st, symbol);
        // A symbol that belongs to no layer cannot be an artifact and stays in.
        if (layer != nullptr &&
            SymbTable_is_layer_in_class(self->st, SymbLayer_get_name(layer), ARTIFACTS_CLASS)) {
            return false;
        }
    }
    return true;
}

// Keeps the order of the given list, which later decides the slot order inside each section. A
// null list gives an empty language, not a null one, so the rest of the construction can walk it.
void build_language(Trace_ptr self, NodeList_ptr symbols) {
    self->symbols = NodeList_create();
    if (symbols == nullptr) {
        return;
    }
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr symbol = NodeList_get_elem_at(symbols, it);
        if (!language_accepts(self, symbol)) {
            continue;
        }
        NodeList_append(self->symbols, symbol);
        if (opt_verbose_level_ge(options(self), 6)) {
            Logger_log(logger(self), "%s:%d:%s: adding symbol '%s' to language\n", __FILE__,
                       __LINE__, __func__, printed(self, symbol).c_str());
        }
    }
    if (NodeList_is_empty(self->symbols) && opt_verbose_level_ge(options(self), 4)) {
        StreamMgr_print_error(streams(self), "Warning: Trace has empty language.\n");
    }
}

// The language members among the symbols of the table of the given kinds, in table order.
NodeList_ptr language_vars(Trace_ptr self, SymbTable_ptr table, unsigned int mask) {
    // The list belongs to the caller; trace_init stores the ones it asks for and trace_deinit
    // destroys them.
    NodeList_ptr result = NodeList_create();
    SymbTableIter iter;
    for (SymbTable_gen_iter(table, &iter, mask); !SymbTable_iter_is_end(table, &iter);
         SymbTable_iter_next(table, &iter)) {
        node_ptr symbol = SymbTable_iter_get_symbol(table, &iter);
        if (NodeList_belongs_to(self->symbols, symbol)) {
            NodeList_append(result, symbol);
        }
    }
    return result;
}

void log_allocation_stats(Trace_ptr self) {
    // Indexed by section number, so the order must follow the sections; the loop below starts at
    // the frozen variables and does not reach the null entry.
    static const char* const headers[TRACE_SECTION_END] = {
        nullptr,
        "frozen variables [ %d ] : ",
        "state variables: [ %d ] : ",
        "input variables: [ %d ] : ",
        "state defines:  [ %d ] : ",
        "input defines: [ %d ] : ",
        "state-input defines: [ %d ] : ",
        "next defines: [ %d ] : ",
        "state-next defines: [ %d ] : ",
        "input-next defines: [ %d ] : ",
        "state-input-next defines: [ %d ] : ",
    };
    Logger_ptr log = logger(self);
    Logger_log(log, "\n\n=======================\n");
    Logger_log(log, "Trace allocation stats:\n");
    Logger_log(log, "=======================\n\n");
    for (int section = TRACE_SECTION_FROZEN_VAR; section < TRACE_SECTION_END; ++section) {
        Logger_log(log, headers[section], self->section_size[section]);
        for (int i = 0; i < self->section_size[section]; ++i) {
            StreamMgr_nprint_error(streams(self), printer(self), "%N",
                                   self->section_symbols[section][i]);
            Logger_log(log, " ");
        }
        Logger_log(log, "\n");
    }
    Logger_log(log, "\n");
}

// Works in two passes over the language: the first counts the symbols of each section, the second
// gives them their slots. For state variable x, input i and state variable y, the state section
// gets size 2 with x in slot 0 and y in slot 1, and the input section gets size 1 with i in slot
// 0.
void build_sections(Trace_ptr self) {
    for (ListIter_ptr it = NodeList_get_first_iter(self->symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        int category =
            SymbTable_get_symbol_category(self->st, NodeList_get_elem_at(self->symbols, it));
        // Functions stay in the language but get no section and no slot. The second pass must skip
        // the same symbols, or it would write past the sizes counted here.
        if (category != SYMBOL_FUNCTION) {
            ++self->section_size[trace_category_to_section(category)];
        }
    }
    for (int section = TRACE_SECTION_FROZEN_VAR; section < TRACE_SECTION_END; ++section) {
        int size = self->section_size[section];
        if (size > 0) {
            // One slot more than the symbols, for the end marker. A section without symbols keeps
            // the null pointer from the cleared struct.
            self->section_symbols[section] =
                (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)(size + 1));
            self->section_symbols[section][size] = self->end_marker;
        }
    }
    UStringMgr_ptr strings =
        (UStringMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STRING_MGR);
    // The next free slot of each section.
    int next_index[TRACE_SECTION_END] = {0};
    for (ListIter_ptr it = NodeList_get_first_iter(self->symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr symbol = NodeList_get_elem_at(self->symbols, it);
        int category = SymbTable_get_symbol_category(self->st, symbol);
        if (category == SYMBOL_FUNCTION) {
            continue;
        }
        TraceSection section = trace_category_to_section(category);
        int index = next_index[section]++;
        insert_assoc(self->symbol_section, symbol, NODE_FROM_INT(section));
        // The index is stored one up, so slot 0 is kept as 1, and trace_symbol_position takes the
        // one off again; the two must change together.
        insert_assoc(self->symbol_index, symbol, NODE_FROM_INT(index + 1));
        SymbLayer_ptr layer = SymbTable_symbol_get_layer(self->st, symbol);
        // A symbol without a layer gets no entry in the map.
        if (layer != nullptr) {
            insert_assoc(self->symbol_layer, symbol,
                         (node_ptr)UStringMgr_find_string(strings, SymbLayer_get_name(layer)));
        }
        self->section_symbols[section][index] = symbol;
    }
    if (opt_verbose_level_ge(options(self), 4)) {
        log_allocation_stats(self);
    }
}

// Turns an iterator into its step. A null iterator is an internal error, reported with the name of
// the public function that was called, which is why that name is passed in.
TraceStep* step_of(const Trace_ptr self, TraceIter iter, const char* function) {
    if (iter == nullptr) {
        ErrorMgr_internal_error(errors(self), "%s:%d:%s: invalid iterator.", __FILE__, __LINE__,
                                function);
    }
    return iter;
}

// The next section of the filter, after the given one, that has an array at the step (with
// values) or symbols (without a step); TRACE_SECTION_END when none is left.
int next_selected_section(const Trace_ptr self, TraceStep* step, TraceIteratorType filter,
                          int section) {
    // Bit n of the filter selects section n: with bits 2 and 3 set and section 2 given, the search
    // moves on to 3. Starting from TRACE_SECTION_INVALID finds the first selected section.
    for (++section; section < TRACE_SECTION_END; ++section) {
        if ((filter & (1u << section)) == 0) {
            continue;
        }
        if (step != nullptr) {
            // Asks without creating, so that iterating over a step does not allocate define
            // arrays. State and input arrays exist even with no symbols, so the section returned
            // may be empty and the callers must cope with that.
            if (trace_step_get_array(self, step, (TraceSection)section, false) != nullptr) {
                return section;
            }
        } else if (self->section_size[section] > 0) {
            return section;
        }
    }
    return TRACE_SECTION_END;
}

// Every symbol the language may take is declared; checked before anything is allocated.
void check_symbols(SymbTable_ptr st, NodeList_ptr symbols, bool allow_bits) {
    if (symbols == nullptr) {
        return;
    }
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr symbol = NodeList_get_elem_at(symbols, it);
        // Bits that are not allowed are passed over, because language_accepts drops them later
        // anyway.
        if ((node_get_type(symbol) != BIT || allow_bits) &&
            SymbTable_get_symbol_category(st, symbol) == SYMBOL_INVALID) {
            // There is no trace yet, so the environment comes from the symbol table.
            BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
            char* text =
                sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER), symbol);
            // Copied so that the printed text can be freed before the error is raised.
            std::string name = text != nullptr ? text : "";
            MMfree(text);
            ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                    "%s:%d:%s: Invalid symbol detected (%s)", __FILE__, __LINE__,
                                    __func__, name.c_str());
        }
    }
}

Trace_ptr trace_create(SymbTable_ptr st, const char* desc, TraceType type, NodeList_ptr symbols,
                       bool is_volatile, bool allow_bits) {
    check_symbols(st, symbols, allow_bits);
    auto self = (Trace_ptr)MMalloc(sizeof(Trace));
    // The zeroes matter: build_sections counts the section sizes up from 0 and leaves the symbol
    // arrays of empty sections null.
    std::memset(self, 0, sizeof(Trace));
    trace_init(self, st, symbols, is_volatile, allow_bits, type, desc);
    return self;
}

} // namespace

// Sections and categories.

TraceSection trace_category_to_section(int category) {
    // Constants share the section of the state defines. A function has no section and ends in the
    // default case, so callers must filter functions out first.
    switch (category) {
    case SYMBOL_FROZEN_VAR:
        return TRACE_SECTION_FROZEN_VAR;
    case SYMBOL_STATE_VAR:
        return TRACE_SECTION_STATE_VAR;
    case SYMBOL_INPUT_VAR:
        return TRACE_SECTION_INPUT_VAR;
    case SYMBOL_CONSTANT:
    case SYMBOL_STATE_DEFINE:
        return TRACE_SECTION_STATE_DEFINE;
    case SYMBOL_INPUT_DEFINE:
        return TRACE_SECTION_INPUT_DEFINE;
    case SYMBOL_STATE_INPUT_DEFINE:
        return TRACE_SECTION_STATE_INPUT_DEFINE;
    case SYMBOL_NEXT_DEFINE:
        return TRACE_SECTION_NEXT_DEFINE;
    case SYMBOL_STATE_NEXT_DEFINE:
        return TRACE_SECTION_STATE_NEXT_DEFINE;
    case SYMBOL_INPUT_NEXT_DEFINE:
        return TRACE_SECTION_INPUT_NEXT_DEFINE;
    case SYMBOL_STATE_INPUT_NEXT_DEFINE:
        return TRACE_SECTION_STATE_INPUT_NEXT_DEFINE;
    default:
        error_unreachable_code();
    }
}

// Undoes trace_category_to_section except for constants: SYMBOL_CONSTANT goes to the state define
// section and comes back as SYMBOL_STATE_DEFINE. For the real category of a symbol use
// trace_symbol_get_category.
int trace_section_to_category(TraceSection section) {
    switch (section) {
    case TRACE_SECTION_FROZEN_VAR:
        return SYMBOL_FROZEN_VAR;
    case TRACE_SECTION_STATE_VAR:
        return SYMBOL_STATE_VAR;
    case TRACE_SECTION_INPUT_VAR:
        return SYMBOL_INPUT_VAR;
    case TRACE_SECTION_STATE_DEFINE:
        return SYMBOL_STATE_DEFINE;
    case TRACE_SECTION_INPUT_DEFINE:
        return SYMBOL_INPUT_DEFINE;
    case TRACE_SECTION_STATE_INPUT_DEFINE:
        return SYMBOL_STATE_INPUT_DEFINE;
    case TRACE_SECTION_NEXT_DEFINE:
        return SYMBOL_NEXT_DEFINE;
    case TRACE_SECTION_STATE_NEXT_DEFINE:
        return SYMBOL_STATE_NEXT_DEFINE;
    case TRACE_SECTION_INPUT_NEXT_DEFINE:
        return SYMBOL_INPUT_NEXT_DEFINE;
    case TRACE_SECTION_STATE_INPUT_NEXT_DEFINE:
        return SYMBOL_STATE_INPUT_NEXT_DEFINE;
    default:
        error_unreachable_code();
    }
}

// Constants have a name of their own here, although they share a section with the state defines.
// The strings are literals and must not be freed.
const char* trace_symb_category_to_string(int category) {
    switch (category) {
    case SYMBOL_CONSTANT:
        return "constant";
    case SYMBOL_FROZEN_VAR:
        return "frozen variable";
    case SYMBOL_STATE_VAR:
        return "state variable";
    case SYMBOL_INPUT_VAR:
        return "input variable";
    case SYMBOL_STATE_DEFINE:
        return "state define";
    case SYMBOL_INPUT_DEFINE:
        return "input define";
    case SYMBOL_STATE_INPUT_DEFINE:
        return "state-input define";
    case SYMBOL_NEXT_DEFINE:
        return "next define";
    case SYMBOL_STATE_NEXT_DEFINE:
        return "state-next define";
    case SYMBOL_INPUT_NEXT_DEFINE:
        return "input-next define";
    case SYMBOL_STATE_INPUT_NEXT_DEFINE:
        return "state-input-next define";
    default:
        error_unreachable_code();
    }
}

// Asks the symbol table instead of the section, so a constant is still told from a state define. A
// symbol outside the language is an internal error.
int trace_symbol_get_category(const Trace_ptr self, node_ptr symbol) {
    if (!NodeList_belongs_to(self->symbols, symbol)) {
        ErrorMgr_internal_error(errors(self), "%s:%d:%s: Symbol not found (%s)", __FILE__, __LINE__,
                                __func__, printed(self, symbol).c_str());
    }
    return SymbTable_get_symbol_category(self->st, symbol);
}

// Construction.

void trace_init(Trace_ptr self, SymbTable_ptr st, NodeList_ptr symbols, bool is_volatile,
                bool allow_bits, TraceType type, const char* desc) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
    // Has to come first: the managers used from here on are found through the trace's environment.
    env_object_init(ENV_OBJECT(self), env);
    // Makes Object_destroy end in trace_finalize.
    OBJECT(self)->finalize = trace_finalize;
    self->is_volatile = is_volatile;
    self->allow_bits = allow_bits;
    // A volatile trace borrows the table, so the table must outlive it. Other traces work on a
    // copy of their own, which trace_deinit destroys.
    self->st = is_volatile ? st : SymbTable_copy(st, nullptr);
    // This node closes the symbol and value arrays, so it must exist before build_sections and
    // trace_new_values run.
    self->end_marker = ErrorMgr_failure_make(errors(self), "EOS", FAILURE_UNSPECIFIED, -1);

    // The variable lists below are filtered by membership in the language, so the language is
    // built before them.
    build_language(self, symbols);
    self->s_vars = language_vars(self, st, STT_STATE_VAR);
    self->sf_vars = language_vars(self, st, STT_STATE_VAR | STT_FROZEN_VAR);
    self->i_vars = language_vars(self, st, STT_INPUT_VAR);

    self->frozen = false;
    self->type = type;
    self->desc = desc != nullptr ? util_strsav(desc) : nullptr;
    // Marks the trace as not registered.
    self->id = -1;
    self->length = 0;

    self->symbol_section = new_assoc();
    self->symbol_index = new_assoc();
    self->symbol_layer = new_assoc();
    // Fills the three maps made just above and sets the section sizes that the value arrays below
    // are allocated from.
    build_sections(self);

    self->frozen_values = trace_new_values(self, TRACE_SECTION_FROZEN_VAR);
    // A trace is born with one step, its initial state, and length 0, so first_step and last_step
    // are not null afterwards.
    self->first_step = trace_new_step(self);
    self->last_step = self->first_step;
}

// Releases what trace_init and the later calls allocated, but not the struct. The arrays are
// freed, not the nodes they point to.
void trace_deinit(Trace_ptr self) {
    TraceStep* step = self->first_step;
    while (step != nullptr) {
        // Read before the step is freed, since the link lives inside it.
        TraceStep* next = step->next;
        trace_free_step(step);
        step = next;
    }
    MMfree(self->frozen_values);
    for (int section = 0; section < TRACE_SECTION_END; ++section) {
        MMfree(self->section_symbols[section]);
    }
    free_assoc(self->symbol_section);
    free_assoc(self->symbol_index);
    free_assoc(self->symbol_layer);
    NodeList_destroy(self->symbols);
    NodeList_destroy(self->s_vars);
    NodeList_destroy(self->sf_vars);
    NodeList_destroy(self->i_vars);
    MMfree(self->desc);
    // A borrowed table is left to its owner; only the copy made by trace_init is destroyed.
    if (!self->is_volatile) {
        SymbTable_destroy(self->st);
    }
    env_object_deinit(ENV_OBJECT(self));
}

// Makes an array with null, meaning unassigned, for each symbol of the section and the end marker
// behind them: a section of 2 gives null, null, marker. An empty section still gets an array that
// holds just the marker. The caller owns the result.
node_ptr* trace_new_values(Trace_ptr self, TraceSection section) {
    int size = self->section_size[section];
    auto values = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)(size + 1));
    for (int i = 0; i < size; ++i) {
        values[i] = nullptr;
    }
    values[size] = self->end_marker;
    return values;
}

// State and input arrays are made at once, while the define slots stay null until a define is
// stored. The links are null as well; Trace_append_step sets them, and the initial step keeps a
// null previous_defines.
TraceStep* trace_new_step(Trace_ptr self) {
    auto step = (TraceStep*)MMalloc(sizeof(TraceStep));
    std::memset(step, 0, sizeof(TraceStep));
    step->state_values = trace_new_values(self, TRACE_SECTION_STATE_VAR);
    step->input_values = trace_new_values(self, TRACE_SECTION_INPUT_VAR);
    return step;
}

// Frees the define arrays the step owns. previous_defines points into the step before and is not
// touched, so trace_deinit can free the steps from first to last.
void trace_free_step(TraceStep* step) {
    MMfree(step->state_values);
    MMfree(step->input_values);
    for (node_ptr* slot : step->defines.slots) {
        MMfree(slot);
    }
    MMfree(step);
}

// Finds the array that holds a section's values as seen from a step. State defines are kept with
// the step itself, but defines that involve inputs or next values belong to the transition into it
// and are kept with the step before. The result is null for such a define on the first step, and
// for a define array not yet made unless create is set.
node_ptr* trace_step_get_array(Trace_ptr self, TraceStep* step, TraceSection section, bool create) {
    node_ptr** slot;
    switch (section) {
    case TRACE_SECTION_FROZEN_VAR:
        // The step plays no part: frozen variables have the same values throughout the trace.
        return self->frozen_values;
    case TRACE_SECTION_STATE_VAR:
        return step->state_values;
    case TRACE_SECTION_INPUT_VAR:
        return step->input_values;
    case TRACE_SECTION_STATE_DEFINE:
        slot = &step->defines.slots[0];
        break;
    case TRACE_SECTION_INPUT_DEFINE:
    case TRACE_SECTION_STATE_INPUT_DEFINE:
    case TRACE_SECTION_NEXT_DEFINE:
    case TRACE_SECTION_STATE_NEXT_DEFINE:
    case TRACE_SECTION_INPUT_NEXT_DEFINE:
    case TRACE_SECTION_STATE_INPUT_NEXT_DEFINE:
        if (step->previous_defines == nullptr) {
            return nullptr;
        }
        // Slot 0 is taken by the state defines, so the transition defines start at 1:
        // TRACE_SECTION_INPUT_DEFINE gives 0 + 1 = 1, and the section after it gives 2.
        slot = &step->previous_defines->slots[section - TRACE_SECTION_INPUT_DEFINE + 1];
        break;
    default:
        ErrorMgr_internal_error(errors(self), "%s:%d:%s: invalid section (%d)", __FILE__, __LINE__,
                                __func__, (int)section);
    }
    // Define arrays are made on the first write, so steps without defines do not pay for them.
    if (*slot == nullptr && create) {
        *slot = trace_new_values(self, section);
    }
    return *slot;
}

bool trace_symbol_position(const Trace_ptr self, node_ptr symbol, TraceSection* section,
                           int* index) {
    // The section map alone decides: a symbol outside the language and a function both have no
    // entry, and then the outputs are left unset.
    node_ptr found = find_assoc(self->symbol_section, symbol);
    if (found == nullptr) {
        return false;
    }
    *section = (TraceSection)NODE_TO_INT(found);
    *index = NODE_TO_INT(find_assoc(self->symbol_index, symbol)) - 1;
    return true;
}

// Tells whether the step has the same state as the last one. Values are compared as pointers, two
// unassigned ones count as equal, and inputs and defines are ignored. The last step matches
// itself, as does every step when there are no state variables.
bool trace_step_is_last_state(const Trace_ptr self, const TraceStep* step) {
    const TraceStep* last = self->last_step;
    for (int i = 0; i < self->section_size[TRACE_SECTION_STATE_VAR]; ++i) {
        if (step->state_values[i] != last->state_values[i]) {
            return false;
        }
    }
    return true;
}

// Bits among the symbols are silently left out of the language.
Trace_ptr Trace_create(SymbTable_ptr st, const char* desc, TraceType type, NodeList_ptr symbols,
                       bool is_volatile) {
    return trace_create(st, desc, type, symbols, is_volatile, false);
}

// Like Trace_create, but bits among the symbols can become part of the language.
Trace_ptr Trace_create_allow_bits(SymbTable_ptr st, const char* desc, TraceType type,
                                  NodeList_ptr symbols, bool is_volatile) {
    return trace_create(st, desc, type, symbols, is_volatile, true);
}

void Trace_destroy(Trace_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Attributes.

int Trace_get_id(const Trace_ptr self) {
    return self->id;
}

// Just records the number; -1 is reserved for a trace that is not registered.
void Trace_register(Trace_ptr self, int id) {
    self->id = id;
    Logger_vlog(logger(self), options(self), 4, "trace is now registered (id = %d)\n", id);
}

void Trace_unregister(Trace_ptr self) {
    self->id = -1;
    Logger_vlog(logger(self), options(self), 4, "trace is now unregistered\n");
}

bool Trace_is_registered(const Trace_ptr self) {
    return self->id != -1;
}

// The result is the trace's own string or a literal: the caller must not free it, and it does not
// outlast the next Trace_set_desc.
const char* Trace_get_desc(const Trace_ptr self) {
    return self->desc != nullptr ? self->desc : "<generic trace>";
}

void Trace_set_desc(Trace_ptr self, const char* desc) {
    MMfree(self->desc);
    self->desc = desc != nullptr ? util_strsav(desc) : nullptr;
}

TraceType Trace_get_type(const Trace_ptr self) {
    return self->type;
}

void Trace_set_type(Trace_ptr self, TraceType type) {
    self->type = type;
}

// Counts transitions, not states: a trace with 3 steps has length 2.
int Trace_get_length(const Trace_ptr self) {
    return self->length;
}

bool Trace_is_empty(const Trace_ptr self) {
    if (self->length != 0) {
        return false;
    }
    // Length 0 still allows an initial state, so a trace counts as empty only if that state has no
    // value in the sections of the state filter.
    TraceStepIter iter = Trace_step_iter(self, self->first_step, TRACE_FILTER_STATE);
    node_ptr symbol;
    node_ptr value;
    return !Trace_step_iter_fetch(&iter, &symbol, &value);
}

bool Trace_is_volatile(const Trace_ptr self) {
    return self->is_volatile;
}

bool Trace_is_frozen(const Trace_ptr self) {
    return self->frozen;
}

bool Trace_is_thawed(const Trace_ptr self) {
    return !self->frozen;
}

// For a trace that is not volatile this is its private copy, not the table given at creation.
SymbTable_ptr Trace_get_symb_table(const Trace_ptr self) {
    return self->st;
}

// This list and the variable lists below belong to the trace and are destroyed with it; callers
// must neither change nor free them.
NodeList_ptr Trace_get_symbols(const Trace_ptr self) {
    return self->symbols;
}

NodeList_ptr Trace_get_s_vars(const Trace_ptr self) {
    return self->s_vars;
}

NodeList_ptr Trace_get_sf_vars(const Trace_ptr self) {
    return self->sf_vars;
}

NodeList_ptr Trace_get_i_vars(const Trace_ptr self) {
    return self->i_vars;
}

const char* TraceType_to_string(BrannocEnv_ptr env, TraceType type) {
    switch (type) {
    case TRACE_TYPE_UNSPECIFIED:
        return "Unspecified";
    case TRACE_TYPE_CNTEXAMPLE:
        return "Counterexample";
    case TRACE_TYPE_SIMULATION:
        return "Simulation";
    case TRACE_TYPE_EXECUTION:
        return "Execution";
    }
    // Reached for a number outside the enumeration; no value is returned after it, so the error
    // report must not come back.
    ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                            "%s:%d:%s: unexpected trace type. (%d)", __FILE__, __LINE__, __func__,
                            (int)type);
}

// Language.

bool Trace_symbol_in_language(const Trace_ptr self, node_ptr symbol) {
    // Being in the language does not imply having a value slot: functions are members without one.
    return NodeList_belongs_to(self->symbols, symbol);
}

// An empty list is covered by any trace.
bool Trace_covers_language(const Trace_ptr self, NodeList_ptr symbols) {
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        if (!Trace_symbol_in_language(self, NodeList_get_elem_at(symbols, it))) {
            return false;
        }
    }
    return true;
}

// Steps.

TraceIter Trace_first_iter(const Trace_ptr self) {
    return self->first_step;
}

TraceIter Trace_last_iter(const Trace_ptr self) {
    return self->last_step;
}

// Steps are numbered from 1 to length + 1, and the walk starts from the nearer end. With 5 steps,
// i = 2 compares 1 < 3 and goes one step forward from the first; i = 4 compares 3 < 1 and goes one
// step back from the last. The unsigned arithmetic also covers numbers out of range: for 0 or 6
// the walk runs off the list and gives null.
TraceIter Trace_ith_iter(const Trace_ptr self, unsigned int i) {
    unsigned int steps = (unsigned int)self->length + 1;
    if (i - 1 < steps - i) {
        TraceStep* step = self->first_step;
        for (unsigned int k = 0; k < i - 1 && step != nullptr; ++k) {
            step = step->next;
        }
        return step;
    }
    TraceStep* step = self->last_step;
    for (unsigned int k = 0; k < steps - i && step != nullptr; ++k) {
        step = step->prev;
    }
    return step;
}

TraceIter TraceIter_get_next(const TraceIter iter) {
    return iter->next;
}

TraceIter TraceIter_get_prev(const TraceIter iter) {
    return iter->prev;
}

// Null lies beyond both ends of the list, so this test serves walks in either direction.
bool TraceIter_is_end(const TraceIter iter) {
    return iter == nullptr;
}

TraceIter Trace_append_step(Trace_ptr self) {
    TraceStep* step = trace_new_step(self);
    step->prev = self->last_step;
    // Must be taken while last_step is still the old last step: the defines of the new transition
    // are stored there.
    step->previous_defines = &self->last_step->defines;
    self->last_step->next = step;
    self->last_step = step;
    ++self->length;
    return step;
}

// Values.

bool Trace_step_put_value(Trace_ptr self, TraceIter iter, node_ptr symbol, node_ptr value) {
    // Returns false without storing anything when the symbol has no slot, or when it is a
    // transition define and the step is the first one.
    TraceStep* step = step_of(self, iter, __func__);
    TraceSection section;
    int index;
    if (!trace_symbol_position(self, symbol, &section, &index)) {
        return false;
    }
    // The first step has no transition into it to hold a transition define.
    node_ptr* values = trace_step_get_array(self, step, section, true);
    if (values == nullptr) {
        return false;
    }
    bool wellformed =
        TypeChecker_is_symbol_value_wellformed(SymbTable_get_type_checker(self->st), symbol, value);
    // Stored whatever the check says, so a false result from here means that the value is in place
    // but not well formed. For a frozen variable this sets the value for the whole trace,
    // whichever step was given.
    values[index] = value;
    return wellformed;
}

// Stricter than Trace_step_put_value: a symbol without a slot, functions included, is an internal
// error and not a quiet failure. Callers that are unsure must check the symbol first.
node_ptr Trace_step_get_value(const Trace_ptr self, const TraceIter iter, node_ptr symbol) {
    TraceStep* step = step_of(self, iter, __func__);
    TraceSection section;
    int index;
    if (!trace_symbol_position(self, symbol, &section, &index)) {
        ErrorMgr_internal_error(errors(self), "%s:%d:%s:  symbol not in language (%s).", __FILE__,
                                __LINE__, __func__, printed(self, symbol).c_str());
    }
    // Null covers both an unassigned slot and a define array that does not exist, including the
    // transition defines of the first step.
    node_ptr* values = trace_step_get_array(self, step, section, false);
    return values != nullptr ? values[index] : nullptr;
}

// Inherits the internal error of Trace_step_get_value for symbols without a slot.
bool Trace_symbol_is_assigned(const Trace_ptr self, const TraceIter step, node_ptr symbol) {
    return Trace_step_get_value(self, step, symbol) != nullptr;
}

// Iteration.

TraceStepIter Trace_step_iter(const Trace_ptr self, const TraceIter iter,
                              TraceIteratorType filter) {
    // The iterator is a plain value that needs no release. It starts at the first section of the
    // filter that has an array at this step.
    TraceStep* step = step_of(self, iter, __func__);
    TraceStepIter result;
    result.trace = self;
    result.step = step;
    result.filter = filter;
    result.section = next_selected_section(self, step, filter, TRACE_SECTION_INVALID);
    result.index = 0;
    return result;
}

// Gives the next assigned symbol of the step, section by section, skipping the unassigned ones.
// For values null, a, null the first call returns a from slot 1, and the second passes slot 2 and
// goes on to the next section. The outputs are set only when the result is true.
bool Trace_step_iter_fetch(TraceStepIter* iter, node_ptr* symbol, node_ptr* value) {
    if (iter == nullptr) {
        return false;
    }
    Trace_ptr self = iter->trace;
    while (iter->section < TRACE_SECTION_END) {
        node_ptr* values =
            trace_step_get_array(self, iter->step, (TraceSection)iter->section, false);
        while (iter->index < self->section_size[iter->section]) {
            // Moved on before the test, so the next call resumes behind the slot returned.
            int index = iter->index++;
            if (values[index] != nullptr) {
                *symbol = self->section_symbols[iter->section][index];
                *value = values[index];
                return true;
            }
        }
        iter->section = next_selected_section(self, iter->step, iter->filter, iter->section);
        iter->index = 0;
    }
    return false;
}

// Lists the symbols that have a slot, whether or not a step gives them a value; functions are
// therefore left out.
TraceSymbolsIter Trace_symbols_iter(const Trace_ptr self, TraceIteratorType filter) {
    TraceSymbolsIter result;
    result.trace = self;
    result.filter = filter;
    result.section = next_selected_section(self, nullptr, filter, TRACE_SECTION_INVALID);
    result.index = 0;
    return result;
}

bool Trace_symbols_iter_fetch(TraceSymbolsIter* iter, node_ptr* symbol) {
    Trace_ptr self = iter->trace;
    while (iter->section < TRACE_SECTION_END) {
        // No slot is skipped here, unlike in Trace_step_iter_fetch, so a test is enough where that
        // one loops.
        if (iter->index < self->section_size[iter->section]) {
            *symbol = self->section_symbols[iter->section][iter->index++];
            return true;
        }
        iter->section = next_selected_section(self, nullptr, iter->filter, iter->section);
        iter->index = 0;
    }
    return false;
}

// Loopbacks.

bool Trace_step_is_loopback(const Trace_ptr self, const TraceIter step) {
    // The last step is left out because it would match itself, and a simulation has no loopbacks
    // by definition of this test.
    if (step == nullptr || self->type == TRACE_TYPE_SIMULATION || step == self->last_step) {
        return false;
    }
    // While thawed the answer follows the current last state: in a trace of states A, B, A the
    // first step is a loopback, but after appending B the second one is instead. A frozen trace
    // answers from its marks.
    return self->frozen ? step->loopback : trace_step_is_last_state(self, step);
}

void Trace_step_force_loopback(const Trace_ptr self, TraceIter iter) {
    TraceStep* step = step_of(self, iter, __func__);
    // A mismatch gives a warning and the mark is set all the same. Marks are read only in a frozen
    // trace and cleared when it gets frozen, so freeze the trace before forcing loopbacks.
    if (!trace_step_is_last_state(self, step)) {
        StreamMgr_print_error(streams(self), "WARNING: state not a loopback state\n");
    }
    step->loopback = true;
}

void Trace_freeze(Trace_ptr self) {
    // Going from thawed to frozen starts with no loopbacks; they are not taken over from the
    // computed ones. Freezing again keeps the marks already set.
    if (!self->frozen) {
        for (TraceStep* step = self->first_step; step != nullptr; step = step->next) {
            step->loopback = false;
        }
    }
    self->frozen = true;
    Logger_vlog(logger(self), options(self), 4, "trace (id = %d) is now frozen\n", self->id);
}

// Leaves the marks in place but unused, since loopbacks are computed again from here on.
void Trace_thaw(Trace_ptr self) {
    self->frozen = false;
    Logger_vlog(logger(self), options(self), 4, "trace (id = %d) is now thawed\n", self->id);
}

// Comparison and checks.

bool Trace_equals(const Trace_ptr self, const Trace_ptr other) {
    // Tested before the null check, so two null traces are equal.
    if (self == other) {
        return true;
    }
    if (self == nullptr || other == nullptr) {
        return false;
    }
    // Equal sizes plus coverage in one direction stand for equal languages. That also keeps
    // Trace_step_get_value from raising its error on the other trace below. Defines are not
    // compared, nor are description, type and id as such.
    if (self->length != other->length ||
        NodeList_get_length(self->symbols) != NodeList_get_length(other->symbols) ||
        !Trace_covers_language(other, self->symbols)) {
        return false;
    }
    // Values are compared symbol by symbol, so that two orders of one language compare alike.
    const TraceIteratorType compared[] = {TRACE_FILTER_FROZEN_VARS, TRACE_FILTER_INPUT_VARS,
                                          TRACE_FILTER_STATE_VARS};
    TraceStep* mine = self->first_step;
    TraceStep* theirs = other->first_step;
    // The lengths are equal, so both lists end together and testing one of them is enough.
    for (; mine != nullptr; mine = mine->next, theirs = theirs->next) {
        for (TraceIteratorType filter : compared) {
            // Frozen values are shared by the steps, so comparing them once is enough.
            if (filter == TRACE_FILTER_FROZEN_VARS && mine != self->first_step) {
                continue;
            }
            TraceSymbolsIter iter = Trace_symbols_iter(self, filter);
            node_ptr symbol;
            while (Trace_symbols_iter_fetch(&iter, &symbol)) {
                // Values are compared as pointers; a value unassigned in both traces counts as
                // equal.
                if (Trace_step_get_value(self, mine, symbol) !=
                    Trace_step_get_value(other, theirs, symbol)) {
                    return false;
                }
            }
        }
        // Asked through the public test, so a frozen trace with marks can equal a thawed one whose
        // loopbacks are computed.
        if (Trace_step_is_loopback(self, mine) != Trace_step_is_loopback(other, theirs)) {
            return false;
        }
    }
    return true;
}

bool Trace_is_complete(Trace_ptr self, NodeList_ptr vars, bool report) {
    StreamMgr_ptr out = streams(self);
    MasterPrinter_ptr wff = printer(self);
    bool result = true;
    // Steps are numbered from 1 in the messages, as in Trace_ith_iter.
    int number = 1;
    for (TraceStep* step = self->first_step; step != nullptr; step = step->next, ++number) {
        for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr var = NodeList_get_elem_at(vars, it);
            // Functions have no slot and would otherwise be reported as missing from the language.
            if (SymbTable_is_symbol_function(self->st, var)) {
                continue;
            }
            TraceSection section;
            int index;
            if (!trace_symbol_position(self, var, &section, &index)) {
                if (report) {
                    StreamMgr_nprint_error(
                        out, wff, "Variable does not belong to trace language : %N\n", var);
                }
                result = false;
                // Leaves the variables of this step only; the outer loop goes on, so a gap in a
                // later step can still be reported.
                break;
            }
            // Inputs are stored with the step they lead to, so the initial state needs none.
            if (section == TRACE_SECTION_INPUT_VAR && step == self->first_step) {
                continue;
            }
            if (!Trace_symbol_is_assigned(self, step, var)) {
                if (report) {
                    StreamMgr_nprint_error(
                        out, wff, "Trace is missing a value for variable at step %d : %N\n", number,
                        var);
                }
                result = false;
                break;
            }
            // After the first gap only the first symbol of each step is looked at.
            if (!result) {
                break;
            }
        }
    }
    return result;
}

#ifndef CORE_TRACE_TRACE_PRIVATE_H
#define CORE_TRACE_TRACE_PRIVATE_H

// The records of a trace and its steps, and the services the trace's own files share.
//
// A value array of a section with n symbols has n + 1 slots: the values by index (null when
// unassigned) and an end marker, the FAILURE node "EOS". The symbol arrays have the same shape.

#include "core/trace/Trace.h"
#include "core/utils/assoc.h"
#include "core/utils/object.h"

// Slots of a define block: 0 the step's state defines, 1 to 6 sections 5 to 10 of the next step.
enum { TRACE_DEFINE_SLOTS = 7 };

typedef struct TraceDefineBlock_TAG {
    node_ptr* slots[TRACE_DEFINE_SLOTS];
} TraceDefineBlock;

typedef struct TraceStep_TAG {
    node_ptr* state_values;
    node_ptr* input_values;
    bool loopback;
    TraceDefineBlock defines;
    // The previous step's block, where this step's sections 5 to 10 live; null at the first step.
    TraceDefineBlock* previous_defines;
    struct TraceStep_TAG* next;
    struct TraceStep_TAG* prev;
} TraceStep;

typedef struct Trace_TAG {
    EnvObject __parent__;

    TraceType type;
    char* desc;
    int id;
    int length;
    bool frozen;
    bool is_volatile;
    bool allow_bits;

    SymbTable_ptr st;
    NodeList_ptr symbols;
    NodeList_ptr s_vars;
    NodeList_ptr sf_vars;
    NodeList_ptr i_vars;

    TraceStep* first_step;
    TraceStep* last_step;
    node_ptr* frozen_values;

    int section_size[TRACE_SECTION_END];
    node_ptr* section_symbols[TRACE_SECTION_END];
    // symbol -> section; symbol -> index + 1; symbol -> interned name of its declaring layer.
    hash_ptr symbol_section;
    hash_ptr symbol_index;
    hash_ptr symbol_layer;

    node_ptr end_marker;
} Trace;

TraceSection trace_category_to_section(int category);
int trace_section_to_category(TraceSection section);
// The text of a category 1 to 11.
const char* trace_symb_category_to_string(int category);
// The category of a language symbol; an internal error for any other symbol.
int trace_symbol_get_category(const Trace_ptr self, node_ptr symbol);

// Builds the empty trace: language, variable lists, sections and one step.
void trace_init(Trace_ptr self, SymbTable_ptr st, NodeList_ptr symbols, bool is_volatile,
                bool allow_bits, TraceType type, const char* desc);
void trace_deinit(Trace_ptr self);
// The array of the section at the step, or null when it has none there; allocated on first use
// when create is set (define sections).
node_ptr* trace_step_get_array(Trace_ptr self, TraceStep* step, TraceSection section, bool create);
TraceStep* trace_new_step(Trace_ptr self);
void trace_free_step(TraceStep* step);
node_ptr* trace_new_values(Trace_ptr self, TraceSection section);
// The section and index of a language symbol; false for a symbol without a section.
bool trace_symbol_position(const Trace_ptr self, node_ptr symbol, TraceSection* section,
                           int* index);
// The step's state array holds the nodes of the last step's.
bool trace_step_is_last_state(const Trace_ptr self, const TraceStep* step);

#endif

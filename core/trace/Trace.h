#ifndef CORE_TRACE_TRACE_H
#define CORE_TRACE_TRACE_H

// A trace: a finite sequence of steps over a fixed, ordered set of symbols of a symbol table (its
// language). A step holds the values of the state variables reached, of the inputs that led into
// it and of the defines computed on it; frozen variables hold one value for the whole trace.
// Values are shared nodes compared by identity; a symbol without a value is unassigned.
//
// Every symbol of the language falls into one of ten sections by its category; a filter is a
// bit set of sections, section k being the bit 1 << k. Defines over a transition (sections 5 to
// 10) are stored with the step the transition leads to, so the first step holds none.
//
// A thawed trace takes as loopback every step whose state equals the last one; a frozen trace
// only the steps that were marked while it was frozen.

#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define TRACE(x) ((Trace_ptr)(x))

enum TraceType : int {
    TRACE_TYPE_UNSPECIFIED = -1,
    TRACE_TYPE_CNTEXAMPLE = 0,
    TRACE_TYPE_SIMULATION = 1,
    TRACE_TYPE_EXECUTION = 2,
};

// The sections of the language; TRACE_SECTION_END follows the last.
typedef enum TraceSection {
    TRACE_SECTION_INVALID = 0,
    TRACE_SECTION_FROZEN_VAR = 1,
    TRACE_SECTION_STATE_VAR = 2,
    TRACE_SECTION_INPUT_VAR = 3,
    TRACE_SECTION_STATE_DEFINE = 4,
    TRACE_SECTION_INPUT_DEFINE = 5,
    TRACE_SECTION_STATE_INPUT_DEFINE = 6,
    TRACE_SECTION_NEXT_DEFINE = 7,
    TRACE_SECTION_STATE_NEXT_DEFINE = 8,
    TRACE_SECTION_INPUT_NEXT_DEFINE = 9,
    TRACE_SECTION_STATE_INPUT_NEXT_DEFINE = 10,
    TRACE_SECTION_END = 11,
} TraceSection;

// Unions of section bits.
typedef unsigned int TraceIteratorType;
enum TraceFilter : TraceIteratorType {
    TRACE_FILTER_NONE = 0,
    TRACE_FILTER_FROZEN_VARS = 2,
    TRACE_FILTER_STATE_VARS = 4,
    TRACE_FILTER_SF_VARS = 6,
    TRACE_FILTER_INPUT_VARS = 8,
    TRACE_FILTER_ALL_VARS = 14,
    TRACE_FILTER_STATE_DEFINES = 16,
    TRACE_FILTER_STATE = 22,
    TRACE_FILTER_INPUT_DEFINES = 32,
    TRACE_FILTER_INPUT = 40,
    TRACE_FILTER_STATE_INPUT_DEFINES = 64,
    TRACE_FILTER_COMBINATORIAL = 1984,
    TRACE_FILTER_TRANSITION_DEFINES = 2016,
};

// The (symbol, value) pairs of one step in the sections of a filter; a value the caller holds.
typedef struct TraceStepIter_TAG {
    Trace_ptr trace;
    TraceIter step;
    TraceIteratorType filter;
    int section;
    int index;
} TraceStepIter;

// The symbols of the language in the sections of a filter.
typedef struct TraceSymbolsIter_TAG {
    Trace_ptr trace;
    TraceIteratorType filter;
    int section;
    int index;
} TraceSymbolsIter;

// Creation and destruction. A volatile trace uses the table it is given; any other keeps a copy
// of it. The language is the list of symbols (none for null) without bit variables, symbols of
// array type and symbols of the layers of class "Artifacts Class"; a new trace has one empty step.
Trace_ptr Trace_create(SymbTable_ptr st, const char* desc, TraceType type, NodeList_ptr symbols,
                       bool is_volatile);
// The same, keeping bit variables in the language.
Trace_ptr Trace_create_allow_bits(SymbTable_ptr st, const char* desc, TraceType type,
                                  NodeList_ptr symbols, bool is_volatile);
void Trace_destroy(Trace_ptr self);
// The steps up to stop_step (all with the end iterator), unregistered and thawed unless the
// source is frozen.
Trace_ptr Trace_copy(const Trace_ptr self, const TraceIter stop_step, bool is_volatile);
// Appends the steps of *other after the first to self, whose last step stands for *other's first;
// *other must be unregistered and is destroyed, the handle set to null. Returns self, thawed.
Trace_ptr Trace_concat(Trace_ptr self, Trace_ptr* other);

// Attributes.
int Trace_get_id(const Trace_ptr self);
void Trace_register(Trace_ptr self, int id);
void Trace_unregister(Trace_ptr self);
bool Trace_is_registered(const Trace_ptr self);
// "<generic trace>" when the trace has none.
const char* Trace_get_desc(const Trace_ptr self);
// Keeps a copy; null removes the description.
void Trace_set_desc(Trace_ptr self, const char* desc);
TraceType Trace_get_type(const Trace_ptr self);
void Trace_set_type(Trace_ptr self, TraceType type);
// The number of transitions.
int Trace_get_length(const Trace_ptr self);
// No transition and no state value at the first step.
bool Trace_is_empty(const Trace_ptr self);
bool Trace_is_volatile(const Trace_ptr self);
bool Trace_is_frozen(const Trace_ptr self);
bool Trace_is_thawed(const Trace_ptr self);
SymbTable_ptr Trace_get_symb_table(const Trace_ptr self);
// The trace's own lists: the language, then its state, state and frozen, and input variables in
// the order of the symbol table.
NodeList_ptr Trace_get_symbols(const Trace_ptr self);
NodeList_ptr Trace_get_s_vars(const Trace_ptr self);
NodeList_ptr Trace_get_sf_vars(const Trace_ptr self);
NodeList_ptr Trace_get_i_vars(const Trace_ptr self);
const char* TraceType_to_string(BrannocEnv_ptr env, TraceType type);

// Language.
bool Trace_symbol_in_language(const Trace_ptr self, node_ptr symbol);
bool Trace_covers_language(const Trace_ptr self, NodeList_ptr symbols);

// Steps; null is the end.
TraceIter Trace_first_iter(const Trace_ptr self);
TraceIter Trace_last_iter(const Trace_ptr self);
// The i-th step, 1-based; null for 0 and past the last.
TraceIter Trace_ith_iter(const Trace_ptr self, unsigned int i);
TraceIter TraceIter_get_next(const TraceIter iter);
TraceIter TraceIter_get_prev(const TraceIter iter);
bool TraceIter_is_end(const TraceIter iter);
// The new last step.
TraceIter Trace_append_step(Trace_ptr self);

// Values. Storing answers whether the value is well typed for the symbol (it is stored anyway),
// false and nothing stored for a symbol that has no storage there (outside the language, a
// function, or a transition define at the first step).
bool Trace_step_put_value(Trace_ptr self, TraceIter step, node_ptr symbol, node_ptr value);
node_ptr Trace_step_get_value(const Trace_ptr self, const TraceIter step, node_ptr symbol);
bool Trace_symbol_is_assigned(const Trace_ptr self, const TraceIter step, node_ptr symbol);

// Iteration in section order, then in language order within a section.
TraceStepIter Trace_step_iter(const Trace_ptr self, const TraceIter step, TraceIteratorType filter);
// The next assigned pair; false at the end.
bool Trace_step_iter_fetch(TraceStepIter* iter, node_ptr* symbol, node_ptr* value);
TraceSymbolsIter Trace_symbols_iter(const Trace_ptr self, TraceIteratorType filter);
bool Trace_symbols_iter_fetch(TraceSymbolsIter* iter, node_ptr* symbol);

// Loopbacks.
bool Trace_step_is_loopback(const Trace_ptr self, const TraceIter step);
// Marks the step, warning when its state is not the last one.
void Trace_step_force_loopback(const Trace_ptr self, TraceIter step);
void Trace_freeze(Trace_ptr self);
void Trace_thaw(Trace_ptr self);

// Comparison and checks. Equal traces have the same length and language, frozen, state and input
// values and loopbacks; defines are not compared.
bool Trace_equals(const Trace_ptr self, const Trace_ptr other);
// Every step assigns every variable of the list (inputs from the second step on); the gaps go to
// the error stream when report is set.
bool Trace_is_complete(Trace_ptr self, NodeList_ptr vars, bool report);

#endif

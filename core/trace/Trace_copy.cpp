// Copies and concatenations of traces. Values are shared nodes: only pointers move.

#include "core/trace/Trace_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

#include <cstring>

namespace {

ErrorMgr_ptr errors(const Trace_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                              ENV_ERROR_MANAGER);
}

// The count comes from self's section, so both arrays must have at least that many slots.
void copy_array(Trace_ptr self, node_ptr* to, const node_ptr* from, TraceSection section) {
    std::memcpy(to, from, sizeof(node_ptr) * (size_t)self->section_size[section]);
}

// The values of sections 2 to 10 of one step into the matching step of a trace with the same
// layout.
void copy_step_values(Trace_ptr source, TraceStep* from, Trace_ptr target, TraceStep* to) {
    // Relies on equal layouts, since slots are copied by position. State and input arrays are
    // copied directly, but a define section is requested from the target only when the source has
    // one, so absent sections stay absent.
    copy_array(target, to->state_values, from->state_values, TRACE_SECTION_STATE_VAR);
    copy_array(target, to->input_values, from->input_values, TRACE_SECTION_INPUT_VAR);
    for (int section = TRACE_SECTION_STATE_DEFINE; section < TRACE_SECTION_END; ++section) {
        node_ptr* values = trace_step_get_array(source, from, (TraceSection)section, false);
        if (values != nullptr) {
            copy_array(target, trace_step_get_array(target, to, (TraceSection)section, true),
                       values, (TraceSection)section);
        }
    }
}

// Both traces give every symbol the same section and index.
bool same_layout(const Trace_ptr self, const Trace_ptr other) {
    // Symbols are shared nodes, so comparing pointers is enough. The same symbols in another
    // order, x y against y x, count as a different layout.
    for (int section = TRACE_SECTION_FROZEN_VAR; section < TRACE_SECTION_END; ++section) {
        if (self->section_size[section] != other->section_size[section]) {
            return false;
        }
        for (int i = 0; i < self->section_size[section]; ++i) {
            if (self->section_symbols[section][i] != other->section_symbols[section][i]) {
                return false;
            }
        }
    }
    return true;
}

// The step of other, remade in self's layout: the same values symbol by symbol; the transition
// defines only when asked.
void append_remapped_step(Trace_ptr self, Trace_ptr other, TraceStep* from,
                          bool with_transition_defines) {
    TraceStep* to = Trace_append_step(self);
    // Depends on the order of the section constants: the sections from TRACE_SECTION_INPUT_DEFINE
    // onwards hold the transition defines.
    int end = with_transition_defines ? TRACE_SECTION_END : TRACE_SECTION_INPUT_DEFINE;
    for (int section = TRACE_SECTION_STATE_VAR; section < end; ++section) {
        node_ptr* values = trace_step_get_array(other, from, (TraceSection)section, false);
        if (values == nullptr) {
            continue;
        }
        for (int i = 0; i < other->section_size[section]; ++i) {
            if (values[i] != nullptr) {
                Trace_step_put_value(self, to, other->section_symbols[section][i], values[i]);
            }
        }
    }
    to->loopback = from->loopback;
}

} // namespace

Trace_ptr Trace_copy(const Trace_ptr self, const TraceIter stop_step, bool is_volatile) {
    auto copy = (Trace_ptr)MMalloc(sizeof(Trace));
    std::memset(copy, 0, sizeof(Trace));
    // Reusing the symbol table and symbol list gives the copy the layout that copying by position
    // needs.
    trace_init(copy, self->st, self->symbols, is_volatile, self->allow_bits, self->type,
               self->desc);
    copy_array(copy, copy->frozen_values, self->frozen_values, TRACE_SECTION_FROZEN_VAR);
    // The new trace already has its first step, so the loop appends only from the second source
    // step on; three source steps mean two appends.
    TraceStep* to = copy->first_step;
    for (TraceStep* from = self->first_step; from != nullptr; from = from->next) {
        if (from != self->first_step) {
            to = Trace_append_step(copy);
        }
        copy_step_values(self, from, copy, to);
        to->loopback = from->loopback;
        // The stop step is itself copied: stopping at the second of three steps yields two. A null
        // stop step copies the whole trace.
        if (from == stop_step) {
            break;
        }
    }
    // Set last, so that the steps are added before the copy counts as frozen.
    copy->frozen = self->frozen;
    return copy;
}

// Takes over the appended trace: it is destroyed and the caller's pointer becomes null. With
// nothing to append, self is still thawed.
Trace_ptr Trace_concat(Trace_ptr self, Trace_ptr* other) {
    Trace_thaw(self);
    if (other == nullptr || *other == nullptr) {
        return self;
    }
    Trace_ptr appended = *other;
    // Coverage is checked in one direction only, so the lengths must match too: x y z covers x y
    // but is a different language.
    if (NodeList_get_length(self->symbols) != NodeList_get_length(appended->symbols) ||
        !Trace_covers_language(appended, self->symbols)) {
        ErrorMgr_internal_error(errors(self),
                                "%s:%d:%s: Trace languages mismatch detected. [L(t1) != L(t2)]",
                                __FILE__, __LINE__, __func__);
    }
    // The trace manager owns registered traces, and the destruction below would leave it holding a
    // dead pointer.
    if (Trace_is_registered(appended)) {
        ErrorMgr_internal_error(errors(self), "%s:%d:%s: Cannot concatenate a registered trace",
                                __FILE__, __LINE__, __func__);
    }
    for (int i = 0; i < self->section_size[TRACE_SECTION_FROZEN_VAR]; ++i) {
        // Values that self already has are kept; only gaps are filled, looked up by symbol because
        // the layouts may differ.
        if (self->frozen_values[i] == nullptr) {
            node_ptr var = self->section_symbols[TRACE_SECTION_FROZEN_VAR][i];
            self->frozen_values[i] = Trace_step_get_value(appended, appended->first_step, var);
        }
    }
    // The appended trace's first step stands for self's last one and goes with its values,
    // including the defines of the transition that leaves it.
    TraceStep* second = appended->first_step->next;
    if (second != nullptr) {
        if (same_layout(self, appended)) {
            // Detaching the tail first means that destroying the appended trace releases its first
            // step and not the steps moved to self.
            appended->first_step->next = nullptr;
            second->prev = self->last_step;
            // This pointed into the first step, which is about to be destroyed. It must be
            // redirected while last_step still names self's old end.
            second->previous_defines = &self->last_step->defines;
            self->last_step->next = second;
            self->last_step = appended->last_step;
            // Length counts transitions, one fewer than the states. Joining 3 states (length 2)
            // with 4 states (length 3) gives length 5 and 6 states, since one state is shared.
            self->length += appended->length;
            appended->last_step = appended->first_step;
            appended->length = 0;
        } else {
            for (TraceStep* step = second; step != nullptr; step = step->next) {
                // Gives the same outcome as the splice: the transition defines seen from the
                // second step are stored with the dropped first step, so they are left out for
                // that step alone.
                append_remapped_step(self, appended, step, step != second);
            }
        }
    }
    Trace_destroy(appended);
    *other = nullptr;
    return self;
}

#ifndef CORE_TRACE_TRACEOPT_H
#define CORE_TRACE_TRACEOPT_H

// What one printing run of a trace needs besides the trace: the output stream, the range of
// steps (1-based numbers, 0 for the first and the last step), whether defines are shown, the
// hiding rules of symbols and whether names are anonymised.

#include "core/utils/handles.h"

#include <cstdio>
#include <regex.h>

// Over the stream manager's output stream; defines shown, nothing hidden, no range.
TraceOpt_ptr TraceOpt_create(StreamMgr_ptr streams);
// The same, refreshed from the environment's options.
TraceOpt_ptr TraceOpt_create_from_env(BrannocEnv_ptr env);
void TraceOpt_destroy(TraceOpt_ptr self);
// Takes the output stream and the define and hiding settings from the environment; the range and
// the anonymisation stay.
void TraceOpt_update_from_env(TraceOpt_ptr self, BrannocEnv_ptr env);

bool TraceOpt_obfuscate(TraceOpt_ptr self);
void TraceOpt_set_obfuscate(TraceOpt_ptr self, bool obfuscate);
int TraceOpt_from_here(TraceOpt_ptr self);
void TraceOpt_set_from_here(TraceOpt_ptr self, int index);
int TraceOpt_to_here(TraceOpt_ptr self);
void TraceOpt_set_to_here(TraceOpt_ptr self, int index);
bool TraceOpt_show_defines(TraceOpt_ptr self);
void TraceOpt_set_show_defines(TraceOpt_ptr self, bool show_defines);
bool TraceOpt_show_defines_with_next(TraceOpt_ptr self);
void TraceOpt_set_show_defines_with_next(TraceOpt_ptr self, bool show_defines_with_next);
// Null when nothing is hidden by name.
const char* TraceOpt_hiding_prefix(TraceOpt_ptr self);
// Keeps a copy; null hides nothing.
void TraceOpt_set_hiding_prefix(TraceOpt_ptr self, const char* prefix);
// Null when the names are not filtered.
regex_t* TraceOpt_regexp(TraceOpt_ptr self);
OStream_ptr TraceOpt_output_stream(TraceOpt_ptr self);
void TraceOpt_set_output_stream(TraceOpt_ptr self, FILE* out);

#endif

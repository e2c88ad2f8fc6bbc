#ifndef CORE_TRACE_PLUGINS_TRACETABLE_H
#define CORE_TRACE_PLUGINS_TRACETABLE_H

// A trace as a tab-separated table. Each step gives a combinatorial entry (the state-input
// defines over the transition into it), an input entry and a state entry; the first step only
// the state entry. Style 1 puts the symbols on the columns and the entries on the lines; any
// other style the other way round.

#include "core/trace/plugins/TracePlugin.h"

typedef struct TraceTable_TAG* TraceTable_ptr;

#define TRACE_TABLE(x) ((TraceTable_ptr)(x))

enum TraceTableStyle {
    TRACE_TABLE_TYPE_ROW = 0,
    TRACE_TABLE_TYPE_COLUMN = 1,
};

TraceTable_ptr TraceTable_create(int style);

#endif

/*
 * Installs an action that writes nothing and returns 0, so a run still passes through the range
 * check, set-up and final flush of the base class but adds no trace text.
 */
#include "core/trace/plugins/TraceEmpty.h"

#include "core/trace/plugins/TracePlugin_private.h"
#include "quarl/mm.h"

typedef struct TraceEmpty_TAG {
    TracePlugin __parent__;
} TraceEmpty;

namespace {

void trace_empty_finalize(Object_ptr object, void* arg) {
    (void)arg;
    trace_plugin_deinit(TRACE_PLUGIN(object));
    MMfree(object);
}

int trace_empty_action(const TracePlugin_ptr self) {
    (void)self;
    return 0;
}

} // namespace

TraceEmpty_ptr TraceEmpty_create(void) {
    auto self = (TraceEmpty_ptr)MMalloc(sizeof(TraceEmpty));
    trace_plugin_init(TRACE_PLUGIN(self), "Empty Trace Plugin");
    // Replaces the base finalize, which does not free the record.
    OBJECT(self)->finalize = trace_empty_finalize;
    TRACE_PLUGIN(self)->action = trace_empty_action;
    return self;
}

void TraceEmpty_destroy(TraceEmpty_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

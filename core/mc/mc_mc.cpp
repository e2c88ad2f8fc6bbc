// The verdict line printers of the checks.

#include "core/mc/mc.h"
#include "core/utils/entry_points.h"
#include "core/utils/output_stream.h"

void print_spec(OStream_ptr stream, Prop_ptr prop, int print_method) {
    OStream_printf(stream, "specification ");
    ENTRY_POINT(EntryPoints_prop_trace(), Prop_print)(prop, stream, print_method);
    OStream_printf(stream, " ");
}

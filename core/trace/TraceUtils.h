#ifndef CORE_TRACE_TRACEUTILS_H
#define CORE_TRACE_TRACEUTILS_H

// The assigned values of one trace step in the sections of a filter, as one condition: the
// conjunction of the equalities of each symbol with its value.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/trace/Trace.h"

// Simplified; TRUE for a step without values.
node_ptr TraceUtils_fetch_as_sexp(const Trace_ptr trace, const TraceIter step,
                                  TraceIteratorType filter);
// Plain shared nodes, nested to the left with the last pair outermost; null for a step without
// values.
node_ptr TraceUtils_fetch_as_big_and(const Trace_ptr trace, const TraceIter step,
                                     TraceIteratorType filter);
// A referenced BDD of the encoding.
bdd_ptr TraceUtils_fetch_as_bdd(const Trace_ptr trace, const TraceIter step,
                                TraceIteratorType filter, BddEnc_ptr enc);
// An untimed BE of the encoding, made Boolean over the BDD encoding; true for a step without
// values.
be_ptr TraceUtils_fetch_as_be(const Trace_ptr trace, const TraceIter step, TraceIteratorType filter,
                              BeEnc_ptr be_enc, BddEnc_ptr bdd_enc);

#endif

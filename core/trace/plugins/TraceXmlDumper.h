#ifndef CORE_TRACE_PLUGINS_TRACEXMLDUMPER_H
#define CORE_TRACE_PLUGINS_TRACEXMLDUMPER_H

// A trace as XML: a whole document, or an element to embed in a larger one. Names, values and
// the description are written with XML references.

#include "core/trace/plugins/TracePlugin.h"

typedef struct TraceXmlDumper_TAG* TraceXmlDumper_ptr;

#define TRACE_XML_DUMPER(x) ((TraceXmlDumper_ptr)(x))

TraceXmlDumper_ptr TraceXmlDumper_create(bool embedded);

#endif

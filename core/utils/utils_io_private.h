#ifndef CORE_UTILS_UTILS_IO_PRIVATE_H
#define CORE_UTILS_UTILS_IO_PRIVATE_H

// The one-conversion step shared by the node formatters and the output streams.

#include "core/utils/handles.h"

#include <cstdarg>
#include <string>

// Formats the piece of the format at fmt (which is at a "%": "%%", "%N" or one conversion),
// consuming its argument from args, and appends its text to out. Returns the number of format
// characters the piece spans.
size_t utils_io_format_piece(MasterPrinter_ptr printer, const char* fmt, va_list* args,
                             std::string* out);

// True when the format holds a "%N" conversion.
bool utils_io_has_node_conversion(const char* fmt);

#endif

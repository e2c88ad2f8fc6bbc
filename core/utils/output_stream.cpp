/*
 * Writes formatted text to a FILE and adds the indentation lazily: ending a line only sets a flag,
 * and the blanks come out with the next text, so a level changed between two calls already counts
 * for the next line. The printf-like calls all end in OStream_nvprintf, where the split flag picks
 * one of two walks over the format. Both walks keep the same line flag, so the mode can be
 * switched between calls.
 */
#include "core/utils/output_stream.h"

#include "core/utils/fatal_reports.h"
#include "core/utils/utils.h"
#include "core/utils/utils_io.h"
#include "core/utils/utils_io_private.h"
#include "quarl/mm.h"

#include <cstring>
#include <string>

struct OStream_TAG {
    FILE* stream;
    int indent;
    bool split_newline;
    // True while the next line still lacks its indentation. It starts true, so the first text is
    // indented too.
    bool at_line_start;
};

namespace {

bool is_standard_stream(FILE* file) {
    return file == stdout || file == stderr;
}

void ostream_write_indent(OStream_ptr self) {
    for (int i = 0; i < self->indent; ++i) {
        std::fputs("  ", self->stream);
    }
}

void ostream_split_walk(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt,
                        va_list args) {
    va_list ap;
    // The pieces must advance one common argument list, so its address is handed on. The local
    // copy is a real va_list to point to, even where the parameter has decayed to a pointer.
    va_copy(ap, args);
    std::string piece;
    for (const char* p = fmt; *p != '\0';) {
        if (self->at_line_start) {
            ostream_write_indent(self);
            self->at_line_start = false;
        }
        if (*p != '%') {
            std::fputc(*p, self->stream);
            // At level 1, "a\nb\n" from a line start gives "  a\n  b\n": the last newline leaves
            // the flag set and the blanks to the next call.
            self->at_line_start = *p == '\n';
            ++p;
            continue;
        }
        piece.clear();
        // The result counts characters of the format, not of the text produced. A newline inside
        // that text does not set the line flag, so what follows it is not indented.
        p += utils_io_format_piece(printer, p, &ap, &piece);
        std::fwrite(piece.data(), 1, piece.size(), self->stream);
    }
    va_end(ap);
}

void ostream_whole_walk(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt,
                        va_list args) {
    if (self->at_line_start) {
        ostream_write_indent(self);
    }
    if (printer != nullptr) {
        UtilsIO_node_vfprintf(printer, self->stream, fmt, args);
    } else {
        // "%N" without a printer would read a node as something else.
        if (utils_io_has_node_conversion(fmt)) {
            error_unreachable_code();
        }
        va_list ap;
        va_copy(ap, args);
        std::vfprintf(self->stream, fmt, ap);
        va_end(ap);
    }
    size_t length = std::strlen(fmt);
    // Judged by the format alone: "%s" given "x\n" leaves the flag false, and the next call starts
    // without indentation.
    self->at_line_start = length > 0 && fmt[length - 1] == '\n';
}

} // namespace

OStream_ptr OStream_create(FILE* file) {
    OStream_ptr self = (OStream_ptr)MMalloc(sizeof(OStream_TAG));
    self->stream = file;
    self->indent = 0;
    self->split_newline = true;
    self->at_line_start = true;
    return self;
}

OStream_ptr OStream_create_file(const char* path, bool append) {
    FILE* file = Utils_open_for_writing(path, append ? "a" : "w");
    if (file == nullptr) {
        std::printf("Unable to create file %s", path);
        error_unreachable_code();
    }
    return OStream_create(file);
}

// Both streams then hold one FILE but count levels and line starts separately. At most one of them
// may close it; release the others with OStream_destroy_safe.
OStream_ptr OStream_copy(const OStream_ptr self) {
    OStream_ptr copy = (OStream_ptr)MMalloc(sizeof(OStream_TAG));
    *copy = *self;
    return copy;
}

void OStream_destroy(OStream_ptr self) {
    if (self->stream != nullptr) {
        std::fflush(self->stream);
        if (!is_standard_stream(self->stream)) {
            std::fclose(self->stream);
        }
    }
    MMfree(self);
}

void OStream_destroy_safe(OStream_ptr self) {
    if (self->stream != nullptr) {
        std::fflush(self->stream);
    }
    MMfree(self);
}

FILE* OStream_get_stream(const OStream_ptr self) {
    return self->stream;
}

void OStream_set_stream(OStream_ptr self, FILE* file) {
    // Without this return the file would be closed below and then kept as the current one.
    if (file == self->stream) {
        return;
    }
    if (self->stream != nullptr) {
        std::fflush(self->stream);
        if (!is_standard_stream(self->stream)) {
            std::fclose(self->stream);
        }
    }
    self->stream = file;
}

// The caller now has charge of the file. Until OStream_set_stream gives a new one, printing is
// discarded.
FILE* OStream_reset_stream(OStream_ptr self) {
    FILE* file = self->stream;
    self->stream = nullptr;
    return file;
}

void OStream_flush(const OStream_ptr self) {
    if (self->stream != nullptr) {
        std::fflush(self->stream);
    }
}

void OStream_inc_indent_size(OStream_ptr self) {
    ++self->indent;
}

void OStream_dec_indent_size(OStream_ptr self) {
    // Not held at zero: level -1 prints like 0, but it takes one increase to get back to 0.
    --self->indent;
}

int OStream_get_indent_size(const OStream_ptr self) {
    return self->indent;
}

void OStream_set_indent_size(OStream_ptr self, int indent) {
    self->indent = indent;
}

void OStream_reset_indent_size(OStream_ptr self) {
    self->indent = 0;
}

void OStream_set_split_newline(OStream_ptr self, bool split) {
    self->split_newline = split;
}

void OStream_nvprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, va_list args) {
    if (self->stream == nullptr) {
        return;
    }
    if (self->split_newline) {
        ostream_split_walk(self, printer, fmt, args);
    } else {
        ostream_whole_walk(self, printer, fmt, args);
    }
}

void OStream_vprintf(OStream_ptr self, const char* fmt, va_list args) {
    OStream_nvprintf(self, nullptr, fmt, args);
}

void OStream_printf(OStream_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(self, nullptr, fmt, args);
    va_end(args);
}

void OStream_nprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(self, printer, fmt, args);
    va_end(args);
}

/*
 * Turns a format and its arguments into one std::string, which is then written to a file or copied
 * into a caller's buffer. The format is walked from one "%" to the next: the literal run before it
 * is appended as it stands, and utils_io_format_piece handles the directive and reports how many
 * format characters to skip. For a platform conversion, that step classifies the directive,
 * rebuilds it in a checked form and hands it to snprintf with a single argument of the matching
 * type. All pieces draw from one shared va_list, so they must be processed strictly from left to
 * right.
 */
#include "core/utils/utils_io.h"

#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/utils_io_private.h"
#include "quarl/mm.h"

#include <cstring>
#include <string>

namespace {

// Runs snprintf twice: a first pass without a buffer gives the length, a second writes straight
// into the grown string. T must be the type that spec asks for, since nothing converts the value
// on its way through the variadic call.
template <class T> void append_formatted(std::string* out, const std::string& spec, T value) {
    int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (length < 0) {
        Utils_report_buffer_write_error(__FILE__, __LINE__, __func__);
    }
    size_t start = out->size();
    // snprintf also writes a terminator, so one extra character is reserved here and cut off again
    // below. With "%03d" and 7 the string grows by 4, then shrinks to 3 added characters.
    out->resize(start + (size_t)length + 1);
    std::snprintf(&(*out)[start], (size_t)length + 1, spec.c_str(), value);
    out->resize(start + (size_t)length);
}

const char* modifier_text(int modifier) {
    switch (modifier) {
    case UTILS_IO_MOD_NONE:
        return "";
    case UTILS_IO_MOD_Z:
        return "z";
    case UTILS_IO_MOD_H:
        return "h";
    case UTILS_IO_MOD_HH:
        return "hh";
    case UTILS_IO_MOD_L:
        return "l";
    case UTILS_IO_MOD_LL:
        return "ll";
    case UTILS_IO_MOD_LONG_DOUBLE:
        return "L";
    default:
        error_unreachable_code();
    }
}

// The directive handed to the platform: its flags, width and precision as written, the
// length modifier in its canonical spelling and the conversion. Anything else the platform
// would read differently (a "*" width, other length letters) is refused.
std::string platform_spec(const char* fmt, int length, int modifier) {
    std::string spec = "%";
    // The bounds leave out the "%" and the conversion character. For "%-5lld" the length is 6:
    // "-5" is copied, both "l" are dropped, and "ll" and "d" are appended at the end.
    for (int i = 1; i < length - 1; ++i) {
        char c = fmt[i];
        // strchr would also match a NUL, but UtilsIO_get_param_len has already stopped on one, so
        // c is a real character here.
        if (std::strchr("hlzL", c) != nullptr) {
            continue;
        }
        if (std::strchr("-+ #0'.", c) == nullptr && !(c >= '0' && c <= '9')) {
            error_unreachable_code();
        }
        spec += c;
    }
    spec += modifier_text(modifier);
    spec += fmt[length - 1];
    return spec;
}

} // namespace

// Scans until a conversion character and returns the count up to and including it; "%-5lld" gives
// 6, the integer class and the LL modifier. Flags, digits and unknown characters are passed over
// here, and platform_spec decides which of them are acceptable.
int UtilsIO_get_param_len(const char* fmt, int* param_class, int* modifier) {
    *param_class = UTILS_IO_CLASS_NONE;
    *modifier = UTILS_IO_MOD_NONE;
    for (int i = 1;; ++i) {
        switch (fmt[i]) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            *param_class = UTILS_IO_CLASS_INTEGER;
            return i + 1;
        case 'c':
            *param_class = UTILS_IO_CLASS_CHARACTER;
            return i + 1;
        case 's':
            *param_class = UTILS_IO_CLASS_STRING;
            return i + 1;
        case 'p':
            *param_class = UTILS_IO_CLASS_POINTER;
            return i + 1;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            *param_class = UTILS_IO_CLASS_FLOATING;
            return i + 1;
        case 'h':
            *modifier = *modifier == UTILS_IO_MOD_H ? UTILS_IO_MOD_HH : UTILS_IO_MOD_H;
            // A second "h" upgrades the modifier to HH, and "l" works the same way below.
            break;
        case 'l':
            *modifier = *modifier == UTILS_IO_MOD_L ? UTILS_IO_MOD_LL : UTILS_IO_MOD_L;
            break;
        case 'z':
            *modifier = UTILS_IO_MOD_Z;
            break;
        case 'L':
            *modifier = UTILS_IO_MOD_LONG_DOUBLE;
            break;
        case 'N':
        case 'j':
        case 'n':
        // A format that ends inside a directive must stop here, or the scan would run past its
        // terminator.
        case '\0':
            error_unreachable_code();
        default:
            break;
        }
    }
}

// args is a pointer so that the caller's list advances with each argument taken; after va_arg in a
// callee, a list passed by value could not be used further.
size_t utils_io_format_piece(MasterPrinter_ptr printer, const char* fmt, va_list* args,
                             std::string* out) {
    if (fmt[1] == '%') {
        *out += '%';
        return 2;
    }
    if (fmt[1] == 'N') {
        node_ptr n = va_arg(*args, node_ptr);
        if (printer == nullptr) {
            error_unreachable_code();
        }
        // The printed text belongs to this function: it is copied into out and then released with
        // MMfree.
        char* text = ENTRY_POINT(EntryPoints_node_pkg(), sprint_node)(printer, n);
        // A node the printer cannot print contributes nothing.
        if (text != nullptr) {
            *out += text;
            MMfree(text);
        }
        return 2;
    }

    int param_class;
    int modifier;
    int length = UtilsIO_get_param_len(fmt, &param_class, &modifier);
    std::string spec = platform_spec(fmt, length, modifier);
    switch (param_class) {
    case UTILS_IO_CLASS_INTEGER:
        switch (modifier) {
        case UTILS_IO_MOD_NONE:
        case UTILS_IO_MOD_H:
        case UTILS_IO_MOD_HH:
            // Variadic calls promote char and short to int, so the h and hh forms must be read as
            // int too; snprintf narrows the value again through the modifier in spec.
            append_formatted(out, spec, va_arg(*args, int));
            return (size_t)length;
        case UTILS_IO_MOD_Z:
            append_formatted(out, spec, va_arg(*args, size_t));
            return (size_t)length;
        case UTILS_IO_MOD_L:
            append_formatted(out, spec, va_arg(*args, long));
            return (size_t)length;
        case UTILS_IO_MOD_LL:
            append_formatted(out, spec, va_arg(*args, long long));
            return (size_t)length;
        default:
            break;
        }
        break;
    case UTILS_IO_CLASS_CHARACTER:
        if (modifier == UTILS_IO_MOD_NONE) {
            append_formatted(out, spec, va_arg(*args, int));
            return (size_t)length;
        }
        break;
    case UTILS_IO_CLASS_STRING:
        if (modifier == UTILS_IO_MOD_NONE) {
            append_formatted(out, spec, va_arg(*args, const char*));
            return (size_t)length;
        }
        break;
    case UTILS_IO_CLASS_POINTER:
        if (modifier == UTILS_IO_MOD_NONE) {
            append_formatted(out, spec, va_arg(*args, void*));
            return (size_t)length;
        }
        break;
    case UTILS_IO_CLASS_FLOATING:
        if (modifier == UTILS_IO_MOD_NONE) {
            // A float arrives promoted to double. Only a plain or "L" directive is accepted, so
            // "%lf" falls through to the error at the end.
            append_formatted(out, spec, va_arg(*args, double));
            return (size_t)length;
        }
        if (modifier == UTILS_IO_MOD_LONG_DOUBLE) {
            append_formatted(out, spec, va_arg(*args, long double));
            return (size_t)length;
        }
        break;
    default:
        break;
    }
    // Every pairing of class and modifier without a return above ends here, because reading an
    // argument of the wrong type would upset all that follow.
    error_unreachable_code();
}

bool utils_io_has_node_conversion(const char* fmt) {
    for (const char* p = fmt; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        if (p[1] == 'N') {
            return true;
        }
        if (p[1] == '%') {
            // Steps over the second "%" so that "%%N", a literal percent followed by a letter, is
            // not taken for a node conversion.
            ++p;
        }
    }
    return false;
}

// The whole text of the format: literal runs and formatted pieces.
static std::string utils_io_format(MasterPrinter_ptr printer, const char* fmt, va_list args) {
    std::string text;
    va_list ap;
    // Works on a local copy: the caller's list stays where it was, and &ap has the type va_list*
    // even on platforms where a va_list parameter decays to a pointer.
    va_copy(ap, args);
    const char* p = fmt;
    while (*p != '\0') {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            text += p;
            break;
        }
        text.append(p, (size_t)(percent - p));
        // A piece spans at least two characters, so the loop always moves on. For "a%db" with 5 it
        // appends "a", then "5", and resumes at "b".
        p = percent + utils_io_format_piece(printer, percent, &ap, &text);
    }
    va_end(ap);
    return text;
}

int UtilsIO_node_vfprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, va_list args) {
    std::string text = utils_io_format(printer, fmt, args);
    // The text is complete before anything is written, so a refused directive leaves no partial
    // output from this call. Writing by length also keeps a NUL produced by "%c".
    std::fwrite(text.data(), 1, text.size(), file);
    return (int)text.size();
}

int UtilsIO_node_fprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int written = UtilsIO_node_vfprintf(printer, file, fmt, args);
    va_end(args);
    return written;
}

int UtilsIO_node_vsnprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                           va_list args) {
    std::string text = utils_io_format(printer, fmt, args);
    // With size 0 the buffer is not touched. With size 5 and "abcdefg", four characters and the
    // terminator are stored and 7 is returned.
    if (size > 0) {
        size_t kept = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(buffer, text.data(), kept);
        buffer[kept] = '\0';
    }
    return (int)text.size();
}

int UtilsIO_node_snprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                          ...) {
    va_list args;
    va_start(args, fmt);
    int written = UtilsIO_node_vsnprintf(printer, buffer, size, fmt, args);
    va_end(args);
    return written;
}

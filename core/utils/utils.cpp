/*
 * Collects independent helpers for paths, temporary files, file checks, number parsing and text
 * output. They share no state, and a few build on each other: the extension stripper on
 * Utils_StripPath, the write check on Utils_open_for_writing, and the path-list search on the
 * single-directory search. Return conventions differ: the file checks return true on success,
 * whereas the util_str2int functions return 0 on success and 1 on failure.
 */
#include "core/utils/utils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "core/utils/fatal_reports.h"
#include "quarl/util.h"

// The result points into path and is not a new string, so it lives as long as path does. A path
// ending in a slash gives an empty name.
const char* Utils_StripPath(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? path : slash + 1;
}

void Utils_StripPathNoExtension(const char* path, char* name) {
    const char* base = Utils_StripPath(path);
    // The dot is searched in the base name, so one in a directory name does not count:
    // "dir.d/file" gives "file", and "a.tar.gz" gives "a.tar".
    const char* dot = std::strrchr(base, '.');
    size_t length = dot == nullptr ? std::strlen(base) : static_cast<size_t>(dot - base);
    // memmove allows name to be the same buffer as path. name needs room for the length plus the
    // terminator.
    std::memmove(name, base, length);
    name[length] = '\0';
}

void Utils_StripPathNoFilenameNoExtension(const char* path, char* directory) {
    const char* slash = std::strrchr(path, '/');
    // "a/b.c" gives "a"; a path without a slash gives an empty directory.
    size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - path);
    std::memmove(directory, path, length);
    directory[length] = '\0';
}

// Creates the file named by pattern (its "XXXXXX" replaced) and closes it.
static bool utils_make_temp_file(std::string& pattern) {
    // mkstemp writes the chosen name back into the string, which is how the caller learns it.
    int fd = mkstemp(pattern.data());
    if (fd == -1) {
        return false;
    }
    // The empty file stays on disk, so the name remains taken until the caller uses or removes it.
    close(fd);
    return true;
}

// Tries the given directory, or TEMPDIR and then /tmp for a null one, and falls back to the
// current directory. The file exists on return; the result is a new string, or null if both
// attempts fail.
char* Utils_get_temp_filename_in_dir(const char* directory, const char* templ) {
    std::string dir;
    if (directory != nullptr) {
        dir = directory;
        // "/" becomes empty here and gets its slash back when the name is joined, so the test for
        // an empty name below looks at directory rather than dir.
        if (!dir.empty() && dir.back() == '/') {
            dir.pop_back();
        }
    } else {
        const char* tempdir = std::getenv("TEMPDIR");
        dir = tempdir != nullptr ? tempdir : "/tmp";
    }
    // An empty directory name (not "/") means the current directory.
    std::string name = directory != nullptr && *directory == '\0' ? templ : dir + "/" + templ;
    if (!utils_make_temp_file(name)) {
        name = templ;
        if (!utils_make_temp_file(name)) {
            return nullptr;
        }
    }
    return util_strsav(name.c_str());
}

bool Utils_file_exists(const char* path) {
    return access(path, F_OK) == 0;
}

// access checks with the real user ID, and a directory that may be searched passes this test too.
bool Utils_exe_file_exists(const char* path) {
    return access(path, X_OK) == 0;
}

bool Utils_file_can_be_written(const char* path) {
    // Append mode leaves existing content alone. A missing file is created by the check and stays
    // behind empty.
    FILE* file = Utils_open_for_writing(path, "a");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

FILE* Utils_open_for_writing(const char* path, const char* mode) {
    bool append = mode[0] == 'a';
    // Any mode that does not begin with 'a' truncates the file. O_NOFOLLOW makes the open fail if
    // the last path component is a symbolic link, and O_CLOEXEC keeps the descriptor from passing
    // to executed programs.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = open(path, flags, 0600);
    if (fd < 0) {
        return nullptr;
    }
    FILE* file = fdopen(fd, append ? "a" : "w");
    if (file == nullptr) {
        // close may change errno, so the reason for the fdopen failure is kept for the caller.
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return file;
}

bool Utils_file_exists_in_directory(const char* filename, const char* directory) {
    DIR* dir = opendir(directory);
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    // Entries are compared by exact name, so filename must be a plain name without a directory
    // part; subdirectories match as well.
    for (struct dirent* entry = readdir(dir); entry != nullptr && !found; entry = readdir(dir)) {
        found = std::strcmp(entry->d_name, filename) == 0;
    }
    closedir(dir);
    return found;
}

bool Utils_file_exists_in_paths(const char* filename, const char* directories,
                                const char* separators) {
    std::string list = directories;
    // separators is a set of characters, and runs of them are skipped: "a::b" with ":" searches a
    // and then b. A list without any directory gives false.
    size_t start = list.find_first_not_of(separators);
    while (start != std::string::npos) {
        size_t end = list.find_first_of(separators, start);
        // For the last directory end is npos, which as a count means the rest of the string.
        std::string dir = list.substr(start, end == std::string::npos ? end : end - start);
        if (Utils_file_exists_in_directory(filename, dir.c_str())) {
            return true;
        }
        start = end == std::string::npos ? end : list.find_first_not_of(separators, end);
    }
    return false;
}

char* Utils_util_tilde_expand(const char* path) {
    return util_tilde_expand(path);
}

int util_str2int(const char* text, int* value) {
    if (text == nullptr) {
        return 1;
    }
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    // A number may be followed by a blank or tab and further text: "12 abc" gives 12, but "12abc"
    // is rejected.
    if (*end != '\0' && *end != ' ' && *end != '\t') {
        return 1;
    }
    *value = static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long>(parsed)));
    // value has been written by now even if the number is out of range; callers must check the
    // result before using it.
    return parsed < INT_MIN || parsed > INT_MAX ? 1 : 0;
}

// Parses one number and leaves end at the first unread character, so that a caller can continue
// from there: "12,34" gives 12 with end at the comma. On failure value is left untouched.
int util_str2int_incr(const char* text, char** end, int* value) {
    // strtol does not clear errno on success, so an old error would be mistaken for one of this
    // call.
    errno = 0;
    long parsed = std::strtol(text, end, 10);
    if (errno == ERANGE && (parsed == LONG_MAX || parsed == LONG_MIN)) {
        return 1;
    }
    if (errno != 0 && parsed == 0) {
        return 1;
    }
    if (parsed < INT_MIN || parsed > INT_MAX) {
        return 1;
    }
    *value = static_cast<int>(parsed);
    return 0;
}

bool util_is_string_null(const char* text) {
    return text == nullptr || *text == '\0';
}

int Utils_strcasecmp(const char* text1, const char* text2) {
    return strcasecmp(text1, text2);
}

void Utils_str_escape_xml_file(const char* text, FILE* file) {
    if (text == nullptr) {
        return;
    }
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        // This range covers tab, line breaks, space and '!', written as decimal references: a
        // newline becomes "&#010;" and a space "&#032;".
        if (*c >= 9 && *c <= 33) {
            std::fprintf(file, "&#%03d;", *c);
            continue;
        }
        switch (*c) {
        case '"':
            std::fputs("&quot;", file);
            break;
        case '&':
            std::fputs("&amp;", file);
            break;
        case '\'':
            std::fputs("&apos;", file);
            break;
        case '<':
            std::fputs("&lt;", file);
            break;
        case '>':
            std::fputs("&gt;", file);
            break;
        default:
            // Bytes above 127 pass through unchanged, so multi-byte UTF-8 characters stay intact.
            std::fputc(*c, file);
        }
    }
}

// Counts the binary digits of value: 8 gives 4, 7 gives 3, and both 0 and 1 give 1.
int Utils_log2_round(uint64_t value) {
    int digits = 1;
    while (value > 1) {
        value >>= 1;
        digits++;
    }
    return digits;
}

int Utils_ptr_compar(const void* slot1, const void* slot2) {
    // The arguments point to array slots, as qsort passes them, so the pointers to compare are
    // read out first. Comparing instead of subtracting avoids a difference that does not fit an
    // int.
    uintptr_t a = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(slot1));
    uintptr_t b = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(slot2));
    return (a > b) - (a < b);
}

// The size includes the terminator. 100 gives 2 + 2 = 4, an exact fit; 123 gives 3 + 2 = 5, one
// byte more than needed; -5 gives 3.
int Utils_int_size_as_string(int value) {
    if (value <= 0) {
        return std::snprintf(nullptr, 0, "%d", value) + 1;
    }
    // ceil(log10(value)) + 2 in integers: the digits, one less for a power of ten.
    int digits = 0;
    for (int v = value; v > 0; v /= 10) {
        digits++;
    }
    int significant = value;
    // Stripping trailing zeros leaves 1 exactly for powers of ten. The loop ends because value is
    // positive here.
    while (significant % 10 == 0) {
        significant /= 10;
    }
    return (significant == 1 ? digits - 1 : digits) + 2;
}

// The text is allocated with MMalloc and belongs to the caller.
char* Utils_int_to_str(int value) {
    int size = Utils_int_size_as_string(value);
    char* text = static_cast<char*>(MMalloc(static_cast<size_t>(size)));
    int written = std::snprintf(text, static_cast<size_t>(size), "%d", value);
    SNPRINTF_CHECK(written, size);
    return text;
}

void Utils_FreeListOfLists(lsList list_of_lists) {
    lsDestroyListList(list_of_lists);
}

// The value of a macro record as text.
static std::string utils_format_subst_value(const SubstString* subst) {
    int length = -1;
    std::string text;
    // The first pass measures the text with a null buffer, the second writes it. The extra byte of
    // room is the string's own terminator. The format must suit the type of the value, as it goes
    // to snprintf unchanged.
    for (int attempt = 0; attempt < 2; ++attempt) {
        char* out = attempt == 0 ? nullptr : text.data();
        size_t room = attempt == 0 ? 0 : text.size() + 1;
        switch (subst->type) {
        case sv_integer:
            length = std::snprintf(out, room, subst->format, subst->value.integer);
            break;
        case sv_floating:
            length = std::snprintf(out, room, subst->format, subst->value.floating);
            break;
        case sv_undef:
            error_unreachable_code();
        default:
            length = std::snprintf(out, room, subst->format, subst->value.pointer);
            break;
        }
        if (length < 0) {
            Utils_report_buffer_write_error(__FILE__, __LINE__, __func__);
        }
        if (attempt == 0) {
            text.assign(static_cast<size_t>(length), '\0');
        }
    }
    return text;
}

// Replaces the occurrences of the symbol in place, from left to right. size is the full capacity
// of buffer, including the terminator.
void apply_string_macro_expansion(const SubstString* subst, char* buffer, size_t size) {
    size_t symbol_length = std::strlen(subst->symbol);
    // strstr finds an empty symbol at every position, so the loop would have no proper end.
    if (symbol_length == 0) {
        return;
    }
    char* position = std::strstr(buffer, subst->symbol);
    while (position != nullptr) {
        std::string value = utils_format_subst_value(subst);
        size_t length = std::strlen(buffer);
        // Checked before anything moves: with "a $F b", symbol "$F" and value "xyz", 6 - 2 + 3 + 1
        // = 8 bytes must fit.
        if (length - symbol_length + value.size() + 1 > size) {
            Utils_report_buffer_overflow(__FILE__, __LINE__, __func__);
        }
        char* rest = position + symbol_length;
        // The tail moves first, terminator included, since a longer value would overwrite its
        // beginning. Source and target may overlap, hence memmove.
        std::memmove(position + value.size(), rest, std::strlen(rest) + 1);
        std::memcpy(position, value.data(), value.size());
        // The search resumes behind the inserted value, so a value that contains the symbol is not
        // expanded again.
        position = std::strstr(position + value.size(), subst->symbol);
    }
}

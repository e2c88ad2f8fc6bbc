// Small shared services of the library: paths and file names, temporary
// files, file checks, number parsing, XML escaping, a few arithmetic helpers
// and macro expansion in file-name templates.
#ifndef CORE_UTILS_UTILS_H
#define CORE_UTILS_UTILS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/utils/list.h"

// The part after the last "/" (a pointer into path).
const char* Utils_StripPath(const char* path);
// Into name (at least strlen(path) + 1 bytes): the part after the last "/"
// without its last "." and what follows.
void Utils_StripPathNoExtension(const char* path, char* name);
// Into directory (at least strlen(path) + 1 bytes): the part before the last
// "/"; empty when there is none or it is the first character.
void Utils_StripPathNoFilenameNoExtension(const char* path, char* directory);

// Creates a new file from the template (which ends in "XXXXXX") in directory,
// or in $TEMPDIR (default "/tmp") when directory is null, falling back to the
// current directory. The file is kept, so that nobody can slip another in
// under its name; the caller removes it when done. Returns its name (the
// caller frees it) or null.
char* Utils_get_temp_filename_in_dir(const char* directory, const char* templ);

bool Utils_file_exists(const char* path);
bool Utils_exe_file_exists(const char* path);
// Opening for appending creates an absent file.
bool Utils_file_can_be_written(const char* path);
bool Utils_file_exists_in_directory(const char* filename, const char* directory);
// Opens the file for writing (mode "w") or appending (mode "a") without following a symbolic
// link in its last component; a new file is readable and writable by its owner only. Null with
// errno set on failure.
FILE* Utils_open_for_writing(const char* path, const char* mode);
// directories: a list split at any of the separator characters.
bool Utils_file_exists_in_paths(const char* filename, const char* directories,
                                const char* separators);
char* Utils_util_tilde_expand(const char* path);

// 0 and the value in *value on success, 1 on failure.
int util_str2int(const char* text, int* value);
// Parses a decimal integer at text, *end receiving where parsing stopped.
int util_str2int_incr(const char* text, char** end, int* value);
bool util_is_string_null(const char* text);
int Utils_strcasecmp(const char* text1, const char* text2);
// Writes text with XML escapes; nothing for null.
void Utils_str_escape_xml_file(const char* text, FILE* file);

int Utils_log2_round(uint64_t value);
// qsort comparison of the pointers held by two slots.
int Utils_ptr_compar(const void* slot1, const void* slot2);
// A buffer size sufficient for the decimal text of value and its terminator.
int Utils_int_size_as_string(int value);
// A new text (freed by the caller) with value in decimal.
char* Utils_int_to_str(int value);

// Destroys every inner list and the outer list; values untouched.
void Utils_FreeListOfLists(lsList list_of_lists);

// Value types of a macro substitution.
typedef enum SubstValueType {
    sv_integer = 1,
    sv_floating = 2,
    sv_pointer = 3,
    sv_undef = 4,
} SubstValueType;

typedef union SubstValue {
    int integer;
    double floating;
    const void* pointer;
} SubstValue;

// One macro of a file-name template: every occurrence of symbol is replaced
// by value printed with format.
typedef struct SubstString {
    const char* symbol;
    SubstValueType type;
    SubstValue value;
    const char* format;
} SubstString;

// Expands every occurrence of the record's symbol in buffer (of size bytes);
// a text that would not fit ends the process with the buffer-overflow report.
void apply_string_macro_expansion(const SubstString* subst, char* buffer, size_t size);

#endif

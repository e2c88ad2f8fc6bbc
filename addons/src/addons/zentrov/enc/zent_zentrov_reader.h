#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENT_ZENTROV_READER_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENT_ZENTROV_READER_H

// The reader of the solver's own infix formula text. One parse at a time: the reader keeps its
// state in process-wide variables.

#include "zentrov/api/zentrov.h"

// The Boolean term of the text, built with the flat interface in env. A text that does not
// parse gives the error term, with env's last error "%d: %s" (line, then "syntax error",
// "unknown character" or "memory exhausted", or a scanner failure's message).
zent_term zent_zentrov_read(zent_env env, const char* text);
// The same over the representations, as the reader entry point takes it.
void* zent_zentrov_read_repr(void* env, const char* text);

// The current line: 1 at start, one more for every newline read, never reset.
int zent_zentrov_get_line(void);

// Internal to the scanner and the grammar.
struct yy_buffer_state;
struct yy_buffer_state* zent_set_lexer_buffer(const char* text);
void zent_del_lexer_buffer(struct yy_buffer_state* buffer);
void zent_zentrov_reader_error(const char* message);
extern int zent_zentrov_line;

#endif

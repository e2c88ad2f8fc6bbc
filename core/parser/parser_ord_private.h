#ifndef CORE_PARSER_PARSER_ORD_PRIVATE_H
#define CORE_PARSER_PARSER_ORD_PRIVATE_H

// The variable-ordering scanner and grammar as the reader drives them.

#include <cstdio>

extern int parser_ord_lineno;
extern char* parser_ord_text;
extern FILE* parser_ord_in;

int parser_ord_lex(void);
int parser_ord_parse(void);

// Installs a new scanner buffer over the stream or over a copy of the text, with the line
// counter at 1; parser_ord_end_scan deletes it.
void parser_ord_scan_stream(FILE* stream);
void parser_ord_scan_text(const char* text);
void parser_ord_end_scan(void);

#endif

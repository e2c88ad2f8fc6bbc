#ifndef CORE_PARSER_PARSER_ID_LIST_PRIVATE_H
#define CORE_PARSER_PARSER_ID_LIST_PRIVATE_H

// The identifier-list scanner and grammar as the reader drives them.

#include <cstdio>

extern int parser_idlist_lineno;
extern char* parser_idlist_text;
extern FILE* parser_idlist_in;

int parser_idlist_lex(void);
int parser_idlist_parse(void);

// Installs a new scanner buffer over the stream or over a copy of the text, with the line
// counter at 1; parser_idlist_end_scan deletes it.
void parser_idlist_scan_stream(FILE* stream);
void parser_idlist_scan_text(const char* text);
void parser_idlist_end_scan(void);

#endif

#ifndef CORE_PARSER_PARSER_PRIVATE_H
#define CORE_PARSER_PARSER_PRIVATE_H

// What the readers of the parser package share between their files.

#include "core/parser/parser.h"
#include "core/utils/handles.h"

#include <cstdio>
#include <string>

// Size of every scanner buffer made for a stream.
enum { PARSER_STREAM_BUFFER_SIZE = 16384 };

// Makes the stream the input of both scanners in a new buffer; parser_remove_stream deletes that
// buffer (the stream stays open).
void parser_install_stream(FILE* stream);
void parser_remove_stream(void);

// True when option "pp_list" names at least one preprocessor.
bool parser_has_preprocessors(BrannocEnv_ptr env);
// Runs the preprocessors of "pp_list" over the model file (standard input without a name); the
// last one's output becomes the scanners' input. Every failure is a parse-time error, after the
// stages started so far have been waited for and their temporary files deleted.
void parser_open_input_pp(BrannocEnv_ptr env, const char* filename);
// Closes the pipeline input and deletes its last temporary file. With check_stage, a last stage
// that did not exit with status 0 is a parse-time error.
void parser_close_input_pp(BrannocEnv_ptr env, bool check_stage);

// The two scanners that share a model file's stream: the model scanner hands it to the PSL scanner
// at "PSLSPEC" and takes it back after the property.
enum ParserScanner { PARSER_SCANNER_SMV = 0, PARSER_SCANNER_PSL = 1 };
// Bytes read from the stream but not scanned, for the other scanner to read first.
void parser_hand_over(ParserScanner to, const std::string& bytes);
// Copies at most max_size handed-over bytes into the buffer and drops them; their count.
int parser_take_handed_over(ParserScanner scanner, char* buffer, int max_size);
void parser_clear_handed_over(void);

// The line counts of the two scanners of a model file's stream. A CR read by one and the LF
// behind it by the other are one line end: the hand-over passes the state on.
extern ParserLines parser_smv_lines;
extern ParserLines parser_psl_lines;

// The bytes of the model scanner's current buffer not scanned yet.
std::string smv_scanner_unread(void);

#endif

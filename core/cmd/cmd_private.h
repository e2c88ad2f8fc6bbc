#ifndef CORE_CMD_CMD_PRIVATE_H
#define CORE_CMD_CMD_PRIVATE_H

// The interpreter's inner steps and its services for commands, exposed for the package itself.

#include "core/cmd/cmd.h"
#include "core/utils/array.h"

CmdCommand* CmdCommandCopy(const CmdCommand* command);
void CmdCommandFree(void* command);
void CmdAliasFree(void* alias);
void CmdFreeArgv(int argc, char** argv);

// Runs one split and expanded command.
int com_dispatch(BrannocEnv_ptr env, int argc, char** argv);
// Expands aliases of the words in place: 0 ok, 1 failure.
int apply_alias(BrannocEnv_ptr env, int* argc, char*** argv, int* loop);
// Splits the first command of the text into new words; where the next command begins.
const char* split_line(BrannocEnv_ptr env, const char* text, int* argc, char*** argv);
// A new text: the word with its option references replaced.
char* variableInterpolationRecur(BrannocEnv_ptr env, const char* word);

// History: the substituted line (valid until the next call) or null on failure; *changed is 1
// when a reference was replaced.
const char* CmdHistorySubstitution(BrannocEnv_ptr env, const char* line, int* changed);
// The selected word or words of the line (valid until the next call), or null.
const char* getarg(const char* line, int selector);
// The history array of texts, oldest first.
array_t* cmd_history(BrannocEnv_ptr env);

void print_prompt(BrannocEnv_ptr env, const char* prompt);
char* CmdFgetsFilec(BrannocEnv_ptr env, char* buffer, int size, FILE* stream, const char* prompt);

// The pager (PAGER, or "more") started without a shell, reading a pipe; null on failure.
FILE* CmdOpenPipe(BrannocEnv_ptr env);
// Closes the pipe and waits for the pager.
void CmdClosePipe(FILE* pipe);
FILE* CmdOpenFile(BrannocEnv_ptr env, const char* name);
void CmdCloseFile(FILE* file);

// Signals: installs the user-signal-1 handler; the pending work of signals at a command
// boundary (flushing after user signal 1).
void cmd_install_signal_handlers(BrannocEnv_ptr env);
void cmd_signal_boundary(BrannocEnv_ptr env);

#endif

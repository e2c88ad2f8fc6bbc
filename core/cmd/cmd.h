#ifndef CORE_CMD_CMD_H
#define CORE_CMD_CMD_H

// The command interpreter: named commands registered by packages, command lines split into
// words (quotes, ";" and "#"), aliases, "$" option references and history references, and the
// services around them: files and the pager for output, the prompt and reading a line.

#include "core/utils/handles.h"

#include <cstdio>

// A command: (environment, word count, words) -> status, 0 on success.
typedef int (*PFI)(BrannocEnv_ptr env, int argc, char** argv);

typedef struct CmdCommandStruct {
    char* name;
    PFI command_fp;
    int changes_hmgr; // stored and copied, not read
    bool reentrant;
} CmdCommand;

typedef struct CmdAliasDescrStruct {
    char* name;
    int argc;
    char** argv;
} CmdAliasDescr;

// Environment keys and flags of the interpreter.
#define CMD_COMMAND_TABLE "__cmd_cmd_table__"
#define CMD_ALIAS_TABLE "__cmd_alias_table__"
#define CMD_HISTORY "__cmd_cmd_history__"
#define CMD_REENTRANT_FLAG "cmdreentrant"
#define CMD_AUTOEXEC_FLAG "cmdautoexec"
#define CMD_HISTORY_CHAR "cmdhistchr"

// Registration; Cmd_CommandAdd replaces a command of the same name and returns 0.
int Cmd_CommandAdd(BrannocEnv_ptr env, const char* name, PFI fn, int changes, bool reentrant);
bool Cmd_CommandRemove(BrannocEnv_ptr env, const char* name);
bool Cmd_CommandDefined(BrannocEnv_ptr env, const char* name);
CmdCommand* Cmd_CommandGet(BrannocEnv_ptr env, const char* name);

// Runs every command of the line: the first non-zero status, else 0.
int Cmd_CommandExecute(BrannocEnv_ptr env, const char* line);
// The same under an error handler: 1 when a library error left it.
int Cmd_SecureCommandExecute(BrannocEnv_ptr env, const char* line);

// Opens a file by name: "-" is standard output for mode "w", standard input otherwise; reading
// looks along option "open_path" and the data directory. *used (when given) receives the name
// used, which the caller frees. Null when opening failed (reported unless silent).
FILE* Cmd_FileOpen(BrannocEnv_ptr env, const char* name, const char* mode, char** used,
                   bool silent);

// Redirects the library's output stream to the file (or the pager without a name): 0 and the
// detached previous stream in *previous, or 1 and null.
int Cmd_Misc_set_global_out_stream(BrannocEnv_ptr env, const char* name, FILE** previous);
void Cmd_Misc_restore_global_out_stream(BrannocEnv_ptr env, bool to_file, FILE* previous);
// Opens the file (or the pager) and makes it the output stream: 5 on success, 0 otherwise.
int Cmd_Misc_open_pipe_or_file(BrannocEnv_ptr env, const char* name, FILE** stream);

#endif

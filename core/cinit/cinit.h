#ifndef CORE_CINIT_CINIT_H
#define CORE_CINIT_CINIT_H

// Start-up and shut-down of the whole library inside one environment, the process-wide tool data
// (names, versions, contact texts, banner and batch functions), the preprocessors list, the
// version banners and the library's data directory.
//
// A caller runs BrannocEnv_create, BrannocCore_init_data, BrannocCore_init with its add-ons, any
// number of BrannocCore_reset, then BrannocCore_quit and BrannocEnv_destroy.

#include "core/utils/handles.h"

#include <cstdio>

typedef struct st_table* hash_ptr;
typedef void (*BrannocCoreEnvFun)(BrannocEnv_ptr env);

// An add-on's start and stop functions.
typedef struct BrannocCoreAddon_TAG {
    BrannocCoreEnvFun init;
    BrannocCoreEnvFun quit;
} BrannocCoreAddon;

typedef void (*BrannocCoreBannerFun)(FILE* file);
typedef void (*BrannocCoreBatchFun)(BrannocEnv_ptr env);

// Environment keys of the start-up package.
#define CINIT_ADDON_FUNS "_brannoc_core_init_funs_"
#define CINIT_ADDON_FUNS_NUM "_brannoc_core_init_funs_num_"
#define CINIT_INIT_FLAG "_brannoc_core_init_"
#define CINIT_PREPROCESSORS_LIST "preprocessors_list"

// Life cycle.

// Fills the tool data with the library's own names and texts.
void BrannocCore_init_data(void);
// Starts every package, then the add-ons in the given order.
void BrannocCore_init(BrannocEnv_ptr env, const BrannocCoreAddon* addons, int count);
// Restarts the model-dependent packages and the add-ons.
void BrannocCore_reset(BrannocEnv_ptr env);
void BrannocCore_quit(BrannocEnv_ptr env);
// Stops the add-ons in reverse order, then every package; unless keep_tool_data, also frees the
// tool data and its command-line option table.
void BrannocCore_quit_extended(BrannocEnv_ptr env, bool keep_tool_data);

// The package sequences.
void CInit_init(BrannocEnv_ptr env);
void CInit_end(BrannocEnv_ptr env);
void CInit_reset_first(BrannocEnv_ptr env);
void CInit_reset_last(BrannocEnv_ptr env);

// Observes the steps of the package sequences: the hook gets the name of each package function
// (or step) just before it runs. Null removes the hook.
typedef void (*CInitStepHook)(const char* step, void* arg);
void CInit_set_step_hook(CInitStepHook hook, void* arg);

// Tool data: texts owned by the tool data, null when unset. The setters store a copy.

const char* BrannocCore_get_tool_name(void);
const char* BrannocCore_get_tool_rc_file_name(void);
const char* BrannocCore_get_tool_version(void);
const char* BrannocCore_get_build_date(void);
const char* BrannocCore_get_prompt_string(void);
const char* BrannocCore_get_email(void);
const char* BrannocCore_get_website(void);
const char* BrannocCore_get_bug_report_message(void);
const char* BrannocCore_get_linked_addons(void);
const char* BrannocCore_get_library_name(void);
const char* BrannocCore_get_library_version(void);
const char* BrannocCore_get_library_build_date(void);
const char* BrannocCore_get_library_email(void);
const char* BrannocCore_get_library_website(void);
const char* BrannocCore_get_library_bug_report_message(void);
BrannocCoreBannerFun BrannocCore_get_banner_print_fun(void);
BrannocCoreBatchFun BrannocCore_get_batch_fun(void);

// Also sets the rc file name: ".", the name in lower case, "rc".
void BrannocCore_set_tool_name(const char* name);
void BrannocCore_set_tool_version(const char* version);
void BrannocCore_set_build_date(const char* date);
void BrannocCore_set_prompt_string(const char* prompt);
void BrannocCore_set_email(const char* email);
void BrannocCore_set_website(const char* website);
void BrannocCore_set_bug_report_message(const char* message);
void BrannocCore_set_linked_addons(const char* addons);
void BrannocCore_set_library_name(const char* name);
void BrannocCore_set_library_version(const char* version);
void BrannocCore_set_library_build_date(const char* date);
void BrannocCore_set_library_email(const char* email);
void BrannocCore_set_library_website(const char* website);
void BrannocCore_set_library_bug_report_message(const char* message);
void BrannocCore_set_banner_print_fun(BrannocCoreBannerFun banner);
void BrannocCore_set_batch_fun(BrannocCoreBatchFun batch);

// The command-line option table of the tool (interned word -> option record) and the string
// manager of its words; both live as long as the tool data.
hash_ptr BrannocCore_get_cmd_line_options(void);
UStringMgr_ptr BrannocCore_get_cmd_line_strings(void);

// Preprocessors.

int get_preprocessors_num(BrannocEnv_ptr env);
// A new text: every name followed by a blank.
char* get_preprocessor_names(BrannocEnv_ptr env);
// The command to run, or null. A path option naming a missing file ends the run (status 1).
const char* get_preprocessor_call(BrannocEnv_ptr env, const char* name);
// The program file name, or null.
const char* get_preprocessor_filename(BrannocEnv_ptr env, const char* name);

// Data directory, version and banners.

// A new text: $BRANNOC_LIBRARY_PATH (named after the tool) or the built-in data directory,
// tilde-expanded.
char* CInit_BrannocObtainLibrary(void);
// A new text: "tool version (compiled on date)".
char* CInit_BrannocReadVersion(void);
void CInit_BannerPrint(FILE* file);
void CInit_BannerPrintLibrary(FILE* file);
void CInit_BannerPrint_brannoc_library(FILE* file);
void CInit_BannerPrint_quarl(FILE* file);
void CInit_BannerPrint_minisat(FILE* file);
void CInit_BannerPrint_zchaff(FILE* file);

// The library's command-line tool.

typedef bool (*BrannocCoreCmdLineCheck)(OptsHandler_ptr opts, const char* parameter,
                                        BrannocEnv_ptr env);

// Register a command-line option (word with its "-") that sets the named option of the handler,
// or that calls the check function; conflicts are words separated by blanks. A later
// registration of the same word replaces the earlier one.
void BrannocCore_add_env_command_line_option(const char* word, const char* usage,
                                             const char* parameter, const char* option_name,
                                             bool is_public, bool deprecated,
                                             const char* dependency, const char* conflicts);
void BrannocCore_add_command_line_option(const char* word, const char* usage, const char* parameter,
                                         BrannocCoreCmdLineCheck check, bool is_public,
                                         bool deprecated, const char* dependency,
                                         const char* conflicts);
// Registers the tool's option table.
void BrannocCore_init_cmd_options(BrannocEnv_ptr env);
// Runs the tool on the arguments: *status is 0, 2 after the usage, -1 after a refused command
// line; false only when the interactive loop ended with -4.
bool BrannocCore_main(BrannocEnv_ptr env, int argc, const char** argv, int* status);
// The batch run: reads the model of option input_file and checks its properties. A failing step
// ends the run through the error manager with status 1.
void cinitBatchMain(BrannocEnv_ptr env);
// Sources the rc files (the data directory's master file, the home one, the current directory's
// one): true when none of them was sourced successfully.
bool CInit_BrannocrcSource(BrannocEnv_ptr env);
// Writes the text wrapped at column 70 with the indentation (the tool's usage layout).
void CInit_print_wrapped(FILE* file, const char* text, int indent);

#endif

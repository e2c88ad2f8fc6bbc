#ifndef CORE_CINIT_CORE_DATA_PRIVATE_H
#define CORE_CINIT_CORE_DATA_PRIVATE_H

// The record of a command-line option of the library's tool, owned by the tool data's option
// table and freed with it.

#include "core/cinit/cinit.h"
#include "core/utils/olist.h"
#include "core/utils/ustring.h"

typedef bool (*CoreCmdLineOptCheck)(OptsHandler_ptr opts, const char* parameter,
                                    BrannocEnv_ptr env);

typedef struct CoreCmdLineOpt_TAG {
    char* word; // with its leading "-"
    char* usage;
    char* parameter; // null when the option takes no argument
    CoreCmdLineOptCheck check;
    char* option_name; // the option-handler option set, when check is null
    bool deprecated;
    bool is_public;
    string_ptr dependency; // interned word, or null
    Olist_ptr conflicts;   // interned words
} CoreCmdLineOpt;

// Frees the tool data, its option table with every record, and its string manager.
void core_data_free(void);
// Frees one option record with its texts and conflict list.
void core_data_free_option(CoreCmdLineOpt* option);

#endif

// The command layer's start-up and shut-down.

#include "core/cmd/cmd_pkg.h"

#include "core/cmd/cmd.h"
#include "core/cmd/cmd_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/avl.h"
#include "quarl/mm.h"

#include <cstring>

FILE* brannoc_historyFile = nullptr;

namespace {

int compare_names(const void* a, const void* b) {
    // Compares the text and not the pointers, so a lookup with an equal string finds the entry.
    return std::strcmp((const char*)a, (const char*)b);
}

} // namespace

void Cmd_Init(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, CMD_COMMAND_TABLE, avl_init_table(compare_names));
    BrannocEnv_set_value(env, CMD_ALIAS_TABLE, avl_init_table(compare_names));
    BrannocEnv_set_value(env, CMD_HISTORY, array_alloc(char*, 0));
    cmd_install_signal_handlers(env);
}

void Cmd_End(BrannocEnv_ptr env) {
    // Each value is taken out of the environment before it is freed, so no stale pointer stays
    // there. The null callback leaves the keys alone; the values go to the free function.
    auto commands = (avl_tree*)BrannocEnv_remove_value(env, CMD_COMMAND_TABLE);
    avl_free_table(commands, nullptr, CmdCommandFree);
    auto aliases = (avl_tree*)BrannocEnv_remove_value(env, CMD_ALIAS_TABLE);
    avl_free_table(aliases, nullptr, CmdAliasFree);
    auto history = (array_t*)BrannocEnv_remove_value(env, CMD_HISTORY);
    for (int i = 0; i < array_n(history); ++i) {
        // The array holds pointers to the lines, so they are freed one by one before the array.
        MMfree(array_fetch(char*, history, i));
    }
    array_free(history);
}

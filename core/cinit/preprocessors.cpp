// The table of input preprocessors: ("cpp", program, command) from $CPP or "cc -E -x c", then
// ("m4", "m4", "m4"), ended by a triple of nulls. Stored in the environment under
// "preprocessors_list"; all texts are owned by the table.

#include "core/cinit/cinit.h"
#include "core/cinit/cinit_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct Preprocessor {
    char* name;
    char* program;
    char* command;
};

Preprocessor* preprocessors(BrannocEnv_ptr env) {
    return (Preprocessor*)BrannocEnv_get_value(env, CINIT_PREPROCESSORS_LIST);
}

const Preprocessor* find(BrannocEnv_ptr env, const char* name) {
    for (const Preprocessor* entry = preprocessors(env); entry->name != nullptr; ++entry) {
        if (std::strcmp(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The path option of a preprocessor name, or null when the name has none or the option is unset.
const char* path_option(BrannocEnv_ptr env, const char* name) {
    OptsHandler_ptr opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    const char* path = nullptr;
    if (starts_with(name, "cpp")) {
        path = get_pp_cpp_path(opts);
    } else if (starts_with(name, "m4")) {
        path = get_pp_m4_path(opts);
    }
    return path != nullptr && path[0] != '\0' ? path : nullptr;
}

const char* checked_path_option(BrannocEnv_ptr env, const char* name) {
    const char* path = path_option(env, name);
    if (path != nullptr && access(path, F_OK) != 0) {
        StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        StreamMgr_print_error(streams, "Preprocessor file %s does not exist.\n", path);
        ErrorMgr_brannoc_exit(errors, 1);
    }
    return path;
}

} // namespace

void cinit_preprocessors_init(BrannocEnv_ptr env) {
    const char* cpp = std::getenv("CPP");
    std::string command = cpp != nullptr ? cpp : "cc -E -x c";
    std::string program = command.substr(0, command.find(' '));
    Preprocessor* list = (Preprocessor*)MMalloc(3 * sizeof(Preprocessor));
    list[0] = Preprocessor{util_strsav("cpp"), util_strsav(program.c_str()),
                           util_strsav(command.c_str())};
    list[1] = Preprocessor{util_strsav("m4"), util_strsav("m4"), util_strsav("m4")};
    list[2] = Preprocessor{nullptr, nullptr, nullptr};
    BrannocEnv_set_value(env, CINIT_PREPROCESSORS_LIST, list);
}

void cinit_preprocessors_quit(BrannocEnv_ptr env) {
    Preprocessor* list = (Preprocessor*)BrannocEnv_remove_value(env, CINIT_PREPROCESSORS_LIST);
    if (list == nullptr) {
        return;
    }
    for (Preprocessor* entry = list; entry->name != nullptr; ++entry) {
        MMfree(entry->name);
        MMfree(entry->program);
        MMfree(entry->command);
    }
    MMfree(list);
}

int get_preprocessors_num(BrannocEnv_ptr env) {
    int count = 0;
    for (const Preprocessor* entry = preprocessors(env); entry->name != nullptr; ++entry) {
        ++count;
    }
    return count;
}

char* get_preprocessor_names(BrannocEnv_ptr env) {
    std::string names;
    for (const Preprocessor* entry = preprocessors(env); entry->name != nullptr; ++entry) {
        names += entry->name;
        names += " ";
    }
    return util_strsav(names.c_str());
}

const char* get_preprocessor_call(BrannocEnv_ptr env, const char* name) {
    const char* path = checked_path_option(env, name);
    if (path != nullptr) {
        return path;
    }
    const Preprocessor* entry = find(env, name);
    return entry != nullptr ? entry->command : nullptr;
}

const char* get_preprocessor_filename(BrannocEnv_ptr env, const char* name) {
    const char* path = checked_path_option(env, name);
    if (path != nullptr) {
        const char* slash = std::strrchr(path, '/');
        return slash != nullptr ? slash + 1 : path;
    }
    const Preprocessor* entry = find(env, name);
    return entry != nullptr ? entry->program : nullptr;
}

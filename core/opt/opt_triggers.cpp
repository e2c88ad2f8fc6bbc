// Triggers and check functions of the core option table, and the preprocessor-list filter.

#include "core/opt/opt_triggers.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <regex.h>
#include <string>
#include <unistd.h>

namespace {

// Writes to the environment's error stream (the process's standard error when there is none,
// as for options copied into a handler without their environment).
void opt_print_error(void* env, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void opt_print_error(void* env, const char* fmt, ...) {
    StreamMgr_ptr streams =
        env != nullptr
            ? (StreamMgr_ptr)BrannocEnv_get_value((BrannocEnv_ptr)env, ENV_STREAM_MANAGER)
            : nullptr;
    va_list args;
    va_start(args, fmt);
    if (streams != nullptr) {
        OStream_vprintf(StreamMgr_get_error_ostream(streams), fmt, args);
    } else {
        std::vfprintf(stderr, fmt, args);
    }
    va_end(args);
}

FILE* opt_error_file(void* env) {
    StreamMgr_ptr streams =
        env != nullptr
            ? (StreamMgr_ptr)BrannocEnv_get_value((BrannocEnv_ptr)env, ENV_STREAM_MANAGER)
            : nullptr;
    return streams != nullptr ? StreamMgr_get_error_stream(streams) : stderr;
}

// A whole base-10 number that fits 32 bits.
bool opt_parse_number(const char* value, long* number) {
    if (value == nullptr) {
        return false;
    }
    char* end;
    errno = 0;
    *number = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && errno == 0;
}

DDMgr_ptr opt_dd_manager(void* env) {
    return (DDMgr_ptr)BrannocEnv_get_value((BrannocEnv_ptr)env, ENV_DD_MGR);
}

// True when the directory (the current one when empty) has an entry of exactly that name.
bool directory_has_entry(const std::string& directory, const std::string& name) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    for (struct dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool file_exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// True when the program is found in one of the directories of the list (separated by ":" or
// ";").
bool found_in_directories(const char* directories, const char* program) {
    if (directories == nullptr) {
        return false;
    }
    const char* start = directories;
    while (true) {
        size_t length = std::strcspn(start, ":;");
        std::string directory(start, length);
        if (!directory.empty() && file_exists(directory + "/" + program)) {
            return true;
        }
        if (start[length] == '\0') {
            return false;
        }
        start += length + 1;
    }
}

} // namespace

// Check and get functions.

void* opt_get_integer(OptsHandler_ptr, const char* value, void*) {
    char* end;
    long number = std::strtol(value, &end, 10);
    if (*end != '\0') {
        return OPTS_VALUE_ERROR_PTR;
    }
    return (void*)(long)(int)number;
}

bool opt_check_word_format(OptsHandler_ptr, const char* value, void* env) {
    long number;
    if (!opt_parse_number(value, &number)) {
        return false;
    }
    if (number == 2 || number == 8 || number == 10 || number == 16) {
        return true;
    }
    opt_print_error(env, "Valid values are 2, 8, 10 and 16.\n");
    return false;
}

bool opt_check_shown_states(OptsHandler_ptr, const char* value, void* env) {
    long number;
    if (!opt_parse_number(value, &number)) {
        return false;
    }
    if (number >= 1 && number <= OPT_SHOWN_STATES_MAX) {
        return true;
    }
    opt_print_error(env, "Number must be 1 <= n <= %d\n", OPT_SHOWN_STATES_MAX);
    return false;
}

bool opt_check_sat_solver(OptsHandler_ptr, const char* value, void* env) {
    const SatBmcEntryPoints& sat = EntryPoints_sat_bmc();
    if (value != nullptr && ENTRY_POINT(sat, Sat_NormalizeSatSolverName)(value) != nullptr) {
        return true;
    }
    ENTRY_POINT(sat, Sat_PrintAvailableSolvers)(opt_error_file(env));
    return false;
}

void* opt_get_sat_solver(OptsHandler_ptr, const char* value, void*) {
    return (void*)ENTRY_POINT(EntryPoints_sat_bmc(), Sat_NormalizeSatSolverName)(value);
}

char* remove_non_existant_pps(OptsHandler_ptr opts, const char* pp_list, BrannocEnv_ptr env) {
    auto get_filename = ENTRY_POINT(EntryPoints_cinit(), get_preprocessor_filename);
    const char* open_path = OptsHandler_get_string_option_value(opts, OPT_OPEN_PATH);
    const char* path = std::getenv("PATH");
    std::string kept;
    const char* separators = " \t\n\r";
    const char* start = pp_list + std::strspn(pp_list, separators);
    while (*start != '\0') {
        size_t length = std::strcspn(start, separators);
        std::string word(start, length);
        start += length;
        start += std::strspn(start, separators);

        const char* program = get_filename(env, word.c_str());
        if (program == nullptr) {
            continue;
        }
        if (file_exists(program) || found_in_directories(open_path, program) ||
            found_in_directories(path, program)) {
            if (!kept.empty()) {
                kept += ' ';
            }
            kept += word;
        }
    }
    return util_strsav(kept.c_str());
}

// Triggers.

bool opt_reachable_states_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                  Trigger_Action action, void*) {
    if (action == ACTION_GET) {
        return true;
    }
    bool enabled = value != nullptr && std::strcmp(value, "1") == 0;
    OptsHandler_set_bool_option_value(opts, OPT_USE_REACHABLE_STATES, enabled);
    if (std::strcmp(name, OPT_FORWARD_SEARCH) != 0) {
        OptsHandler_set_bool_option_value(opts, OPT_FORWARD_SEARCH, enabled);
    }
    return true;
}

bool opt_dynamic_reorder_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                 Trigger_Action action, void* env) {
    if (action == ACTION_GET) {
        return true;
    }
    DDMgr_ptr dd = opt_dd_manager(env);
    if (dd == nullptr) {
        // No decision-diagram manager yet: its start-up reads the options.
        return true;
    }
    const DdEncEntryPoints& dd_enc = EntryPoints_dd_enc();
    if (action == ACTION_SET && value != nullptr && std::strcmp(value, "1") == 0) {
        ENTRY_POINT(dd_enc, dd_autodyn_enable)(dd, get_reorder_method(opts));
    } else {
        ENTRY_POINT(dd_enc, dd_autodyn_disable)(dd);
    }
    return true;
}

bool opt_reorder_method_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                Trigger_Action action, void* env) {
    if (action != ACTION_SET) {
        return true;
    }
    // Linear sifting changes the variables' basis, which the library cannot follow.
    if (value != nullptr &&
        (std::strcmp(value, "linear") == 0 || std::strcmp(value, "linear_converge") == 0)) {
        opt_print_error(env,
                        "The reordering method \"%s\" changes the variables' basis and cannot "
                        "be used here.\n",
                        value);
        return false;
    }
    DDMgr_ptr dd = opt_dd_manager(env);
    if (dd == nullptr) {
        return true;
    }
    const DdEncEntryPoints& dd_enc = EntryPoints_dd_enc();
    ENTRY_POINT(dd_enc, dd_autodyn_enable)
    (dd, ENTRY_POINT(dd_enc, StringConvertToDynOrderType)(value));
    if (!opt_dynamic_reorder(opts)) {
        ENTRY_POINT(dd_enc, dd_autodyn_disable)(dd);
    }
    return true;
}

bool opt_trans_order_file_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                  Trigger_Action action, void*) {
    if (action == ACTION_GET) {
        return true;
    }
    OptsHandler_set_bool_option_value(opts, OPT_AFFINITY, value == nullptr);
    return true;
}

bool opt_pp_path_trigger(OptsHandler_ptr opts, const char*, const char* value,
                         Trigger_Action action, void* env) {
    if (value == nullptr) {
        return true;
    }
    if (action == ACTION_SET) {
        const char* slash = std::strrchr(value, '/');
        std::string directory = slash != nullptr ? std::string(value, slash) : std::string();
        std::string file = slash != nullptr ? std::string(slash + 1) : std::string(value);
        if (!directory_has_entry(directory, file)) {
            opt_print_error(env, "Preprocessor file %s does not exist.\n", value);
        }
    } else if (action == ACTION_RESET && opt_verbose_level_gt(opts, 0)) {
        opt_print_error(env, "User specified %s preprocessor removed.\n", value);
    }
    return true;
}

bool opt_script_file_trigger(OptsHandler_ptr opts, const char*, const char*, Trigger_Action,
                             void*) {
    OptsHandler_set_bool_option_value(opts, OPT_BATCH, false);
    return true;
}

bool opt_default_trace_plugin_trigger(OptsHandler_ptr, const char*, const char* value,
                                      Trigger_Action action, void* env) {
    if (action != ACTION_SET) {
        return true;
    }
    TraceMgr_ptr traces = (TraceMgr_ptr)BrannocEnv_get_value((BrannocEnv_ptr)env, ENV_TRACE_MGR);
    if (traces == nullptr) {
        // No trace manager yet: its start-up reads the option.
        return true;
    }
    return ENTRY_POINT(EntryPoints_prop_trace(), TracePkg_set_default_trace_plugin)(
        traces, (int)std::strtol(value, nullptr, 10));
}

bool opt_run_cpp_trigger(OptsHandler_ptr, const char*, const char*, Trigger_Action action,
                         void* env) {
    if (action == ACTION_GET) {
        return true;
    }
    opt_print_error(env, "Error: the \"%s\" option is no longer supported", OPT_RUN_CPP);
    opt_print_error(env, " - use \"%s cpp\" instead.\n", OPT_PP_LIST);
    return false;
}

bool opt_pp_list_trigger(OptsHandler_ptr opts, const char*, const char* value,
                         Trigger_Action action, void* env) {
    if (action == ACTION_GET || value == nullptr) {
        return true;
    }
    char* existing = remove_non_existant_pps(opts, value, (BrannocEnv_ptr)env);
    bool accepted = std::strcmp(existing, value) == 0;
    MMfree(existing);
    if (!accepted) {
        opt_print_error(env, "Some of the specified preprocessors does not exist\n");
    }
    return accepted;
}

bool opt_rbc_inlining_lazy_trigger(OptsHandler_ptr, const char*, const char*, Trigger_Action action,
                                   void* env) {
    if (action != ACTION_SET) {
        return true;
    }
    opt_print_error(env, "Warning: setting of variable rbc_inlining_lazyis not currently "
                         "allowed\n");
    return false;
}

bool opt_traces_regexp_trigger(OptsHandler_ptr, const char*, const char* value,
                               Trigger_Action action, void* env) {
    if (action != ACTION_SET || value == nullptr) {
        return true;
    }
    regex_t regexp;
    int result = regcomp(&regexp, value, REG_NOSUB);
    if (result != 0) {
        std::string reason(regerror(result, &regexp, nullptr, 0), '\0');
        regerror(result, &regexp, &reason[0], reason.size());
        opt_print_error(env, "Error: could not parse '%s' (%s)\n", value, reason.c_str());
        return false;
    }
    regfree(&regexp);
    return true;
}

/*
 * Checks, forces and later puts back a group of library options picked by a bit mask. One table
 * ties each bit to its required value, its accessors and its error text, and the exported
 * functions walk it. A caller runs Bdd_elfwd_check_set_and_save_options, does its work, then
 * passes the result and the same mask to Bdd_elfwd_restore_options, which also frees it.
 */
#include "core/mc/mc_elfwd.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

// Entry i belongs to row i of elfwd_options, so this size and the loop bounds of 4 must follow the
// number of rows.
typedef struct BddElfwdSavedOptions_TAG {
    bool values[4];
} BddElfwdSavedOptions;

namespace {

struct ElfwdOption {
    unsigned int bit;
    bool required;
    bool (*get)(OptsHandler_ptr);
    bool (*set)(OptsHandler_ptr);
    bool (*unset)(OptsHandler_ptr);
    const char* message;
};

// Row order matters: saved values are matched to rows by index, and a restore writes the rows from
// first to last.
const ElfwdOption elfwd_options[] = {
    {BDD_ELFWD_OPT_FORWARD_SEARCH, true, opt_forward_search, set_forward_search,
     unset_forward_search,
     "Forward Emerson-Lei must be used with option forward_search enabled.\n"},
    {BDD_ELFWD_OPT_LTL_TABLEAU_FORWARD_SEARCH, true, opt_ltl_tableau_forward_search,
     set_ltl_tableau_forward_search, unset_ltl_tableau_forward_search,
     "Forward Emerson-Lei must be used with option ltl_tableau_forward_search enabled.\n"},
    {BDD_ELFWD_OPT_USE_REACHABLE_STATES, true, opt_use_reachable_states, set_use_reachable_states,
     unset_use_reachable_states,
     "Forward Emerson-Lei must be used with option use_reachable_states enabled.\n"},
    {BDD_ELFWD_OPT_COUNTER_EXAMPLES, false, opt_counter_examples, set_counter_examples,
     unset_counter_examples,
     "Forward Emerson-Lei must be used with counterexamples disabled (feature not implemented "
     "yet).\n"},
};

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

void put(OptsHandler_ptr opts, const ElfwdOption& option, bool value) {
    if (value) {
        option.set(opts);
    } else {
        option.unset(opts);
    }
}

} // namespace

// The loop goes on after a mismatch, so each one gets its own message. A mask of 0 selects nothing
// and yields true.
bool Bdd_elfwd_check_options(BrannocEnv_ptr env, unsigned int mask, bool print_errors) {
    OptsHandler_ptr opts = options(env);
    bool holds = true;
    for (const ElfwdOption& option : elfwd_options) {
        // With mask 9 only bits 1 and 8 are tested, and counter_examples being on is a mismatch
        // because its required value is false.
        if ((mask & option.bit) != 0 && option.get(opts) != option.required) {
            holds = false;
            if (print_errors) {
                StreamMgr_print_error(streams(env), "%s", option.message);
            }
        }
    }
    return holds;
}

BddElfwdSavedOptions_ptr Bdd_elfwd_check_set_and_save_options(BrannocEnv_ptr env,
                                                              unsigned int mask) {
    OptsHandler_ptr opts = options(env);
    if (opt_verbose_level_gt(opts, 0)) {
        if (!Bdd_elfwd_check_options(env, mask, true)) {
            StreamMgr_print_error(streams(env),
                                  "Temporarily (un)setting options as required for forward "
                                  "Emerson-Lei.\n");
        }
    } else {
        Bdd_elfwd_check_options(env, mask, false);
    }
    // All saved before any is set: setting forward_search also sets use_reachable_states.
    auto saved = (BddElfwdSavedOptions_ptr)MMalloc(sizeof(BddElfwdSavedOptions));
    // Values outside the mask are stored too; the restore skips them.
    for (int i = 0; i < 4; ++i) {
        saved->values[i] = elfwd_options[i].get(opts);
    }
    for (const ElfwdOption& option : elfwd_options) {
        if ((mask & option.bit) != 0) {
            put(opts, option, option.required);
        }
    }
    return saved;
}

void Bdd_elfwd_restore_options(BrannocEnv_ptr env, unsigned int mask,
                               BddElfwdSavedOptions_ptr saved) {
    OptsHandler_ptr opts = options(env);
    // In bit order, so that use_reachable_states comes after the forward_search that sets it.
    for (int i = 0; i < 4; ++i) {
        // A bit left out of the mask here keeps its option at the forced value.
        if ((mask & elfwd_options[i].bit) != 0) {
            put(opts, elfwd_options[i], saved->values[i]);
        }
    }
    MMfree(saved);
}

// The environment's global encodings: creation, destruction and the first variable order.

#include "core/enc/enc_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/enc/OrdGroups.h"
#include "core/enc/be/BeEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_private.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"

namespace {

// Creates the Boolean, BDD and BE encodings, keeps one of each in the environment under its own
// key, and destroys them again. The Boolean encoding has to be initialised first, because the
// other two are built on the stored one. Initialising an encoding that already exists prints a
// warning and leaves it in place. The BDD encoding also needs variable groups, which come from an
// order file or from the static heuristics chosen in the options. Values are fetched from the
// environment with an unchecked cast, so key and requested type must agree.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

// The text is passed as an argument to "%s", so a percent sign in it is printed as it stands. The
// level must be strictly exceeded: a message at level 1 appears from verbosity 2 on.
void log_above(BrannocEnv_ptr env, int level, const char* text) {
    if (opt_verbose_level_gt(options(env), level)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), "%s", text);
    }
}

OrdGroups_ptr read_order_file(BrannocEnv_ptr env, const char* file_name, BoolEnc_ptr bool_enc) {
    if (opt_verbose_level_gt(options(env), 0)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), "\nParsing the ordering file '%s'...\n",
                   file_name);
    }
    return enc_utils_parse_ordering_file(env, file_name, bool_enc);
}

// The groups the ordering options ask for when no order file is given.
OrdGroups_ptr groups_from_options(BrannocEnv_ptr env, BoolEnc_ptr bool_enc) {
    OptsHandler_ptr opts = options(env);
    OrdGroups_ptr groups = OrdGroups_create();
    int heuristics = get_bdd_static_order_heuristics(opts);
    // Without a heuristic the groups stay empty, so no order is imposed from here.
    if (heuristics == BDD_STATIC_ORDER_HEURISTICS_NONE) {
        return groups;
    }
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER),
                   "\nHeuristics \"%s\" is going to be used to create varordering statically\n",
                   Enc_bdd_static_order_heuristics_to_string(heuristics));
    }
    auto hierarchy = env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY);
    // The heuristics work on the flattened hierarchy. When it has not been built yet, the request
    // is dropped with a warning and the empty groups are returned, so initialisation still goes
    // ahead.
    if (hierarchy == nullptr) {
        StreamMgr_print_error(
            env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
            "Warning for addons writers: static BDD variables order heuristics is \n"
            "   set up but flatten hierarchy has not been constructed. Switch off\n"
            "   static order heuristics or provide the flatten hierarchy.\n"
            "   See docs on bdd_static_order_heuristics variable.\n");
        return groups;
    }
    // The heuristics fill the groups passed in, which this function owns until it returns them; on
    // an error they are freed before it is passed on.
    try {
        enc_construct_bdd_order_statically(env, hierarchy, bool_enc, groups);
    } catch (const BrannocError&) {
        OrdGroups_destroy(groups);
        throw;
    }
    return groups;
}

} // namespace

void Enc_init_encodings(BrannocEnv_ptr env) {
    (void)env;
}

void Enc_init_bool_encoding(BrannocEnv_ptr env) {
    if (BrannocEnv_has_value(env, ENV_BOOL_ENCODER)) {
        StreamMgr_print_output(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                               "Warning: Boolean encoding already initialized for this "
                               "environment\n");
        return;
    }
    log_above(env, 1, "\nInitializing global boolean encoding...\n");
    BrannocEnv_set_value(env, ENV_BOOL_ENCODER,
                         BoolEnc_create(env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE)));
    log_above(env, 1, "Global boolean encoding initialized.\n");
}

// The order comes from the first source that applies: the file named in the call, then the file
// named in the options, then the static heuristics. For example, a call with a null name and no
// file in the options ends in groups_from_options.
void Enc_init_bdd_encoding(BrannocEnv_ptr env, const char* order_file_name) {
    if (BrannocEnv_has_value(env, ENV_BDD_ENCODER)) {
        StreamMgr_print_output(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                               "Warning: BDD encoding already initialized for this environment\n");
        return;
    }
    OptsHandler_ptr opts = options(env);
    auto bool_enc = env_value<BoolEnc_ptr>(env, ENV_BOOL_ENCODER);
    // An empty name counts as no name, just like null, both here and for the option below.
    bool file_given = order_file_name != nullptr && order_file_name[0] != '\0';
    const char* option_file = get_input_order_file(opts);
    OrdGroups_ptr groups;
    if (file_given) {
        groups = read_order_file(env, order_file_name, bool_enc);
    } else if (option_file == nullptr || option_file[0] == '\0') {
        groups = groups_from_options(env, bool_enc);
    } else {
        groups = read_order_file(env, option_file, bool_enc);
    }
    log_above(env, 1, "\nInitializing global BDD encoding...\n");
    BddEnc_ptr bdd_enc;
    // The groups are released here only if construction fails, since no encoding exists then to
    // use them.
    try {
        bdd_enc = ENTRY_POINT(EntryPoints_dd_enc(), BddEnc_create)(
            env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE), bool_enc,
            env_value<VarsHandler_ptr>(env, ENV_DD_VARS_HANDLER), groups);
    } catch (const BrannocError&) {
        OrdGroups_destroy(groups);
        throw;
    }
    // The encoding is registered only after it was built successfully, so after a failure the key
    // is still unset and a later call is not turned away as a repeat.
    BrannocEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc);
    // A file named in the call is recorded as the option only at this point, so a failed attempt
    // leaves the option as it was. A file taken from the options needs no recording.
    if (file_given) {
        set_input_order_file(opts, order_file_name);
    }
    log_above(env, 1, "Global BDD encoding initialized.\n");
}

// No variable order is involved here; only the symbol table and the stored Boolean encoding are
// needed.
void Enc_init_be_encoding(BrannocEnv_ptr env) {
    if (BrannocEnv_has_value(env, ENV_BE_ENCODER)) {
        StreamMgr_print_output(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                               "Warning: BE encoding already initialized for this environment\n");
        return;
    }
    log_above(env, 1, "\nInitializing global BE encoding...\n");
    BrannocEnv_set_value(env, ENV_BE_ENCODER,
                         BeEnc_create(env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE),
                                      env_value<BoolEnc_ptr>(env, ENV_BOOL_ENCODER)));
    log_above(env, 1, "Global BE encoding initialized.\n");
}

// The BDD and BE encodings were built on the Boolean one, so they are destroyed before it. Each is
// taken out of the environment before it is destroyed, so the environment does not keep a pointer
// to a destroyed object. The null checks let this run when only some encodings were initialised.
void Enc_quit_encodings(BrannocEnv_ptr env) {
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_remove_value(env, ENV_BDD_ENCODER);
    if (bdd_enc != nullptr) {
        ENTRY_POINT(EntryPoints_dd_enc(), BddEnc_destroy)(bdd_enc);
    }
    auto be_enc = (BeEnc_ptr)BrannocEnv_remove_value(env, ENV_BE_ENCODER);
    if (be_enc != nullptr) {
        BeEnc_destroy(be_enc);
    }
    auto bool_enc = (BoolEnc_ptr)BrannocEnv_remove_value(env, ENV_BOOL_ENCODER);
    if (bool_enc != nullptr) {
        BoolEnc_destroy(bool_enc);
    }
}

// The options are ignored and the result is 0 on every normal return, so it carries no information
// about the cache.
int Enc_clean_evaluation_cache(OptsHandler_ptr opts, BddEnc_ptr enc) {
    (void)opts;
    ENTRY_POINT(EntryPoints_dd_enc(), BddEnc_clean_evaluation_cache)(enc);
    return 0;
}

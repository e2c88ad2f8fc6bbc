/*
 * Sets up and tears down the SMT add-on for an environment, holds its options, and runs the
 * commands that build the model and normalise an expression. Zentrov_init registers the options
 * before it starts the sub-packages, then fills the entry-point tables through which Zentrov_go
 * reaches the evaluator and executor registration. Progress is kept as flags in the environment:
 * one says that the package is initialised, the other that the SMT encoding has been made.
 * Zentrov_go makes the encoding while the second flag is unset, and Zentrov_quit clears both.
 */
#include "addons/src/addons/zentrov/zentrov.h"

#include "addons/src/addons/addons_log.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_pkg.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/enc/ZentEvaluator.h"
#include "addons/src/addons/zentrov/enc/zent_zentrov_reader.h"
#include "addons/src/addons/zentrov/exec/SMTTraceExecutor.h"
#include "addons/src/addons/zentrov/simulate/zent_simulate.h"
#include "core/bmc/bmc_pkg.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"

void Zentrov_init(BrannocEnv_ptr env) {
    // A second call for the same environment returns here, so the layer counter is not reset and
    // the sub-packages are not started twice.
    if (BrannocEnv_get_flag(env, ZENTROV_INITIALIZED)) {
        return;
    }
    Addons_log_verbose(env, "Initializing the Zentrov package...\n");
    Zentrov_init_opt(env);
    zent_enc_reset_det_layers_counter(env);
    zent_bmc_init(env);
    zent_simulate_init(env);
    // The hooks are only installed here. Zentrov_go calls the first two through the same table, so
    // it needs this step to have run.
    EntryPoints_zentrov().Zentrov_register_evaluator = Zentrov_register_evaluator;
    EntryPoints_zentrov().Zentrov_register_executors = Zentrov_register_executors;
    EntryPoints_zent_reader().zent_from_zent_string = zent_zentrov_read_repr;
    BrannocEnv_set_flag(env, ZENTROV_INITIALIZED, true);
}

void Zentrov_quit(BrannocEnv_ptr env) {
    if (!BrannocEnv_get_flag(env, ZENTROV_INITIALIZED)) {
        return;
    }
    Addons_log_verbose(env, "Quitting the Zentrov package...\n");
    zent_bmc_quit(env);
    zent_simulate_quit(env);
    zent_enc_reset_det_layers_counter(env);
    BrannocEnv_remove_flag(env, ZENTROV_INITIALIZED);
    // With this flag false, Zentrov_go makes the encoding again after a new Zentrov_init. The
    // options stay registered, which Zentrov_init_opt allows for.
    BrannocEnv_set_flag(env, ENV_ZENT_IS_BUILT, false);
    Zent_quit_encodings(env);
}

void Zentrov_init_opt(BrannocEnv_ptr env) {
    OptsHandler_ptr opts = Addons_get_options(env);
    // The marker's value is read only when the option is registered. It outlives Zentrov_quit, so
    // a later Zentrov_init does not register the options again.
    if (OptsHandler_is_option_registered(opts, OPT_ZENT_OPTIONS_INITIALIZED) &&
        OptsHandler_get_bool_option_value(opts, OPT_ZENT_OPTIONS_INITIALIZED)) {
        return;
    }
    // These names are the ones set_zent_dump_format writes, and the count 2 passed below has to
    // follow the size of this table.
    static const Opts_EnumRec formats[] = {{"zentrov", ZENT_DUMP_FORMAT_ZENTROV},
                                           {"smtlib", ZENT_DUMP_FORMAT_SMTLIB}};
    OptsHandler_register_bool_option(opts, OPT_ZENT_NATIVE_WORD_SUPPORT, true, true);
    OptsHandler_register_enum_option(opts, OPT_ZENT_DUMP_FORMAT, "zentrov", formats, 2, true);
    OptsHandler_register_bool_option(opts, OPT_ZENT_DUMP_FRAC_AS_FLOAT, false, true);
    // Registered with the value true, which is what the test at the top reads on the next call.
    OptsHandler_register_bool_option(opts, OPT_ZENT_OPTIONS_INITIALIZED, true, false);
    Bmc_init_opt(env);
}

int Zentrov_compile_encode_variables(BrannocEnv_ptr env) {
    Zent_init_zent_encoding(env);
    // The flag is raised after the encoding call has returned, so an error thrown from that call
    // does not mark the model as built.
    BrannocEnv_set_flag(env, ENV_ZENT_IS_BUILT, true);
    return 0;
}

int Zentrov_check_if_model_was_built(BrannocEnv_ptr env, FILE* stream) {
    // A flag that was never set counts as not built.
    if (BrannocEnv_has_flag(env, ENV_ZENT_IS_BUILT) &&
        BrannocEnv_get_flag(env, ENV_ZENT_IS_BUILT)) {
        return 0;
    }
    if (stream != nullptr) {
        fprintf(stream, "SMT model not built. Use the 'go_zent' command.\n");
    }
    return 1;
}

// Only the flag changes and the encoding is not released here; the next Zentrov_go runs
// Zentrov_compile_encode_variables again.
void zentrov_reset_model_built(BrannocEnv_ptr env) {
    BrannocEnv_set_flag(env, ENV_ZENT_IS_BUILT, false);
}

int Zentrov_go(BrannocEnv_ptr env, bool force) {
    ZentrovEntryPoints& zentrov = EntryPoints_zentrov();
    if (ENTRY_POINT(zentrov, Zentrov_build_model)(env) != 0) {
        return 1;
    }
    // The null stream keeps the hint quiet, because a missing encoding is normal at this point and
    // is made at once.
    if (Zentrov_check_if_model_was_built(env, nullptr) == 1) {
        Zentrov_compile_encode_variables(env);
    }
    ENTRY_POINT(zentrov, Zentrov_register_evaluator)(env);
    // With cone of influence on and force false, only the log line is written. With force true, or
    // with cone of influence off, the executors are registered now.
    if (!opt_cone_of_influence(Addons_get_options(env)) || force) {
        ENTRY_POINT(zentrov, Zentrov_register_executors)(env);
    } else {
        Addons_log_verbose(env, "Construction of ZENT model is delayed due to use of COI\n");
    }
    return 0;
}

int Zentrov_normalize_expression(BrannocEnv_ptr env, SymbTable_ptr symb_table, const char* text) {
    node_ptr expr = Compile_compile_nextwff_from_string(env, symb_table, text);
    if (expr == nullptr) {
        return 1;
    }
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    FILE* err = StreamMgr_get_error_stream(streams);
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(symb_table), expr, nullptr);
    // Integers and reals pass as infinite precision, words only while native word support is on.
    // An enumerative expression, for example, is refused with 1 before an encoder is made.
    bool accepted =
        SymbType_is_boolean(type) || SymbType_is_infinite_precision(type) ||
        (SymbType_is_word(type) && opt_zent_native_word_support(Addons_get_options(env)));
    if (!accepted) {
        fprintf(err, "Cannot normalize expression '");
        print_node(printer, err, expr);
        fprintf(err, "'\n");
        return 1;
    }
    // This encoder serves one call; the normal path and the BrannocError path both reach the
    // destroy below.
    ZentEnc_ptr enc = zent_bmc_new_encoder((BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER));
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    int result = 1;
    ErrorMgr_new_long_jmp(errors);
    try {
        node_ptr normalized = ZentEnc_normalize_expr(enc, expr);
        fprintf(err, "Normalized expression:\n");
        print_node(printer, err, normalized);
        fprintf(err, "\n\n");
        // Cancelled after the printing, so a library error raised by print_node is caught here too
        // and gives 1.
        ErrorMgr_cancel_long_jmp(errors);
        result = 0;
    } catch (const BrannocError&) {
        result = 1;
    }
    ZentEnc_destroy(enc);
    return result;
}

// Unlike the command above, this passes errors on to the caller. The temporary encoder is
// destroyed first, on either path.
node_ptr Zentrov_normalize_expr(BddEnc_ptr bdd_enc, node_ptr expr) {
    ZentEnc_ptr enc = ZentEnc_create(bdd_enc, true);
    node_ptr result;
    try {
        result = ZentEnc_normalize_expr(enc, expr);
    } catch (...) {
        ZentEnc_destroy(enc);
        throw;
    }
    ZentEnc_destroy(enc);
    return result;
}

bool set_zent_native_word_support(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_ZENT_NATIVE_WORD_SUPPORT, true);
}

bool unset_zent_native_word_support(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_ZENT_NATIVE_WORD_SUPPORT, false);
}

bool opt_zent_native_word_support(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_ZENT_NATIVE_WORD_SUPPORT);
}

bool set_zent_dump_frac_as_float(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_ZENT_DUMP_FRAC_AS_FLOAT, true);
}

bool unset_zent_dump_frac_as_float(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_ZENT_DUMP_FRAC_AS_FLOAT, false);
}

bool opt_zent_dump_frac_as_float(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_ZENT_DUMP_FRAC_AS_FLOAT);
}

int get_zent_dump_format(OptsHandler_ptr opts) {
    return OptsHandler_get_enum_option_value(opts, OPT_ZENT_DUMP_FORMAT);
}

// The option is set by name, so the enum value is mapped back to the text registered in
// Zentrov_init_opt. A value other than the two formats is a programming error.
bool set_zent_dump_format(OptsHandler_ptr opts, int format) {
    switch (format) {
    case ZENT_DUMP_FORMAT_ZENTROV:
        return OptsHandler_set_enum_option_value(opts, OPT_ZENT_DUMP_FORMAT, "zentrov");
    case ZENT_DUMP_FORMAT_SMTLIB:
        return OptsHandler_set_enum_option_value(opts, OPT_ZENT_DUMP_FORMAT, "smtlib");
    default:
        error_unreachable_code();
    }
}

bool reset_zent_dump_format(OptsHandler_ptr opts) {
    return OptsHandler_reset_option_value(opts, OPT_ZENT_DUMP_FORMAT);
}

// The batch run of the library's command-line tool: the steps of reading, flattening, encoding
// and building the model, then the checks of its properties, each through the operation that
// the step's command stands for.

#include "core/cinit/cinit.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/compile_write.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"

#include <cstdio>

namespace {

// Carries out one unattended run over a model, from reading it to checking its properties.
// cinitBatchMain fills a Batch with the environment and the managers it uses most, sets up the
// error manager and calls run, which takes the stages in a fixed order because each builds on what
// the earlier ones left in the environment. Stage results pass through step, which ends the
// process on a nonzero one, so code after it can rely on the stage having succeeded. The last
// stage is either bmc_mode or bdd_mode, chosen by the "bmc_mode" option.
struct Batch {
    BrannocEnv_ptr env;
    OptsHandler_ptr opts;
    StreamMgr_ptr streams;
    ErrorMgr_ptr errors;

    // The cast is unchecked: T must be the type that was stored under the key. Values such as the
    // BDD encoder and the FSM are looked up at the time of use, not kept in the struct, because
    // earlier stages put them in place.
    template <typename T> T value(const char* key) const {
        return (T)BrannocEnv_get_value(env, key);
    }

    void log(const char* text) const {
        if (opt_verbose_level_gt(opts, 0)) {
            // The text goes through "%s", so a percent sign in it is printed as it stands.
            Logger_log(value<Logger_ptr>(ENV_LOGGER), "%s", text);
        }
    }

    // A failing step ends the run through the error manager's exit with status 1.
    void step(int result) const {
        if (result != 0) {
            // Cancels the entry that cinitBatchMain made before leaving through the exit, as the
            // normal path does after run.
            ErrorMgr_cancel_long_jmp(errors);
            ErrorMgr_brannoc_exit(errors, 1);
        }
    }

    // Prints the message and then leaves through step, so statements after a call to it can count
    // on the condition being met.
    void fail(const char* message) const {
        StreamMgr_print_error(streams, "%s", message);
        step(1);
    }

    // A step that cannot be done as asked is left out after the warning; the run goes on.
    void warn(const char* message) const { StreamMgr_print_error(streams, "%s", message); }

    // A stage check in place of a command that needs it; the message goes to the error stream.
    int check(int (*stage)(BrannocEnv_ptr, FILE*, bool)) const {
        return stage(env, StreamMgr_get_error_stream(streams), false);
    }

    // Returns 0 or 1 for step. The name must not be null, which run has checked before the call.
    int write_flat_model() const {
        const char* name = get_output_flatten_model_file(opts);
        FILE* out = Utils_open_for_writing(name, "w");
        if (out == nullptr) {
            StreamMgr_print_error(streams, "Unable to open file \"%s\".\n", name);
            return 1;
        }
        auto table = value<SymbTable_ptr>(ENV_SYMB_TABLE);
        Compile_WriteFlattenModel(env, out, table, SymbTable_get_class_layer_names(table, nullptr),
                                  "MODULE main", value<FlatHierarchy_ptr>(ENV_FLAT_HIERARCHY),
                                  true);
        // Buffered text may reach the disk only at the close, so a failing fclose counts as a
        // failed write.
        return std::fclose(out) == 0 ? 0 : 1;
    }

    int write_boolean_model() const {
        const char* name = get_output_boolean_model_file(opts);
        FILE* out = Utils_open_for_writing(name, "w");
        if (out == nullptr) {
            StreamMgr_print_error(streams, "Unable to open file \"%s\".\n", name);
            return 1;
        }
        int result = Compile_write_model_flat_bool(env, name, out);
        // The file is closed whatever the writing returned, and a failed close turns a success
        // into a failure.
        if (std::fclose(out) != 0) {
            result = 1;
        }
        return result;
    }

    int print_usage() const {
        return Compile_print_usage(env, StreamMgr_get_output_ostream(streams));
    }

    int write_order() const {
        return BddEnc_write_var_ordering(value<BddEnc_ptr>(ENV_BDD_ENCODER),
                                         get_output_order_file(opts),
                                         opt_write_order_dumps_bits(opts));
    }

    void bmc_check(Prop_ptr prop) const {
        ENTRY_POINT(EntryPoints_sat_bmc(), Bmc_batch_check_property)(env, prop);
    }

    // Tells whether BMC takes this property on: its kind must not be ignored, and a PSL property
    // must also pass Prop_is_psl_ltl. Both the run over all properties and the single check use
    // it.
    bool bmc_checks(Prop_ptr prop) const {
        switch (Prop_get_type(prop)) {
        case Prop_Ltl:
            return !opt_ignore_ltlspec(opts);
        case Prop_Psl:
            return !opt_ignore_pslspec(opts) && Prop_is_psl_ltl(prop);
        case Prop_Invar:
            return !opt_ignore_invar(opts);
        default:
            return false;
        }
    }

    void bmc_mode() const {
        auto db = value<PropDb_ptr>(ENV_PROP_DB);
        log("Entering BMC mode...\n");
        // run has already built the boolean model when it was asked to write it to a file, so it
        // is built here only if it is still absent.
        if (Compile_check_if_bool_model_was_built(env, nullptr, false) != 0) {
            step(Compile_create_boolean_model(env));
        }
        // The setup comes before the first check and is done once for all of them.
        step(ENTRY_POINT(EntryPoints_sat_bmc(), Bmc_batch_setup)(env));
        int prop_no = get_prop_no(opts);
        // A number of -1 means that no single property was chosen, so all of them are considered.
        if (prop_no == -1) {
            const struct {
                PropType type;
                bool ignored;
                const char* message;
            } kinds[] = {
                {Prop_Ltl, opt_ignore_ltlspec(opts), "Verifying the LTL properties...\n"},
                {Prop_Psl, opt_ignore_pslspec(opts), "Verifying the PSL properties...\n"},
                {Prop_Invar, opt_ignore_invar(opts), "Verifying the INVAR properties...\n"},
            };
            // Checks go kind by kind, not in the order of the database: with an INVAR property at
            // index 0 and an LTL one at index 1, index 1 is checked first.
            for (const auto& kind : kinds) {
                if (kind.ignored) {
                    continue;
                }
                log(kind.message);
                for (int i = 0; i < PropDb_get_size(db); ++i) {
                    Prop_ptr prop = PropDb_get_prop_at_index(db, i);
                    if (Prop_get_type(prop) == kind.type && bmc_checks(prop)) {
                        bmc_check(prop);
                    }
                }
            }
            return;
        }
        if (opt_verbose_level_gt(opts, 0)) {
            Logger_log(value<Logger_ptr>(ENV_LOGGER), "Verifying property %d...\n", prop_no);
        }
        // Valid numbers run from 0 to the size less one: with three properties, 2 is accepted
        // while 3 and -2 end the run. The test has to precede the access by index.
        if (prop_no < 0 || prop_no >= PropDb_get_size(db)) {
            StreamMgr_print_error(streams, "Error: \"%d\" is not a valid property index\n",
                                  prop_no);
            step(1);
        }
        Prop_ptr prop = PropDb_get_prop_at_index(db, prop_no);
        PropType type = Prop_get_type(prop);
        // Asking by number for a kind that BMC does not handle is an error and ends the run,
        // whereas a property of a handled kind that bmc_checks turns down is passed over silently.
        if (type != Prop_Ltl && type != Prop_Psl && type != Prop_Invar) {
            fail("Error: only LTL, PSL and INVAR properties can be checked in BMC mode\n");
        }
        if (bmc_checks(prop)) {
            bmc_check(prop);
        }
    }

    void bdd_mode() const {
        auto db = value<PropDb_ptr>(ENV_PROP_DB);
        // The FSM used by the checks below is fetched after this step, since the model has to be
        // built first.
        step(Compile_build_model(env, -1));
        if (opt_check_fsm(opts)) {
            if (opt_cone_of_influence(opts)) {
                warn("WARNING: Check for totality of the transition relation cannot currently\n"
                     "performed in batch mode if the cone of influence reduction has been "
                     "enabled.\n");
            } else {
                BddFsm_check_machine(value<BddFsm_ptr>(ENV_BDD_FSM));
            }
        }
        int prop_no = get_prop_no(opts);
        if (prop_no == -1) {
            const struct {
                PropType type;
                bool ignored;
            } kinds[] = {
                {Prop_Ctl, opt_ignore_spec(opts)},    {Prop_Compute, opt_ignore_compute(opts)},
                {Prop_Ltl, opt_ignore_ltlspec(opts)}, {Prop_Psl, opt_ignore_pslspec(opts)},
                {Prop_Invar, opt_ignore_invar(opts)},
            };
            for (const auto& kind : kinds) {
                if (!kind.ignored) {
                    // No result goes to step here, so the loop moves on to the next kind after
                    // each call.
                    PropDb_verify_all_type_wrapper(db, kind.type);
                }
            }
        } else {
            // The number goes on as it is, without the range test of bmc_mode; a nonzero result
            // ends the run.
            step(PropDb_check_property(db, Prop_NoType, nullptr, prop_no));
        }
        if (opt_verbose_level_gt(opts, 0)) {
            step(print_usage());
        }
        // Reordering comes after the checks, so it does not affect them. The usage is printed
        // before and after for comparison when verbose, and the order file is written only in this
        // branch, which is why "-o" requires "-reorder".
        if (OptsHandler_get_bool_option_value(opts, OPT_ENABLE_REORDER)) {
            StreamMgr_print_output(streams, "\n========= starting reordering ============\n");
            dd_reorder(value<DDMgr_ptr>(ENV_DD_MGR), get_reorder_method(opts), 10);
            StreamMgr_print_output(streams, "\n========= after reordering ============\n");
            if (opt_verbose_level_gt(opts, 0)) {
                step(print_usage());
            }
            step(write_order());
        }
        if (opt_print_reachable(opts)) {
            if (opt_cone_of_influence(opts)) {
                warn("WARNING: Statistics of reachable states is not currently available\n"
                     "in batch mode if cone of influence reduction has been enabled.\n");
            } else {
                BddFsm_print_reachable_states_info(value<BddFsm_ptr>(ENV_BDD_FSM), false, false,
                                                   false, StreamMgr_get_output_ostream(streams));
            }
        }
    }

    void run() const {
        step(Parser_read_model(env, get_input_file(opts)));
        step(CompileFlatten_flatten_smv(env, true, false));
        // Listing needs nothing beyond the flattened hierarchy, so the run stops before the
        // variables are encoded.
        if (opt_list_properties(opts)) {
            step(PropDb_show_property(value<PropDb_ptr>(ENV_PROP_DB), false,
                                      PROPDB_PRINT_FMT_TABULAR, Prop_NoType, Prop_NoStatus, -1,
                                      StreamMgr_get_output_stream(streams)));
            return;
        }
        step(Compile_encode_variables(env, nullptr, false));
        step(Compile_create_flat_model(env));
        // A null name means that the file was not asked for.
        if (get_output_flatten_model_file(opts) != nullptr) {
            step(write_flat_model());
        }
        if (get_output_boolean_model_file(opts) != nullptr) {
            // The model must exist before it can be written; bmc_mode later finds it built and
            // does not repeat the work.
            step(Compile_create_boolean_model(env));
            step(write_boolean_model());
        }
        if (OptsHandler_get_bool_option_value(opts, "bmc_mode")) {
            bmc_mode();
        } else {
            bdd_mode();
        }
    }
};

} // namespace

// Returns only when the run went through; a failing step or a BrannocError leaves through
// ErrorMgr_brannoc_exit with status 1.
void cinitBatchMain(BrannocEnv_ptr env) {
    Batch batch{env, (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER),
                (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER)};
    ErrorMgr_reset_long_jmp(batch.errors);
    // This entry is cancelled once on the way out, either below when run returns or in step before
    // its exit.
    ErrorMgr_new_long_jmp(batch.errors);
    try {
        batch.run();
        ErrorMgr_cancel_long_jmp(batch.errors);
    } catch (const BrannocError&) {
        // Only an error of a step gets here: batch runs handle no signal.
        StreamMgr_print_error(batch.streams, "\n%s terminated by an error\n",
                              BrannocCore_get_tool_name());
        ErrorMgr_brannoc_exit(batch.errors, 1);
    }
}

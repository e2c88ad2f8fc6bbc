// The machine check and the printed reports of the BDD machine.

#include "core/fsm/bdd/BddFsm_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/utils/AddArray.h"
#include "core/opt/opt.h"
#include "core/utils/array.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const hashes58 = "##########################################################\n";
const char* const hashes70 =
    "######################################################################\n";

// The divisor is the natural logarithm of 2, so 8 gives 3. A count of 0 gives minus infinity,
// which print_count then shows as the exponent.
double log2_of(double count) {
    return std::log(count) / 0.6931471805599453;
}

// A count of 8 in a universe of 16 prints as "8 (2^3) out of 16 (2^4)". The %g format keeps six
// significant digits, so large counts appear rounded.
void print_count(OStream_ptr stream, const char* what, double count, double universe) {
    OStream_printf(stream, "%s: %g (2^%g) out of %g (2^%g)\n", what, count, log2_of(count),
                   universe, log2_of(universe));
}

// The state, frozen and input variables of the default class's layers.
NodeList_ptr default_class_variables(const BddFsm_ptr self) {
    // Null selects the default class. Without layers the result is an empty list rather than null,
    // so the caller can destroy it either way.
    array_t* names = SymbTable_get_class_layer_names(self->symb_table, nullptr);
    if (names == nullptr) {
        return NodeList_create();
    }
    return SymbTable_get_layers_sf_i_vars(self->symb_table, names);
}

// The symbol list is given to the begin call and destroyed only after the end call, so it outlives
// the whole printing bracket.
void print_state(const BddFsm_ptr self, bdd_ptr state, OStream_ptr stream) {
    NodeList_ptr symbols = default_class_variables(self);
    BddEnc_print_bdd_begin(self->enc, symbols, false);
    BddEnc_print_bdd(self->enc, state, nullptr, stream, nullptr);
    BddEnc_print_bdd_end(self->enc);
    NodeList_destroy(symbols);
}

// The report between two lines of 70 "#".
void between_lines(OStream_ptr stream, const std::function<void()>& report) {
    OStream_printf(stream, "%s", hashes70);
    report();
    OStream_printf(stream, "%s", hashes70);
}

OStream_ptr output_of(BrannocEnv_ptr env) {
    return StreamMgr_get_output_ostream(
        (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
}

// A missing machine is reported here as an internal error; the callers use the result without
// testing it.
BddFsm_ptr environment_fsm(BrannocEnv_ptr env) {
    auto fsm = (BddFsm_ptr)BrannocEnv_get_value(env, ENV_BDD_FSM);
    if (fsm == nullptr) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "no BDD FSM has been built");
    }
    return fsm;
}

} // namespace

// Warnings go to the error manager and do not end the check; the framed report goes to the output
// stream. A total relation ends the report early. Otherwise one state without successors is shown,
// followed by the deadlock verdict or a note that it needs the reachable states.
void BddFsm_check_machine(BddFsm_ptr self) {
    DDMgr_ptr dd = self->dd;
    ErrorMgr_ptr errors = bdd_fsm_errors(self);
    OStream_ptr out = StreamMgr_get_output_ostream(bdd_fsm_streams(self));
    if (opt_verbose_level_gt(bdd_fsm_options(self), 0)) {
        Logger_log(bdd_fsm_logger(self), "Checking totality and deadlock states.\n");
    }
    if (bdd_is_false(dd, self->init)) {
        ErrorMgr_warning_fsm_init_empty(errors);
    }
    if (bdd_is_false(dd, self->invar)) {
        ErrorMgr_warning_fsm_invar_empty(errors);
    }
    // This runs the whole fair-state fixpoint unless the cache already holds the pairs.
    DdHeld fair(dd, BddFsm_get_fair_states_inputs(self));
    if (bdd_is_false(dd, fair.get())) {
        // An empty initial set meets no fair pair anyway and has had its own warning, so the
        // second test leaves it out. The last warning thus means that both sets hold something but
        // share nothing.
        ErrorMgr_warning_fsm_fairness_empty(errors);
    } else if (!bdd_is_false(dd, self->init) && !bdd_intersected(dd, self->init, fair.get())) {
        ErrorMgr_warning_fsm_init_and_fairness_empty(errors);
    }

    OStream_printf(out, "\n%s", hashes58);
    if (BddFsm_is_total(self)) {
        OStream_printf(out, "The transition relation is total: No deadlock state exists\n");
        // The early return has to close the frame itself; the other paths share the closing line
        // at the end.
        OStream_printf(out, "%s", hashes58);
        return;
    }
    DdHeld stuck(dd, BddFsm_get_not_successor_states(self));
    DdHeld one(dd, BddEnc_pick_one_state(self->enc, stuck.get()));
    OStream_printf(out, "The transition relation is not total. A state without\n");
    OStream_printf(out, "successors is:\n");
    print_state(self, one.get(), out);
    // Deadlock is decided only if the reachable states are already there or the option asks for
    // them, so that this check does not start a possibly long reachability run on its own.
    if (BddFsm_reachable_states_computed(self) || opt_use_reachable_states(bdd_fsm_options(self))) {
        if (BddFsm_is_deadlock_free(self)) {
            OStream_printf(out, "However, all the states without successors are\n");
            OStream_printf(out, "non-reachable, so the machine is deadlock-free.\n");
        } else {
            DdHeld deadlocks(dd, BddFsm_get_deadlock_states(self));
            DdHeld deadlock(dd, BddEnc_pick_one_state(self->enc, deadlocks.get()));
            OStream_printf(out, "The transition relation is not deadlock-free.\n");
            OStream_printf(out, "A deadlock state is:\n");
            print_state(self, deadlock.get(), out);
        }
    } else {
        OStream_printf(out, "NOTE: No-successor states could be non-reachable, so\n");
        OStream_printf(out, "      the machine could still be deadlock-free.\n");
        OStream_printf(out, "      Reachable states have to be computed to check this.\n");
    }
    OStream_printf(out, "%s", hashes58);
}

void BddFsm_print_info(const BddFsm_ptr self, OStream_ptr stream) {
    OStream_printf(stream, "Statistics on BDD FSM machine.\n");
    OStream_printf(stream, "BDD nodes representing init set of states: %d\n",
                   bdd_size(self->dd, self->init));
    OStream_printf(stream, "BDD nodes representing state constraints: %d\n",
                   bdd_size(self->dd, self->invar));
    OStream_printf(stream, "BDD nodes representing input constraints: %d\n",
                   bdd_size(self->dd, self->input));
    // The transition summary is written to the underlying stream directly, so the text buffered so
    // far must go out first to keep the order.
    OStream_flush(stream);
    BddTrans_print_short_info(self->trans, OStream_get_stream(stream));
}

// When both are asked for, print_states wins and the formula is not printed.
void BddFsm_print_reachable_states_info(BddFsm_ptr self, bool print_states, bool print_defines,
                                        bool print_formula, OStream_ptr stream) {
    DDMgr_ptr dd = self->dd;
    DdHeld mask(dd, BddEnc_get_state_frozen_vars_mask_bdd(self->enc));
    // This comes before the test of the computed flag below, because the request itself may be
    // what computes the layers.
    DdHeld reachable(dd, BddFsm_get_reachable_states(self));
    // The set and the universe are both taken within the mask, so the count cannot exceed the
    // universe it is compared with.
    reachable.reset(bdd_and(dd, reachable.get(), mask.get()));
    double count = BddEnc_count_states_of_bdd(self->enc, reachable.get());
    double universe = BddEnc_count_states_of_bdd(self->enc, mask.get());
    // The cache stores a layer count even for an unfinished run, where that number is not yet the
    // diameter; hence the test before printing it.
    if (BddFsm_reachable_states_computed(self)) {
        OStream_printf(stream, "system diameter: %d\n", self->cache->reachable.diameter);
    } else {
        OStream_printf(stream, "system diameter: N/A\n");
    }
    print_count(stream, "reachable states", count, universe);
    if (print_states) {
        BddEnc_print_set_of_states(self->enc, reachable.get(), false, print_defines, nullptr,
                                   stream, nullptr);
    } else if (print_formula) {
        OStream_printf(stream, "\nFORMULA = \n");
        BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->enc));
        NodeList_ptr all = SymbTable_get_layers_sf_vars(
            self->symb_table, BaseEnc_get_committed_layer_names(BASE_ENC(self->enc)));
        // The formula is to be written over the variables themselves, so the bits that encode them
        // are filtered out.
        NodeList_ptr scalars = NodeList_create();
        for (ListIter_ptr iter = NodeList_get_first_iter(all); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            node_ptr var = NodeList_get_elem_at(all, iter);
            if (!BoolEnc_is_var_bit(bool_enc, var)) {
                NodeList_append(scalars, var);
            }
        }
        BddEnc_print_bdd_wff(self->enc, reachable.get(), scalars, true, false, 0, stream);
        NodeList_destroy(scalars);
        NodeList_destroy(all);
    }
}

void BddFsm_print_fair_states_info(BddFsm_ptr self, bool print_states, OStream_ptr stream) {
    DDMgr_ptr dd = self->dd;
    DdHeld mask(dd, BddEnc_get_state_frozen_vars_mask_bdd(self->enc));
    DdHeld fair(dd, BddFsm_get_fair_states(self));
    fair.reset(bdd_and(dd, fair.get(), mask.get()));
    print_count(stream, "fair states", BddEnc_count_states_of_bdd(self->enc, fair.get()),
                BddEnc_count_states_of_bdd(self->enc, mask.get()));
    if (print_states) {
        // The defines are switched on here, while the reachable report leaves that choice to its
        // caller.
        BddEnc_print_set_of_states(self->enc, fair.get(), false, true, nullptr, stream, nullptr);
    }
}

// Counts states and inputs together, so the mask has to cover the input variables too: 4 states
// and 2 inputs, with every combination valid, make a universe of 8 pairs.
void BddFsm_print_fair_transitions_info(BddFsm_ptr self, bool print_transitions,
                                        OStream_ptr stream) {
    DDMgr_ptr dd = self->dd;
    DdHeld mask(dd, BddEnc_get_state_frozen_input_vars_mask_bdd(self->enc));
    DdHeld fair(dd, BddFsm_get_fair_states_inputs(self));
    fair.reset(bdd_and(dd, fair.get(), mask.get()));
    print_count(stream, "Fair state-input pairs", BddEnc_get_minterms_of_bdd(self->enc, fair.get()),
                BddEnc_get_minterms_of_bdd(self->enc, mask.get()));
    if (print_transitions) {
        BddEnc_print_set_of_state_input_pairs(self->enc, fair.get(), false, nullptr, stream,
                                              nullptr);
    }
}

int BddFsm_print_reachable_states(BrannocEnv_ptr env, OStream_ptr stream, bool print_states,
                                  bool print_defines, bool print_formula) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // Both options are changed in the environment's own handler and are not restored, so they
    // still hold after the return.
    set_forward_search(opts);
    set_print_reachable(opts);
    BddFsm_ptr fsm = environment_fsm(env);
    between_lines(stream, [&] {
        BddFsm_print_reachable_states_info(fsm, print_states, print_defines, print_formula, stream);
    });
    return 0;
}

// Writes to the environment's output stream, whereas the reachable report is given its stream by
// the caller. The result is always 0.
int BddFsm_print_fair_states(BddFsm_ptr self, BrannocEnv_ptr env, bool print_states) {
    OStream_ptr out = output_of(env);
    between_lines(out, [&] { BddFsm_print_fair_states_info(self, print_states, out); });
    return 0;
}

int BddFsm_print_fair_transitions(BddFsm_ptr self, BrannocEnv_ptr env, bool print_transitions) {
    OStream_ptr out = output_of(env);
    between_lines(out, [&] { BddFsm_print_fair_transitions_info(self, print_transitions, out); });
    return 0;
}

// Gathers labelled ADDs, first the chosen sets and then the elements of the expression, and writes
// them as one dot graph. The two vectors grow in step: entry i of names labels entry i of adds.
// The name is read only when an expression is given and must not be null then. The file stays
// open, and the dump's own result is returned.
int BddFsm_dump_fsm(BrannocEnv_ptr env, node_ptr expr, const char* name, bool dump_init,
                    bool dump_invar, bool dump_trans, bool dump_fair, bool dump_reachable,
                    FILE* file) {
    BddFsm_ptr self = environment_fsm(env);
    DDMgr_ptr dd = self->dd;
    std::vector<std::string> names;
    std::vector<add_ptr> adds;
    // Takes over the reference returned by the getter: the ADD is a separate result, so the BDD
    // can be freed right after the conversion.
    auto add_set = [&](const char* label, bdd_ptr set) {
        names.emplace_back(label);
        adds.push_back(bdd_to_add(dd, set));
        bdd_free(dd, set);
    };
    if (dump_init) {
        add_set("Init", BddFsm_get_init(self));
    }
    if (dump_invar) {
        add_set("Invar", BddFsm_get_state_constraints(self));
    }
    if (dump_trans) {
        add_set("Trans", BddFsm_get_monolithic_trans_bdd(self));
    }
    if (dump_fair) {
        add_set("Fair", BddFsm_get_fair_states(self));
    }
    if (dump_reachable) {
        add_set("Reachables", BddFsm_get_reachable_states(self));
    }
    if (expr != nullptr) {
        AddArray_ptr elements = BddEnc_expr_to_addarray(self->enc, expr, nullptr);
        int size = AddArray_get_size(elements);
        // Pads the indices with zeros: 100 elements give width 2, hence name[05] and name[99].
        // Size 0 is kept from the logarithm, whose minus infinity has no int value.
        int width = size > 0 ? (int)std::log10((double)size) : 0;
        // An index has at most width + 1 digits, so two brackets, the digits and the final zero
        // need width + 4 characters beyond the name; 9 leaves room to spare.
        size_t length = std::strlen(name) + (size_t)width + 9;
        std::vector<char> buffer(length);
        for (int i = 0; i < size; ++i) {
            int written = std::snprintf(buffer.data(), length, "%s[%0*d]", name, width, i);
            SNPRINTF_CHECK(written, length);
            names.emplace_back(buffer.data());
            // The element array gives up its own references when it is destroyed below, so the
            // collected ADD needs one more.
            adds.push_back(add_dup(AddArray_get_n(elements, i)));
        }
        AddArray_destroy(dd, elements);
    }
    AddArray_ptr all = AddArray_create((int)adds.size());
    for (size_t i = 0; i < adds.size(); ++i) {
        // The references move into this array, and destroying it after the dump releases them; the
        // vector's entries must not be freed as well.
        AddArray_set_n(all, (int)i, adds[i]);
    }
    std::vector<const char*> texts;
    // The pointers are taken only once names is complete, because a growing vector may move its
    // strings and leave earlier pointers dangling.
    for (const std::string& text : names) {
        texts.push_back(text.c_str());
    }
    int result = BddEnc_dump_addarray_dot(self->enc, all, texts.data(), file);
    AddArray_destroy(dd, all);
    return result;
}

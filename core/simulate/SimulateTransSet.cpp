/*
 * Enumerates the successor states of a simulation step as separate BDDs and, when a starting state
 * is given, the inputs that lead from it to each of them. Creation does all the enumeration and
 * fills arrays indexed by state, from which the getters hand out new references. Printing numbers
 * the choices in the same order in which SimulateTransSet_get_state_input_at resolves a number, so
 * a number read from the listing can be passed back unchanged. Both follow one rule: a state takes
 * as many numbers as it has inputs, or one number if it has none.
 */
#include "core/simulate/SimulateTransSet.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/node/node.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/trace_pkg.h"
#include "core/utils/array.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

#include <climits>
#include <cstdlib>

typedef struct SimulateTransSet_TAG {
    // The symbol table, the encoding and the DD manager are borrowed: destroy leaves them alone
    // and releases only the BDD references and the arrays.
    SymbTable_ptr st;
    BddEnc_ptr enc;
    DDMgr_ptr dd;
    bdd_ptr from_state;
    int next_state_num;
    bdd_ptr* next_states;
    // Null unless a from state was given and there is at least one next state. Entry i is the
    // length of inputs[i].
    int* inputs_num;
    // inputs[i] stays null, with a count of 0, when the default class declares no input variables.
    bdd_ptr** inputs;
} SimulateTransSet;

namespace {

BrannocEnv_ptr env_of(BddEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(enc));
}

// The count as an int; a library error beyond its range.
int checked_count(BddEnc_ptr enc, double count, const char* what) {
    // Tested on the double, because converting a value beyond the int range is undefined in C++.
    if (count > (double)INT_MAX) {
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env_of(enc), ENV_ERROR_MANAGER),
                        "Too many %s to be enumerated for the simulation (%g).\n", what, count);
    }
    return (int)count;
}

// Whether some committed layer of the encoding declares variables of the kinds.
bool committed_layers_have(BddEnc_ptr enc, bool inputs) {
    NodeList_ptr layers = BaseEnc_get_committed_layers(BASE_ENC(enc));
    for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        auto layer = (SymbLayer_ptr)NodeList_get_elem_at(layers, it);
        if (inputs ? SymbLayer_get_input_vars_num(layer) > 0
                   : SymbLayer_get_state_vars_num(layer) > 0 ||
                         SymbLayer_get_frozen_vars_num(layer) > 0) {
            return true;
        }
    }
    return false;
}

// Whether the layers of the default class declare input variables.
bool default_class_has_inputs(SymbTable_ptr st) {
    array_t* names = SymbTable_get_class_layer_names(st, nullptr);
    for (int i = 0; i < array_n(names); ++i) {
        SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, names, i));
        if (layer != nullptr && SymbLayer_get_input_vars_num(layer) > 0) {
            return true;
        }
    }
    return false;
}

// The symbols' values in f, one line each; with a memory, those already printed with the same
// value are skipped.
void print_assignments(BddEnc_ptr enc, bdd_ptr f, NodeList_ptr symbols, hash_ptr memory,
                       OStream_ptr stream) {
    BrannocEnv_ptr env = env_of(enc);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    // A list of (symbol . value) pairs, which has to be given back to the node manager after the
    // walk.
    node_ptr chain = BddEnc_assign_symbols(enc, f, symbols, false, nullptr);
    for (node_ptr cell = chain; cell != nullptr; cell = cdr(cell)) {
        node_ptr symbol = car(car(cell));
        node_ptr value = cdr(car(cell));
        if (memory != nullptr) {
            // Values are compared as node pointers. If x = 1 was printed for one state, x = 1 is
            // skipped for the next, while x = 2 is printed and becomes the remembered value.
            if (find_assoc(memory, symbol) == value) {
                continue;
            }
            insert_assoc(memory, symbol, value);
        }
        OStream_nprintf(stream, printer, "%N = %N\n", symbol, value);
    }
    free_list(nodes, chain);
}

bdd_ptr dup_or_null(bdd_ptr f) {
    return f != nullptr ? bdd_dup(f) : nullptr;
}

} // namespace

SimulateTransSet_ptr SimulateTransSet_create(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from_state,
                                             bdd_ptr next_states, double next_states_count) {
    auto self = (SimulateTransSet_ptr)MMalloc(sizeof(SimulateTransSet));
    self->st = BaseEnc_get_symb_table(BASE_ENC(enc));
    self->enc = enc;
    self->dd = BddEnc_get_dd_manager(enc);
    self->from_state = dup_or_null(from_state);
    // The fields that destroy looks at are set before the try block, so that the handler below can
    // call it after a failure at any step.
    self->next_states = nullptr;
    self->inputs_num = nullptr;
    self->inputs = nullptr;
    self->next_state_num = 0;
    DDMgr_ptr dd = self->dd;
    try {
        self->next_state_num = checked_count(enc, next_states_count, "states");
        // An empty set gives no states, whatever count the caller passed.
        if (bdd_is_false(dd, next_states) != 0) {
            self->next_state_num = 0;
        }
        // With no state or frozen variables there is nothing to tell states apart, so a set that
        // is not empty becomes a single state, the constant true, even if the count was larger.
        if (!committed_layers_have(enc, false) && self->next_state_num > 0) {
            self->next_state_num = 1;
            self->next_states = (bdd_ptr*)std::calloc(1, sizeof(bdd_ptr));
            self->next_states[0] = bdd_true(dd);
        } else if (self->next_state_num > 0) {
            // The slots start out null, so destroy can skip those left unfilled if picking fails,
            // which a true result reports.
            self->next_states =
                (bdd_ptr*)std::calloc((size_t)self->next_state_num, sizeof(bdd_ptr));
            if (BddEnc_pick_all_terms_states(enc, next_states, self->next_states,
                                             self->next_state_num)) {
                ErrorMgr_internal_error(
                    (ErrorMgr_ptr)BrannocEnv_get_value(env_of(enc), ENV_ERROR_MANAGER),
                    "SimulateTransSet_create: cannot enumerate the next states");
            }
        }
        // Without a from state no inputs are computed: both arrays stay null and
        // SimulateTransSet_get_inputs_num_at_state answers 0 for the states.
        if (from_state != nullptr && self->next_state_num > 0) {
            self->inputs_num = (int*)std::calloc((size_t)self->next_state_num, sizeof(int));
            self->inputs = (bdd_ptr**)std::calloc((size_t)self->next_state_num, sizeof(bdd_ptr*));
            if (default_class_has_inputs(self->st)) {
                for (int i = 0; i < self->next_state_num; ++i) {
                    bdd_ptr found =
                        BddFsm_states_to_states_get_inputs(fsm, from_state, self->next_states[i]);
                    // Counting and picking both work on this masked BDD, so the array size agrees
                    // with the number of terms asked for. The unmasked one is not needed after
                    // this.
                    bdd_ptr inputs = BddEnc_apply_input_vars_mask_bdd(enc, found);
                    bdd_free(dd, found);
                    double count = BddEnc_count_inputs_of_bdd(enc, inputs);
                    int n = 0;
                    // The masked BDD is held only by a local that the outer handler cannot reach,
                    // so it is freed here before the error travels on.
                    try {
                        n = checked_count(enc, count, "inputs");
                    } catch (...) {
                        bdd_free(dd, inputs);
                        throw;
                    }
                    // The extra slot keeps the request above zero bytes when n is 0, where calloc
                    // may return null. Picking is skipped in that case.
                    self->inputs[i] = (bdd_ptr*)std::calloc((size_t)n + 1, sizeof(bdd_ptr));
                    bool failed =
                        n > 0 && BddEnc_pick_all_terms_inputs(enc, inputs, self->inputs[i], n);
                    bdd_free(dd, inputs);
                    if (failed) {
                        ErrorMgr_internal_error(
                            (ErrorMgr_ptr)BrannocEnv_get_value(env_of(enc), ENV_ERROR_MANAGER),
                            "SimulateTransSet_create: cannot enumerate the inputs");
                    }
                    // Stored only after picking has succeeded, so a nonzero count means that the
                    // array of this state is filled.
                    self->inputs_num[i] = n;
                }
            }
        }
    } catch (...) {
        // The caller gets either a complete set or the error, with the partly built object already
        // released.
        SimulateTransSet_destroy(self);
        throw;
    }
    return self;
}

// Also serves the failure path of creation, so it accepts arrays that were never allocated and
// slots that are still null. BDDs are released before the arrays that hold them.
void SimulateTransSet_destroy(SimulateTransSet_ptr self) {
    DDMgr_ptr dd = self->dd;
    if (self->from_state != nullptr) {
        bdd_free(dd, self->from_state);
    }
    // The count can already be positive while the array is still missing, hence the second
    // condition.
    for (int i = 0; i < self->next_state_num && self->next_states != nullptr; ++i) {
        if (self->next_states[i] != nullptr) {
            bdd_free(dd, self->next_states[i]);
        }
        if (self->inputs != nullptr && self->inputs[i] != nullptr) {
            for (int j = 0; j < self->inputs_num[i]; ++j) {
                if (self->inputs[i][j] != nullptr) {
                    bdd_free(dd, self->inputs[i][j]);
                }
            }
            std::free(self->inputs[i]);
        }
    }
    std::free(self->inputs);
    std::free(self->inputs_num);
    if (self->next_states != nullptr) {
        std::free(self->next_states);
    }
    // The struct came from MMalloc and goes back through MMfree, while the arrays came from calloc
    // and go through std::free.
    MMfree(self);
}

bdd_ptr SimulateTransSet_get_from_state(const SimulateTransSet_ptr self) {
    return dup_or_null(self->from_state);
}

int SimulateTransSet_get_next_state_num(const SimulateTransSet_ptr self) {
    return self->next_state_num;
}

// The caller must free the returned reference. The index has to lie between 0 and the number of
// next states minus 1; it is not checked here.
bdd_ptr SimulateTransSet_get_next_state(const SimulateTransSet_ptr self, int state_index) {
    return bdd_dup(self->next_states[state_index]);
}

int SimulateTransSet_get_inputs_num_at_state(const SimulateTransSet_ptr self, int state_index) {
    return self->inputs_num != nullptr ? self->inputs_num[state_index] : 0;
}

// Valid only for a state whose input count is positive, with input_index below that count, since
// the arrays may be null otherwise.
bdd_ptr SimulateTransSet_get_input_at_state(const SimulateTransSet_ptr self, int state_index,
                                            int input_index) {
    return bdd_dup(self->inputs[state_index][input_index]);
}

// Resolves a number from the printed listing by walking the states and adding up the numbers each
// one takes. With input counts 2, 0 and 3 the states take 0-1, 2 and 3-5: index 4 reaches the
// third state with number at 3 and gives its input 1, and index 2 gives the second state with a
// null input. An index of 6 or more leaves both outputs null. The index must not be negative.
void SimulateTransSet_get_state_input_at(const SimulateTransSet_ptr self, int index, bdd_ptr* state,
                                         bdd_ptr* input) {
    *state = nullptr;
    *input = nullptr;
    int number = 0;
    for (int i = 0; i < self->next_state_num; ++i) {
        int inputs = SimulateTransSet_get_inputs_num_at_state(self, i);
        int taken = inputs > 0 ? inputs : 1;
        if (index < number + taken) {
            *state = SimulateTransSet_get_next_state(self, i);
            if (inputs > 0) {
                *input = SimulateTransSet_get_input_at_state(self, i, index - number);
            }
            return;
        }
        number += taken;
    }
}

// Draws the state first and then one of its inputs, so states are about equally likely but pairs
// are not. With two states having 1 and 3 inputs, the single input of the first comes up about
// half the time and each input of the second about one time in six.
void SimulateTransSet_get_state_input_rand(const SimulateTransSet_ptr self, bdd_ptr* state,
                                           bdd_ptr* input) {
    *state = nullptr;
    *input = nullptr;
    // Besides leaving both outputs null, this keeps the modulo below from dividing by zero.
    if (self->next_state_num == 0) {
        return;
    }
    int i = (int)(random() % self->next_state_num);
    *state = SimulateTransSet_get_next_state(self, i);
    int inputs = SimulateTransSet_get_inputs_num_at_state(self, i);
    if (inputs > 0) {
        *input = SimulateTransSet_get_input_at_state(self, i, (int)(random() % inputs));
    }
}

// Takes the first state and its first input, which is the choice printed as 0, so repeated calls
// on the same set give the same answer.
void SimulateTransSet_get_state_input_det(const SimulateTransSet_ptr self, bdd_ptr* state,
                                          bdd_ptr* input) {
    *state = nullptr;
    *input = nullptr;
    if (self->next_state_num == 0) {
        return;
    }
    *state = SimulateTransSet_get_next_state(self, 0);
    if (SimulateTransSet_get_inputs_num_at_state(self, 0) > 0) {
        *input = SimulateTransSet_get_input_at_state(self, 0, 0);
    }
}

// Returns the highest number printed, or -1 when there are no states, so a caller can use it as
// the upper bound of a choice.
int SimulateTransSet_print(const SimulateTransSet_ptr self, bool changes_only, OStream_ptr stream) {
    BrannocEnv_ptr env = env_of(self->enc);
    auto traces = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    NodeList_ptr state_vars = NodeList_create();
    NodeList_ptr input_vars = NodeList_create();
    array_t* names = SymbTable_get_class_layer_names(self->st, nullptr);
    for (int i = 0; i < array_n(names); ++i) {
        SymbLayer_ptr layer = SymbTable_get_layer(self->st, array_fetch(const char*, names, i));
        if (layer == nullptr) {
            continue;
        }
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
             SymbLayer_iter_next(layer, &iter)) {
            node_ptr symbol = SymbLayer_iter_get_symbol(layer, &iter);
            // Whatever is not an input variable is listed with the states.
            NodeList_append(
                SymbTable_is_symbol_input_var(self->st, symbol) ? input_vars : state_vars, symbol);
        }
    }
    // The filtered lists are separate from the ones built above, so the originals can go now and
    // the filtered ones are destroyed at the end.
    NodeList_ptr shown_states = TracePkg_get_filtered_symbols(traces, state_vars);
    NodeList_ptr shown_inputs = TracePkg_get_filtered_symbols(traces, input_vars);
    NodeList_destroy(state_vars);
    NodeList_destroy(input_vars);
    OStream_printf(stream, self->next_state_num == 0
                               ? "\n*******  THERE ARE NO AVAILABLE STATES  *******\n"
                               : "\n***************  AVAILABLE STATES  *************\n");
    OStream_inc_indent_size(stream);
    int index = 0;
    // One memory spans the whole listing, states and inputs alike, so with changes_only a line is
    // left out when its symbol was last printed with the same value, even under an earlier state.
    hash_ptr memory = changes_only ? new_assoc() : nullptr;
    for (int i = 0; i < self->next_state_num; ++i) {
        OStream_printf(stream, "\n================= State =================\n");
        int inputs = SimulateTransSet_get_inputs_num_at_state(self, i);
        if (inputs > 0) {
            print_assignments(self->enc, self->next_states[i], shown_states, memory, stream);
            OStream_inc_indent_size(stream);
            OStream_printf(stream, "\nThis state is reachable through:");
            for (int j = 0; j < inputs; ++j) {
                OStream_printf(stream, "\n%d) -------------------------\n", index);
                print_assignments(self->enc, self->inputs[i][j], shown_inputs, memory, stream);
                // Moves on only between inputs; the step after the last one is left to the
                // increment at the end of the state loop. Three inputs starting at 0 print 0, 1
                // and 2, and the next state starts at 3.
                if (j + 1 < inputs) {
                    ++index;
                }
            }
            OStream_dec_indent_size(stream);
        } else {
            OStream_printf(stream, "%d) -------------------------\n", index);
            print_assignments(self->enc, self->next_states[i], shown_states, memory, stream);
        }
        OStream_printf(stream, "\n");
        ++index;
    }
    if (memory != nullptr) {
        free_assoc(memory);
    }
    OStream_dec_indent_size(stream);
    NodeList_destroy(shown_states);
    NodeList_destroy(shown_inputs);
    return index - 1;
}

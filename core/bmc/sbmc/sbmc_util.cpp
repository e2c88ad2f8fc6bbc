/*
 * Supplies the working parts of the incremental encoder: unique variable names, the boolean
 * formula to refute, the variables it depends on, the loop variable, a solver wrapper and the
 * reading back of counterexamples. State that outlives a call sits in the environment under the
 * keys below, mainly a running identifier that prefixes new variable names. Encoder time is
 * shifted by two against model time, because times 0 and 1 are the special states L and E.
 * Constraints go into a permanent or a volatile solver group, and after a solve the model is
 * turned back into a trace by undoing the shift.
 */
#include "core/bmc/sbmc/sbmc_util.h"

#include "core/bmc/bmc_model_literals.h"
#include "core/bmc/bmc_trace.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/prop/Prop.h"
#include "core/sat/sat.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Keys into the environment. The loop variable has a flag beside its value, and a second flag
// tells whether its layer currently exists.
#define SBMC_UNIQUE_ID_KEY "esbmcuid"
#define SBMC_HAS_LOOP_VAR_FLAG "esbmchlv"
#define SBMC_LOOP_VAR_KEY "esbmclv"
#define SBMC_LOOP_LAYER_ADDED_FLAG "esbmclovaad"

namespace {

// The cast is unchecked: T must be the pointer type that was stored under the key.
template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

BrannocEnv_ptr env_of(void* object) {
    return EnvObject_get_environment(ENV_OBJECT(object));
}

// The comparison is strict, so an argument of 1 lets messages through from verbosity 2 upwards.
bool verbose(BrannocEnv_ptr env, int above) {
    return opt_verbose_level_gt(value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER), above);
}

MasterPrinter_ptr printer_of(BrannocEnv_ptr env) {
    return value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
}

ErrorMgr_ptr errors_of(BrannocEnv_ptr env) {
    return value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
}

// The stored value: the identifier plus 2.
intptr_t stored_id(BrannocEnv_ptr env) {
    return (intptr_t)BrannocEnv_get_value(env, SBMC_UNIQUE_ID_KEY);
}

// The number itself is kept in the pointer-sized value, so nothing is allocated or freed for it.
void store_id(BrannocEnv_ptr env, intptr_t stored) {
    BrannocEnv_set_value(env, SBMC_UNIQUE_ID_KEY, (void*)stored);
}

} // namespace

void SBmc_Init(BrannocEnv_ptr env) {
    auto logger = value<Logger_ptr>(env, ENV_LOGGER);
    if (verbose(env, 1)) {
        Logger_log(logger, "Initializing the SBMC package... \n");
    }
    sbmc_reset_unique_id(env);
    if (verbose(env, 1)) {
        Logger_log(logger, "Done \n");
    }
}

// Resets the identifier alone. A loop variable that is still present is taken out by
// sbmc_remove_loop_variable, not here.
void SBmc_Quit(BrannocEnv_ptr env) {
    auto logger = value<Logger_ptr>(env, ENV_LOGGER);
    if (verbose(env, 1)) {
        Logger_log(logger, "Resetting the SBMC module...\n");
    }
    sbmc_reset_unique_id(env);
    if (verbose(env, 1)) {
        Logger_log(logger, "Done \n");
    }
}

// Sets up the identifier on first use, as a reset would. A stored 1 means that no increment has
// happened yet: 1 - 2 wraps to the largest unsigned value, and the first increment stores 2 and so
// yields identifier 0.
unsigned sbmc_get_unique_id(BrannocEnv_ptr env) {
    if (!BrannocEnv_has_value(env, SBMC_UNIQUE_ID_KEY)) {
        store_id(env, 1);
    }
    return (unsigned)(stored_id(env) - 2);
}

void sbmc_reset_unique_id(BrannocEnv_ptr env) {
    store_id(env, 1);
}

void sbmc_increment_unique_id(BrannocEnv_ptr env) {
    // With no stored value the result is 2, the same as a reset followed by one increment, so the
    // first identifier handed out after an increment is 0 either way.
    store_id(env, BrannocEnv_has_value(env, SBMC_UNIQUE_ID_KEY) ? stored_id(env) + 1 : 2);
}

// A null prefix or suffix is skipped, which lets the list printer leave out the comma before its
// first element.
void sbmc_print_node(BrannocEnv_ptr env, FILE* out, const char* prefix, node_ptr node,
                     const char* suffix) {
    if (prefix != nullptr) {
        std::fprintf(out, "%s", prefix);
    }
    print_node(printer_of(env), out, node);
    if (suffix != nullptr) {
        std::fprintf(out, "%s", suffix);
    }
}

void sbmc_print_node_list(BrannocEnv_ptr env, FILE* out, NodeList_ptr list) {
    bool first = true;
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        sbmc_print_node(env, out, first ? nullptr : ",", NodeList_get_elem_at(list, it), nullptr);
        first = false;
    }
}

// Declares a boolean state variable named by the current identifier and the given name, for
// example 0_#LTL_t3. The caller has to raise the identifier before it reuses a name in the same
// symbol table.
node_ptr sbmc_add_new_state_variable(BrannocEnv_ptr env, SymbLayer_ptr layer, const char* name) {
    // Ten extra bytes hold the underscore, the terminating zero and up to eight characters of
    // identifier. A longer one is caught by the check below instead of giving a truncated,
    // possibly ambiguous name.
    const size_t size = std::strlen(name) + 10;
    std::vector<char> text(size);
    int written = std::snprintf(text.data(), size, "%d_%s", (int)sbmc_get_unique_id(env), name);
    if (written < 0 || (size_t)written >= size) {
        ErrorMgr_internal_error(errors_of(env), "%s:%d: Unable to create unique string", __FILE__,
                                __LINE__);
    }
    auto nodes = value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM,
        (node_ptr)UStringMgr_find_string(value<UStringMgr_ptr>(env, ENV_STRING_MGR), text.data()),
        nullptr);
    // The variable is a DOT node with an empty left side around the atom. Nodes come from the find
    // function, so the same name leads to the same node and can be compared by address.
    node_ptr var = NodeMgr_find_node(nodes, DOT, nullptr, atom);
    // A name that the layer cannot take is reported before the declaration is tried; this happens
    // when a prefix and name pair is used twice.
    if (!SymbLayer_can_declare_var(layer, var)) {
        ErrorMgr_error_redefining(errors_of(env), var);
    }
    SymbLayer_declare_state_var(layer, var, SymbTablePkg_boolean_type(env));
    return var;
}

// Names the variable after *index and then advances it, so successive calls with one counter give
// #LTL_t0, #LTL_t1 and so on. The counter moves only after the declaration has gone through.
node_ptr sbmc_1_fresh_state_var(BrannocEnv_ptr env, SymbLayer_ptr layer, unsigned* index) {
    // Room for the six characters of "#LTL_t", nine digits and the terminating zero, so indexes up
    // to 999999999 fit.
    char name[16];
    int written = std::snprintf(name, sizeof(name), "#LTL_t%u", *index);
    SNPRINTF_CHECK(written, sizeof(name));
    node_ptr var = sbmc_add_new_state_variable(env, layer, name);
    ++*index;
    return var;
}

node_ptr* sbmc_n_fresh_state_vars(BrannocEnv_ptr env, SymbLayer_ptr layer, const unsigned n,
                                  unsigned* index) {
    // At least one element is allocated, so n = 0 also returns a real array, whose element is not
    // set. The caller owns the array and releases it with delete[].
    auto vars = new node_ptr[n > 0 ? n : 1];
    for (unsigned i = 0; i < n; ++i) {
        vars[i] = sbmc_1_fresh_state_var(env, layer, index);
    }
    return vars;
}

// Creates one variable for each past depth of a subformula. The depth must already be set in the
// record. With depth 2 and a counter at 5, the array holds the variables t5, t6 and t7; t5 goes to
// the depth-0 list, t6 and t7 to the other, and the counter ends at 8.
void sbmc_allocate_trans_vars(BrannocEnv_ptr env, sbmc_node_info_ptr info, SymbLayer_ptr layer,
                              NodeList_ptr state_vars_formula_pd0,
                              NodeList_ptr state_vars_formula_pdx, unsigned* new_var_index) {
    const unsigned depth = sbmc_node_info_get_past_depth(info);
    node_ptr* vars = sbmc_n_fresh_state_vars(env, layer, depth + 1, new_var_index);
    // The record takes over the array and frees it later. The setter does not release a previous
    // array, so a record should come here once.
    sbmc_node_info_set_past_trans_vars(info, vars);
    // Prepending puts the newest variable first, so the lists run against the order of creation.
    NodeList_prepend(state_vars_formula_pd0, vars[0]);
    for (unsigned d = 1; d <= depth; ++d) {
        NodeList_prepend(state_vars_formula_pdx, vars[d]);
    }
}

// Logs one line per past depth, through the logger and not through the stream argument. The record
// must have its variables allocated, as past_depth + 1 entries are read.
void sbmc_print_varmap(BrannocEnv_ptr env, FILE* out, node_ptr node, sbmc_node_info_ptr info) {
    (void)out;
    if (!verbose(env, 1)) {
        return;
    }
    node_ptr* vars = sbmc_node_info_get_trans_vars(info);
    for (unsigned d = 0; d <= sbmc_node_info_get_past_depth(info); ++d) {
        Logger_nlog(value<Logger_ptr>(env, ENV_LOGGER), printer_of(env), "[[%N]]^%u = %N;\n",
                    node, d, vars[d]);
    }
}

void sbmc_print_Gvarmap(BrannocEnv_ptr env, FILE* out, node_ptr var, node_ptr formula) {
    (void)out;
    if (verbose(env, 1)) {
        // The arguments are swapped against the parameter order, because the formula is printed on
        // the left and the variable on the right.
        Logger_nlog(value<Logger_ptr>(env, ENV_LOGGER), printer_of(env), "<<G %N>> = %N;\n",
                    formula, var);
    }
}

void sbmc_print_Fvarmap(BrannocEnv_ptr env, FILE* out, node_ptr var, node_ptr formula) {
    (void)out;
    if (verbose(env, 1)) {
        Logger_nlog(value<Logger_ptr>(env, ENV_LOGGER), printer_of(env), "<<F %N>> = %N;\n",
                    formula, var);
    }
}

// Collects each variable of the formula once, by a depth-first walk with an explicit work list, so
// deep formulas do not use up the call stack. For a & X b the list is worked as a, then b, and
// since results are prepended the answer is b, a. The caller owns the returned list; the nodes are
// shared.
NodeList_ptr sbmc_find_formula_vars(BrannocEnv_ptr env, node_ptr ltlspec) {
    ErrorMgr_ptr errors = errors_of(env);
    if (verbose(env, 4)) {
        Logger_nlog(value<Logger_ptr>(env, ENV_LOGGER), printer_of(env),
                    "Finding vars occurring in %N\n", ltlspec);
    }
    hash_ptr visited = sbmc_set_create();
    // These small holders release the set and the lists when the scope is left, by a return or by
    // an exception thrown from an error report.
    struct SetHeld {
        hash_ptr set;
        ~SetHeld() { sbmc_set_destroy(set); }
    } visited_held{visited};
    NodeList_ptr result = NodeList_create();
    // The result goes to the caller only when the walk ends.
    struct ResultHeld {
        NodeList_ptr list;
        ~ResultHeld() {
            if (list != nullptr) {
                NodeList_destroy(list);
            }
        }
    } result_held{result};
    NodeList_ptr work = NodeList_create();
    struct ListHeld {
        NodeList_ptr list;
        ~ListHeld() { NodeList_destroy(list); }
    } work_held{work};
    NodeList_prepend(work, ltlspec);
    // Removes the front element, so it may be called only while the node being handled is still at
    // the front, that is, when no child has been pushed in this round.
    auto drop_head = [&] {
        ListIter_ptr head = NodeList_get_first_iter(work);
        if (ListIter_is_end(head)) {
            ErrorMgr_internal_error(errors, "%s:%d: Should not happen", __FILE__, __LINE__);
        }
        NodeList_remove_elem_at(work, head);
    };
    // Pushes the children not yet visited; true when one was pushed.
    auto push_children = [&](std::initializer_list<node_ptr> children) {
        bool pushed = false;
        std::vector<node_ptr> order(children);
        // The left child ends at the front.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            // Only finished nodes count as visited. A child that is already waiting may therefore
            // be pushed again, as in a & a, where both copies enter the list.
            if (!sbmc_set_is_in(visited, *it)) {
                NodeList_prepend(work, *it);
                pushed = true;
            }
        }
        return pushed;
    };
    while (!NodeList_is_empty(work)) {
        node_ptr node = NodeList_get_elem_at(work, NodeList_get_first_iter(work));
        if (node == nullptr) {
            ErrorMgr_internal_error(errors, "%s:%d: Should not happen", __FILE__, __LINE__);
        }
        // Drops the extra copies of a node that was finished in the meantime; without this a
        // shared variable would enter the result twice.
        if (sbmc_set_is_in(visited, node)) {
            drop_head();
            continue;
        }
        switch (node_get_type(node)) {
        // These nodes count as whole variables and are not descended into, so an index expression
        // inside an ARRAY node is not searched.
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
            NodeList_prepend(result, node);
            sbmc_set_insert(visited, node);
            drop_head();
            break;
        // Constants are marked as finished but add nothing to the result.
        case FALSE:
        case TRUE:
            sbmc_set_insert(visited, node);
            drop_head();
            break;
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND:
        case S:
        case U:
        case T:
        case V:
            // An operator stays on the list until its operands are finished. The first visit
            // pushes them; on the later one nothing is left to push, and the node is marked and
            // removed.
            if (!push_children({car(node), cdr(node)})) {
                sbmc_set_insert(visited, node);
                drop_head();
            }
            break;
        case NOT:
        case X:
        case G:
        case F:
        case Y:
        case Z:
        case H:
        case O:
            // Unary operators keep their operand in the left child; the right one is not looked
            // at.
            if (!push_children({car(node)})) {
                sbmc_set_insert(visited, node);
                drop_head();
            }
            break;
        default:
            // Any other node type, such as a comparison or arithmetic, ends here. The formula must
            // have been made boolean first, as sbmc_make_boolean_formula does.
            StreamMgr_nprint_error(value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER), printer_of(env),
                                   "%N", node);
            ErrorMgr_internal_error(errors, "%s:%d: Something not implemented", __FILE__,
                                    __LINE__);
        }
    }
    // Hands the list over to the caller: with the holder emptied, its destructor no longer
    // destroys the result.
    result_held.list = nullptr;
    return result;
}

// Sorts the formula's variables into state and input variables and then builds the variable list
// for the simple path constraint. The transition variables must already be in the record, since
// they are read here and not computed. Calling it again replaces the three lists it fills.
void sbmc_find_relevant_vars(sbmc_state_vars_ptr svs, BeFsm_ptr be_fsm, node_ptr bltlspec) {
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    BrannocEnv_ptr env = env_of(be_enc);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
    using Getter = NodeList_ptr (*)(sbmc_state_vars_ptr);
    using Setter = void (*)(sbmc_state_vars_ptr, NodeList_ptr);
    // Getter and setter pairs of the three lists rebuilt here, so that one loop can reset them
    // all.
    const std::pair<Getter, Setter> fields[] = {
        {sbmc_state_vars_get_formula_state_vars, sbmc_state_vars_set_formula_state_vars},
        {sbmc_state_vars_get_formula_input_vars, sbmc_state_vars_set_formula_input_vars},
        {sbmc_state_vars_get_simple_path_system_vars,
         sbmc_state_vars_set_simple_path_system_vars}};
    for (const auto& field : fields) {
        NodeList_ptr old = field.first(svs);
        // A non-empty list is replaced by a new one, which invalidates pointers to it that callers
        // fetched before. An empty list is kept and filled directly.
        if (old != nullptr && !NodeList_is_empty(old)) {
            NodeList_destroy(old);
            field.second(svs, NodeList_create());
        }
    }
    NodeList_ptr vars = sbmc_find_formula_vars(env, bltlspec);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        if (SymbTable_is_symbol_state_var(st, var)) {
            NodeList_append(sbmc_state_vars_get_formula_state_vars(svs), var);
        } else if (SymbTable_is_symbol_input_var(st, var)) {
            NodeList_append(sbmc_state_vars_get_formula_input_vars(svs), var);
        } else if (!SymbTable_is_symbol_frozen_var(st, var)) {
            // Frozen variables pass the test above and enter neither list. The temporary list is
            // freed before the report, because control need not come back from it.
            NodeList_destroy(vars);
            ErrorMgr_internal_error(errors_of(env),
                                    "%s:%d: Unknown variable type (nor state nor input nor frozen)",
                                    __FILE__, __LINE__);
        }
    }
    NodeList_destroy(vars);
    // Fetched after the reset loop, which may have destroyed the earlier list.
    NodeList_ptr simple_path = sbmc_state_vars_get_simple_path_system_vars(svs);
    for (NodeList_ptr list :
         {sbmc_state_vars_get_trans_state_vars(svs), sbmc_state_vars_get_formula_state_vars(svs),
          sbmc_state_vars_get_formula_input_vars(svs)}) {
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr var = NodeList_get_elem_at(list, it);
            // The three sources can overlap, so membership is checked first. Transition variables
            // x, y, formula state variable y and input i give x, y, i.
            if (!NodeList_belongs_to(simple_path, var)) {
                NodeList_append(simple_path, var);
            }
        }
    }
}

// Builds the formula whose models are the counterexamples: the negated property joined with G F j
// for each justice condition j, in negation normal form. For the property G p and justice q this
// amounts to F !p & G F q. Without a boolean machine in the property, only the negation is used.
node_ptr sbmc_make_boolean_formula(BddEnc_ptr bdd_enc, Prop_ptr ltlprop) {
    BrannocEnv_ptr env = env_of(bdd_enc);
    auto nodes = value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    node_ptr formula =
        Wff_make_not(nodes, Compile_detexpr2bexpr(bdd_enc, Prop_get_expr_core(ltlprop)));
    BoolSexpFsm_ptr bool_fsm = Prop_get_bool_sexp_fsm(ltlprop);
    if (bool_fsm != nullptr) {
        // The filtered list is new and has to be freed, while its formulas are shared with the
        // machine. Conditions that are not propositional have been left out of it.
        node_ptr justice = Bmc_CheckFairnessListForPropositionalFormulae(
            env, SexpFsm_get_justice(SEXP_FSM(bool_fsm)));
        for (node_ptr j = justice; j != nullptr; j = cdr(j)) {
            formula = Wff_make_and(
                nodes, formula, Wff_make_globally(nodes, Wff_make_eventually(nodes, car(j))));
        }
        free_list(nodes, justice);
        // Compassion has no translation here, so a non-empty list is an error; ignoring it could
        // let unfair paths count as counterexamples.
        if (SexpFsm_get_compassion(SEXP_FSM(bool_fsm)) != nullptr) {
            ErrorMgr_internal_error(errors_of(env), "%s:%d: Compassion not handled", __FILE__,
                                    __LINE__);
        }
    }
    return Wff2Nnf(env, formula);
}

unsigned int sbmc_L_state(void) {
    return 0;
}

unsigned int sbmc_E_state(void) {
    return 1;
}

// Moves a model time behind the two special states: model time 0 is encoder time 2, and 3 becomes
// 5.
unsigned int sbmc_real_k(unsigned int k) {
    return k + 2;
}

// Inverse of sbmc_real_k. It holds from 2 upwards; for times 0 and 1 the unsigned subtraction
// would wrap to a huge number, so callers must sort out L and E first.
unsigned int sbmc_model_k(unsigned int k) {
    return k - 2;
}

// Gives the printable form of an encoder time: 0 is "L", 1 is "E" and 5 is "3". The caller
// releases the text with delete[].
char* sbmc_real_k_string(const unsigned int k_real) {
    const size_t size = 32;
    auto text = new char[size];
    int written;
    if (k_real == sbmc_L_state()) {
        written = std::snprintf(text, size, "L");
    } else if (k_real == sbmc_E_state()) {
        written = std::snprintf(text, size, "E");
    } else {
        written = std::snprintf(text, size, "%u", sbmc_model_k(k_real));
    }
    SNPRINTF_CHECK(written, size);
    return text;
}

// Puts a fresh loop variable into its own layer and makes it known to the boolean, BE and BDD
// encodings. An earlier one is removed first, because the layer name is fixed and would otherwise
// be created twice.
void sbmc_add_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr be_fsm) {
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    BrannocEnv_ptr env = env_of(be_enc);
    if (BrannocEnv_get_flag(env, SBMC_LOOP_LAYER_ADDED_FLAG)) {
        sbmc_remove_loop_variable(bdd_enc, be_fsm);
    }
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
    SymbLayer_ptr layer = SymbTable_create_layer(st, SBMC_LOOP_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
    // Must precede the creation of the variable, which takes its name prefix from the identifier.
    sbmc_increment_unique_id(env);
    sbmc_loop_var_name_set(env, sbmc_add_new_state_variable(env, layer, "#SBMC_LTL_l"));
    // The boolean encoding comes first, since the encoding below is its client and builds on the
    // bits it defines; removal goes through the encodings in the opposite order.
    BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                         SBMC_LOOP_LAYER_NAME);
    BaseEnc_commit_layer(BASE_ENC(be_enc), SBMC_LOOP_LAYER_NAME);
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), SBMC_LOOP_LAYER_NAME);
    BrannocEnv_set_flag(env, SBMC_LOOP_LAYER_ADDED_FLAG, true);
}

// Undoes sbmc_add_loop_variable and expects the layer to be present in all three encodings. Nodes
// and indexes that refer to the loop variable must no longer be used for encoding afterwards.
void sbmc_remove_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr be_fsm) {
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    BrannocEnv_ptr env = env_of(be_enc);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
    BaseEnc_remove_layer(BASE_ENC(bdd_enc), SBMC_LOOP_LAYER_NAME);
    BaseEnc_remove_layer(BASE_ENC(be_enc), SBMC_LOOP_LAYER_NAME);
    BaseEnc_remove_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                         SBMC_LOOP_LAYER_NAME);
    // The symbol table gives up the layer last, when no encoding handled here refers to its
    // variable any more.
    SymbTable_remove_layer(st, SymbTable_get_layer(st, SBMC_LOOP_LAYER_NAME));
    sbmc_loop_var_name_set(env, nullptr);
    BrannocEnv_set_flag(env, SBMC_LOOP_LAYER_ADDED_FLAG, false);
}

void sbmc_loop_var_name_set(BrannocEnv_ptr env, node_ptr n) {
    if (n == nullptr) {
        // Null only clears the flag. The old node stays stored under its key, which is why the
        // getter has to test the flag before it reads the value.
        BrannocEnv_set_flag(env, SBMC_HAS_LOOP_VAR_FLAG, false);
        return;
    }
    BrannocEnv_set_flag(env, SBMC_HAS_LOOP_VAR_FLAG, true);
    BrannocEnv_set_value(env, SBMC_LOOP_VAR_KEY, n);
}

node_ptr sbmc_loop_var_name_get(BrannocEnv_ptr env) {
    if (!BrannocEnv_get_flag(env, SBMC_HAS_LOOP_VAR_FLAG)) {
        return nullptr;
    }
    return value<node_ptr>(env, SBMC_LOOP_VAR_KEY);
}

// The solver wrapper.

struct sbmc_MetaSolver_TAG {
    // Borrowed; it must outlive the wrapper, as each added constraint is converted with it.
    BeEnc_ptr be_enc;
    // Selects the group that new constraints enter. It has no influence on which groups a solve
    // takes into account.
    bool in_volatile;
    SatIncSolver_ptr solver;
    SatSolverGroup permanent_group;
    // Holds 0 until a volatile group is created, and is meaningful only between its creation and
    // destruction.
    SatSolverGroup volatile_group;
};

// Creates the incremental solver named in the options. If there is none, it reports the name and
// returns null, which the caller must test for. The wrapper starts out adding to the permanent
// group.
sbmc_MetaSolver_ptr sbmc_MS_create(BeEnc_ptr be_enc) {
    BrannocEnv_ptr env = env_of(be_enc);
    const char* name = get_sat_solver(value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER));
    SatIncSolver_ptr solver = Sat_CreateIncSolver(env, name);
    if (solver == nullptr) {
        StreamMgr_print_error(value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                              "Incremental sat solver '%s' is not available.\n", name);
        return nullptr;
    }
    return new sbmc_MetaSolver_TAG{be_enc, false, solver,
                                   SatSolver_get_permanent_group(((SatSolver_ptr)(solver))), 0};
}

void sbmc_MS_destroy(sbmc_MetaSolver_ptr ms) {
    SatIncSolver_destroy(ms->solver);
    delete ms;
}

// Only creates the group; constraints keep going where they went before until a switch. The
// wrapper remembers one group, so destroy the current one before creating the next.
void sbmc_MS_create_volatile_group(sbmc_MetaSolver_ptr ms) {
    ms->volatile_group = SatIncSolver_create_group(ms->solver);
}

// Discards the group with its constraints and falls back to the permanent group, so later
// constraints do not go to a group that is gone.
void sbmc_MS_destroy_volatile_group(sbmc_MetaSolver_ptr ms) {
    SatIncSolver_destroy_group(ms->solver, ms->volatile_group);
    ms->in_volatile = false;
}

// Redirects new constraints but keeps the volatile group and what it contains, unlike
// sbmc_MS_goto_permanent_group, which destroys it.
void sbmc_MS_switch_to_permanent_group(sbmc_MetaSolver_ptr ms) {
    ms->in_volatile = false;
}

// Needs a volatile group created beforehand; the wrapper does not check this.
void sbmc_MS_switch_to_volatile_group(sbmc_MetaSolver_ptr ms) {
    ms->in_volatile = true;
}

void sbmc_MS_goto_permanent_group(sbmc_MetaSolver_ptr ms) {
    sbmc_MS_destroy_volatile_group(ms);
}

// Creates the group and makes it the target in one step. It pairs with
// sbmc_MS_goto_permanent_group, so constraints added between the two last for one round only.
void sbmc_MS_goto_volatile_group(sbmc_MetaSolver_ptr ms) {
    sbmc_MS_create_volatile_group(ms);
    ms->in_volatile = true;
}

// Asserts the constraint in the group selected at this moment; a later switch does not move it.
void sbmc_MS_force_true(sbmc_MetaSolver_ptr ms, be_ptr be_constraint) {
    Bmc_Utils_add_be_into_inc_solver_positively(
        ms->solver, ms->in_volatile ? ms->volatile_group : ms->permanent_group, be_constraint,
        ms->be_enc);
}

// The elements are BEs stored in the list's node slots, so the list must not hold formula nodes.
// An empty list adds nothing, and the list remains the caller's.
void sbmc_MS_force_constraint_list(sbmc_MetaSolver_ptr ms, node_ptr list) {
    for (; list != nullptr; list = cdr(list)) {
        sbmc_MS_force_true(ms, (be_ptr)car(list));
    }
}

// Solves over the permanent and the volatile constraints together, whichever of the two groups is
// selected for adding.
SatSolverResult sbmc_MS_solve(sbmc_MetaSolver_ptr ms) {
    return SatSolver_solve_all_groups(((SatSolver_ptr)(ms->solver)));
}

SatSolverResult sbmc_MS_solve_assume(sbmc_MetaSolver_ptr ms, Slist_ptr assumptions) {
    return SatSolver_solve_all_groups_assume(((SatSolver_ptr)(ms->solver)), assumptions);
}

SatIncSolver_ptr sbmc_MS_get_solver(sbmc_MetaSolver_ptr ms) {
    return ms->solver;
}

// To be read after a solve that found the constraints satisfiable; the counterexample functions
// below take their values from it.
Slist_ptr sbmc_MS_get_model(sbmc_MetaSolver_ptr ms) {
    return SatSolver_get_model(((SatSolver_ptr)(ms->solver)));
}

Slist_ptr sbmc_MS_get_conflicts(sbmc_MetaSolver_ptr ms) {
    return SatSolver_get_conflicts(((SatSolver_ptr)(ms->solver)));
}

// Counterexamples.

Trace_ptr Sbmc_Utils_fill_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver_ptr solver, node_ptr l_var,
                                     const int k, Trace_ptr trace) {
    // Fills the trace with k + 1 steps in two passes: plain boolean variables are written while
    // the model is read, whereas the bits of scalar variables are gathered and decoded afterwards,
    // once all of them are known.
    BrannocEnv_ptr env = env_of(be_enc);
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
    auto exprs = value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
    std::vector<TraceIter> steps;
    steps.push_back(Trace_first_iter(trace));
    for (int i = 1; i <= k; ++i) {
        steps.push_back(Trace_append_step(trace));
    }
    const int first_real = (int)sbmc_real_k(0);
    const int last_real = (int)sbmc_real_k((unsigned)k);
    // Stays negative if the loop variable is true at no time in range, which means a path without
    // a loop.
    int loop_state = -1;
    bmc_detail::BitRecords bits(bool_enc);
    // Maps an encoder time to a step. Negative times, used for values not tied to a time, go to
    // step 0; time 2 also gives 0 and time 5 gives 3.
    auto step_of = [&](int time) { return time < 0 ? 0 : (size_t)sbmc_model_k((unsigned)time); };
    bmc_detail::for_each_literal(be_enc, sbmc_MS_get_model(solver), [&](const bmc_detail::ModelLiteral& lit) {
        if (lit.name == nullptr) {
            return;
        }
        int time = lit.time;
        // Drops the special states L and E and whatever lies beyond the bound. Frozen variables
        // are exempt, since their value does not belong to one time.
        if (!BeEnc_is_index_untimed_frozen(be_enc, lit.untimed_index) &&
            (time < first_real || time > last_real)) {
            return;
        }
        if (BeEnc_is_index_untimed_input(be_enc, lit.untimed_index)) {
            // An input belongs to the transition leaving its state and is shown in the step that
            // the transition reaches. With k = 3, an input at encoder time 2 lands in step 1, and
            // one at time 5 would need step 4 and is dropped.
            ++time;
            if (sbmc_model_k((unsigned)time) > (unsigned)k) {
                return;
            }
        }
        // The loop variable only marks the loop position and is not written to the trace. A true
        // literal at encoder time 4 gives loop state 2.
        if (lit.name == l_var && lit.positive) {
            loop_state = (int)sbmc_model_k((unsigned)time);
            return;
        }
        if (BoolEnc_is_var_bit(bool_enc, lit.name)) {
            // All negative times share the key -1, so the bits of one frozen variable are
            // collected in one record.
            bits.set_bit(lit.name, time < 0 ? -1 : time, lit.positive);
            return;
        }
        Trace_step_put_value(trace, steps[step_of(time)], lit.name,
                             lit.positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
    });
    for (const auto& key : bits.keys()) {
        node_ptr decoded = bits.value(key.first, key.second);
        // A variable for which no value could be decoded is left without an entry here.
        if (decoded != nullptr) {
            Trace_step_put_value(trace, steps[step_of(key.second)], key.first, decoded);
        }
    }
    // Completion has to come before freezing, as it still adds to the trace.
    bmc_trace_utils_complete_trace(trace, bool_enc);
    Trace_freeze(trace);
    auto streams = value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    // With k = 4 and the loop variable true at encoder time 4, the message names states 2 and 5.
    if (loop_state < 0) {
        StreamMgr_print_output(streams, "   the execution has no loop\n");
    } else {
        StreamMgr_print_output(
            streams, "   the loop starts at state %d (that is redundantly printed also as state %d)\n",
            loop_state, k + 1);
        Trace_step_force_loopback(trace, Trace_ith_iter(trace, (unsigned)loop_state + 1));
    }
    return trace;
}

// Creates a counterexample trace over the given symbols and has it filled from the solver's
// current model, so the solver must not be changed between the solve and this call.
Trace_ptr Sbmc_Utils_generate_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver_ptr solver,
                                         node_ptr l_var, const int k, const char* trace_name,
                                         NodeList_ptr symbols) {
    Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(be_enc)), trace_name,
                                   TRACE_TYPE_CNTEXAMPLE, symbols, false);
    return Sbmc_Utils_fill_cntexample(be_enc, solver, l_var, k, trace);
}

Trace_ptr Sbmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr tm,
                                                   sbmc_MetaSolver_ptr solver, node_ptr l_var,
                                                   const int k, const char* trace_name,
                                                   NodeList_ptr symbols) {
    Trace_ptr trace = Sbmc_Utils_generate_cntexample(be_enc, solver, l_var, k, trace_name, symbols);
    StreamMgr_print_output(value<StreamMgr_ptr>(env_of(be_enc), ENV_STREAM_MANAGER),
                           "-- as demonstrated by the following execution sequence\n");
    // The plugin call below gets the manager but no trace, so the trace must be registered before
    // it.
    TraceMgr_register_trace(tm, trace);
    // A trace that cannot be printed fails the check; the printing has reported why.
    if (TraceMgr_execute_plugin(tm, nullptr, -1, -1) != 0) {
        // Leaves through the error manager and does not return a trace; by then the trace is
        // already registered with the trace manager.
        ErrorMgr_long_jmp(value<ErrorMgr_ptr>(env_of(be_enc), ENV_ERROR_MANAGER));
    }
    return trace;
}

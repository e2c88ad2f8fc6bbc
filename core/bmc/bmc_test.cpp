/*
 * Draws or takes an LTL formula and prints it, with p<index> atoms, into SMV files that test the
 * BMC tableaux. Bmc_Test_test_tableau drives the rest: it takes the BE encoding from the
 * environment, calls bmc_test_gen_wff if no formula is passed, adds the condition of
 * bmc_test_mk_loopback_ltl unless l means no loopback, and prints through bmc_test_bexpr_output. A
 * counter of properties is shared between calls: at zero a call overwrites its files and declares
 * the variables, above zero it appends. Bmc_TestReset sets the counter back, so the next call
 * starts a new series.
 */
#include "core/bmc/bmc_test.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_tableau.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/fsm/be/BeFsm.h"
#include "core/node/node.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object.h"
#include "core/utils/utils.h"
#include "core/wff/wff.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Raised as the last step of a test, once its files are closed. A test that an error ends earlier
// leaves the count as it was, so the next one opens its files in the same mode and reuses the
// number.
unsigned int generated_formulas = 0;

// Dividing by 2^31 keeps the result below 1 even for a RAND_MAX of 2^31 - 1, so floor(m * r()) + 1
// runs from 1 to m. No seed is set here; the sequence is whatever std::rand currently gives.
double r() {
    return (double)std::rand() / 2147483648.0;
}

BrannocEnv_ptr env_of(BeEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(enc));
}

NodeMgr_ptr nodes_of(BeEnc_ptr enc) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env_of(enc), ENV_NODE_MGR);
}

// The name of the state variable at the offset from the encoding's first one.
node_ptr state_var(BeEnc_ptr enc, int offset) {
    int first = BeEnc_get_first_untimed_var_index(enc, BE_VAR_TYPE_CURR);
    // The encoding translates the offset, since the indices of state variables may have gaps and
    // first + offset could name something else.
    int index = BeEnc_get_var_index_with_offset(enc, first, offset, BE_VAR_TYPE_CURR);
    return BeEnc_index_to_name(enc, index);
}

// Both operands go inside one pair of parentheses, so the text does not depend on the reader's
// operator precedence: an AND of p3 and NOT p4 becomes "(p3 & !(p4))".
void binary(std::string& out, BeEnc_ptr enc, node_ptr wff, const char* op) {
    out += "(" + bmc_test_bexpr_output(enc, car(wff)) + op + bmc_test_bexpr_output(enc, cdr(wff)) +
           ")";
}

FILE* open_test_file(BrannocEnv_ptr env, const char* name) {
    // Mode "w" drops the content of an earlier series, and the callers write the header under the
    // same zero test. The two conditions have to stay alike, or a file would get no declarations
    // or get them twice.
    FILE* file = Utils_open_for_writing(name, generated_formulas == 0 ? "w" : "a");
    if (file == nullptr) {
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                        "Cannot open the tableau test file \"%s\" (%s).\n", name,
                        std::strerror(errno));
    }
    return file;
}

// One variable per state variable, named as the formulas name it: by its BE index, which need
// not run from 0 to n - 1.
void write_header(FILE* file, BeEnc_ptr enc) {
    std::fprintf(file, "MODULE main\nVAR\n");
    for (int index = BeEnc_get_first_untimed_var_index(enc, BE_VAR_TYPE_CURR); index >= 0;
         index = BeEnc_get_next_var_index(enc, index, BE_VAR_TYPE_CURR)) {
        std::fprintf(file, "p%d: boolean;\n", index);
    }
}

void write_property(FILE* file, BeEnc_ptr enc, node_ptr wff, int k, int l, int max_depth,
                    int max_conns) {
    char loop[BMC_LOOP_TEXT_SIZE];
    // Turns the reserved loop values into their words, so that the comment line in the SMV file
    // shows no internal number for them.
    Bmc_Utils_ConvertLoopFromInteger(l, loop, BMC_LOOP_TEXT_SIZE);
    std::fprintf(file, "\n\n-- Property %u (k=%d, l=%s, max_depth=%d, max_conns=%d): \n",
                 generated_formulas, k, loop, max_depth, max_conns);
    std::fprintf(file, "LTLSPEC ");
    std::fprintf(file, "\n");
    std::fprintf(file, "%s", bmc_test_bexpr_output(enc, wff).c_str());
    std::fprintf(file, "\n\n");
}

} // namespace

// Recurses over the formula and returns its text by value. Constants and the listed operators have
// their own cases; whatever else turns up is taken for an atom and looked up in the encoding by
// name, so a formula with another operator ends in the internal error below.
std::string bmc_test_bexpr_output(BeEnc_ptr be_enc, node_ptr wff) {
    std::string out;
    switch (node_get_type(wff)) {
    // The model reader takes 0 and 1 for integers, not truth values.
    case FALSE:
        return "FALSE";
    case TRUE:
        return "TRUE";
    case IMPLIES:
        binary(out, be_enc, wff, " -> ");
        return out;
    case IFF:
        binary(out, be_enc, wff, " <-> ");
        return out;
    case OR:
        binary(out, be_enc, wff, " | ");
        return out;
    case AND:
        binary(out, be_enc, wff, " & ");
        return out;
    case NOT:
        return "!(" + bmc_test_bexpr_output(be_enc, car(wff)) + ")";
    case S:
        binary(out, be_enc, wff, " S ");
        return out;
    case U:
        binary(out, be_enc, wff, " U ");
        return out;
    case T:
        binary(out, be_enc, wff, " T ");
        return out;
    case V:
        binary(out, be_enc, wff, " V ");
        return out;
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O: {
        static const struct {
            int type;
            const char* letter;
        } letters[] = {{X, "X"}, {G, "G"}, {F, "F"}, {Y, "Y"}, {Z, "Z"}, {H, "H"}, {O, "O"}};
        // The table holds the same seven types as the case labels above it, so the search finds an
        // entry. A unary operator added to the labels needs a row here too.
        for (const auto& entry : letters) {
            if (entry.type == node_get_type(wff)) {
                return std::string(entry.letter) + "(" + bmc_test_bexpr_output(be_enc, car(wff)) +
                       ")";
            }
        }
        error_unreachable_code();
    }
    default: {
        be_ptr var = BeEnc_name_to_untimed(be_enc, wff);
        if (var == nullptr) {
            ErrorMgr_internal_error(
                (ErrorMgr_ptr)BrannocEnv_get_value(env_of(be_enc), ENV_ERROR_MANAGER),
                "bmc_test_bexpr_output: given wff atom isn' in BE environ\n");
        }
        // The BE index is the number write_header declares, which ties each atom to its
        // declaration.
        return "p" + std::to_string(Be_Var2Index(BeEnc_get_be_manager(be_enc), var));
    }
    }
}

// Draws one number per node. With n state variables it lies in 1 .. n + 15: 1 to 10 are Boolean
// and future operators, 11 to 15 past operators, and 16 upwards the variables themselves. For n =
// 3 a variable is therefore drawn directly in 3 of 18 cases, which can end a branch before the
// limits do.
node_ptr bmc_test_gen_wff(BeEnc_ptr be_enc, int max_depth, int max_conns, bool use_past_operators) {
    NodeMgr_ptr nodes = nodes_of(be_enc);
    int n = BeEnc_get_state_vars_num(be_enc);
    int op = (int)std::floor((n + 15) * r()) + 1;
    // Draws again instead of mapping a past operator to another one, so the remaining choices stay
    // equally likely.
    while (!use_past_operators && op >= 11 && op <= 15) {
        op = (int)std::floor((n + 15) * r()) + 1;
    }
    // The test is for below zero, so at a limit of 0 an operator may still be drawn and its
    // operands then become variables. Limits of 0 and 0 can give (p0 | p1), but nothing deeper.
    if (max_depth < 0 || max_conns < 0) {
        return state_var(be_enc, (int)std::floor((float)n * (float)r()));
    }
    if (op > 15) {
        // The numbers 16 .. n + 15 become the offsets 0 .. n - 1.
        return state_var(be_enc, op - 16);
    }
    // Both limits drop by one per level and each operand gets the same reduced pair, so the
    // smaller one bounds the nesting. max_conns is not a budget shared between the two operands.
    --max_depth;
    --max_conns;
    auto gen = [&]() { return bmc_test_gen_wff(be_enc, max_depth, max_conns, use_past_operators); };
    node_ptr right;
    switch (op) {
    case 1:
        return Wff_make_not(nodes, gen());
    case 2:
        // The right operand is generated in a statement of its own because C++ leaves the
        // evaluation order of arguments open. With two gen() calls in one argument list, the same
        // random sequence could give different formulas under different compilers. The other
        // binary cases do the same.
        right = gen();
        return Wff_make_or(nodes, gen(), right);
    case 3:
        right = gen();
        return Wff_make_and(nodes, gen(), right);
    case 4:
        right = gen();
        return Wff_make_implies(nodes, gen(), right);
    case 5:
        right = gen();
        return Wff_make_iff(nodes, gen(), right);
    case 6:
        return Wff_make_opnext(nodes, gen());
    case 7:
        return Wff_make_eventually(nodes, gen());
    case 8:
        return Wff_make_globally(nodes, gen());
    case 9:
        right = gen();
        return Wff_make_until(nodes, gen(), right);
    case 10:
        right = gen();
        return Wff_make_releases(nodes, gen(), right);
    case 11:
        return Wff_make_opprec(nodes, gen());
    case 12:
        return Wff_make_once(nodes, gen());
    case 13:
        return Wff_make_historically(nodes, gen());
    case 14:
        right = gen();
        return Wff_make_since(nodes, gen(), right);
    default:
        right = gen();
        return Wff_make_triggered(nodes, gen(), right);
    }
}

// For k = 3 and l = 1 this gives X G (v <-> X X v) for each state variable v: state 1 equals state
// 3, state 2 equals state 4, and so on. Both l and k - l serve as numbers of X operators, so l has
// to be an absolute loop start, not a relative one.
node_ptr bmc_test_mk_loopback_ltl(BeEnc_ptr be_enc, int k, int l) {
    NodeMgr_ptr nodes = nodes_of(be_enc);
    // Starting from truth gives the conjunction a neutral first member, and an encoding without
    // state variables still yields a formula.
    node_ptr conjunction = Wff_make_truth(nodes);
    for (int index = BeEnc_get_first_untimed_var_index(be_enc, BE_VAR_TYPE_CURR); index >= 0;
         index = BeEnc_get_next_var_index(be_enc, index, BE_VAR_TYPE_CURR)) {
        node_ptr v = BeEnc_index_to_name(be_enc, index);
        conjunction = Wff_make_and(nodes, conjunction,
                                   Wff_make_iff(nodes, v, Wff_make_opnext_times(nodes, v, k - l)));
    }
    return Wff_make_opnext_times(nodes, Wff_make_globally(nodes, conjunction), l);
}

// Tests one formula per call and returns 0 when it gets to the end; failures are reported through
// the error manager. wff_class and the limits shape the formula only when wff is null, but the
// limits are printed with the property in either case.
int Bmc_Test_test_tableau(BrannocEnv_ptr env, node_ptr wff, int wff_class, int max_depth,
                          int max_conns, bool use_past_operators, bool crossComparison, int k,
                          int l) {
    auto fsm = (BeFsm_ptr)BrannocEnv_get_value(env, ENV_BE_FSM);
    BeEnc_ptr enc = BeFsm_get_be_encoding(fsm);
    NodeMgr_ptr nodes = nodes_of(enc);
    if (wff == nullptr) {
        auto gen = [&]() {
            return bmc_test_gen_wff(enc, max_depth, max_conns, use_past_operators);
        };
        node_ptr right;
        // The class puts its own operator on top of the generated operands, so the formula can be
        // one level deeper than bmc_test_gen_wff alone would make it. Classes 5 to 8 add a past
        // operator whatever use_past_operators says.
        switch (wff_class) {
        case 0:
            wff = gen();
            break;
        case 1:
            wff = Wff_make_globally(nodes, gen());
            break;
        case 2:
            wff = Wff_make_eventually(nodes, gen());
            break;
        case 3:
            right = gen();
            wff = Wff_make_until(nodes, gen(), right);
            break;
        case 4:
            right = gen();
            wff = Wff_make_releases(nodes, gen(), right);
            break;
        case 5:
            wff = Wff_make_historically(nodes, gen());
            break;
        case 6:
            wff = Wff_make_once(nodes, gen());
            break;
        case 7:
            right = gen();
            wff = Wff_make_since(nodes, gen(), right);
            break;
        case 8:
            right = gen();
            wff = Wff_make_triggered(nodes, gen(), right);
            break;
        default:
            error_unreachable_code();
        }
        // Only a generated formula is brought into negation normal form here; one passed in is
        // used as it stands.
        wff = Wff2Nnf(env, wff);
    }
    if (!crossComparison) {
        node_ptr tableau = Bmc_Conv_Be2Bexp(enc, Bmc_GetTestTableau(enc, wff, k, l));
        // The tableau speaks about a bounded path, while the outside checker works on infinite
        // ones. The loop condition makes the path repeat from l on, which the tableau of a looping
        // path takes for granted.
        if (!Bmc_Utils_IsNoLoopback(l)) {
            tableau = Wff_make_and(nodes, tableau, bmc_test_mk_loopback_ltl(enc, k, l));
        }
        FILE* file = open_test_file(env, BMC_TEST_TABLEAU_FILE);
        if (generated_formulas == 0) {
            write_header(file, enc);
        }
        write_property(file, enc, Wff_make_implies(nodes, tableau, wff), k, l, max_depth,
                       max_conns);
        std::fclose(file);
    } else {
        FILE* bmc = open_test_file(env, BMC_TEST_TABLEAU_BMC_FILE);
        FILE* bdd =
            Utils_open_for_writing(BMC_TEST_TABLEAU_BDD_FILE, generated_formulas == 0 ? "w" : "a");
        if (bdd == nullptr) {
            // Kept before std::fclose, which may change errno and so spoil the reason given in the
            // message. The first file is closed before the report, since the report may not return
            // here.
            int error = errno;
            std::fclose(bmc);
            ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                            "Cannot open the tableau test file \"%s\" (%s).\n",
                            BMC_TEST_TABLEAU_BDD_FILE, std::strerror(error));
        }
        if (generated_formulas == 0) {
            write_header(bmc, enc);
            write_header(bdd, enc);
        }
        write_property(bmc, enc, wff, k, l, max_depth, max_conns);
        // Without a loopback there is no condition to put in front, and both files get the same
        // formula.
        node_ptr bdd_wff = Bmc_Utils_IsNoLoopback(l)
                               ? wff
                               : Wff_make_implies(nodes, bmc_test_mk_loopback_ltl(enc, k, l), wff);
        write_property(bdd, enc, bdd_wff, k, l, max_depth, max_conns);
        std::fclose(bmc);
        std::fclose(bdd);
    }
    ++generated_formulas;
    return 0;
}

void Bmc_TestReset(void) {
    generated_formulas = 0;
}

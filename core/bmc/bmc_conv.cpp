/*
 * Translates between Boolean expression nodes and BEs, and turns a solver's model back into
 * assignments to symbols. Expressions are converted with an explicit stack of steps and a stack of
 * values, and results are remembered in a table kept by the symbol table, so later conversions can
 * reuse them. The reverse direction walks the circuit and builds each expression after its
 * operands. Models are split by time into state, input and frozen assignments; on request the bits
 * of a scalar variable are then gathered into one equality.
 */
#include "core/bmc/bmc_conv.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BitValues.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/rbc/rbc.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The table belongs to the symbol table and outlives any single Converter. It is registered with a
// clearing action for removed symbols, so results that mention a removed variable do not linger.
hash_ptr conversion_memo(SymbTable_ptr table) {
    return SymbTable_get_handled_hash_ptr(table, BE_ENC_CONVERSION_MEMO_KEY, nullptr, nullptr,
                                          nullptr, nullptr,
                                          SymbTable_clear_handled_remove_action_hash, nullptr);
}

// One pending step of the walk: a node to convert, or an operator waiting for the BEs of its
// operands on the value stack.
struct Step {
    // CONVERT expands a node; COMBINE applies an operator to converted operands. A conditional
    // passes through CHOOSE_BRANCH once its condition is known, then through TAKE_BRANCH if that
    // was constant or COMBINE_ITE if not.
    enum Stage { CONVERT, COMBINE, CHOOSE_BRANCH, TAKE_BRANCH, COMBINE_ITE } stage;
    node_ptr node;
};

// Keeping the pending work in vectors means that the depth of an expression is limited by memory
// and not by the call stack. The rule that holds everything together: a CONVERT step, with all the
// steps it causes, leaves exactly one more value on values_.
class Converter {
public:
    explicit Converter(BeEnc_ptr be_enc)
        : be_enc_(be_enc), mgr_(BeEnc_get_be_manager(be_enc)),
          table_(BaseEnc_get_symb_table(BASE_ENC(be_enc))), memo_(conversion_memo(table_)) {
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
        errors_ = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        sexp_printer_ = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_SEXP_PRINTER);
    }

    // For a -> b the steps become COMBINE, CONVERT a, CONVERT b. b is on top and is converted
    // first, leaving values [B], then [B, A]; COMBINE pops A as left and B as right and pushes the
    // implication. When no step is left, the single remaining value is the result, so both stacks
    // are empty again for the next call.
    be_ptr convert(node_ptr expr) {
        steps_.push_back({Step::CONVERT, expr});
        while (!steps_.empty()) {
            // Copied and popped before it runs, because run() pushes steps and may reallocate the
            // vector.
            Step step = steps_.back();
            steps_.pop_back();
            run(step);
        }
        be_ptr result = values_.back();
        values_.pop_back();
        return result;
    }

private:
    be_ptr pop() {
        be_ptr value = values_.back();
        values_.pop_back();
        return value;
    }
    // Records the result as well as pushing it. Since one operand is finished before the next is
    // started, a shared subexpression is found in the table at its second occurrence and converted
    // once.
    void done(node_ptr n, be_ptr value) {
        insert_assoc(memo_, n, (node_ptr)value);
        values_.push_back(value);
    }
    // Right operand first, then the left one.
    void operands_then_combine(node_ptr n) {
        steps_.push_back({Step::COMBINE, n});
        steps_.push_back({Step::CONVERT, car(n)});
        steps_.push_back({Step::CONVERT, cdr(n)});
    }

    void run(const Step& step) {
        node_ptr n = step.node;
        switch (step.stage) {
        case Step::CONVERT:
            start(n);
            return;
        case Step::COMBINE:
            combine(n);
            return;
        // The condition has been converted but neither branch has. The node has the form
        // ((condition : then) : else), so the branches are cdr(car(n)) and cdr(n).
        case Step::CHOOSE_BRANCH: {
            be_ptr condition = pop();
            // With a constant condition just the selected branch is converted. The other may hold
            // a FAILURE node, such as the end of a case list that cannot be reached, and visiting
            // it would raise a needless warning.
            if (Be_IsTrue(mgr_, condition) || Be_IsFalse(mgr_, condition)) {
                steps_.push_back({Step::TAKE_BRANCH, n});
                steps_.push_back(
                    {Step::CONVERT, Be_IsTrue(mgr_, condition) ? cdr(car(n)) : cdr(n)});
                return;
            }
            // The condition goes back under the branch values. The then branch is pushed last and
            // converted first, so the stack ends as condition, then, else.
            values_.push_back(condition);
            steps_.push_back({Step::COMBINE_ITE, n});
            steps_.push_back({Step::CONVERT, cdr(n)});
            steps_.push_back({Step::CONVERT, cdr(car(n))});
            return;
        }
        // The branch is already recorded under its own node; this records the same BE for the
        // whole conditional.
        case Step::TAKE_BRANCH:
            done(n, pop());
            return;
        case Step::COMBINE_ITE: {
            // Popped in the reverse of the order in which they were pushed; swapping two of these
            // lines would silently swap the operands.
            be_ptr otherwise = pop();
            be_ptr then = pop();
            be_ptr condition = pop();
            done(n, Be_Ite(mgr_, condition, then, otherwise));
            return;
        }
        }
    }

    // Either pushes a value at once or schedules the steps that will. A null expression, such as
    // an empty conjunction, is TRUE and is handled before the lookup, so null is never used as a
    // key.
    void start(node_ptr n) {
        if (n == nullptr) {
            values_.push_back(Be_Truth(mgr_));
            return;
        }
        node_ptr known = find_assoc(memo_, n);
        // Null from the lookup means not converted yet, which works because no BE stored here is
        // null.
        if (known != nullptr) {
            values_.push_back((be_ptr)known);
            return;
        }
        switch (node_get_type(n)) {
        case ASSIGN:
        case IFF:
        case EQUAL:
        // A CONS list is read as the conjunction of its elements, and its null tail converts to
        // TRUE.
        case CONS:
        case AND:
        case OR:
        case XOR:
        case XNOR:
        case IMPLIES:
            operands_then_combine(n);
            return;
        case NOT:
            steps_.push_back({Step::COMBINE, n});
            steps_.push_back({Step::CONVERT, car(n)});
            return;
        case TRUE:
            done(n, Be_Truth(mgr_));
            return;
        case FALSE:
            done(n, Be_Falsity(mgr_));
            return;
        case NUMBER:
            number(n);
            return;
        case CASE:
        case IFTHENELSE:
            steps_.push_back({Step::CHOOSE_BRANCH, n});
            steps_.push_back({Step::CONVERT, car(car(n))});
            return;
        case FAILURE:
            failure(n);
            return;
        case DOT:
        case BIT:
        case ARRAY:
            done(n, variable(n));
            return;
        // A frozen variable keeps its value along a path, so next(v) is v itself and the plain
        // name is looked up. Other variables are looked up by the whole NEXT node.
        case NEXT: {
            node_ptr var = car(n);
            bool frozen = SymbTable_is_symbol_frozen_var(table_, var);
            done(n, variable(frozen ? var : n));
            return;
        }
        case ATOM:
            ErrorMgr_internal_error(errors_, "Not DOT node as variable has been found!\n");
        case UNSIGNED_WORD:
            ErrorMgr_internal_error(errors_, "Words cannot be met in boolean expressions!\n");
        default:
            print_node(sexp_printer_, stderr, n);
            ErrorMgr_internal_error(
                errors_, "bmc_conv_bexp2be_recur: Unexpected case value. Node type = %d\n",
                node_get_type(n));
        }
    }

    // NOT has one operand and is handled before the two pops, which would otherwise take a value
    // belonging to an enclosing operator.
    void combine(node_ptr n) {
        if (node_get_type(n) == NOT) {
            done(n, Be_Not(mgr_, pop()));
            return;
        }
        // The left operand was converted last and is therefore on top. The order matters for
        // implication, the one operator here that is not symmetric.
        be_ptr left = pop();
        be_ptr right = pop();
        be_ptr result;
        switch (node_get_type(n)) {
        case ASSIGN:
        case IFF:
        case EQUAL:
            result = Be_Iff(mgr_, left, right);
            break;
        case CONS:
        case AND:
            result = Be_And(mgr_, left, right);
            break;
        case OR:
            result = Be_Or(mgr_, left, right);
            break;
        case XOR:
            result = Be_Xor(mgr_, left, right);
            break;
        case XNOR:
            result = Be_Not(mgr_, Be_Xor(mgr_, left, right));
            break;
        default: // IMPLIES
            result = Be_Implies(mgr_, left, right);
            break;
        }
        done(n, result);
    }

    // Just 0 and 1 have a Boolean meaning; another number shows that the expression was not made
    // Boolean beforehand.
    void number(node_ptr n) {
        switch (node_get_int(n)) {
        case 0:
            done(n, Be_Falsity(mgr_));
            return;
        case 1:
            done(n, Be_Truth(mgr_));
            return;
        default:
            ErrorMgr_internal_error(
                errors_, "bmc_conv_bexp2be_recur: Unexpected number value [%d]\n", node_get_int(n));
        }
    }

    // The three known kinds give a warning and convert to TRUE, so they put no constraint on the
    // formula. The result is recorded, so meeting the same node again repeats no warning while the
    // entry is in the table.
    void failure(node_ptr n) {
        switch (ErrorMgr_failure_get_kind(errors_, n)) {
        case FAILURE_CASE_NOT_EXHAUSTIVE:
            ErrorMgr_warning_case_not_exhaustive(errors_, n);
            break;
        case FAILURE_DIV_BY_ZERO:
            ErrorMgr_warning_possible_div_by_zero(errors_, n);
            break;
        case FAILURE_ARRAY_OUT_OF_BOUNDS:
            ErrorMgr_warning_possible_array_out_of_bounds(errors_, n);
            break;
        default:
            ErrorMgr_report_failure_node(errors_, n);
        }
        done(n, Be_Truth(mgr_));
    }

    // Gives the untimed variable, not an instance at some step. A name missing from the encoding
    // is printed and reported here, before a null BE could reach the table.
    be_ptr variable(node_ptr name) {
        be_ptr var = BeEnc_name_to_untimed(be_enc_, name);
        if (var == nullptr) {
            print_node(sexp_printer_, stderr, name);
            ErrorMgr_internal_error(errors_,
                                    "bmc_conv_bexp2be_recur: variable not in the BE encoding\n");
        }
        return var;
    }

    BeEnc_ptr be_enc_;
    Be_Manager_ptr mgr_;
    SymbTable_ptr table_;
    hash_ptr memo_;
    ErrorMgr_ptr errors_ = nullptr;
    MasterPrinter_ptr sexp_printer_ = nullptr;
    std::vector<Step> steps_;
    std::vector<be_ptr> values_;
};

} // namespace

be_ptr Bmc_Conv_Bexp2Be(BeEnc_ptr be_enc, node_ptr bexp) {
    return Converter(be_enc).convert(bexp);
}

// Consing at the front reverses the list, so it is reversed again at the end and the BEs stand in
// the order of their expressions. The BEs are stored in the list as node pointers, so the result
// must not be treated as an expression. One converter serves all elements.
node_ptr Bmc_Conv_BexpList2BeList(BeEnc_ptr be_enc, node_ptr bexp_list) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    Converter converter(be_enc);
    node_ptr reversed = nullptr;
    for (node_ptr list = bexp_list; list != nullptr; list = cdr(list)) {
        reversed = NodeMgr_cons(nodes, (node_ptr)converter.convert(car(list)), reversed);
    }
    node_ptr result = reverse(reversed);
    return result;
}

namespace {

// The conversion stack of the walk over a circuit.
struct Be2BexpData {
    BeEnc_ptr be_enc;
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    std::vector<node_ptr> stack;
};

// An operator takes one stack entry per operand, so a vertex shared by two parents has to deliver
// its expression for each of them. Entries are pushed by be2bexp_last alone; the other callbacks
// push nothing.
int be2bexp_set(Dag_Vertex_ptr, char*, int) {
    return -1;
}

void be2bexp_first(Dag_Vertex_ptr, char*, int) {}

void be2bexp_back(Dag_Vertex_ptr, char*, int) {}

// Runs after the operands of a vertex, whose expressions then lie on top of the stack. A nonzero
// sign means that the vertex is used negated: the constant becomes FALSE directly, the others are
// wrapped in NOT. For !(a & b), a and b are popped, AND(a, b) is built and NOT(AND(a, b)) is
// pushed.
void be2bexp_last(Dag_Vertex_ptr vertex, char* data, int sign) {
    auto* d = (Be2BexpData*)data;
    node_ptr result;
    switch (vertex->symbol) {
    case RBCTOP:
        d->stack.push_back(sign ? Wff_make_falsity(d->nodes) : Wff_make_truth(d->nodes));
        return;
    case RBCVAR: {
        // The physical index is split into the variable and its step, and the step becomes the
        // number of next operators: a variable at time 2 is named under two of them. A negative
        // time means that there is no step, and the plain name is used.
        int index = Rbc_GetVarIndex(vertex);
        int untimed = BeEnc_index_to_untimed_index(d->be_enc, index);
        int time = BeEnc_index_to_time(d->be_enc, index);
        result = Wff_make_opnext_times(d->nodes, BeEnc_index_to_name(d->be_enc, untimed),
                                       time < 0 ? 0 : time);
        break;
    }
    case RBCAND:
    case RBCIFF: {
        // The right operand was pushed last, so it comes off first.
        node_ptr right = d->stack.back();
        d->stack.pop_back();
        node_ptr left = d->stack.back();
        d->stack.pop_back();
        result = NodeMgr_find_node(d->nodes, vertex->symbol == RBCAND ? AND : IFF, left, right);
        break;
    }
    default:
        ErrorMgr_internal_error(d->errors, "rbc had an invalid value.\n");
    }
    d->stack.push_back(sign ? NodeMgr_find_node(d->nodes, NOT, result, nullptr) : result);
}

} // namespace

// The root is finished last, so its expression is the one left on the stack. Variables at a time t
// come back under next operators, so for a timed BE the result is a temporal formula and not the
// expression it was generated from.
node_ptr Bmc_Conv_Be2Bexp(BeEnc_ptr be_enc, be_ptr be) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    auto rbcm = (Rbc_Manager_ptr)Be_Manager_GetSpecManager(mgr);
    auto circuit = (Rbc_ptr)Be_Manager_Be2Spec(mgr, be);
    Be2BexpData data{be_enc,
                     (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
                     (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                     {}};
    data.stack.reserve(10);
    Dag_DfsCallbacks callbacks = {be2bexp_set, be2bexp_first, be2bexp_back, be2bexp_last};
    Rbc_Dfs_clean_exported(circuit, rbcm);
    Rbc_Dfs_exported(circuit, &callbacks, (char*)&data, rbcm);
    return data.stack.back();
}

// be_model holds BE literals, as Be_CnfModelToBeModel delivers them. The two arrays get k + 1
// entries, for times 0 .. k, and pass to the caller together with the lists. An empty list is
// null, which is also what a step without assignments yields.
void Bmc_Conv_get_BeModel2SymbModel(BeEnc_ptr be_enc, Slist_ptr be_model, int k, bool scalar,
                                    node_ptr* frozen, node_ptr** states, node_ptr** inputs) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
    *frozen = nullptr;
    *states = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)(k + 1));
    *inputs = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)(k + 1));
    for (int t = 0; t <= k; ++t) {
        (*states)[t] = nullptr;
        (*inputs)[t] = nullptr;
    }
    // Prepends, so lists run opposite to the model. From x true and then y false at time 0,
    // states[0] becomes AND(!y, AND(x, null)). New nodes are used, not shared ones, so that
    // rewrite below may free them.
    auto push = [&](node_ptr* list, node_ptr item) {
        *list = NodeMgr_new_node(nodes, AND, item, *list);
    };
    for (Siter it = Slist_first(be_model); !Siter_is_end(it); it = Siter_next(it)) {
        int literal = (int)(intptr_t)Siter_element(it);
        // The literal gives a physical index, which is resolved to an untimed variable and a time;
        // the name and the kind of variable are looked up by the untimed index.
        int index = Be_BeLiteral2BeIndex(mgr, literal);
        int untimed = BeEnc_index_to_untimed_index(be_enc, index);
        int time = BeEnc_index_to_time(be_enc, index);
        node_ptr name = BeEnc_index_to_name(be_enc, untimed);
        node_ptr assignment =
            Be_BeLiteral_IsSignPositive(mgr, literal) ? name : ExprMgr_not(exprs, name);
        if (BeEnc_is_index_untimed_curr(be_enc, untimed) && time >= 0 && time <= k) {
            push(&(*states)[time], assignment);
        } else if (BeEnc_is_index_untimed_input(be_enc, untimed) && time >= 0 && time <= k) {
            push(&(*inputs)[time], assignment);
        } else {
            // Frozen variables arrive here, being neither state nor input variables: they have one
            // value for the whole path and need no step.
            push(frozen, assignment);
        }
    }
    if (!scalar) {
        return;
    }
    // Bits collected per scalar variable, every other assignment as an equality.
    auto rewrite = [&](node_ptr* list) {
        // The map finds the record of a variable, while the vector keeps the order in which
        // variables were first met. Iterating over the map instead would follow node addresses,
        // and the order of the result could change from run to run.
        std::vector<node_ptr> scalars;
        std::map<node_ptr, BitValues_ptr> records;
        node_ptr result = nullptr;
        for (node_ptr item = *list; item != nullptr; item = cdr(item)) {
            node_ptr assignment = car(item);
            // An assignment is a bare name for true and NOT of a name for false, as built above.
            bool positive = node_get_type(assignment) != NOT;
            node_ptr var = positive ? assignment : car(assignment);
            // A bit does not appear in the result itself; it is entered in the record of the
            // scalar variable it encodes, which is created at the first of its bits.
            if (BoolEnc_is_var_bit(bool_enc, var)) {
                node_ptr owner = BoolEnc_get_scalar_var_from_bit(bool_enc, var);
                auto found = records.find(owner);
                if (found == records.end()) {
                    found = records.emplace(owner, BitValues_create(bool_enc, owner)).first;
                    scalars.push_back(owner);
                }
                BitValues_set(found->second, BoolEnc_get_index_from_bit(bool_enc, var),
                              positive ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
                continue;
            }
            // A Boolean variable that is no bit of another becomes var = TRUE or var = FALSE.
            push(&result, NodeMgr_find_node(nodes, EQUAL, var,
                                            positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs)));
        }
        // The values can be computed only now, when all bits of the list have been seen, as those
        // of one variable need not be adjacent. If v is encoded by two bits, their two assignments
        // become the single equality v = value. Each record is destroyed once its value has been
        // read.
        for (node_ptr owner : scalars) {
            push(&result,
                 NodeMgr_find_node(nodes, EQUAL, owner,
                                   BoolEnc_get_value_from_var_bits(bool_enc, records[owner])));
            BitValues_destroy(records[owner]);
        }
        // Frees the cells of the old list but not the assignments they hold, which may be shared
        // nodes. The next cell is read before the current one is freed.
        for (node_ptr item = *list; item != nullptr;) {
            node_ptr next = cdr(item);
            NodeMgr_free_node(nodes, item);
            item = next;
        }
        *list = result;
    };
    // Each step is rewritten by itself, because the same bit can have different values at
    // different times.
    for (int t = 0; t <= k; ++t) {
        rewrite(&(*states)[t]);
        rewrite(&(*inputs)[t]);
    }
    rewrite(frozen);
}

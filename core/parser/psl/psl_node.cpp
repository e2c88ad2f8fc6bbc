/*
 * Defines how PSL constructs are laid out in the program's general two-child nodes: constructors,
 * accessors and tests that must agree on which child holds what. Most constructors go through
 * psl_new_node, and compound constructs put an inner COLON or operator node on the left to make
 * room for a third part. Accessors assume the matching test has succeeded. The file also holds the
 * table that psl_conv_op uses to translate between grammar tokens, PSL operators and core types,
 * and the expansion of a replicator's value set into a flat list of values.
 */
#include "core/parser/psl/psl_node.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"

#include <cstdio>
#include <vector>

namespace {

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// One row of the operator table: the grammar token, the operator on the PSL side (a PSL code or
// a core type) and its core image (-1 for none).
struct OpRow {
    // A token or an operator may occur in more than one row, so the row order decides which one a
    // lookup finds.
    int token;
    PslOp op;
    PslOp core;
};

// Core types come first, so that a token shared with a PSL code (279) finds the core type, and
// "=" before "==", so that EQUAL converts back to 460.
const OpRow op_table[] = {
    {262, NUMBER, NUMBER},
    {263, NUMBER_REAL, NUMBER_REAL},
    {266, TRUE, TRUE},
    {267, FALSE, FALSE},
    {268, NUMBER_UNSIGNED_WORD, NUMBER_UNSIGNED_WORD},
    {269, NUMBER_SIGNED_WORD, NUMBER_SIGNED_WORD},
    {278, CONS, CONS},
    {279, CONCATENATION, CONCATENATION},
    {281, ARRAY, ARRAY},
    {282, CONTEXT, CONTEXT},
    {283, ATOM, ATOM},
    {284, FAILURE, FAILURE},
    {357, BOOLEAN, BOOLEAN},
    {358, CASE, CASE},
    {372, DOT, DOT},
    {380, COMMA, COMMA},
    {438, COLON, COLON},
    {421, G, G},
    {424, F, F},
    {425, U, U},
    {427, EG, EG},
    {428, EX, EX},
    {429, EF, EF},
    {430, AG, AG},
    {431, AX, AX},
    {432, AF, AF},
    {433, AU, AU},
    {434, EU, EU},
    {435, SETIN, SETIN},
    {436, UNION, UNION},
    {442, IMPLIES, IMPLIES},
    {443, IFF, IFF},
    {444, OR, OR},
    {450, XOR, XOR},
    {451, XNOR, XNOR},
    {454, AND, AND},
    {460, EQUAL, EQUAL},
    {456, EQUAL, EQUAL},
    {457, NOTEQUAL, NOTEQUAL},
    {461, GT, GT},
    {462, GE, GE},
    {463, LT, LT},
    {464, LE, LE},
    {465, LSHIFT, LSHIFT},
    {466, RSHIFT, RSHIFT},
    {470, PLUS, PLUS},
    {471, MINUS, MINUS},
    {472, TIMES, TIMES},
    {473, DIVIDE, DIVIDE},
    {474, MOD, MOD},
    {476, NOT, NOT},
    {483, CAST_BOOL, CAST_BOOL},
    {484, WRESIZE, WRESIZE},
    {485, WSIZEOF, WSIZEOF},
    {486, CAST_TOINT, CAST_TOINT},
    {487, UWCONST, UWCONST},
    {488, BIT_SELECTION, BIT_SELECTION},
    {489, UMINUS, UMINUS},
    {490, SWCONST, SWCONST},
    {491, CAST_WORD1, CAST_WORD1},
    {492, CAST_SIGNED, CAST_SIGNED},
    {493, CAST_UNSIGNED, CAST_UNSIGNED},
    {494, EXTEND, EXTEND},

    {273, PSL_OP_SERE_BRACES, -1},
    {274, PSL_OP_SERE_CONCAT, -1},
    {275, PSL_OP_SERE_FUSION, -1},
    {276, PSL_OP_SERE_COMPOUND, -1},
    {277, PSL_OP_SERE_REPEAT, -1},
    {279, PSL_OP_BRACE_CONCAT, -1},
    {280, PSL_OP_REPLICATED, -1},
    {339, PSL_OP_INFINITY, -1},
    {351, PSL_OP_FORALL, -1},
    {352, PSL_OP_FORANY, -1},
    {370, PSL_OP_SUFFIX_OVERLAP, -1},
    {371, PSL_OP_SUFFIX_NEXT, -1},
    {385, PSL_OP_ALWAYS, G},
    {386, PSL_OP_NEVER, -1},
    {387, PSL_OP_EVENTUALLY_S, F},
    {388, PSL_OP_WITHIN_S, -1},
    {389, PSL_OP_WITHIN, -1},
    {390, PSL_OP_WITHIN_SI, -1},
    {391, PSL_OP_WITHIN_I, -1},
    {392, PSL_OP_WHILENOT_S, -1},
    {393, PSL_OP_WHILENOT, -1},
    {394, PSL_OP_WHILENOT_SI, -1},
    {395, PSL_OP_WHILENOT_I, -1},
    {396, PSL_OP_NEXT_EVENT_A_S, -1},
    {397, PSL_OP_NEXT_EVENT_A, -1},
    {398, PSL_OP_NEXT_EVENT_E_S, -1},
    {399, PSL_OP_NEXT_EVENT_E, -1},
    {400, PSL_OP_NEXT_EVENT_S, -1},
    {401, PSL_OP_NEXT_EVENT, -1},
    {402, PSL_OP_NEXT_A_S, -1},
    {403, PSL_OP_NEXT_E_S, -1},
    {404, PSL_OP_NEXT_A, -1},
    {405, PSL_OP_NEXT_E, -1},
    {406, PSL_OP_NEXT_S, X},
    {407, PSL_OP_NEXT, X},
    {409, PSL_OP_BEFORE_S, -1},
    {410, PSL_OP_BEFORE, -1},
    {411, PSL_OP_BEFORE_SI, -1},
    {412, PSL_OP_BEFORE_I, -1},
    {413, PSL_OP_UNTIL_S, U},
    {414, PSL_OP_UNTIL, U},
    {415, PSL_OP_UNTIL_SI, -1},
    {416, PSL_OP_UNTIL_I, -1},
    {417, PSL_OP_ABORT, -1},
    {422, PSL_OP_X_S, X},
    {423, PSL_OP_X, X},
    {426, PSL_OP_W, -1},
    {440, PSL_OP_DOUBLE_BAR, -1},
    {441, PSL_OP_DOUBLE_AMP, -1},
    {446, PSL_OP_OR_WORD, OR},
    {449, PSL_OP_CARET, XOR},
    {478, PSL_OP_REP_STAR, -1},
    {479, PSL_OP_REP_EQ, -1},
    {480, PSL_OP_REP_GOTO, -1},
    {481, PSL_OP_REP_PLUS, -1},
    {477, PSL_OP_TILDE, NOT},
    {369, PSL_OP_RANGE, TWODOTS},
    {285, PSL_OP_ITE, -1},
    {467, PSL_OP_SELECT, PSL_OP_SELECT},
};

// Scans from the top and returns the first match, comparing the token or the PSL-side operator
// depending on the direction of the conversion. Null means no row. For token 456 it finds the row
// of EQUAL; going back from EQUAL it stops earlier, at the row with 460.
const OpRow* find_row(PslOpConversion type, PslOp op) {
    const bool by_token = type == PSL_CONV_TOKEN_TO_PSL || type == PSL_CONV_TOKEN_TO_CORE;
    for (const OpRow& row : op_table) {
        if ((by_token ? row.token : row.op) == op) {
            return &row;
        }
    }
    return nullptr;
}

bool is_id_type(int op) {
    return op == DOT || op == ATOM || op == ARRAY;
}

// The repetition kind of a repetition node, 0 for anything else.
PslOp repetition_kind(PslNode_ptr e) {
    // A repeat node with no inner node has no kind, so the left child is tested before it is read.
    if (!psl_node_sere_is_repeated(e) || car(e) == nullptr) {
        return 0;
    }
    return psl_node_get_op(car(e));
}

// The content of braces whose present left child has the operator; null otherwise.
PslNode_ptr braced(PslNode_ptr e, PslOp op) {
    // Looks through exactly one level: for `{a;b}` it returns the concatenation, for `{{a;b}}` it
    // returns null because the child is again a pair of braces.
    if (e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_BRACES && car(e) != nullptr &&
        psl_node_get_op(car(e)) == op) {
        return car(e);
    }
    return nullptr;
}

bool is_sere_op(PslNode_ptr e, PslOp op) {
    return e != nullptr && (psl_node_get_op(e) == op || braced(e, op) != nullptr);
}

// The node itself, or the operator inside one level of braces.
PslNode_ptr unbraced(PslNode_ptr e, PslOp op) {
    // Falls back to the node itself, so an accessor built on this returns a plain child when e is
    // not the expected operator. Callers test with psl_node_sere_is_concat or
    // psl_node_sere_is_fusion first.
    PslNode_ptr inner = braced(e, op);
    return inner != nullptr ? inner : e;
}

// Removes any number of levels, unlike unbraced. Empty braces give null.
PslNode_ptr strip_braces(PslNode_ptr e) {
    while (e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_BRACES) {
        e = car(e);
    }
    return e;
}

// Appends the numbers low..high of a range to the reversed list; reports a reversed range.
PslNode_ptr append_range(BrannocEnv_ptr env, NodeMgr_ptr nodes, PslNode_ptr range,
                         PslNode_ptr reversed) {
    // The list is built back to front because adding at the head is cheap; the caller reverses it
    // once at the end. Appending 2..4 to an empty list gives the cells 4, 3, 2. Equal bounds add
    // one number.
    PslNode_ptr low = psl_node_range_get_low(range);
    PslNode_ptr high = psl_node_range_get_high(range);
    // Bounds that are names or infinity have no value to count over. The partial list is released
    // first, since the error call does not come back to do it.
    if (!psl_node_is_number(low) || !psl_node_is_number(high)) {
        psl_node_free_cons_list(nodes, reversed);
        ErrorMgr_error_psl_not_supported_feature_next_number(error_manager(env));
    }
    const int from = psl_node_number_get_value(low);
    const int to = psl_node_number_get_value(high);
    if (to < from) {
        psl_node_free_cons_list(nodes, reversed);
        StreamMgr_ptr streams = stream_manager(env);
        MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        StreamMgr_print_error(streams, "Error in: ");
        print_node(printer, StreamMgr_get_error_stream(streams), range);
        StreamMgr_print_error(streams, "\n");
        ErrorMgr_error_invalid_numeric_value(error_manager(env), to,
                                             "Range with high bound greater than low bound.");
    }
    // The counter is wider than int so that the loop also ends when the high bound is the largest
    // int; an int counter would overflow on the last step.
    for (long long value = from; value <= to; ++value) {
        reversed = psl_node_make_cons_new(nodes, psl_node_make_number(nodes, (int)value), reversed);
    }
    return reversed;
}

} // namespace

PslNode_ptr PslNode_convert_from_node_ptr(node_ptr expr) {
    // PSL trees and core trees are made of the same nodes, so the two conversions return their
    // argument. Nothing is copied, and operators are not translated; that is the work of
    // psl_conv_op.
    return expr;
}

node_ptr PslNode_convert_to_node_ptr(PslNode_ptr expr) {
    return expr;
}

PslNode_ptr psl_new_node(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr left, PslNode_ptr right) {
    // The manager looks the node up by operator and children, so the result may be shared with
    // other trees.
    return NodeMgr_find_node(nodemgr, op, left, right);
}

PslOp psl_node_get_op(PslNode_ptr n) {
    return node_get_type(n);
}

PslNode_ptr psl_node_get_left(PslNode_ptr n) {
    return car(n);
}

PslNode_ptr psl_node_get_right(PslNode_ptr n) {
    return cdr(n);
}

// Changes the node in place. A node that came from psl_new_node may be part of other trees, and
// they would see the new child too.
void psl_node_set_left(PslNode_ptr n, PslNode_ptr left) {
    setcar(n, left);
}

void psl_node_set_right(PslNode_ptr n, PslNode_ptr right) {
    setcdr(n, right);
}

PslNode_ptr PslNode_new_context(NodeMgr_ptr nodemgr, PslNode_ptr context, PslNode_ptr expr) {
    // The context is stored as given; psl_expr_make_context roots it first.
    return psl_new_node(nodemgr, CONTEXT, context, expr);
}

PslNode_ptr psl_node_make_true(NodeMgr_ptr nodemgr) {
    return psl_new_node(nodemgr, TRUE, nullptr, nullptr);
}

PslNode_ptr psl_node_make_false(NodeMgr_ptr nodemgr) {
    return psl_new_node(nodemgr, FALSE, nullptr, nullptr);
}

PslNode_ptr psl_node_make_number(NodeMgr_ptr nodemgr, int value) {
    // The value itself sits in the left child slot, disguised as a pointer. Code that walks trees
    // must treat a number as a leaf and never follow that child.
    return psl_new_node(nodemgr, NUMBER, NODE_FROM_INT(value), nullptr);
}

PslNode_ptr psl_node_make_case(NodeMgr_ptr nodemgr, PslNode_ptr cond, PslNode_ptr value,
                               PslNode_ptr rest) {
    // Layout is CASE(COLON(cond, value), rest), where rest is the next branch. The case accessors
    // depend on it.
    return psl_new_node(nodemgr, CASE, psl_new_node(nodemgr, COLON, cond, value), rest);
}

PslNode_ptr psl_node_make_failure(NodeMgr_ptr nodemgr, const char* message, int kind, int line) {
    // The signature has no environment, so it is taken from the node manager, which carries one.
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(nodemgr));
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    node_ptr text = NODE_PTR(UStringMgr_find_string(strings, message));
    // Layout is FAILURE(COLON(text, kind), line). The text is a string and kind and line are
    // integers in child slots, so none of the three can be visited as a node.
    return psl_new_node(nodemgr, FAILURE, psl_new_node(nodemgr, COLON, text, NODE_FROM_INT(kind)),
                        NODE_FROM_INT(line));
}

PslNode_ptr psl_node_make_cons(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next) {
    return psl_new_node(nodemgr, CONS, elem, next);
}

PslNode_ptr psl_node_make_cons_new(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next) {
    // Takes the cell from NodeMgr_new_node instead of the lookup. Lists that are freed later
    // through psl_node_free_cons_list are built with this one; freeing a cell that other trees
    // share would break them.
    return NodeMgr_new_node(nodemgr, CONS, elem, next);
}

PslNode_ptr psl_node_make_sere_propositional(NodeMgr_ptr nodemgr, PslNode_ptr expr) {
    return psl_new_node(nodemgr, PSL_OP_SERE_BRACES, expr, nullptr);
}

PslNode_ptr psl_node_make_sere_concat(NodeMgr_ptr nodemgr, PslNode_ptr seq1, PslNode_ptr seq2) {
    return psl_new_node(nodemgr, PSL_OP_SERE_CONCAT, seq1, seq2);
}

PslNode_ptr psl_node_make_sere_star(NodeMgr_ptr nodemgr, PslNode_ptr seq) {
    // The null right child means that there is no count. With a null seq the result is the
    // standalone star.
    return psl_new_node(nodemgr, PSL_OP_SERE_REPEAT,
                        psl_new_node(nodemgr, PSL_OP_REP_STAR, seq, nullptr), nullptr);
}

// The op argument is a node operator, not a grammar token. It is the operator of the inner node,
// so the outer type only says that this is a compound sequence.
PslNode_ptr psl_node_make_sere_compound(NodeMgr_ptr nodemgr, PslNode_ptr seq1, PslOp op,
                                        PslNode_ptr seq2) {
    return psl_new_node(nodemgr, PSL_OP_SERE_COMPOUND, psl_new_node(nodemgr, op, seq1, seq2),
                        nullptr);
}

PslNode_ptr psl_node_make_sere_2ampersand(NodeMgr_ptr nodemgr, PslNode_ptr seq1, PslNode_ptr seq2) {
    return psl_node_make_sere_compound(nodemgr, seq1, PSL_OP_DOUBLE_AMP, seq2);
}

PslNode_ptr psl_node_make_extended_next(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr expr,
                                        PslNode_ptr when, PslNode_ptr condition) {
    // The COLON node is made even if when and condition are both null.
    return psl_new_node(nodemgr, op, expr, psl_new_node(nodemgr, COLON, when, condition));
}

// The three ite accessors and the three case accessors read the same shape: condition and value
// under the COLON on the left, the remainder on the right. They follow pointers without tests, so
// check with psl_node_is_ite or psl_node_is_case before.
PslNode_ptr psl_node_get_ite_cond(PslNode_ptr ite) {
    return car(car(ite));
}

PslNode_ptr psl_node_get_ite_then(PslNode_ptr ite) {
    return cdr(car(ite));
}

PslNode_ptr psl_node_get_ite_else(PslNode_ptr ite) {
    return cdr(ite);
}

PslNode_ptr psl_node_get_case_cond(PslNode_ptr cases) {
    return car(car(cases));
}

PslNode_ptr psl_node_get_case_then(PslNode_ptr cases) {
    return cdr(car(cases));
}

PslNode_ptr psl_node_get_case_next(PslNode_ptr cases) {
    return cdr(cases);
}

PslNode_ptr psl_node_range_get_low(PslNode_ptr range) {
    return car(range);
}

PslNode_ptr psl_node_range_get_high(PslNode_ptr range) {
    return cdr(range);
}

int psl_node_number_get_value(PslNode_ptr number) {
    return node_get_int(number);
}

PslNode_ptr psl_node_cons_get_element(PslNode_ptr cons) {
    return car(cons);
}

PslNode_ptr psl_node_cons_get_next(PslNode_ptr cons) {
    return cdr(cons);
}

// Premise and consequence share the COLON node on the left, because the right child is taken by
// the mark of the strong form.
PslNode_ptr psl_node_suffix_implication_get_premise(PslNode_ptr implication) {
    return car(car(implication));
}

PslNode_ptr psl_node_suffix_implication_get_consequence(PslNode_ptr implication) {
    return cdr(car(implication));
}

PslNode_ptr psl_node_extended_next_get_expr(PslNode_ptr next) {
    return car(next);
}

// A next built as a plain unary operator has no right child at all, so both this and the condition
// accessor report their part as absent instead of reading through null.
PslNode_ptr psl_node_extended_next_get_when(PslNode_ptr next) {
    return cdr(next) != nullptr ? car(cdr(next)) : nullptr;
}

PslNode_ptr psl_node_extended_next_get_condition(PslNode_ptr next) {
    return cdr(next) != nullptr ? cdr(cdr(next)) : nullptr;
}

PslNode_ptr psl_node_repl_prop_get_replicator(PslNode_ptr prop) {
    return car(prop);
}

PslNode_ptr psl_node_repl_prop_get_property(PslNode_ptr prop) {
    return cdr(prop);
}

PslNode_ptr psl_node_get_replicator_id(PslNode_ptr replicator) {
    return car(replicator);
}

// Reads through the SETIN node on the right, so psl_node_is_replicator must hold. Null means the
// replicated name is not an array.
PslNode_ptr psl_node_get_replicator_range(PslNode_ptr replicator) {
    return car(cdr(replicator));
}

PslNode_ptr psl_node_get_replicator_value_set(PslNode_ptr replicator) {
    return cdr(cdr(replicator));
}

PslNode_ptr psl_node_sere_star_get_count(PslNode_ptr e) {
    return cdr(e);
}

PslNode_ptr psl_node_sere_repeated_get_count(PslNode_ptr e) {
    return cdr(e);
}

PslOp psl_node_sere_repeated_get_op(PslNode_ptr e) {
    return psl_node_get_op(car(e));
}

// Returns the starred sequence as written, braces included, and null for a standalone star.
PslNode_ptr psl_node_sere_star_get_starred(PslNode_ptr e) {
    return car(car(e));
}

// Unlike the star accessor above, this one removes all braces: for `{{a}}[*3]` it returns `a`.
PslNode_ptr psl_node_sere_repeated_get_expr(PslNode_ptr e) {
    return strip_braces(car(car(e)));
}

// The outer node is taken to be braces; further levels beneath it are removed as well.
PslNode_ptr psl_node_sere_propositional_get_expr(PslNode_ptr e) {
    return strip_braces(car(e));
}

PslNode_ptr psl_node_sere_compound_get_left(PslNode_ptr e) {
    return car(car(e));
}

PslNode_ptr psl_node_sere_compound_get_right(PslNode_ptr e) {
    return cdr(car(e));
}

// Works on a concatenation with or without one pair of braces around it. A null node gives null.
PslNode_ptr psl_node_sere_concat_get_left(PslNode_ptr e) {
    return e != nullptr ? car(unbraced(e, PSL_OP_SERE_CONCAT)) : nullptr;
}

PslNode_ptr psl_node_sere_concat_get_right(PslNode_ptr e) {
    return e != nullptr ? cdr(unbraced(e, PSL_OP_SERE_CONCAT)) : nullptr;
}

PslNode_ptr psl_node_sere_fusion_get_left(PslNode_ptr e) {
    return e != nullptr ? car(unbraced(e, PSL_OP_SERE_FUSION)) : nullptr;
}

PslNode_ptr psl_node_sere_fusion_get_right(PslNode_ptr e) {
    return e != nullptr ? cdr(unbraced(e, PSL_OP_SERE_FUSION)) : nullptr;
}

// Follows left operands as long as they are concatenations, looking through single braces:
// `{a;b};c` gives `a`. A node that is no concatenation is its own leftmost element.
PslNode_ptr psl_node_sere_concat_get_leftmost(PslNode_ptr e) {
    while (psl_node_sere_is_concat(e)) {
        e = psl_node_sere_concat_get_left(e);
    }
    return e;
}

PslNode_ptr psl_node_sere_concat_get_rightmost(PslNode_ptr e) {
    while (psl_node_sere_is_concat(e)) {
        e = psl_node_sere_concat_get_right(e);
    }
    return e;
}

// Returns the sequence without its first element, or null when e is no concatenation and so
// nothing would remain. For ((a;b);c) the way down collects c, then b; the rebuilding starts with
// b and adds c, which gives (b;c). The original nodes are not changed, and braces around
// concatenations on the left spine are not rebuilt.
PslNode_ptr psl_node_sere_concat_cut_leftmost(NodeMgr_ptr nodemgr, PslNode_ptr e) {
    // The left spine is rebuilt bottom-up over the right operands met on the way down.
    std::vector<PslNode_ptr> rights;
    PslNode_ptr left = e;
    while (psl_node_sere_is_concat(left)) {
        rights.push_back(psl_node_sere_concat_get_right(left));
        left = psl_node_sere_concat_get_left(left);
    }
    if (rights.empty()) {
        return nullptr;
    }
    // The last operand collected is the one right after the removed element, so it becomes the new
    // leftmost.
    PslNode_ptr result = rights.back();
    // Starts one below the last index and counts down to 0; with a single right operand the body
    // does not run and that operand is the result.
    for (size_t i = rights.size() - 1; i-- > 0;) {
        result = psl_node_make_sere_concat(nodemgr, result, rights[i]);
    }
    return result;
}

bool psl_node_is_true(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == TRUE;
}

bool psl_node_is_false(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == FALSE;
}

bool psl_node_is_sere(PslNode_ptr expr) {
    if (expr == nullptr) {
        return false;
    }
    PslOp op = psl_node_get_op(expr);
    // Depends on the sequence operators being numbered in a row from the braces to the repetition.
    return op >= PSL_OP_SERE_BRACES && op <= PSL_OP_SERE_REPEAT;
}

bool psl_node_is_serebrackets(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_BRACES;
}

bool psl_node_sere_is_repeated(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_REPEAT;
}

bool psl_node_sere_is_star(PslNode_ptr e) {
    return repetition_kind(e) == PSL_OP_REP_STAR;
}

bool psl_node_sere_is_stareq(PslNode_ptr e) {
    return repetition_kind(e) == PSL_OP_REP_EQ;
}

bool psl_node_sere_is_starminusgt(PslNode_ptr e) {
    return repetition_kind(e) == PSL_OP_REP_GOTO;
}

bool psl_node_sere_is_plus(PslNode_ptr e) {
    return repetition_kind(e) == PSL_OP_REP_PLUS;
}

bool psl_node_sere_is_star_count(PslNode_ptr e) {
    // A count may be a number or a range, so this holds for `a[*3]` as well as for `a[*1..3]`.
    return psl_node_sere_is_star(e) && psl_node_sere_star_get_count(e) != nullptr;
}

bool psl_node_sere_is_star_count_zero(PslNode_ptr e) {
    if (!psl_node_sere_is_star_count(e)) {
        return false;
    }
    PslNode_ptr count = psl_node_sere_star_get_count(e);
    // Only the plain number 0 qualifies. The count in `a[*0..2]` is a range node, and the answer
    // for it is false.
    return psl_node_is_number(count) && psl_node_number_get_value(count) == 0;
}

bool psl_node_sere_is_standalone_star(PslNode_ptr e) {
    // The inner star node exists, since the test before it looked at its operator; only its
    // operand is missing.
    return psl_node_sere_is_star(e) && car(car(e)) == nullptr;
}

bool psl_node_sere_is_standalone_plus(PslNode_ptr e) {
    return psl_node_sere_is_plus(e) && car(car(e)) == nullptr;
}

bool psl_node_is_sere_compound_binary(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_COMPOUND;
}

bool psl_node_sere_is_2ampersand(PslNode_ptr e) {
    return psl_node_is_sere_compound_binary(e) && car(e) != nullptr &&
           psl_node_get_op(car(e)) == PSL_OP_DOUBLE_AMP;
}

// Looks through any depth of braces, while the concatenation and fusion tests look through one.
// The loop stops at empty braces, which then fail the compound test. Only the operator OR counts,
// not PSL_OP_DOUBLE_BAR.
bool psl_node_sere_is_or(PslNode_ptr e) {
    while (e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_BRACES && car(e) != nullptr) {
        e = car(e);
    }
    return psl_node_is_sere_compound_binary(e) && car(e) != nullptr &&
           psl_node_get_op(car(e)) == OR;
}

bool psl_node_sere_is_concat(PslNode_ptr e) {
    return is_sere_op(e, PSL_OP_SERE_CONCAT);
}

bool psl_node_sere_is_fusion(PslNode_ptr e) {
    return is_sere_op(e, PSL_OP_SERE_FUSION);
}

bool psl_node_is_suffix_implication(PslNode_ptr e) {
    return e != nullptr && (psl_node_get_op(e) == PSL_OP_SUFFIX_OVERLAP ||
                            psl_node_get_op(e) == PSL_OP_SUFFIX_NEXT);
}

// Weak and strong are not exact opposites: an implication whose right child is something other
// than NOT is neither.
bool psl_node_is_suffix_implication_weak(PslNode_ptr e) {
    return psl_node_is_suffix_implication(e) && cdr(e) == nullptr;
}

bool psl_node_is_suffix_implication_strong(PslNode_ptr e) {
    return psl_node_is_suffix_implication(e) && cdr(e) != nullptr && psl_node_get_op(cdr(e)) == NOT;
}

bool psl_node_is_cons(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == CONS;
}

// The COLON is tested too, so that the accessors can read through it afterwards.
bool psl_node_is_ite(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_ITE && car(e) != nullptr &&
           psl_node_get_op(car(e)) == COLON;
}

bool psl_node_is_case(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == CASE && car(e) != nullptr &&
           psl_node_get_op(car(e)) == COLON;
}

bool psl_node_is_range(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_RANGE;
}

bool psl_node_is_number(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == NUMBER;
}

bool psl_node_is_word_number(PslNode_ptr e) {
    return e != nullptr &&
           (psl_node_get_op(e) == NUMBER_SIGNED_WORD || psl_node_get_op(e) == NUMBER_UNSIGNED_WORD);
}

bool psl_node_is_extended_next(PslNode_ptr e) {
    if (e == nullptr) {
        return false;
    }
    PslOp op = psl_node_get_op(e);
    // The range covers the next_event and next operators and relies on their being numbered in a
    // row; the two X operators lie outside it and are named one by one.
    return (op >= PSL_OP_NEXT_EVENT_A_S && op <= PSL_OP_NEXT) || op == PSL_OP_X_S || op == PSL_OP_X;
}

bool psl_node_is_boolean_type(PslNode_ptr expr) {
    return expr != nullptr && psl_node_get_op(expr) == BOOLEAN;
}

bool psl_node_is_infinite(PslNode_ptr expr) {
    return expr != nullptr && psl_node_get_op(expr) == PSL_OP_INFINITY;
}

bool psl_node_is_id(PslNode_ptr e) {
    return e != nullptr && is_id_type(psl_node_get_op(e));
}

bool psl_node_is_leaf(PslNode_ptr e) {
    // A null child counts as a leaf, which lets tree walks call this before looking at the
    // operator. An atom holds a string in its left child, so a walk must not go below it.
    return e == nullptr || psl_node_get_op(e) == ATOM || node_is_leaf(e);
}

bool psl_node_is_repl_prop(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_REPLICATED;
}

bool psl_node_is_replicator(PslNode_ptr e) {
    // Checks the right child as well, because the range and value set accessors go through it.
    return e != nullptr &&
           (psl_node_get_op(e) == PSL_OP_FORALL || psl_node_get_op(e) == PSL_OP_FORANY) &&
           cdr(e) != nullptr && psl_node_get_op(cdr(e)) == SETIN;
}

bool psl_node_is_num_equal(PslNode_ptr e1, PslNode_ptr e2) {
    // Both arguments must be number nodes; neither is tested here.
    return psl_node_number_get_value(e1) == psl_node_number_get_value(e2);
}

// Compares two names part by part: the left parts by recursion, the right parts by going round the
// loop. `a[1]` and `a[2]` agree on ARRAY and on `a`, then differ at the numbers. Names of
// different shape are unequal at once, so a rooted DOT(null, a) does not equal the atom a. Parts
// that are distinct nodes with the same operator must be atoms, numbers, arrays or dotted names.
bool psl_node_is_id_equal(PslNode_ptr id1, PslNode_ptr id2) {
    for (;;) {
        // Absent parts match only absent parts; a shared node equals itself.
        if (id1 == nullptr || id2 == nullptr || id1 == id2) {
            return id1 == id2;
        }
        if (psl_node_get_op(id1) != psl_node_get_op(id2)) {
            return false;
        }
        switch (psl_node_get_op(id1)) {
        case ATOM:
            // Comparing pointers is enough because the texts are interned: equal names share one
            // string.
            return car(id1) == car(id2);
        case NUMBER:
            return psl_node_is_num_equal(id1, id2);
        case ARRAY:
            if (!psl_node_is_id_equal(car(id1), car(id2))) {
                return false;
            }
            break;
        case DOT:
            if (!psl_node_is_id_equal(car(id1), car(id2))) {
                return false;
            }
            if (cdr(id1) == nullptr && cdr(id2) == nullptr) {
                return true;
            }
            break;
        default:
            std::printf("psl_node_is_id_equal: operator type not supported \"%d\"\n",
                        psl_node_get_op(id1));
            error_unreachable_code();
        }
        // The left parts were found equal, so what remains to be decided is the right parts.
        id1 = cdr(id1);
        id2 = cdr(id2);
    }
}

// Says whether an expression is free of temporal and sequence operators. It keeps its own stack of
// pending nodes, so a deeply nested expression costs heap and not call depth. The order of the
// visits has no influence, since a single unsuitable node makes the answer false. Null is
// propositional.
bool PslNode_is_propositional(PslNode_ptr expr) {
    std::vector<PslNode_ptr> pending{expr};
    while (!pending.empty()) {
        PslNode_ptr e = pending.back();
        pending.pop_back();
        if (e == nullptr) {
            continue;
        }
        PslOp op = psl_node_get_op(e);
        // Names are accepted whole, without a look at their index expressions.
        if (psl_node_is_leaf(e) || is_id_type(op)) {
            continue;
        }
        switch (op) {
        case CASE:
        case PSL_OP_ITE:
            // Condition and value hang under the COLON; the third push is the else branch or the
            // remaining cases, which are handled as nodes of their own.
            pending.push_back(car(car(e)));
            pending.push_back(cdr(car(e)));
            pending.push_back(cdr(e));
            break;
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case AND:
        case PSL_OP_OR_WORD:
        case PSL_OP_CARET:
            pending.push_back(car(e));
            pending.push_back(cdr(e));
            break;
        case CONTEXT:
        case PSL_OP_REPLICATED:
            // Only the right child is an expression to judge. The left one is the context name or
            // the replicator.
            pending.push_back(cdr(e));
            break;
        case NOT:
        case PSL_OP_TILDE:
            pending.push_back(car(e));
            break;
        case PSL_OP_DOUBLE_EQ:
            break;
        default:
            // Comparison and arithmetic are accepted without visiting their operands. The test
            // relies on how the core types from EQUAL to DIVIDE are numbered, so a type inserted
            // between them would be accepted as well.
            if (op >= EQUAL && op <= DIVIDE) {
                break;
            }
            return false;
        }
    }
    return true;
}

PslNode_ptr psl_node_cons_reverse(PslNode_ptr e) {
    return reverse(e);
}

// The operator that joins the instances of a replicated property: AND for forall, OR for forany.
// For x in {1, 2} a forall becomes the instance for 1 AND the instance for 2.
PslOp psl_node_get_replicator_join_op(PslNode_ptr replicator) {
    switch (psl_node_get_op(replicator)) {
    case PSL_OP_FORALL:
        return AND;
    case PSL_OP_FORANY:
        return OR;
    default:
        error_unreachable_code();
    }
}

// Releases the cells and leaves the elements alone, as they may belong to other trees. The cells
// should come from psl_node_make_cons_new.
void psl_node_free_cons_list(NodeMgr_ptr nodemgr, PslNode_ptr list) {
    while (list != nullptr) {
        // The link is read before the cell is freed.
        PslNode_ptr next = cdr(list);
        NodeMgr_free_node(nodemgr, list);
        list = next;
    }
}

// Flattens the values of a replicator into a new list with one cell per value, leaving the
// property's own list untouched. The set {1, 3..5, boolean} gives 1, 3, 4, 5, TRUE, FALSE. Values
// keep the order of the source and repeats are kept: {2, 1..3} gives 2, 1, 2, 3. A null value set
// gives a null list.
PslNode_ptr psl_node_get_replicator_normalized_value_set(BrannocEnv_ptr env,
                                                         PslNode_ptr replicator) {
    // A range here means the replicated name is itself an array, and only single names can be
    // expanded.
    if (psl_node_get_replicator_range(replicator) != nullptr) {
        StreamMgr_print_error(stream_manager(env),
                              "psl_node_get_replicator_normalized_value_set: Replicator range "
                              "not yet handled.\n");
        ErrorMgr_error_psl_not_supported_feature(error_manager(env));
    }
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    PslNode_ptr value_set = psl_node_get_replicator_value_set(replicator);
    PslNode_ptr reversed = nullptr;
    // The type name may be the whole value set and not a list, so it is handled before the loop
    // tries to read cells. After the reversal the order is FALSE, TRUE.
    if (psl_node_is_boolean_type(value_set)) {
        reversed = psl_node_make_cons_new(nodes, psl_node_make_false(nodes), reversed);
        reversed = psl_node_make_cons_new(nodes, psl_node_make_true(nodes), reversed);
        return psl_node_cons_reverse(reversed);
    }
    for (PslNode_ptr cell = value_set; cell != nullptr; cell = psl_node_cons_get_next(cell)) {
        PslNode_ptr value = psl_node_cons_get_element(cell);
        // A null element is given operator 0, so that it takes the default branch and is not read.
        switch (value != nullptr ? psl_node_get_op(value) : 0) {
        case ATOM:
        case NUMBER:
        case DOT:
            reversed = psl_node_make_cons_new(nodes, value, reversed);
            break;
        case BOOLEAN:
            // As an element among others, boolean comes out as TRUE, FALSE, the opposite order to
            // the case above.
            reversed = psl_node_make_cons_new(nodes, psl_node_make_true(nodes), reversed);
            reversed = psl_node_make_cons_new(nodes, psl_node_make_false(nodes), reversed);
            break;
        case PSL_OP_RANGE:
            // The range adds its numbers to the same list. On a bad range append_range frees the
            // list itself before reporting, so nothing has to be done here.
            reversed = append_range(env, nodes, value, reversed);
            break;
        default:
            // The error call leaves this function, so the cells collected so far are released
            // first.
            psl_node_free_cons_list(nodes, reversed);
            StreamMgr_print_error(stream_manager(env),
                                  "psl_node_get_replicator_normalized_value_set: expression not "
                                  "supported \"%d\"\n",
                                  value != nullptr ? psl_node_get_op(value) : 0);
            // Reachable from the text of a property: an error its reader can catch.
            ErrorMgr_error_psl_not_supported_feature(error_manager(env));
        }
    }
    return psl_node_cons_reverse(reversed);
}

// Roots a context name by putting DOT(null, first atom) at its left end. `a.b` is DOT(a, b) and
// becomes DOT(DOT(null, a), b); `a[3]` becomes ARRAY(DOT(null, a), 3). A name that is already
// rooted comes out unchanged, because the recursion ends at its null left part.
node_ptr psl_node_context_to_main_context(NodeMgr_ptr nodemgr, PslNode_ptr context) {
    if (context == nullptr) {
        return nullptr;
    }
    switch (psl_node_get_op(context)) {
    case ATOM:
        return NodeMgr_find_node(nodemgr, DOT, nullptr, context);
    case DOT:
    case ARRAY:
        // Only the left side is rebuilt. The right child is a member name or an index and keeps
        // its form.
        return NodeMgr_find_node(nodemgr, psl_node_get_op(context),
                                 psl_node_context_to_main_context(nodemgr, car(context)),
                                 cdr(context));
    default:
        std::printf("psl_node_context_to_mainc_ontext: undefined token \"%d\"\n",
                    psl_node_get_op(context));
        error_unreachable_code();
    }
}

// Translates one operator in the direction given by type. Token 385, for example, gives
// PSL_OP_ALWAYS as a PSL operator and G as a core type, while 386 has a PSL operator but no core
// type.
PslOp psl_conv_op(BrannocEnv_ptr env, PslOpConversion type, PslOp op) {
    // The lookup comes before the switch, so an unknown operator is an error even for
    // PSL_CONV_PSL_TO_PSL, which would otherwise just return it.
    const OpRow* row = find_row(type, op);
    if (row == nullptr) {
        StreamMgr_print_error(stream_manager(env),
                              "psl_conv_op: operator type not supported \"%d\"\n", op);
        ErrorMgr_internal_error(error_manager(env), "Invalid operator.");
    }
    switch (type) {
    case PSL_CONV_TOKEN_TO_PSL:
        return row->op;
    case PSL_CONV_TOKEN_TO_CORE:
        // From a token, a missing core type is an internal error.
        if (row->core == -1) {
            ErrorMgr_internal_error(error_manager(env), "PSL_OP_CONV: unknown token.\n");
        }
        return row->core;
    case PSL_CONV_PSL_TO_CORE:
        // Here -1 is returned to the caller, which has to check for it before it builds a node
        // with the result.
        return row->core;
    case PSL_CONV_PSL_TO_PSL:
        return op;
    case PSL_CONV_PSL_TO_TOKEN:
        return row->token;
    default:
        ErrorMgr_internal_error(error_manager(env), "PSL_OP_CONV: invalid conversion type.\n");
    }
}

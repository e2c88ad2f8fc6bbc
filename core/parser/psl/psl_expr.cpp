/*
 * Builds PSL syntax trees bottom-up, one operator at a time. A builder takes operands that pair a
 * tree with a syntax class, tests the classes, turns the grammar token into a node through
 * new_node and wraps the node with the result's class through make, so the result can be an
 * operand of the next call. Two tests are in use: require asks satisfies, which in some cases also
 * looks at the tree, while require_one_of looks at the class alone. A failed test prints both
 * classes and exits. No state is kept here; the managers are fetched from env.
 */
#include "core/parser/psl/psl_expr.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/parser/psl/psl_parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"

#include <initializer_list>

namespace {

// Indexed directly by the SC_ values, so the order must follow the PslExprClass enumeration entry
// by entry; psl_expr_print_klass does the bounds check.
const char* const klass_names[] = {
    "Numeric",
    "Boolean",
    "Word",
    "Identifier",
    "Numeric or Boolean or Word",
    "Numeric or Boolean",
    "Boolean or Word",
    "Numeric or Word",
    "Property",
    "FL Property",
    "OBE Property",
    "Sequence",
    "Replicator",
    "None",
    "Range",
    "List",
    "Numeric or Range",
};

NodeMgr_ptr node_manager(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// The node of the operator given as a grammar token.
PslNode_ptr new_node(BrannocEnv_ptr env, int token, PslNode_ptr left, PslNode_ptr right) {
    // Some tokens appear twice in the operator table and the first row wins: 279 gives
    // CONCATENATION here, not PSL_OP_BRACE_CONCAT.
    return psl_new_node(node_manager(env), psl_conv_op(env, PSL_CONV_TOKEN_TO_PSL, token), left,
                        right);
}

PslExpr make(int klass, PslNode_ptr node) {
    PslExpr result;
    result.klass = klass;
    result.psl_node = node;
    return result;
}

// The PSL number 0 or 1, accepted wherever a Boolean is.
bool is_zero_or_one(const PslExpr& expr) {
    // The node is tested before its value is read, because only a number node holds an integer in
    // its left child. An operand without a node gives false.
    return psl_node_is_number(expr.psl_node) && (psl_node_number_get_value(expr.psl_node) == 0 ||
                                                 psl_node_number_get_value(expr.psl_node) == 1);
}

bool is_one_of(int klass, std::initializer_list<int> classes) {
    for (int c : classes) {
        if (c == klass) {
            return true;
        }
    }
    return false;
}

// Property classes count as Boolean here, since the class alone does not say whether a temporal
// operator is inside; the sequence case of satisfies adds a look at the tree for that reason. A
// plain number passes only as 0 or 1: the literal 1 is accepted, 2 is not.
bool is_boolean(const PslExpr& expr) {
    return is_one_of(expr.klass,
                     {SC_BOOL_EXPR, SC_IDENTIFIER, SC_NUM_BOOL_WORD_EXPR, SC_NUM_BOOL_EXPR,
                      SC_BOOL_WORD_EXPR, SC_PROPERTY, SC_FL_PROPERTY, SC_OBE_PROPERTY}) ||
           is_zero_or_one(expr);
}

// Says whether an operand may stand where the class `required` is asked for. The relation is not
// symmetric: a Boolean passes as an FL property, but an FL property passes as a Boolean only
// because is_boolean lists it. Classes without a case, such as SC_NONE, are satisfied by nothing.
bool satisfies(const PslExpr& expr, int required) {
    const int g = expr.klass;
    switch (required) {
    case SC_NUM_EXPR:
        return is_one_of(g, {SC_NUM_EXPR, SC_IDENTIFIER});
    case SC_BOOL_EXPR:
        return is_boolean(expr);
    case SC_WORD_EXPR:
        return is_one_of(g, {SC_WORD_EXPR, SC_IDENTIFIER, SC_NUM_WORD_EXPR});
    case SC_IDENTIFIER:
        return g == SC_IDENTIFIER;
    case SC_NUM_BOOL_WORD_EXPR:
        // The comparison relies on the enumeration order: values 0 to 10 run from Numeric to OBE
        // property, so sequences (11) and everything after them are left out.
        return (g >= SC_NUM_EXPR && g <= SC_OBE_PROPERTY) || is_zero_or_one(expr);
    case SC_NUM_BOOL_EXPR:
        return is_one_of(g, {SC_NUM_EXPR, SC_BOOL_EXPR, SC_IDENTIFIER, SC_NUM_BOOL_WORD_EXPR,
                             SC_NUM_BOOL_EXPR, SC_BOOL_WORD_EXPR, SC_PROPERTY, SC_FL_PROPERTY,
                             SC_OBE_PROPERTY}) ||
               is_zero_or_one(expr);
    case SC_BOOL_WORD_EXPR:
        // Same range as above but starting at 1, which drops Numeric; the literals 0 and 1 come
        // back in through is_zero_or_one.
        return (g >= SC_BOOL_EXPR && g <= SC_OBE_PROPERTY) || is_zero_or_one(expr);
    case SC_NUM_WORD_EXPR:
        return is_one_of(
            g, {SC_NUM_EXPR, SC_WORD_EXPR, SC_IDENTIFIER, SC_BOOL_WORD_EXPR, SC_NUM_WORD_EXPR});
    case SC_PROPERTY:
        return is_one_of(g, {SC_BOOL_EXPR, SC_IDENTIFIER, SC_BOOL_WORD_EXPR, SC_PROPERTY,
                             SC_FL_PROPERTY, SC_OBE_PROPERTY});
    case SC_FL_PROPERTY:
        return is_one_of(
            g, {SC_BOOL_EXPR, SC_IDENTIFIER, SC_BOOL_WORD_EXPR, SC_FL_PROPERTY, SC_SEQUENCE});
    case SC_OBE_PROPERTY:
        return is_one_of(g, {SC_BOOL_EXPR, SC_IDENTIFIER, SC_BOOL_WORD_EXPR, SC_OBE_PROPERTY});
    case SC_SEQUENCE:
        // A propositional Boolean is a sequence of one step, so `a & b` passes without braces. The
        // walk over the tree refuses an operand that is_boolean accepts by class but that holds a
        // temporal operator.
        return g == SC_SEQUENCE || (is_boolean(expr) && PslNode_is_propositional(expr.psl_node));
    case SC_REPLICATOR:
    case SC_RANGE:
    case SC_LIST:
        return g == required;
    case SC_NUM_RANGE:
        return is_one_of(g, {SC_NUM_EXPR, SC_IDENTIFIER, SC_RANGE, SC_NUM_RANGE});
    default:
        return false;
    }
}

// Prints the expected and the actual class, reports through the parser's own error routine and
// ends with status 1. It is declared noreturn, so the exit call at its end must not come back.
[[noreturn]] void type_error(BrannocEnv_ptr env, int expected, int got) {
    StreamMgr_ptr streams = stream_manager(env);
    FILE* err = StreamMgr_get_error_stream(streams);
    StreamMgr_print_error(streams, "\nType error: expected '");
    psl_expr_print_klass(err, expected);
    StreamMgr_print_error(streams, "', got '");
    psl_expr_print_klass(err, got);
    StreamMgr_print_error(streams, "' instead.\n");
    psl_yyerror("wrong type.");
    ErrorMgr_brannoc_exit(error_manager(env), 1);
}

// Checks with the full rules of satisfies, including the ones that inspect the tree, such as the
// literals 0 and 1 passing as Boolean.
void require(BrannocEnv_ptr env, const PslExpr& expr, int required) {
    if (!satisfies(expr, required)) {
        type_error(env, required, expr.klass);
    }
}

// The operand's class must be one of the classes; a mismatch names `named`.
void require_one_of(BrannocEnv_ptr env, const PslExpr& expr, std::initializer_list<int> classes,
                    int named) {
    // Only the class counts here. The number 1 has class Numeric, so it is refused as an FL
    // operand although require would take it as a Boolean.
    if (!is_one_of(expr.klass, classes)) {
        type_error(env, named, expr.klass);
    }
}

// These four lists hold the same classes as the FL property, OBE property, Word and
// Numeric-or-Word cases of satisfies, so a change to one side needs the same change on the other.
// They are namespace-scope objects, so their backing arrays live as long as the program.
const std::initializer_list<int> fl_operands = {SC_BOOL_EXPR, SC_IDENTIFIER, SC_BOOL_WORD_EXPR,
                                                SC_FL_PROPERTY, SC_SEQUENCE};
const std::initializer_list<int> obe_operands = {SC_OBE_PROPERTY, SC_BOOL_EXPR, SC_IDENTIFIER,
                                                 SC_BOOL_WORD_EXPR};
const std::initializer_list<int> word_operands = {SC_WORD_EXPR, SC_IDENTIFIER, SC_NUM_WORD_EXPR};
// Used for array indices, the low bound of a bit selection and the right side of a word
// concatenation.
const std::initializer_list<int> index_operands = {SC_NUM_EXPR, SC_WORD_EXPR, SC_IDENTIFIER,
                                                   SC_BOOL_WORD_EXPR, SC_NUM_WORD_EXPR};

// "==", "!=" and "=" refuse FL properties.
void check_equality(BrannocEnv_ptr env, int op_id, const PslExpr& left, const PslExpr& right) {
    // The ids are grammar tokens: 456 and 460 both map to EQUAL and 457 to NOTEQUAL. Any other
    // operator passes without a test.
    if (op_id != 456 && op_id != 457 && op_id != 460) {
        return;
    }
    // The class requirement has been met by now, and is_boolean lets FL properties through, so
    // this separate test is what stops an equality between temporal formulas. The left operand is
    // reported first.
    for (const PslExpr* operand : {&left, &right}) {
        if (operand->klass == SC_FL_PROPERTY) {
            StreamMgr_ptr streams = stream_manager(env);
            StreamMgr_print_error(streams, "\nType error: unexpected expression type '");
            psl_expr_print_klass(StreamMgr_get_error_stream(streams), operand->klass);
            StreamMgr_print_error(streams, "', used with operator '=' or '!=' or '=='.");
            ErrorMgr_brannoc_exit(error_manager(env), 1);
        }
    }
}

// Gives the string manager's copy of the text, which can be stored as a child node. Identifier
// comparison relies on it: psl_node_is_id_equal compares the texts of atoms by pointer.
PslNode_ptr interned(BrannocEnv_ptr env, const char* text) {
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    return NODE_PTR(UStringMgr_find_string(strings, text));
}

} // namespace

void psl_expr_print_klass(FILE* file, int klass) {
    // Guards the array access; the two bounds must stay the first and last enumerators.
    const bool known = klass >= SC_NUM_EXPR && klass <= SC_NUM_RANGE;
    std::fputs(known ? klass_names[klass] : "Unknown", file);
}

// Tests the operand, then writes *res. The operand is passed by value, so res may point to the
// very variable it came from. The result class is the caller's choice and is not derived from the
// operand.
void psl_expr_make_unary_op(BrannocEnv_ptr env, PslExpr* res, const PslExpr right, int op_id,
                            int right_req_klass, int res_klass) {
    require(env, right, right_req_klass);
    PslNode_ptr node;
    // Unary plus makes no node: the operand's tree is returned as it is, with only the class
    // changed.
    if (op_id == 470) {
        node = right.psl_node;
    } else if (op_id == 471) {
        // The grammar has one minus token for both uses. 471 maps to the binary MINUS, so the
        // unary form switches to 489, which maps to UMINUS.
        node = new_node(env, 489, right.psl_node, nullptr);
    } else {
        node = new_node(env, op_id, right.psl_node, nullptr);
    }
    *res = make(res_klass, node);
}

void psl_expr_make_binary_op(BrannocEnv_ptr env, PslExpr* res, const PslExpr left, int op_id,
                             const PslExpr right, int ops_req_klass, int res_klass) {
    // One required class serves for both operands.
    psl_expr_make_binary_mixed_op(env, res, left, op_id, right, ops_req_klass, ops_req_klass,
                                  res_klass);
}

void psl_expr_make_binary_mixed_op(BrannocEnv_ptr env, PslExpr* res, const PslExpr left, int op_id,
                                   const PslExpr right, int left_req_klass, int right_req_klass,
                                   int res_klass) {
    // Left is tested before right, so when both are wrong the error names the left one. The
    // equality test comes last and assumes both classes are already acceptable.
    require(env, left, left_req_klass);
    require(env, right, right_req_klass);
    check_equality(env, op_id, left, right);
    *res = make(res_klass, new_node(env, op_id, left.psl_node, right.psl_node));
}

// Builds the next family with an optional `when` part and an optional condition; a null pointer
// means the part is absent. Only the condition is tested here, so the caller has to vouch for the
// other two operands. The result keeps the class of fl_property.
void psl_expr_make_extended_next_op(BrannocEnv_ptr env, int op_id, const PslExpr fl_property,
                                    const PslExpr* when, const PslExpr* condition, PslExpr* res) {
    if (condition != nullptr) {
        require(env, *condition, SC_BOOL_EXPR);
    }
    // The COLON node is made even when both parts are absent, so the right child is always present
    // on nodes built here and the accessors read the parts from fixed places.
    PslNode_ptr colon = new_node(env, 438, when != nullptr ? when->psl_node : nullptr,
                                 condition != nullptr ? condition->psl_node : nullptr);
    *res = make(fl_property.klass, new_node(env, op_id, fl_property.psl_node, colon));
}

// Layout is op(id, SETIN(range, value_set)), the shape psl_node_is_replicator looks for. The range
// and the value set may have null nodes; expansion later refuses a range that is present.
PslExpr psl_expr_make_replicator(BrannocEnv_ptr env, int op_id, PslExpr id, PslExpr range,
                                 PslExpr value_set) {
    return make(SC_REPLICATOR, new_node(env, op_id, id.psl_node,
                                        new_node(env, 435, range.psl_node, value_set.psl_node)));
}

// Binds the replicator to the property it ranges over. Sequences are not among the accepted
// classes.
PslExpr psl_expr_make_replicated_property(BrannocEnv_ptr env, PslExpr replicator, PslExpr expr) {
    require(env, replicator, SC_REPLICATOR);
    require_one_of(env, expr,
                   {SC_PROPERTY, SC_FL_PROPERTY, SC_OBE_PROPERTY, SC_BOOL_EXPR, SC_IDENTIFIER,
                    SC_BOOL_WORD_EXPR},
                   SC_PROPERTY);
    // The class of the body is kept, so a replicated Boolean can still be used as a Boolean
    // operand.
    return make(expr.klass, new_node(env, 280, replicator.psl_node, expr.psl_node));
}

// The name goes in as an interned string in the left child, not as a node, so a walk over the tree
// must stop at an atom.
PslExpr psl_expr_make_atom(BrannocEnv_ptr env, const char* str) {
    return make(SC_IDENTIFIER, new_node(env, 283, interned(env, str), nullptr));
}

// Joins two parts into a dotted name, DOT(left, right). The parts are taken without a class test.
PslExpr psl_expr_make_id(BrannocEnv_ptr env, PslExpr left, PslExpr right) {
    return make(SC_IDENTIFIER, new_node(env, 372, left.psl_node, right.psl_node));
}

// Builds ARRAY(id, num). The result is an identifier again, so `a[1][2]` comes from two calls, the
// second taking the first result as its id.
PslExpr psl_expr_make_id_array(BrannocEnv_ptr env, PslExpr id, PslExpr num) {
    require(env, id, SC_IDENTIFIER);
    require_one_of(env, num, index_operands, SC_NUM_WORD_EXPR);
    return make(SC_IDENTIFIER, new_node(env, 281, id.psl_node, num.psl_node));
}

// Puts an expression under a context. The context is first rooted: a context `m`, parsed as an
// atom, becomes DOT(null, m) before it goes into the CONTEXT node. The result is an identifier
// whatever class the expression had.
PslExpr psl_expr_make_context(BrannocEnv_ptr env, PslExpr ctx, PslExpr node) {
    require(env, ctx, SC_IDENTIFIER);
    NodeMgr_ptr nodes = node_manager(env);
    return make(SC_IDENTIFIER,
                PslNode_new_context(nodes, psl_node_context_to_main_context(nodes, ctx.psl_node),
                                    node.psl_node));
}

// Stands for an omitted operand. Builders with optional parts, such as
// psl_expr_make_repeated_sere, recognize it by its class SC_NONE.
PslExpr psl_expr_make_empty(void) {
    return make(SC_NONE, nullptr);
}

PslExpr psl_expr_make_true(BrannocEnv_ptr env) {
    return make(SC_BOOL_EXPR, psl_node_make_true(node_manager(env)));
}

PslExpr psl_expr_make_false(BrannocEnv_ptr env) {
    return make(SC_BOOL_EXPR, psl_node_make_false(node_manager(env)));
}

// Numeric by class, so it is accepted as a bound of psl_expr_make_range. It is not a number node,
// though, so a replicator value set that contains such a range is refused when it is expanded.
PslExpr psl_expr_make_inf(BrannocEnv_ptr env) {
    return make(SC_NUM_EXPR, new_node(env, 339, nullptr, nullptr));
}

// The type name, not a value: with class SC_NONE it fits no operand that is tested by class. It is
// meaningful as a replicator's value set, where it expands to the two truth values.
PslExpr psl_expr_make_boolean_type(BrannocEnv_ptr env) {
    return make(SC_NONE, new_node(env, 357, nullptr, nullptr));
}

// Any nonzero val gives TRUE.
PslExpr psl_expr_make_boolean_value(BrannocEnv_ptr env, int val) {
    return make(SC_BOOL_EXPR, new_node(env, val ? 266 : 267, nullptr, nullptr));
}

PslExpr psl_expr_make_failure(BrannocEnv_ptr env, const char* msg, int kind, int line) {
    return make(SC_BOOL_EXPR, psl_node_make_failure(node_manager(env), msg, kind, line));
}

PslExpr psl_expr_make_number(BrannocEnv_ptr env, int val) {
    return make(SC_NUM_EXPR, psl_node_make_number(node_manager(env), val));
}

PslExpr psl_expr_make_base_number(BrannocEnv_ptr env, const char* base_num) {
    (void)base_num;
    psl_yyerror("based numbers are not supported");
    ErrorMgr_brannoc_exit(error_manager(env), 1);
}

// The digits are kept as text; no conversion to a floating-point value takes place.
PslExpr psl_expr_make_real_number(BrannocEnv_ptr env, const char* fval) {
    return make(SC_NUM_EXPR, new_node(env, 263, interned(env, fval), nullptr));
}

// Parses a word constant through the word manager and stores the resulting number object as the
// left child of the node.
PslExpr psl_expr_make_word_number(BrannocEnv_ptr env, const char* wval) {
    WordNumberMgr_ptr words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    const char* message = nullptr;
    WordNumber_ptr number = WordNumberMgr_parsed_string_to_word_number(words, wval, &message);
    // The manager may fail without setting a message, and a null pointer must not reach the %s.
    if (number == nullptr) {
        ErrorMgr_rpterr(error_manager(env), "%s", message != nullptr ? message : "");
    }
    // The second character of the literal decides the sign: `0s...` gives NUMBER_SIGNED_WORD,
    // anything else NUMBER_UNSIGNED_WORD.
    const int token = wval[1] == 's' ? 269 : 268;
    return make(SC_WORD_EXPR, new_node(env, token, NODE_PTR(number), nullptr));
}

// Only the classes of the bounds are tested. Their order is not, since an identifier has no value
// yet; a reversed range is found when a replicator expands it.
PslExpr psl_expr_make_range(BrannocEnv_ptr env, PslExpr low, PslExpr high) {
    require_one_of(env, low, {SC_NUM_EXPR, SC_IDENTIFIER}, SC_NUM_EXPR);
    require_one_of(env, high, {SC_NUM_EXPR, SC_IDENTIFIER}, SC_NUM_EXPR);
    return make(SC_RANGE, new_node(env, 369, low.psl_node, high.psl_node));
}

// Adds one branch in front of _list, the rest of the case. The result takes the class of this
// branch, and _list is not tested against it.
PslExpr psl_expr_make_case(BrannocEnv_ptr env, PslExpr cond, PslExpr _then, PslExpr _list) {
    require(env, cond, SC_BOOL_EXPR);
    require(env, _then, SC_NUM_BOOL_WORD_EXPR);
    return make(_then.klass, psl_node_make_case(node_manager(env), cond.psl_node, _then.psl_node,
                                                _list.psl_node));
}

// Layout is ITE(COLON(cond, then), else), as the ite accessors expect. The class comes from the
// then branch alone: with a Numeric then and a Boolean else the whole is Numeric.
PslExpr psl_expr_make_ite(BrannocEnv_ptr env, PslExpr cond, PslExpr _then, PslExpr _else) {
    require(env, cond, SC_BOOL_EXPR);
    require(env, _then, SC_NUM_BOOL_WORD_EXPR);
    require(env, _else, SC_NUM_BOOL_WORD_EXPR);
    return make(_then.klass, new_node(env, 285, new_node(env, 438, cond.psl_node, _then.psl_node),
                                      _else.psl_node));
}

// The weak form leaves the right child null, and that is the only thing that tells it from the
// strong form.
PslExpr psl_expr_make_suffix_implication_weak(BrannocEnv_ptr env, PslExpr p, int op, PslExpr q) {
    require(env, p, SC_SEQUENCE);
    require_one_of(env, q, fl_operands, SC_FL_PROPERTY);
    return make(SC_FL_PROPERTY,
                new_node(env, op, new_node(env, 438, p.psl_node, q.psl_node), nullptr));
}

// The strong form is marked by a childless NOT node (token 476) as right child;
// psl_node_is_suffix_implication_strong looks for exactly that operator.
PslExpr psl_expr_make_suffix_implication_strong(BrannocEnv_ptr env, PslExpr p, int op, PslExpr q) {
    require(env, p, SC_SEQUENCE);
    require_one_of(env, q, fl_operands, SC_FL_PROPERTY);
    return make(SC_FL_PROPERTY, new_node(env, op, new_node(env, 438, p.psl_node, q.psl_node),
                                         new_node(env, 476, nullptr, nullptr)));
}

// The two delimiters go under one COMMA node on the left, which leaves the right child for the
// sequence.
PslExpr psl_expr_make_within(BrannocEnv_ptr env, int op, PslExpr begin, PslExpr end, PslExpr seq) {
    require(env, begin, SC_SEQUENCE);
    require(env, end, SC_BOOL_EXPR);
    require(env, seq, SC_SEQUENCE);
    return make(SC_FL_PROPERTY,
                new_node(env, op, new_node(env, 380, begin.psl_node, end.psl_node), seq.psl_node));
}

PslExpr psl_expr_make_whilenot(BrannocEnv_ptr env, int op, PslExpr expr, PslExpr seq) {
    require(env, expr, SC_BOOL_EXPR);
    require(env, seq, SC_SEQUENCE);
    return make(SC_FL_PROPERTY, new_node(env, op, expr.psl_node, seq.psl_node));
}

PslExpr psl_expr_make_abort(BrannocEnv_ptr env, PslExpr fl_property, PslExpr cond) {
    require_one_of(env, fl_property, fl_operands, SC_FL_PROPERTY);
    require(env, cond, SC_BOOL_EXPR);
    return make(SC_FL_PROPERTY, new_node(env, 417, fl_property.psl_node, cond.psl_node));
}

PslExpr psl_expr_make_sere(BrannocEnv_ptr env, PslExpr expr) {
    require(env, expr, SC_SEQUENCE);
    return make(SC_SEQUENCE, new_node(env, 273, expr.psl_node, nullptr));
}

PslExpr psl_expr_make_sere_concat(BrannocEnv_ptr env, PslExpr seq1, PslExpr seq2) {
    require(env, seq1, SC_SEQUENCE);
    require(env, seq2, SC_SEQUENCE);
    return make(SC_SEQUENCE, new_node(env, 274, seq1.psl_node, seq2.psl_node));
}

PslExpr psl_expr_make_sere_fusion(BrannocEnv_ptr env, PslExpr seq1, PslExpr seq2) {
    require(env, seq1, SC_SEQUENCE);
    require(env, seq2, SC_SEQUENCE);
    return make(SC_SEQUENCE, new_node(env, 275, seq1.psl_node, seq2.psl_node));
}

// The token is converted before the call, because psl_node_make_sere_compound takes a node
// operator. It becomes the inner node, under a common PSL_OP_SERE_COMPOUND.
PslExpr psl_expr_make_sere_compound_binary_op(BrannocEnv_ptr env, PslExpr seq1, int op,
                                              PslExpr seq2) {
    require(env, seq1, SC_SEQUENCE);
    require(env, seq2, SC_SEQUENCE);
    return make(SC_SEQUENCE, psl_node_make_sere_compound(
                                 node_manager(env), seq1.psl_node,
                                 psl_conv_op(env, PSL_CONV_TOKEN_TO_PSL, op), seq2.psl_node));
}

// Both the repeated sequence and the count may be SC_NONE. `[*]` has neither, `a[*]` has no count,
// and `a[*2..4]` has both, with a range as count.
PslExpr psl_expr_make_repeated_sere(BrannocEnv_ptr env, int op, PslExpr sere, PslExpr count) {
    if (sere.klass != SC_NONE) {
        require(env, sere, SC_SEQUENCE);
    }
    if (count.klass != SC_NONE) {
        require(env, count, SC_NUM_RANGE);
    }
    // The kind of repetition is a node of its own inside the repeat node, so an absent sequence
    // shows as a null left child of that inner node.
    return make(SC_SEQUENCE,
                new_node(env, 277, new_node(env, op, sere.psl_node, nullptr), count.psl_node));
}

PslExpr psl_expr_make_cons(BrannocEnv_ptr env, PslExpr a, PslExpr b) {
    return make(SC_LIST, psl_node_make_cons(node_manager(env), a.psl_node, b.psl_node));
}

// Differs from psl_expr_make_cons in taking the cell from NodeMgr_new_node instead of the
// manager's lookup.
PslExpr psl_expr_make_cons_new(BrannocEnv_ptr env, PslExpr a, PslExpr b) {
    return make(SC_LIST, psl_node_make_cons_new(node_manager(env), a.psl_node, b.psl_node));
}

// A plain concatenation has a null right child; the multiple form below stores its repeat
// expression there.
PslExpr psl_expr_make_concatenation(BrannocEnv_ptr env, PslExpr expr_list) {
    require(env, expr_list, SC_LIST);
    return make(SC_LIST, new_node(env, 279, expr_list.psl_node, nullptr));
}

PslExpr psl_expr_make_multiple_concatenation(BrannocEnv_ptr env, PslExpr expr, PslExpr expr_list) {
    require(env, expr_list, SC_LIST);
    return make(SC_LIST, new_node(env, 279, expr_list.psl_node, expr.psl_node));
}

PslExpr psl_expr_make_obe_unary(BrannocEnv_ptr env, int op, PslExpr expr) {
    require_one_of(env, expr, obe_operands, SC_OBE_PROPERTY);
    return make(SC_OBE_PROPERTY, new_node(env, op, expr.psl_node, nullptr));
}

PslExpr psl_expr_make_obe_binary(BrannocEnv_ptr env, PslExpr left, int op, PslExpr right) {
    require_one_of(env, left, obe_operands, SC_OBE_PROPERTY);
    require_one_of(env, right, obe_operands, SC_OBE_PROPERTY);
    return make(SC_OBE_PROPERTY, new_node(env, op, left.psl_node, right.psl_node));
}

// Layout is PSL_OP_SELECT(word, COLON(left, right)). Both bounds are held to the same five
// classes, although one goes through require and the other through a list.
PslExpr psl_expr_make_bit_selection(BrannocEnv_ptr env, PslExpr word_expr, PslExpr left,
                                    PslExpr right) {
    require_one_of(env, word_expr, word_operands, SC_WORD_EXPR);
    require(env, left, SC_NUM_WORD_EXPR);
    require_one_of(env, right, index_operands, SC_NUM_WORD_EXPR);
    return make(SC_WORD_EXPR, new_node(env, 467, word_expr.psl_node,
                                       new_node(env, 438, left.psl_node, right.psl_node)));
}

// The two sides are tested differently: a Numeric operand is refused on the left and accepted on
// the right. The operator is the same CONCATENATION as for lists, but both children are plain
// expressions and the class is Word.
PslExpr psl_expr_make_word_concatenation(BrannocEnv_ptr env, PslExpr left, PslExpr right) {
    require_one_of(env, left, word_operands, SC_WORD_EXPR);
    require_one_of(env, right, index_operands, SC_NUM_WORD_EXPR);
    return make(SC_WORD_EXPR, new_node(env, 279, left.psl_node, right.psl_node));
}

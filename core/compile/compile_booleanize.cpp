// Booleanisation: the entry points, the memo, the case split and the rules for Boolean and scalar
// operands. The word rules are in compile_booleanize_words.cpp.

#include "core/compile/compile_booleanize.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize_private.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/parser_line.h"
#include "core/utils/range_check.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"

#include <unordered_set>
#include <vector>

namespace {

// Names the hash in the symbol table. Each Booleanizer over the same table gets the same memo, so
// conversions are reused between calls.
const char* const MEMO_KEY = "cbeh";

// CASE and IFTHENELSE share one shape: the left child is a COLON pair of condition and value, the
// right child is what applies when the condition fails.
bool is_conditional(node_ptr expr) {
    return expr != nullptr && (node_get_type(expr) == CASE || node_get_type(expr) == IFTHENELSE);
}

// A condition on the path for as long as a branch is converted.
class OnPath {
public:
    OnPath(std::vector<node_ptr>& path, node_ptr condition) : path_(path) {
        path_.push_back(condition);
    }
    // Runs when an exception leaves the branch as well, so path_ is again what it was before the
    // branch.
    ~OnPath() { path_.pop_back(); }
    // A copy would pop a second time and take away a condition of an outer branch.
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;

private:
    std::vector<node_ptr>& path_;
};

} // namespace

// Services.

Booleanizer::Booleanizer(BddEnc_ptr enc, SymbLayer_ptr det_layer)
    : enc_(enc), det_layer_(det_layer) {
    const DdEncEntryPoints& entries = EntryPoints_dd_enc();
    st_ = ENTRY_POINT(entries, BaseEnc_get_symb_table)((BaseEnc_ptr)enc);
    checker_ = ENTRY_POINT(entries, BaseEnc_get_type_checker)((BaseEnc_ptr)enc);
    // The memo belongs to the symbol table and outlives this object, so it is not freed here. The
    // clearing action is handed over because results that mention a removed symbol must not be
    // found again.
    memo_ = SymbTable_get_handled_hash_ptr(st_, MEMO_KEY, nullptr, nullptr, nullptr, nullptr,
                                           SymbTable_clear_handled_remove_action_hash, nullptr);
    env_ = EnvObject_get_environment(ENV_OBJECT(st_));
    nodes_ = (NodeMgr_ptr)BrannocEnv_get_value(env_, ENV_NODE_MGR);
    exprs_ = (ExprMgr_ptr)BrannocEnv_get_value(env_, ENV_EXPR_MANAGER);
    errors_ = (ErrorMgr_ptr)BrannocEnv_get_value(env_, ENV_ERROR_MANAGER);
    streams_ = (StreamMgr_ptr)BrannocEnv_get_value(env_, ENV_STREAM_MANAGER);
    words_ = (WordNumberMgr_ptr)BrannocEnv_get_value(env_, ENV_WORD_NUMBER_MGR);
}

// Equal type and children give the same node, so pointers can be compared and used as memo keys.
node_ptr Booleanizer::find(int type, node_ptr left, node_ptr right) const {
    return NodeMgr_find_node(nodes_, type, left, right);
}

// The same expression converts differently by context, by current or next state, and by whether
// choices can go to a determinisation layer, so all of these enter the key. The flags are 2 for a
// layer plus 1 for next: with a layer and under next they make 3, without either 0.
node_ptr Booleanizer::memo_key(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr keyed = context != nullptr ? find(CONTEXT, context, expr) : expr;
    int flags = (det_layer_ != nullptr ? 2 : 0) + (in_next ? 1 : 0);
    return find(CONTEXT, keyed, NODE_FROM_INT(flags));
}

SymbType_ptr Booleanizer::type_of(node_ptr expr, node_ptr context) const {
    return TypeChecker_get_expression_type(checker_, expr, context);
}

// An expression without a type counts as not Boolean.
bool Booleanizer::is_boolean(node_ptr expr, node_ptr context) const {
    SymbType_ptr type = type_of(expr, context);
    return type != nullptr && SymbType_is_boolean(type);
}

node_ptr Booleanizer::number(int value) const {
    return ExprMgr_number(exprs_, value);
}

// Does not return. Callers such as convert have neither return nor break after the call and rely
// on that. The "%s" keeps percent signs in the message from being read as formats.
void Booleanizer::input_error(const char* message) const {
    ErrorMgr_rpterr(errors_, "%s", message);
}

// The case split.

node_ptr Booleanizer::recur(node_ptr expr, node_ptr context, bool in_next) const {
    // Lets rules pass on an absent child without testing it first.
    if (expr == nullptr) {
        return nullptr;
    }
    node_ptr key = memo_key(expr, context, in_next);
    node_ptr known = find_assoc(memo_, key);
    if (known != nullptr) {
        return known;
    }
    node_ptr result = convert(expr, context, in_next);
    // A null result is not stored, since a null from find_assoc already means that the key is
    // unknown.
    if (result != nullptr) {
        insert_assoc(memo_, key, result);
    }
    return result;
}

// Picks the rule by operator, for recur to memoise. The rules call recur for their operands, not
// convert, so that shared sub-expressions are converted once. in_next says that the expression is
// read in the next state.
node_ptr Booleanizer::convert(node_ptr expr, node_ptr context, bool in_next) const {
    int type = node_get_type(expr);
    switch (type) {
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case COMPUTE: {
        // The left child of a property pairs a context with the formula; that context replaces the
        // one passed in.
        node_ptr body = car(expr);
        return recur(cdr(body), car(body), in_next);
    }
    case CONTEXT:
        return recur(cdr(expr), car(expr), in_next);
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
        // Constants have the same value in every state, so in_next plays no part.
        return NodeMgr_find_atom(nodes_, expr);
    case EU:
    case AU:
    case MINU:
    case MAXU:
    case CONS:
    case S:
    case U:
    case T:
    case V: {
        node_ptr right = recur(cdr(expr), context, in_next);
        return find(type, recur(car(expr), context, in_next), right);
    }
    case EBU:
    case ABU:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
        // Only the left child is converted. The right one is carried over as it is: a number or a
        // TWODOTS range sent through recur would end in one of the errors below.
        return find(type, recur(car(expr), context, in_next), cdr(expr));
    case ATOM:
    case DOT:
        return name_rule(expr, context, in_next);
    case ARRAY:
        // An array element may be a symbol of its own and is then treated as a name. Otherwise the
        // access is flattened first, and the flattened form needs no context.
        if (ResolveSymbol_is_defined(SymbTable_resolve_symbol(st_, expr, context))) {
            return name_rule(expr, context, in_next);
        }
        return recur(Compile_FlattenSexp(st_, expr, context), nullptr, in_next);
    case CAST_BOOL:
        return recur(Compile_FlattenSexp(st_, expr, context), nullptr, in_next);
    case EQDEF:
        return assignment(expr, context, in_next);
    case CASE:
    case IFTHENELSE:
        return conditional(expr, context, in_next);
    case NOT:
    case UMINUS:
        return unary(expr, context, in_next);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case CONCATENATION:
        return binary(expr, context, in_next);
    case UNION:
    case SETIN:
        return evaluate(expr, context, in_next);
    case NEXT:
        // No NEXT node is built here; the flag travels down and NEXT is put back at the leaves.
        // next(a & b) over Boolean variables becomes next(a) & next(b).
        return recur(car(expr), context, true);
    case BIT: {
        // A BIT is already Boolean, so it needs just its resolved name and, under next, the NEXT
        // around it.
        node_ptr name =
            ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st_, expr, context));
        return in_next ? find(NEXT, name, nullptr) : name;
    }
    case COUNT:
        return recur(Compile_FlattenSexp(st_, expr, context), context, in_next);
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case BIT_SELECTION:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case EXTEND:
    case UWCONST:
    case SWCONST:
    case WRESIZE:
        return word_rule(expr, context, in_next);
    case NUMBER:
    case WSIZEOF:
    case CAST_TOINT:
        // Binary operators over scalars hand their operands to the evaluation unconverted, so a
        // number that comes here is being converted by itself, which is an input error.
        input_error("Number can not be casted to boolean");
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        input_error("Real constant cannot be casted to boolean");
    case TWODOTS:
        input_error("Unexpected TWODOTS node");
    default:
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur: type = %d\n", type);
    }
}

// Names.

node_ptr Booleanizer::name_rule(node_ptr expr, node_ptr context, bool in_next) const {
    // Parameters and DEFINEs are replaced by what they stand for until variables are reached.
    // in_next goes along: with d := a & b, next(d) becomes next(a) & next(b). The bodies are
    // fetched in flattened form.
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st_, expr, context);
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    if (ResolveSymbol_is_parameter(resolved)) {
        return recur(SymbTable_get_flatten_actual_parameter(st_, name), context, in_next);
    }
    if (ResolveSymbol_is_define(resolved)) {
        node_ptr body = SymbTable_get_define_flatten_body(st_, name);
        if (body == nullptr) {
            ErrorMgr_error_undefined(errors_, name);
        }
        return recur(body, context, in_next);
    }
    if (ResolveSymbol_is_var(resolved)) {
        SymbType_ptr type = SymbTable_get_var_type(st_, name);
        if (SymbType_is_boolean(type)) {
            // A Boolean variable is its own Boolean form.
            return in_next ? find(NEXT, name, nullptr) : name;
        }
        if (SymbType_is_word(type)) {
            return word_variable(name, in_next);
        }
        // A range or enumeration variable has no single Boolean value. It can be converted only as
        // part of a larger expression, such as x = 3, that is evaluated whole.
        input_error("Unexpected non boolean variable");
    }
    StreamMgr_nprint_error(streams_, (MasterPrinter_ptr)BrannocEnv_get_value(env_, ENV_SEXP_PRINTER),
                           "%N", expr);
    input_error("Unexpected data structure");
}

// Assignments x := e, init(x) := e, next(x) := e.

node_ptr Booleanizer::assignment(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr left = car(expr);
    node_ptr right = cdr(expr);
    SymbType_ptr left_type = type_of(left, context);
    SymbType_ptr right_type = type_of(right, context);
    int left_kind = node_get_type(left);
    bool wrapped = left_kind == NEXT || left_kind == SMALLINIT;
    // init(x) and next(x) are not symbols, so the wrapper is taken off before the name is
    // resolved.
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st_, wrapped ? car(left) : left, context);
    if (!ResolveSymbol_is_var(resolved)) {
        input_error("Unexpected data structure, variable was expected");
    }
    node_ptr var = ResolveSymbol_get_resolved_name(resolved);
    bool right_boolean = right_type != nullptr && SymbType_is_boolean(right_type);
    // A set of integers is accepted on the right of a Boolean target because it can stand for a
    // choice between truth values.
    if (left_type != nullptr && SymbType_is_boolean(left_type) &&
        (right_boolean ||
         (right_type != nullptr && SymbType_get_tag(right_type) == SYMB_TYPE_SET_INT))) {
        // Turning a choice into a Boolean expression needs the layer to hold the variables that
        // make the choice, hence the stop when there is none.
        if (det_layer_ == nullptr && !right_boolean) {
            StreamMgr_print_error(streams_, "Attempting to booleanize the formula: '");
            print_node((MasterPrinter_ptr)BrannocEnv_get_value(env_, ENV_WFF_PRINTER),
                       StreamMgr_get_error_stream(streams_), expr);
            StreamMgr_print_error(streams_, "'");
            ErrorMgr_internal_error(
                errors_, "Unexpected non-deterministic formula: determinization layer not specified");
        }
        // next(x) := e becomes next(x) <-> e, while x := e and init(x) := e both become x <-> e.
        // in_next reaches only the right side, as the left is built here.
        node_ptr lhs = left_kind == NEXT ? find(NEXT, var, nullptr) : var;
        return ExprMgr_iff(exprs_, lhs, recur(right, context, in_next));
    }
    // SMALLINIT has no rule in convert, so it is dropped, while NEXT stays on the target. The call
    // goes straight to binary: through recur, the EQDEF would come back to this method without
    // end.
    node_ptr target = left_kind == SMALLINIT ? car(left) : left;
    return binary(find(EQDEF, target, right), context, in_next);
}

// NOT and UMINUS.

node_ptr Booleanizer::unary(node_ptr expr, node_ptr context, bool in_next) const {
    SymbType_ptr type = type_of(car(expr), context);
    // The type chooses between the word and the Boolean rules, so an ill-typed operand cannot go
    // further.
    if (type == nullptr || SymbType_is_error(type)) {
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur_unary: operand has invalid type");
    }
    if (SymbType_is_word(type)) {
        return word_unary(expr, context, in_next);
    }
    node_ptr operand = recur(car(expr), context, in_next);
    if (node_get_type(expr) == NOT) {
        return ExprMgr_not(exprs_, operand);
    }
    return find(UMINUS, operand, nullptr);
}

// Binary operators.

node_ptr Booleanizer::binary(node_ptr expr, node_ptr context, bool in_next) const {
    // The operand types choose the rules, in this order: one word operand is enough for the word
    // rules, two Booleans take the Boolean rules, and the rest, including a Boolean mixed with an
    // integer, goes to the scalar rules.
    SymbType_ptr left = type_of(car(expr), context);
    SymbType_ptr right = type_of(cdr(expr), context);
    if (left == nullptr || right == nullptr || SymbType_is_error(left) ||
        SymbType_is_error(right)) {
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur_binary: operands have invalid types");
    }
    if (SymbType_is_word(left) || SymbType_is_word(right)) {
        return word_binary(expr, context, in_next, left, right);
    }
    if (SymbType_is_boolean(left) && SymbType_is_boolean(right)) {
        return boolean_binary(expr, context, in_next);
    }
    return scalar_binary(expr, context, in_next);
}

node_ptr Booleanizer::boolean_binary(node_ptr expr, node_ptr context, bool in_next) const {
    int type = node_get_type(expr);
    switch (type) {
    case IMPLIES:
    case AND:
    case OR: {
        // The left side goes first because it may settle the result: FALSE -> e is TRUE, FALSE & e
        // is FALSE, TRUE | e is TRUE. The right side is then never converted, so it cannot raise
        // errors or warnings either.
        node_ptr left = recur(car(expr), context, in_next);
        if (type == IMPLIES && ExprMgr_is_false(exprs_, left)) {
            return ExprMgr_true(exprs_);
        }
        if ((type == AND && ExprMgr_is_false(exprs_, left)) ||
            (type == OR && ExprMgr_is_true(exprs_, left))) {
            return left;
        }
        node_ptr right = recur(cdr(expr), context, in_next);
        if (type == IMPLIES) {
            return ExprMgr_implies(exprs_, left, right);
        }
        return type == AND ? ExprMgr_and(exprs_, left, right) : ExprMgr_or(exprs_, left, right);
    }
    case CONCATENATION:
        // Each Boolean is first made a one-bit word. The new node then has word operands and
        // reaches the word rules through recur.
        return recur(find(CONCATENATION, find(CAST_WORD1, car(expr), nullptr),
                          find(CAST_WORD1, cdr(expr), nullptr)),
                     context, in_next);
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
        // Arithmetic yields an integer even over Booleans, so there is no connective to build and
        // the expression is evaluated.
        return evaluate(expr, context, in_next);
    default:
        break;
    }
    node_ptr right = recur(cdr(expr), context, in_next);
    node_ptr left = recur(car(expr), context, in_next);
    switch (type) {
    case EQDEF:
    case IFF:
    case EQUAL:
        return ExprMgr_iff(exprs_, left, right);
    case NOTEQUAL:
        return ExprMgr_not(exprs_, ExprMgr_iff(exprs_, left, right));
    case XOR:
        return ExprMgr_xor(exprs_, left, right);
    case XNOR:
        return ExprMgr_xnor(exprs_, left, right);
    // The order is FALSE < TRUE. So a < b holds only for a = FALSE, b = TRUE, which is !a & b, and
    // a <= b fails only for a = TRUE, b = FALSE, which is !a | b. GT and GE mirror these.
    case LT:
        return ExprMgr_and(exprs_, ExprMgr_not(exprs_, left), right);
    case GT:
        return ExprMgr_and(exprs_, left, ExprMgr_not(exprs_, right));
    case LE:
        return ExprMgr_or(exprs_, ExprMgr_not(exprs_, left), right);
    case GE:
        return ExprMgr_or(exprs_, left, ExprMgr_not(exprs_, right));
    default:
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur_binary: type = %d\n", type);
    }
}

node_ptr Booleanizer::scalar_binary(node_ptr expr, node_ptr context, bool in_next) const {
    switch (node_get_type(expr)) {
    case EQDEF:
    case EQUAL:
        return lift_equality(expr, context, in_next);
    case NOTEQUAL:
        // Rewritten as a negated equality, so that conditional sides are lifted in one place and
        // the memo entry of a = b is shared with a != b.
        return recur(find(NOT, find(EQUAL, car(expr), cdr(expr)), nullptr), context, in_next);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case CONCATENATION:
        ErrorMgr_internal_error(errors_,
                                "Only booleans can have above operators,but here are scalars");
    default:
        // Comparisons by order and arithmetic are evaluated whole, with their operands
        // unconverted.
        return evaluate(expr, context, in_next);
    }
}

// An equality with a conditional side is pushed into the branches, so that each branch compares
// plain values.
node_ptr Booleanizer::lift_equality(node_ptr expr, node_ptr context, bool in_next) const {
    int op = node_get_type(expr);
    // Following DEFINE chains exposes a conditional hidden behind a name. Without it, x = d with d
    // defined as a case would be evaluated in one piece.
    node_ptr left = CompileFlatten_resolve_define_chains(st_, car(expr), context);
    node_ptr right = CompileFlatten_resolve_define_chains(st_, cdr(expr), context);
    // With conditionals on both sides the right one is lifted first. The left one follows when the
    // new equalities come back here through recur.
    bool lift_right = is_conditional(right);
    if (!lift_right && !is_conditional(left)) {
        return evaluate_in_warning_mode(expr, context, in_next);
    }
    std::vector<node_ptr> branches;
    node_ptr rest = lift_right ? right : left;
    // For x = case c : 1; d : 2; else 3, the loop collects c : x = 1 and d : x = 2 and stops with
    // rest at 3, which becomes x = 3 below.
    for (; is_conditional(rest); rest = cdr(rest)) {
        node_ptr value = cdr(car(rest));
        node_ptr compared = lift_right ? find(op, left, value) : find(op, value, right);
        branches.push_back(find(COLON, car(car(rest)), compared));
    }
    // A FAILURE at the end marks that no condition held. It is not a value to compare, so it stays
    // the end of the new chain.
    node_ptr chain = node_is_failure(rest) ? rest
                     : lift_right          ? find(op, left, rest)
                                           : find(op, rest, right);
    // Built from the last branch to the first, which keeps the conditions in their original order;
    // an earlier condition must still win over a later one.
    for (auto branch = branches.rbegin(); branch != branches.rend(); ++branch) {
        chain = find(CASE, *branch, chain);
    }
    // The context is null because both sides were resolved in their context above.
    return recur(chain, nullptr, in_next);
}

// Conditionals that are not words.

node_ptr Booleanizer::conditional(node_ptr expr, node_ptr context, bool in_next) const {
    SymbType_ptr type = type_of(expr, context);
    if (type != nullptr && SymbType_is_word(type)) {
        return word_conditional(expr, context, in_next);
    }
    node_ptr condition = recur(car(car(expr)), context, in_next);
    // With a constant condition only the branch that applies is converted, so the other one causes
    // no errors or range warnings.
    if (ExprMgr_is_true(exprs_, condition)) {
        return recur(cdr(car(expr)), context, in_next);
    }
    if (ExprMgr_is_false(exprs_, condition)) {
        return recur(cdr(expr), context, in_next);
    }
    // The path keeps the condition as read, not its converted form, because it goes into an
    // expression for the evaluation. It carries its own context, and NEXT where needed, as it may
    // be used later under another context.
    node_ptr read = find(CONTEXT, context, car(car(expr)));
    if (in_next) {
        read = find(NEXT, read, nullptr);
    }
    node_ptr rest;
    {
        // The scope ends before the value is converted, so the path never holds the condition and
        // its negation at once. In case c : e1; d : e2; else e3, e2 is converted under !c and d,
        // and e3 under !c and !d.
        OnPath otherwise(path_, ExprMgr_not(exprs_, read));
        rest = recur(cdr(expr), context, in_next);
    }
    node_ptr value;
    {
        OnPath then(path_, read);
        value = recur(cdr(car(expr)), context, in_next);
    }
    return ExprMgr_ite(exprs_, condition, value, rest, st_);
}

// The evaluation path: the BDD encoding evaluates the scalar sub-expression and reads it back.

node_ptr Booleanizer::evaluate(node_ptr expr, node_ptr context, bool in_next) const {
    const DdEncEntryPoints& entries = EntryPoints_dd_enc();
    // The whole expression goes under NEXT here, since the evaluation knows nothing of the in_next
    // flag.
    node_ptr node = in_next ? find(NEXT, expr, nullptr) : expr;
    // Set from the current line so that the caller's line returns at the end, although it is
    // changed below.
    ParserLineScope line(EntryPoints_get_yylineno());
    add_ptr add = ENTRY_POINT(entries, BddEnc_expr_to_add)(enc_, node, context);
    // Messages raised while the diagram is read back then refer to the line of this expression.
    EntryPoints_set_yylineno(node_get_lineno(node));
    auto dd = (DDMgr_ptr)BrannocEnv_get_value(env_, ENV_DD_MGR);
    node_ptr result = nullptr;
    try {
        result = ENTRY_POINT(entries, BddEnc_add_to_expr)(enc_, add, det_layer_);
    } catch (...) {
        // The diagram is a counted reference held by this method, so it has to be released on the
        // failing way out too.
        ENTRY_POINT(entries, add_free)(dd, add);
        throw;
    }
    ENTRY_POINT(entries, add_free)(dd, add);
    return result;
}

// Values outside a variable's range are warnings here, not errors. An assignment under
// conditions is warned of only for the values it takes where they hold; its evaluation itself
// checks nothing.
node_ptr Booleanizer::evaluate_in_warning_mode(node_ptr expr, node_ptr context,
                                               bool in_next) const {
    // Only assignments depend on the path. Other equalities, and assignments outside any
    // conditional, are evaluated with the checks left as they are.
    bool conditioned = node_get_type(expr) == EQDEF && !path_.empty();
    Utils_set_mode_for_range_check(env_, false);
    ErrorMgr_new_long_jmp(errors_);
    try {
        // With x and y in 0..3, x := (y < 3 ? y + 1 : 0) leads here with x := y + 1 and y < 3 on
        // the path. The value 4 arises only at y = 3, where the path does not hold, so it deserves
        // no warning.
        if (conditioned && !in_next && Utils_range_check_enabled(env_)) {
            check_range_on_path(expr, context);
        }
        // The plain assignment would be judged for all values, including those the path excludes,
        // so its own checks are off when it is conditioned.
        RangeChecksOff unchecked(env_, conditioned);
        node_ptr result = evaluate(expr, context, in_next);
        // Both the handler and the mode set above must be undone before returning, or later errors
        // and range checks would meet the wrong state.
        ErrorMgr_cancel_long_jmp(errors_);
        Utils_set_mode_for_range_check(env_, true);
        return result;
    } catch (const BrannocError&) {
        // The mode is restored before the error is raised again, as nothing after that call runs.
        // The null message adds no text of its own.
        Utils_set_mode_for_range_check(env_, true);
        ErrorMgr_rpterr(errors_, nullptr);
    }
}

// The assignment of (path ? value : the variable itself), whose values out of range are those of
// the value on the path; the diagram is dropped.
void Booleanizer::check_range_on_path(node_ptr assignment, node_ptr context) const {
    node_ptr holds = ExprMgr_true(exprs_);
    for (node_ptr condition : path_) {
        holds = ExprMgr_and(exprs_, holds, condition);
    }
    // A path that is plainly false is never taken, so no value on it can be out of range.
    if (ExprMgr_is_false(exprs_, holds)) {
        return;
    }
    node_ptr target = car(assignment);
    // Where the path does not hold, the target is assigned its own value, which lies in its range.
    // What is left to warn of comes from the assigned value on the path.
    node_ptr guarded = find(IFTHENELSE, find(COLON, holds, cdr(assignment)), target);
    const DdEncEntryPoints& entries = EntryPoints_dd_enc();
    ParserLineScope line(EntryPoints_get_yylineno());
    // Evaluated for its range checks alone, so this must run before the caller turns them off.
    add_ptr add =
        ENTRY_POINT(entries, BddEnc_expr_to_add)(enc_, find(EQDEF, target, guarded), context);
    ENTRY_POINT(entries, add_free)((DDMgr_ptr)BrannocEnv_get_value(env_, ENV_DD_MGR), add);
}

// Conjunctions.

node_ptr Booleanizer::recur_list(node_ptr expr) const {
    // A NEXT around the whole list applies to each element, so it is taken off once and passed on
    // as the flag.
    bool in_next = false;
    if (expr != nullptr && node_get_type(expr) == NEXT) {
        in_next = true;
        expr = car(expr);
    }
    if (expr == nullptr) {
        return nullptr;
    }
    auto is_list = [](node_ptr node) {
        return node != nullptr && (node_get_type(node) == AND || node_get_type(node) == CONS);
    };
    if (!is_list(expr)) {
        return recur(expr, nullptr, in_next);
    }
    // The list is followed along its right children in a loop, so its length does not deepen the
    // recursion here.
    std::vector<node_ptr> elements;
    node_ptr tail = expr;
    while (is_list(tail)) {
        elements.push_back(car(tail));
        tail = cdr(tail);
    }
    // The tail is the last conjunct of an AND chain, or null for a CONS list that ends in null.
    node_ptr result = recur(tail, nullptr, in_next);
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        // Once the result is false the elements before it cannot change it. In a & (b & FALSE) the
        // tail already decides, and neither a nor b is converted.
        if (result != nullptr && ExprMgr_is_false(exprs_, result)) {
            break;
        }
        // For a list that ends in null, result is still null at the first element, hence the
        // variant of the conjunction that accepts null.
        result = ExprMgr_and_nil(exprs_, recur(*element, nullptr, in_next), result);
    }
    return result;
}

// Entry points.

node_ptr Compile_expr2bexpr(BddEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    ParserLineScope line(node_get_lineno(expr));
    Booleanizer booleanizer(enc, det_layer);
    SymbTable_ptr st = booleanizer.symb_table();
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(st)),
                                                      ENV_OPTS_HANDLER);
    // Normalising first moves conditionals out of the comparisons, so that the conversion meets
    // relations between plain terms. It also expands DEFINEs.
    if (opt_boolconv_uses_prednorm(opts)) {
        PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(st);
        try {
            expr = PredicateNormaliser_normalise_expr(normaliser, expr);
        } catch (...) {
            // The normaliser is destroyed on both ways out; its memo stays with the symbol table.
            PredicateNormaliser_destroy(normaliser);
            throw;
        }
        PredicateNormaliser_destroy(normaliser);
        if (expr == nullptr) {
            return nullptr;
        }
    }
    return booleanizer.recur(expr, nullptr, false);
}

// For deterministic expressions: with no layer, assigning a set to a Boolean variable ends in an
// internal error. Predicate normalisation is not applied here, whatever the option says.
node_ptr Compile_detexpr2bexpr(BddEnc_ptr enc, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    ParserLineScope line(node_get_lineno(expr));
    return Booleanizer(enc, nullptr).recur(expr, nullptr, false);
}

// Unlike Compile_detexpr2bexpr, takes AND and CONS lists apart, joins the elements by conjunction
// and stops early at a false one.
node_ptr Compile_detexpr2bexpr_list(BddEnc_ptr enc, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    ParserLineScope line(node_get_lineno(expr));
    return Booleanizer(enc, nullptr).recur_list(expr);
}

// The booleanisable test.

namespace {

// Both answers are non-null, because a null from find_assoc has to mean that nothing is known yet.
const node_ptr BOOLEANIZABLE = NODE_FROM_INT(2);
const node_ptr NOT_BOOLEANIZABLE = NODE_FROM_INT(1);

// Walks an expression and the bodies behind its names, and fails as soon as one part has no finite
// Boolean encoding. No conversion is done.
struct BooleanizableTest {
    SymbTable_ptr st;
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    bool words_unbooleanizable;
    hash_ptr memo;
    // DEFINEs and parameters whose bodies are being examined.
    std::unordered_set<node_ptr> open;

    bool variable(node_ptr name) const {
        SymbType_ptr type = SymbTable_get_var_type(st, name);
        if (SymbType_is_infinite_precision(type) || SymbType_is_string(type) ||
            SymbType_is_intarray(type) || SymbType_is_wordarray(type)) {
            return false;
        }
        if (SymbType_is_word(type)) {
            // Words are finite, so they pass unless the caller wants them treated as terms that
            // cannot be made Boolean.
            return !words_unbooleanizable;
        }
        return true;
    }

    bool body(node_ptr name, node_ptr expr, node_ptr context) {
        // A name met again while its own body is open is defined through itself: with d := e and e
        // := d, the second visit to d is reported. The memo cannot hide this, as an answer is
        // stored only after the body is done.
        if (!open.insert(name).second) {
            ErrorMgr_error_circular(errors, name);
        }
        bool result = test(expr, context);
        // Closed again so that a later use of the same name, as in d & d, is not taken for a
        // cycle.
        open.erase(name);
        return result;
    }

    bool symbol(node_ptr expr, node_ptr context) {
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        if (ResolveSymbol_is_var(resolved)) {
            return variable(name);
        }
        if (ResolveSymbol_is_define(resolved)) {
            // Bodies are examined unflattened, so each needs the context it was written in, not
            // the context of the use.
            return body(name, SymbTable_get_define_body(st, name),
                        SymbTable_get_define_context(st, name));
        }
        if (ResolveSymbol_is_array_def(resolved)) {
            return body(name, SymbTable_get_array_define_body(st, name),
                        SymbTable_get_array_define_context(st, name));
        }
        if (ResolveSymbol_is_parameter(resolved)) {
            return body(name, SymbTable_get_actual_parameter(st, name),
                        SymbTable_get_actual_parameter_context(st, name));
        }
        if (ResolveSymbol_is_function(resolved) || ResolveSymbol_is_array(resolved)) {
            return false;
        }
        if (ResolveSymbol_is_constant(resolved)) {
            SymbType_ptr type =
                TypeChecker_get_expression_type(SymbTable_get_type_checker(st), name, nullptr);
            // Among constants only the real ones are refused; one without a type is accepted.
            return type == nullptr || !SymbType_is_real(type);
        }
        ErrorMgr_rpterr(errors, "Unexpected symbol in Compile_is_expr_booleanizable.");
    }

    bool compute(node_ptr expr, node_ptr context) {
        switch (node_get_type(expr)) {
        case CONTEXT:
            // The context stored in the node replaces the current one.
            return cdr(expr) == nullptr || test(cdr(expr), car(expr));
        case FAILURE:
        case FALSE:
        case TRUE:
        case NUMBER:
        case BIT:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
            return true;
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
        case NFUNCTION:
        case WORDARRAY_TYPE:
        case INTARRAY_TYPE:
            return false;
        case ATOM:
        case DOT:
        case ARRAY:
            return symbol(expr, context);
        default:
            // An operator is as good as its operands, and the first failing one settles it: x +
            // 1.5 > 0 fails at the real constant 1.5.
            return test(car(expr), context) && test(cdr(expr), context);
        }
    }

    bool test(node_ptr expr, node_ptr context) {
        // An absent child must not count against its operator; otherwise each unary node would
        // fail.
        if (expr == nullptr) {
            return true;
        }
        node_ptr key = NodeMgr_find_node(nodes, CONTEXT, context, expr);
        node_ptr known = find_assoc(memo, key);
        if (known != nullptr) {
            return known == BOOLEANIZABLE;
        }
        bool result = compute(expr, context);
        insert_assoc(memo, key, result ? BOOLEANIZABLE : NOT_BOOLEANIZABLE);
        return result;
    }
};

} // namespace

// A cache given by the caller is filled and stays the caller's. Its keys do not include
// words_unbooleanizable, so one cache must be used with one setting of it.
bool Compile_is_expr_booleanizable(SymbTable_ptr symb_table, node_ptr expr,
                                   bool words_unbooleanizable, hash_ptr cache) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    hash_ptr memo = cache != nullptr ? cache : new_assoc();
    BooleanizableTest test{symb_table,
                           (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
                           (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                           words_unbooleanizable,
                           memo,
                           {}};
    bool result = false;
    try {
        result = test.test(expr, nullptr);
    } catch (...) {
        // Only a memo created here is freed, also when a circular definition or an unexpected
        // symbol raises an error.
        if (cache == nullptr) {
            free_assoc(memo);
        }
        throw;
    }
    if (cache == nullptr) {
        free_assoc(memo);
    }
    return result;
}

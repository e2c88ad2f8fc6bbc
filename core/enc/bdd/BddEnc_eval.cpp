// The BDD encoding's evaluation of expressions into ADD arrays, and the conversion of ADDs back
// into expressions.

#include "core/enc/bdd/BddEnc_private.h"

#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/range_check.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/const_ops.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"
#include "quarl/st.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

// ADDs tested for FAILURE leaves that the encoding remembers at most; past this the set is
// emptied, so that it never holds the diagrams of every expression ever converted.
const int MAX_LEAF_TESTED_ADDS = 512;

// The scanner's line set to an expression's line while it is evaluated.
// Evaluation recurses along the expression; deeper nesting than this would overflow the stack, so
// it is refused as an error.
constexpr int max_eval_depth = 5000;

// Counts one level of evaluation for as long as it lives. bdd_enc_eval and eval_encoding both open
// one, because those two functions carry the recursion. The limit is tested before the count goes
// up, so a refused level is not counted and the destructor has nothing to undo. With a depth of
// 4999 on entry the level is granted and the count becomes 5000; the next one is refused.
class DepthScope {
public:
    explicit DepthScope(BddEnc_ptr enc) : enc_(enc) {
        StackGuard_check(EnvObject_get_environment(ENV_OBJECT(enc_)));
        if (enc_->eval_depth >= max_eval_depth) {
            ErrorMgr_rpterr(bdd_enc_errors(enc_),
                            "expression nested more than %d levels deep, too deep to encode\n",
                            max_eval_depth);
        }
        ++enc_->eval_depth;
    }
    ~DepthScope() { --enc_->eval_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    BddEnc_ptr enc_;
};

// Sets the line used in messages to that of the expression in hand and puts the former one back on
// exit. Without the restore, an error found in a parent after its operand was evaluated would be
// reported at the operand's line.
class LineScope {
public:
    explicit LineScope(node_ptr expr) : saved_(EntryPoints_get_yylineno()) {
        EntryPoints_set_yylineno(node_get_lineno(expr));
    }
    ~LineScope() { EntryPoints_set_yylineno(saved_); }
    LineScope(const LineScope&) = delete;
    LineScope& operator=(const LineScope&) = delete;

private:
    int saved_;
};

// A name on the error manager's stack of definitions being evaluated. An error report prints
// and empties the stack; otherwise the name is popped on every way out.
class AtomScope {
public:
    AtomScope(ErrorMgr_ptr errors, node_ptr name) : errors_(errors), name_(name) {
        ErrorMgr_io_atom_push(errors_, name_);
    }
    ~AtomScope() {
        // The test guards against two states left by an error report: an emptied stack, from which
        // nothing may be popped, and a head that is some other name, which belongs to another
        // scope.
        if (!ErrorMgr_io_atom_is_empty(errors_) && ErrorMgr_io_atom_head(errors_) == name_) {
            ErrorMgr_io_atom_pop(errors_);
        }
    }
    AtomScope(const AtomScope&) = delete;
    AtomScope& operator=(const AtomScope&) = delete;

private:
    ErrorMgr_ptr errors_;
    node_ptr name_;
};

// The in-progress mark of a symbol: stored on entry, gone on every way out (replaced by the
// result when caching is on).
class MarkScope {
public:
    MarkScope(BddEncCache_ptr cache, node_ptr name) : cache_(cache), name_(name) {
        BddEncCache_set_evaluation(cache_, name_, BDD_ENC_EVALUATING_MARK);
    }
    // Removes the entry only while it is still the mark, so a result stored meanwhile survives. In
    // BddEnc_get_symbol_add the scope closes before the result is stored, and if an exception
    // passes through, the name is left unmarked and can be evaluated again without a false report
    // of a circular definition.
    ~MarkScope() {
        if (BddEncCache_is_evaluating(cache_, name_)) {
            BddEncCache_remove_evaluation(cache_, name_);
        }
    }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;

private:
    BddEncCache_ptr cache_;
    node_ptr name_;
};

// enforce_constant set for a scope and restored on every way out.
class EnforceConstantScope {
public:
    // The former value is saved instead of assuming false, so that one constant evaluation inside
    // another, such as a range bound met under BddEnc_eval_constant, leaves the outer requirement
    // in force. restore may be called early; the destructor then writes the same value once more.
    explicit EnforceConstantScope(BddEnc_ptr enc) : enc_(enc), saved_(enc->enforce_constant) {
        enc_->enforce_constant = true;
    }
    ~EnforceConstantScope() { restore(); }
    void restore() { enc_->enforce_constant = saved_; }
    EnforceConstantScope(const EnforceConstantScope&) = delete;
    EnforceConstantScope& operator=(const EnforceConstantScope&) = delete;

private:
    BddEnc_ptr enc_;
    bool saved_;
};

BrannocEnv_ptr dd_environment_of(DDMgr_ptr dd) {
    return EnvObject_get_environment(ENV_OBJECT(dd));
}

void check_failure_leaf(DDMgr_ptr dd, node_ptr leaf) {
    Utils_failure_node_check(dd_environment_of(dd), leaf);
}

void check_range_leaf(DDMgr_ptr dd, node_ptr leaf) {
    Utils_range_check(dd_environment_of(dd), leaf);
}

AddArray_ptr single(add_ptr add) {
    return AddArray_from_add(add);
}

void set_the_node(BddEnc_ptr self, node_ptr expr) {
    ErrorMgr_set_the_node(bdd_enc_errors(self), expr);
}

// The type decides between word and scalar operators, so a null or error type is reported as an
// internal error here. Letting it through would make is_word answer for an expression that has no
// usable type.
SymbType_ptr checked_type(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    SymbType_ptr type = TypeChecker_get_expression_type(self->type_checker, expr, context);
    if (type == nullptr || SymbType_is_error(type)) {
        ErrorMgr_internal_error(bdd_enc_errors(self),
                                "bdd_enc_is_bit_vector: invalid or empty type");
    }
    return type;
}

bool is_word(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    return SymbType_is_word(checked_type(self, expr, context));
}

bool is_signed_word(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    return SymbType_is_signed_word(checked_type(self, expr, context));
}

// The shape shared by the word operators on two arrays. It lets eval_recur pick the signed or
// unsigned variant as a plain function pointer and leave the evaluation of the operands to
// word_binary.
typedef AddArray_ptr (*WordBinary)(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);

AddArray_ptr eval_recur(BddEnc_ptr self, node_ptr expr, node_ptr context);

// Evaluates both operands under the same context and passes them to op, which builds a new array.
// The two holders still own the operand arrays and free them on return, also when the second
// evaluation or op itself raises an error.
AddArray_ptr word_binary(BddEnc_ptr self, node_ptr expr, node_ptr context, WordBinary op) {
    BddEncArrayHeld left(self->dd, bdd_enc_eval(self, car(expr), context));
    BddEncArrayHeld right(self->dd, bdd_enc_eval(self, cdr(expr), context));
    // Set after the operands are evaluated, since their evaluation may have made one of their own
    // nodes the current one. An error raised in op then names this expression.
    set_the_node(self, expr);
    return op(self->dd, left.get(), right.get());
}

// The leaf operator applied element by element, the left array's elements replaced.
AddArray_ptr leafwise(BddEnc_ptr self, node_ptr expr, node_ptr context, AddLeafOperator op) {
    DDMgr_ptr dd = self->dd;
    BddEncArrayHeld left(dd, bdd_enc_eval(self, car(expr), context));
    BddEncArrayHeld right(dd, bdd_enc_eval(self, cdr(expr), context));
    set_the_node(self, expr);
    // Equality, disequality and inclusion tell leaves apart by their elements.
    bool by_identity = op == node_equal || op == node_not_equal || op == node_setin;
    // The result is the left operand's own array, still owned by its holder until take. The right
    // array is read at the same indices, so it must have at least as many elements as the left.
    AddArray_ptr result = left.get();
    for (int i = 0; i < AddArray_get_size(result); ++i) {
        add_ptr f = AddArray_get_n(result, i);
        add_ptr g = AddArray_get_n(right.get(), i);
        add_ptr value = by_identity ? add_apply_apart(dd, op, f, g) : add_apply(dd, op, f, g);
        // The old element is an input of the operation, so it is released only once the new value
        // exists. Releasing it earlier could free the diagram while it is being read.
        add_free(dd, AddArray_get_n(result, i));
        AddArray_set_n(result, i, value);
    }
    return left.take();
}

// An exact rational, the denominator positive; the parts stay below 2^62 in magnitude.
struct Rational {
    __int128 num;
    __int128 den;
};

// Keeping both parts below 2^62 leaves room for one step of exact arithmetic in 128 bits: a
// product stays below 2^124 and the sum of two products below 2^125. Results are reduced and
// tested again before they are used in a further step.
constexpr __int128 rational_bound = (__int128)1 << 62;

// Brings a fraction to its one canonical form: positive denominator and no common factor, so that
// equal values have equal parts. For 6/-4 the signs flip to -6/4, the greatest common divisor is 2
// and the result is -3/2. Zero over 5 has divisor 5 and becomes 0/1. A zero denominator or a part
// out of bounds gives false and leaves out untouched.
bool normalised(__int128 num, __int128 den, Rational& out) {
    if (den == 0) {
        return false;
    }
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 a = num < 0 ? -num : num;
    __int128 b = den;
    while (b != 0) {
        __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    // The bound is tested after the reduction, so large parts with a common factor are still
    // accepted: 10^20 over 10^19 passes as 10/1.
    if (num >= rational_bound || num <= -rational_bound || den >= rational_bound) {
        return false;
    }
    out = Rational{num, den};
    return true;
}

// The value of a fraction constant "f'p/q" (the sign is a UMINUS above it).
bool fraction_value(node_ptr expr, Rational& out) {
    const char* text = UStringMgr_get_string_text((string_ptr)car(expr));
    if (text == nullptr || text[0] != 'f' || text[1] != '\'') {
        return false;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure. One reset serves both calls, because a failure of the first returns before
    // the second.
    errno = 0;
    long long num = std::strtoll(text + 2, &end, 10);
    if (errno != 0 || end == text + 2 || *end != '/') {
        return false;
    }
    const char* den_text = end + 1;
    long long den = std::strtoll(den_text, &end, 10);
    if (errno != 0 || end == den_text || *end != '\0') {
        return false;
    }
    return normalised(num, den, out);
}

// The value of a decimal constant, with or without an exponent ("0.25", "1.5E-3", "1e5"); the
// zeros that end its fraction count for nothing.
bool decimal_value(const char* text, Rational& out) {
    __int128 digits = 0;
    int scale = 0; // the value is digits / 10^scale
    int pending_zeros = 0;
    bool in_fraction = false;
    const char* p = text;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            in_fraction = true;
            continue;
        }
        if (*p < '0' || *p > '9') {
            return false;
        }
        // A zero in the fraction is held back until a later nonzero digit shows that it matters.
        // In "1.05" the 5 first brings in the zero, giving 10 with scale 1, and then makes 105
        // with scale 2. In "0.250" the last zero is never brought in, so a long tail of zeros
        // cannot push the digits over the bound.
        if (in_fraction && *p == '0') {
            ++pending_zeros;
            continue;
        }
        for (; pending_zeros > 0; --pending_zeros, ++scale) {
            if (digits >= rational_bound) {
                return false;
            }
            digits *= 10;
        }
        // Tested before the multiplication: digits below 2^62 can take one more decimal place
        // without overflowing 128 bits. A value that ends above the bound is left for normalised
        // to judge after reduction.
        if (digits >= rational_bound) {
            return false;
        }
        digits = digits * 10 + (*p - '0');
        scale += in_fraction ? 1 : 0;
    }
    if (*p != '\0') {
        char* end = nullptr;
        errno = 0;
        const long exponent = std::strtol(p + 1, &end, 10);
        // An exponent without digits, as in "1e", leaves end at its start and is refused. The
        // limit of 40 either way also keeps the cast to int exact and the scaling loops short.
        if (errno != 0 || end == p + 1 || *end != '\0' || exponent > 40 || exponent < -40) {
            return false;
        }
        scale -= (int)exponent;
    }
    __int128 den = 1;
    // Multiplies until the scale is used up or the denominator passes the bound. Since 10^18 is
    // below 2^62 and 10^19 above it, a scale of 19 still completes and may reduce to a small
    // fraction, while a scale of 20 stops with 1 left over and fails in the return below.
    for (; scale > 0 && den < rational_bound; --scale) {
        den *= 10;
    }
    // A negative scale moves the digits up instead: "1e5" has digits 1 and scale -5 and ends as
    // 100000. Zero digits skip the loop, as multiplying would not change them, and the return
    // accepts them whatever scale remains.
    for (; scale < 0 && digits != 0 && digits < rational_bound; ++scale) {
        digits *= 10;
    }
    return (scale == 0 || digits == 0) && normalised(digits, den, out);
}

// The value of a real constant of any of the three kinds.
bool real_value(node_ptr expr, Rational& out) {
    switch (node_get_type(expr)) {
    case NUMBER_FRAC:
        return fraction_value(expr, out);
    case NUMBER_REAL:
    case NUMBER_EXP: {
        const char* text = UStringMgr_get_string_text((string_ptr)car(expr));
        return text != nullptr && decimal_value(text, out);
    }
    default:
        return false;
    }
}

// Integer division in C++ rounds toward zero, which is one too high for a negative value with a
// remainder. For -3/2 the quotient is -1 and the remainder -1, so the result is -2; 3/2 gives 1
// and -4/1 stays -4. The denominator must be positive, as normalised leaves it.
__int128 floor_of(const Rational& r) {
    __int128 q = r.num / r.den;
    return (r.num % r.den != 0 && r.num < 0) ? q - 1 : q;
}

// The value of a ground term of integers and fractions under sums, differences, products and
// floors, as the solver's terms give them back; false for any other term or on overflow.
bool ground_rational(node_ptr expr, Rational& out) {
    if (expr == nullptr) {
        return false;
    }
    Rational left;
    Rational right;
    switch (node_get_type(expr)) {
    case NUMBER:
        return normalised(node_get_int(expr), 1, out);
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return real_value(expr, out);
    case UMINUS:
        return ground_rational(car(expr), left) && normalised(-left.num, left.den, out);
    case FLOOR:
        return ground_rational(car(expr), left) && normalised(floor_of(left), 1, out);
    case PLUS:
    case MINUS: {
        if (!ground_rational(car(expr), left) || !ground_rational(cdr(expr), right)) {
            return false;
        }
        const __int128 r = node_get_type(expr) == PLUS ? right.num : -right.num;
        return normalised(left.num * right.den + r * left.den, left.den * right.den, out);
    }
    case TIMES:
        return ground_rational(car(expr), left) && ground_rational(cdr(expr), right) &&
               normalised(left.num * right.num, left.den * right.den, out);
    default:
        return false;
    }
}

// Floor on a leaf: integers and FAILURE stay, a real constant goes down to the integer below it.
node_ptr floor_leaf(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    (void)right;
    if (left == nullptr || node_is_failure(left) || node_get_type(left) == NUMBER) {
        return left;
    }
    Rational value;
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    if (!real_value(left, value)) {
        ErrorMgr_error_not_proper_number(errors, "floor", left);
    }
    const __int128 result = floor_of(value);
    // The floor is computed in 128 bits but a NUMBER leaf is built from an int, so a result
    // outside that range is an error and is not cut down to 32 bits.
    if (result > INT_MAX || result < INT_MIN) {
        ErrorMgr_error_not_proper_number(errors, "floor", left);
    }
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    return ExprMgr_number(exprs, (int)result);
}

// The floor of a ground term is its integer value; of any other term the floor of its leaves.
AddArray_ptr eval_floor(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    Rational value;
    if (ground_rational(expr, value) && value.den == 1 && value.num <= INT_MAX &&
        value.num >= INT_MIN) {
        node_ptr number =
            ExprMgr_number(bdd_enc_env_value<ExprMgr_ptr>(self, ENV_EXPR_MANAGER), (int)value.num);
        return single(add_leaf(dd, NodeMgr_find_atom(bdd_enc_nodes(self), number)));
    }
    BddEncArrayHeld operand(dd, bdd_enc_eval(self, car(expr), context));
    set_the_node(self, expr);
    AddArray_ptr result = operand.get();
    for (int i = 0; i < AddArray_get_size(result); ++i) {
        add_ptr floored = add_monadic_apply(dd, floor_leaf, AddArray_get_n(result, i));
        add_free(dd, AddArray_get_n(result, i));
        AddArray_set_n(result, i, floored);
    }
    return operand.take();
}

// A connective without short cuts (AND, OR and lists go through eval_chain).
AddArray_ptr binary_add_op(BddEnc_ptr self, node_ptr expr, node_ptr context,
                           AddArrayBinaryOp op) {
    DDMgr_ptr dd = self->dd;
    BddEncArrayHeld left(dd, bdd_enc_eval(self, car(expr), context));
    BddEncArrayHeld right(dd, bdd_enc_eval(self, cdr(expr), context));
    return AddArray_word_apply_binary(dd, left.get(), right.get(), op);
}

// A node that continues a chain of `type` (a CONS ending the list is a plain operand).
bool continues_chain(node_ptr expr, int type) {
    return expr != nullptr && node_get_type(expr) == type &&
           !(type == CONS && cdr(expr) == nullptr);
}

// A tree of one connective (AND, OR or a CONS list, `logic` saying which short cuts apply),
// evaluated with an explicit stack so that chains of thousands of cubes or conjuncts need no deep
// recursion. Each node short-cuts on an absorbing right constant or left value, and every node
// below the root is cached as bdd_enc_eval would cache it.
AddArray_ptr eval_chain(BddEnc_ptr self, node_ptr expr, node_ptr context, int type, int logic,
                        AddArrayBinaryOp op) {
    DDMgr_ptr dd = self->dd;
    ExprMgr_ptr exprs = bdd_enc_exprs(self);
    auto absorbing_expr = [&](node_ptr e) {
        return (logic == AND && ExprMgr_is_false(exprs, e)) ||
               (logic == OR && ExprMgr_is_true(exprs, e));
    };
    auto absorbing_value = [&](AddArray_ptr a) {
        // A wider array is a word, whose elements are separate bits, so one constant element does
        // not settle the result. Single diagrams alone can absorb.
        if (AddArray_get_size(a) != 1) {
            return false;
        }
        add_ptr value = AddArray_get_add(a);
        return (logic == AND && add_is_false(dd, value)) || (logic == OR && add_is_true(dd, value));
    };
    // One node waiting for its operands. It owns the left value from the moment it is known until
    // the right one is combined with it, so an exception that unwinds the deque frees the pending
    // values.
    struct Frame {
        Frame(DDMgr_ptr dd, node_ptr n) : node(n), left(dd, nullptr) {}
        node_ptr node;
        BddEncArrayHeld left;
        int stage = 0; // 0: nothing evaluated, 1: left operand pending, 2: right operand pending
    };
    // A deque adds and removes frames at its end without moving the others, so a frame with its
    // owning holder is neither copied nor relocated while the chain grows.
    std::deque<Frame> frames;
    frames.emplace_back(dd, expr);
    BddEncArrayHeld value(dd, nullptr);
    for (;;) {
        Frame& frame = frames.back();
        bool done = false;
        if (frame.stage == 0) {
            node_ptr key = NodeMgr_find_node(bdd_enc_nodes(self), CONTEXT, context, frame.node);
            // The root is not looked up: eval_recur is entered from bdd_enc_eval, which has just
            // missed it in the cache. Inner nodes do not pass through bdd_enc_eval and must be
            // looked up here, or a shared subtree would be evaluated once for each place it
            // occurs.
            AddArray_ptr cached =
                frames.size() > 1 ? BddEncCache_get_evaluation(self->cache, key) : nullptr;
            if (cached != nullptr && cached != BDD_ENC_EVALUATING_MARK) {
                value.reset(cached);
                done = true;
            } else if (absorbing_expr(cdr(frame.node))) {
                // The right operand is inspected as an expression before the left is touched. For
                // x & FALSE the value is that of FALSE and x is not evaluated at all, which also
                // means that an error inside x does not show.
                value.reset(bdd_enc_eval(self, cdr(frame.node), context));
                done = true;
            } else {
                frame.stage = 1;
                if (continues_chain(car(frame.node), type)) {
                    frames.emplace_back(dd, car(frame.node));
                    continue;
                }
                value.reset(bdd_enc_eval(self, car(frame.node), context));
            }
        }
        if (!done && frame.stage == 1) {
            // Reached in two ways: straight from stage 0 when the left operand is a plain one, or
            // in a later round after the left operand's frame was popped. Either way value holds
            // the left operand, and it must be moved away before the right one overwrites it.
            frame.left.reset(value.take());
            if (absorbing_value(frame.left.get())) {
                value.reset(frame.left.take());
                done = true;
            } else {
                frame.stage = 2;
                if (continues_chain(cdr(frame.node), type)) {
                    frames.emplace_back(dd, cdr(frame.node));
                    continue;
                }
                value.reset(bdd_enc_eval(self, cdr(frame.node), context));
            }
        }
        if (!done) {
            // At this point the frame is in stage 2: its own holder has the left operand and value
            // has the right one. The combined diagram replaces the right operand in value.
            value.reset(AddArray_word_apply_binary(dd, frame.left.get(), value.get(), op));
        }
        // The root's value is returned without being cached here, since bdd_enc_eval stores it
        // under the same key when eval_recur returns.
        if (frames.size() == 1) {
            return value.take();
        }
        node_ptr key = NodeMgr_find_node(bdd_enc_nodes(self), CONTEXT, context, frame.node);
        // The cache gets a copy because value is still needed by the parent frame in the next
        // round. The pop that follows destroys the frame, so its node must be read for the key
        // before it.
        BddEncCache_set_evaluation(self->cache, key, AddArray_duplicate(value.get()));
        frames.pop_back();
    }
}

// The node is laid out as ((condition : then) else). With a constant condition the branch not
// chosen is not evaluated, so errors in it do not arise and no diagram is built for it. Otherwise
// both branches are evaluated before they are combined.
AddArray_ptr eval_ite(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    BddEncArrayHeld condition(dd, bdd_enc_eval(self, car(car(expr)), context));
    add_ptr chooser = AddArray_get_add(condition.get());
    if (add_is_true(dd, chooser)) {
        return bdd_enc_eval(self, cdr(car(expr)), context);
    }
    if (add_is_false(dd, chooser)) {
        return bdd_enc_eval(self, cdr(expr), context);
    }
    BddEncArrayHeld then_part(dd, bdd_enc_eval(self, cdr(car(expr)), context));
    BddEncArrayHeld else_part(dd, bdd_enc_eval(self, cdr(expr), context));
    set_the_node(self, expr);
    return AddArray_word_ite(dd, condition.get(), then_part.get(), else_part.get());
}

// Turns low..high into one leaf that holds the list of values. The list is built from the top down
// so that it comes out ascending: 1..3 goes through (3) and (2 3) to (1 2 3). A range of a single
// value is still a list, of one cell. Both bounds must evaluate to integer constants.
AddArray_ptr eval_range(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    int low = BddEnc_eval_num(self, car(expr), context);
    int high = BddEnc_eval_num(self, cdr(expr), context);
    if (low > high) {
        ErrorMgr_rpterr(bdd_enc_errors(self), "empty range: %d..%d", low, high);
    }
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    node_ptr values = nullptr;
    // The counter is wider than int because the loop ends by stepping below low; with low at
    // INT_MIN an int would overflow there.
    for (long long value = high; value >= low; --value) {
        values = NodeMgr_find_node(
            nodes, CONS, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT((int)value), nullptr),
            values);
    }
    return single(add_leaf(self->dd, values));
}

// Hands back the resolved name together with the resolution and judges neither. Callers differ in
// what they accept: eval_atom throws on an error, eval_dot on an ambiguous name, and eval_array
// takes an undefined name as a sign to flatten.
node_ptr resolve(BddEnc_ptr self, node_ptr name, node_ptr context, ResolveSymbol_ptr* resolution) {
    *resolution = SymbTable_resolve_symbol(bdd_enc_symb_table(self), name, context);
    return ResolveSymbol_get_resolved_name(*resolution);
}

// BddEnc_get_symbol_add answers null for a known name that has no diagram, such as an array
// variable or a variable that is not encoded. Inside an expression such a name cannot be used, so
// it becomes an undefined-symbol error.
AddArray_ptr symbol_or_undefined(BddEnc_ptr self, node_ptr name) {
    AddArray_ptr result = BddEnc_get_symbol_add(self, name);
    if (result == nullptr) {
        ErrorMgr_error_undefined(bdd_enc_errors(self), name);
    }
    return result;
}

// Tries the cheap cases first. A constant gives its leaf directly, and a parameter is replaced by
// its actual expression. A constant without a stored leaf or a parameter without an actual goes on
// to the general symbol lookup, which either finds a diagram or reports the name.
AddArray_ptr eval_atom(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    ResolveSymbol_ptr resolution;
    node_ptr name = resolve(self, expr, context, &resolution);
    if (ResolveSymbol_is_error(resolution)) {
        ResolveSymbol_throw_error(resolution, bdd_enc_environment(self));
    }
    add_ptr leaf = nullptr;
    if (ResolveSymbol_is_constant(resolution)) {
        leaf = BddEncCache_lookup_constant(self->cache, name);
    } else if (ResolveSymbol_is_parameter(resolution)) {
        node_ptr actual = SymbTable_get_flatten_actual_parameter(bdd_enc_symb_table(self), name);
        if (actual != nullptr) {
            return bdd_enc_eval(self, actual, context);
        }
    }
    if (leaf != nullptr) {
        return single(leaf);
    }
    return symbol_or_undefined(self, name);
}

AddArray_ptr eval_dot(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    ResolveSymbol_ptr resolution;
    node_ptr name = resolve(self, expr, context, &resolution);
    // An undefined name is let through here, because symbol_or_undefined reports it with the
    // resolved name.
    if (ResolveSymbol_is_ambiguous(resolution)) {
        ResolveSymbol_throw_error(resolution, bdd_enc_environment(self));
    }
    return symbol_or_undefined(self, name);
}

// An array expression may itself be a declared name, and is then treated like a dotted one. If it
// is not, flattening has to work out the name, and the outcome is evaluated without context.
AddArray_ptr eval_array(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    ResolveSymbol_ptr resolution;
    resolve(self, expr, context, &resolution);
    if (!ResolveSymbol_is_undefined(resolution)) {
        return eval_dot(self, expr, context);
    }
    node_ptr flat = Compile_FlattenSexp(bdd_enc_symb_table(self), expr, context);
    // The call below would use the same expression and null context as this one. If flattening
    // changed nothing but a context was given, one more round without context is still worthwhile,
    // and it ends here if it fails too.
    if (flat == expr && context == nullptr) {
        // Flattening cannot make this name known: evaluating it again would never end.
        ErrorMgr_error_undefined(bdd_enc_errors(self), expr);
    }
    return bdd_enc_eval(self, flat, nullptr);
}

// The ADD variable of an encoded Boolean variable or bit, or the undefined-symbol error.
AddArray_ptr encoded_var(BddEnc_ptr self, node_ptr name) {
    add_ptr var = BddEncCache_lookup_boolean_var(self->cache, name);
    if (var == nullptr) {
        ErrorMgr_error_undefined(bdd_enc_errors(self), name);
    }
    return single(var);
}

AddArray_ptr eval_bit(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    ResolveSymbol_ptr resolution;
    return encoded_var(self, resolve(self, expr, context, &resolution));
}

// A symbol with an encoded next-state variable of its own gives that variable directly. Anything
// else is evaluated over current-state variables and then has those replaced by their next-state
// counterparts, element by element, so next(x & y) builds x & y first. The current diagrams are
// left as they were.
AddArray_ptr eval_next(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    node_ptr operand = car(expr);
    if (Node_is_symbol(operand)) {
        ResolveSymbol_ptr resolution;
        node_ptr name = resolve(self, operand, context, &resolution);
        node_ptr next_name = NodeMgr_find_node(nodes, NEXT, name, nullptr);
        if (BddEncCache_is_boolean_var_encoded(self->cache, next_name)) {
            return encoded_var(self, next_name);
        }
    }
    BddEncArrayHeld current(self->dd, bdd_enc_eval(self, operand, context));
    AddArray_ptr result = AddArray_create(AddArray_get_size(current.get()));
    BddEncArrayHeld held(self->dd, result);
    for (int i = 0; i < AddArray_get_size(current.get()); ++i) {
        AddArray_set_n(
            result, i,
            BddEnc_state_var_to_next_state_var_add(self, AddArray_get_n(current.get(), i)));
    }
    return held.take();
}

// The flattener replaces the node by what it stands for, evaluated without context.
AddArray_ptr eval_flattened(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    return bdd_enc_eval(self, Compile_FlattenSexp(bdd_enc_symb_table(self), expr, context),
                        nullptr);
}

// The node carries a list of bit expressions and, on its right, the width. The first bit in the
// list goes to the highest index: with width 4 the bits land at 3, 2, 1 and 0. The loop stops at
// the end of the list or at the width, whichever comes first, so it does not write outside the
// array.
AddArray_ptr eval_word_encoding(BddEnc_ptr self, node_ptr expr) {
    DDMgr_ptr dd = self->dd;
    int width = node_get_int(cdr(expr));
    AddArray_ptr result = AddArray_create(width);
    BddEncArrayHeld held(dd, result);
    int k = 0;
    for (node_ptr bits = car(expr); bits != nullptr && k < width; bits = cdr(bits), ++k) {
        BddEncArrayHeld bit(dd, bdd_enc_eval(self, car(bits), nullptr));
        // The holder frees its array at the end of each round, so the result needs a reference of
        // its own to the bit's diagram.
        AddArray_set_n(result, width - 1 - k, add_dup(AddArray_get_add(bit.get())));
    }
    return held.take();
}

// Builds the relation that an assignment stands for: true where each element of the left side is a
// member of the matching element on the right. For x := {1, 2} it holds where x is 1 or 2. The
// result is one diagram even for words, whose bits are joined by conjunction.
AddArray_ptr eval_assignment(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    ErrorMgr_ptr errors = bdd_enc_errors(self);
    SymbTable_ptr table = bdd_enc_symb_table(self);
    node_ptr left = car(expr);
    node_ptr assigned = left;
    node_ptr evaluated = left;
    // A next assignment constrains the next-state variable, so the NEXT node is what gets
    // evaluated. An init assignment constrains the current one, so its wrapper is dropped. In both
    // cases the bare name is kept for the symbol checks and the type.
    if (node_get_type(left) == NEXT) {
        assigned = car(left);
        evaluated = NodeMgr_find_node(nodes, NEXT, assigned, nullptr);
    } else if (node_get_type(left) == SMALLINIT) {
        assigned = car(left);
        evaluated = assigned;
    }
    ResolveSymbol_ptr resolution;
    node_ptr name = resolve(self, assigned, context, &resolution);
    if (!SymbTable_is_symbol_declared(table, name)) {
        ErrorMgr_error_undefined(errors, name);
    }
    if (!SymbTable_is_symbol_var(table, name)) {
        ErrorMgr_error_redefining(errors, name);
    }
    BddEncLogIndent operands_indent(self, 4);
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self),
                    "evaluating operands of assignment of %N\n", name);
    }
    BddEncArrayHeld left_value(dd, bdd_enc_eval(self, evaluated, context));
    BddEncArrayHeld right_value(dd, bdd_enc_eval(self, cdr(expr), context));
    SymbType_ptr type = SymbTable_get_var_type(table, name);
    switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_ENUM: {
        node_ptr range = SymbType_get_enum_type_values(type);
        // Registers the variable and its range for Utils_range_check, which is handed nothing but
        // the leaf. It has to come before the loop over the leaves.
        Utils_set_data_for_range_check(bdd_enc_environment(self), name, range);
        // Only leaves with an element outside the range have something to check: the range is
        // looked up once, not searched for every leaf.
        std::unordered_set<node_ptr> in_range;
        for (node_ptr cell = range; cell != nullptr; cell = cdr(cell)) {
            in_range.insert(car(cell));
        }
        // A leaf is either a list of values or one value, and the inner loop runs once for the
        // latter. With range {1, 2, 3} the leaf (2 5) passes on 2, fails on 5 and is handed to the
        // full check. A null leaf counts as outside. Membership compares node pointers, which
        // works because equal values share one node.
        for (node_ptr leaf : add_leaves(dd, AddArray_get_add(right_value.get()))) {
            bool set = leaf != nullptr && node_get_type(leaf) == CONS;
            bool inside = leaf != nullptr;
            for (node_ptr cell = leaf; inside && cell != nullptr;
                 cell = set ? cdr(cell) : nullptr) {
                inside = in_range.count(set ? car(cell) : cell) != 0;
            }
            if (!inside) {
                check_range_leaf(dd, leaf);
            }
        }
        break;
    }
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
        break;
    // Array, integer and real types are among those not handled: an assignment reaching this
    // function is expected to be of an enumerated, Boolean or word type.
    default:
        error_unreachable_code();
    }
    BddEncLogIndent construction_indent(self, 4);
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self),
                    "construction of assignment of %N:\n", name);
    }
    // True is the neutral start for the conjunction over the elements, so a scalar assignment ends
    // as its single membership diagram.
    BddEncHeld result(dd, add_true(dd));
    for (int i = AddArray_get_size(left_value.get()) - 1; i >= 0; --i) {
        set_the_node(self, expr);
        BddEncHeld member(dd, add_apply_apart(dd, node_setin, AddArray_get_n(left_value.get(), i),
                                              AddArray_get_n(right_value.get(), i)));
        result.reset(add_and(dd, result.get(), member.get()));
    }
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self),
                    "size of assignment of %N = %d ADD nodes\n", name, add_size(dd, result.get()));
    }
    return single(result.take());
}

// The leaf of a real constant: leaves are told apart by identity, so constants of one value
// share one leaf. An integer value is the integer's leaf; any other value is the first constant
// of that value the encoding met, which keeps the text the model wrote.
node_ptr real_leaf(BddEnc_ptr self, node_ptr expr) {
    Rational value;
    if (!real_value(expr, value)) {
        char* text = sprint_node(bdd_enc_wff_printer(self), expr);
        // The text is copied and its buffer freed before the report, because the report leaves the
        // function by an exception and a later free would not be reached.
        const std::string shown = text != nullptr ? text : "";
        MMfree(text);
        ErrorMgr_rpterr(bdd_enc_errors(self),
                        "real constant %s has no value the encoding compares exactly",
                        shown.c_str());
    }
    if (value.den == 1 && value.num >= INT_MIN && value.num <= INT_MAX) {
        return ExprMgr_number(bdd_enc_exprs(self), (int)value.num);
    }
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    const std::string key_text =
        "f'" + std::to_string((long long)value.num) + "/" + std::to_string((long long)value.den);
    node_ptr key = NodeMgr_find_node(
        nodes, NUMBER_FRAC,
        (node_ptr)UStringMgr_find_string(bdd_enc_env_value<UStringMgr_ptr>(self, ENV_STRING_MGR),
                                         key_text.c_str()),
        nullptr);
    node_ptr leaf = find_assoc(self->real_leaves, key);
    if (leaf == nullptr) {
        leaf = NodeMgr_find_atom(nodes, expr);
        insert_assoc(self->real_leaves, key, leaf);
    }
    return leaf;
}

// Chooses the evaluation by node type. It is called from bdd_enc_eval after a cache miss, with the
// depth counted and the line set, and it expects a non-null expression. Operands go back through
// bdd_enc_eval so that they are cached as well; calling this function on them directly would lose
// that and the depth limit.
AddArray_ptr eval_recur(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    ErrorMgr_ptr errors = bdd_enc_errors(self);
    switch (node_get_type(expr)) {
    case FAILURE:
    case NUMBER:
        // FAILURE is an ordinary leaf at this stage. It may vanish when diagrams are combined, for
        // instance in a branch that no condition selects, and is reported only if it is still
        // present when BddEnc_expr_to_add checks the finished diagram.
        return single(add_leaf(dd, NodeMgr_find_atom(bdd_enc_nodes(self), expr)));
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return single(add_leaf(dd, real_leaf(self, expr)));
    case TRUE:
        return single(add_true(dd));
    case FALSE:
        return single(add_false(dd));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
        return AddArray_from_word_number(dd, (WordNumber_ptr)car(expr));
    case CONTEXT:
        // The context stored in the node replaces the one passed in; the two are not combined.
        return bdd_enc_eval(self, cdr(expr), car(expr));
    case ATOM:
        return eval_atom(self, expr, context);
    case DOT:
        return eval_dot(self, expr, context);
    case ARRAY:
        return eval_array(self, expr, context);
    case BIT:
        return eval_bit(self, expr, context);
    case NEXT:
        return eval_next(self, expr, context);
    case CONS:
        // A list is the conjunction of its members. A one-cell list is evaluated as its member
        // alone, which spares a conjunction with the true value of the empty tail.
        if (cdr(expr) != nullptr) {
            return eval_chain(self, expr, context, CONS, AND, add_and);
        }
        return bdd_enc_eval(self, car(expr), context);
    case AND:
        return eval_chain(self, expr, context, AND, AND, add_and);
    case OR:
        return eval_chain(self, expr, context, OR, OR, add_or);
    case XOR:
        return binary_add_op(self, expr, context, add_xor);
    case XNOR:
        return binary_add_op(self, expr, context, add_xnor);
    case IMPLIES:
        return binary_add_op(self, expr, context, add_implies);
    case IFF:
        return binary_add_op(self, expr, context, add_iff);
    case NOT: {
        BddEncArrayHeld operand(dd, bdd_enc_eval(self, car(expr), context));
        return AddArray_word_apply_unary(dd, operand.get(), add_not);
    }
    case CASE:
    case IFTHENELSE:
        return eval_ite(self, expr, context);
    case EQUAL:
        // Comparisons ask for the type of the left operand, because the type of the comparison
        // itself is Boolean and says nothing about words. The same holds for the ordering
        // operators below, which also take the signedness from that operand.
        if (is_word(self, car(expr), context)) {
            return word_binary(self, expr, context, AddArray_word_equal);
        }
        return leafwise(self, expr, context, node_equal);
    case NOTEQUAL:
        if (is_word(self, car(expr), context)) {
            return word_binary(self, expr, context, AddArray_word_not_equal);
        }
        return leafwise(self, expr, context, node_not_equal);
    case LT:
        if (is_word(self, car(expr), context)) {
            return word_binary(self, expr, context,
                               is_signed_word(self, car(expr), context)
                                   ? AddArray_word_signed_less
                                   : AddArray_word_unsigned_less);
        }
        return leafwise(self, expr, context, node_lt);
    case GT:
        if (is_word(self, car(expr), context)) {
            return word_binary(self, expr, context,
                               is_signed_word(self, car(expr), context)
                                   ? AddArray_word_signed_greater
                                   : AddArray_word_unsigned_greater);
        }
        return leafwise(self, expr, context, node_gt);
    case LE:
        if (is_word(self, car(expr), context)) {
            return word_binary(self, expr, context,
                               is_signed_word(self, car(expr), context)
                                   ? AddArray_word_signed_less_equal
                                   : AddArray_word_unsigned_less_equal);
        }
        return leafwise(self, expr, context, node_le);
    case GE:
        if (is_word(self, car(expr), context)) {
            return word_binary(self, expr, context,
                               is_signed_word(self, car(expr), context)
                                   ? AddArray_word_signed_greater_equal
                                   : AddArray_word_unsigned_greater_equal);
        }
        return leafwise(self, expr, context, node_ge);
    case PLUS:
        // For arithmetic the expression has the same kind of type as its operands, so it is asked
        // directly. Scalars, integers and reals alike, go to the leaf operators.
        if (is_word(self, expr, context)) {
            return word_binary(self, expr, context, AddArray_word_plus);
        }
        return leafwise(self, expr, context, node_plus);
    case MINUS:
        if (is_word(self, expr, context)) {
            return word_binary(self, expr, context, AddArray_word_minus);
        }
        return leafwise(self, expr, context, node_minus);
    case TIMES:
        if (is_word(self, expr, context)) {
            return word_binary(self, expr, context, AddArray_word_times);
        }
        return leafwise(self, expr, context, node_times);
    case DIVIDE:
        if (is_word(self, expr, context)) {
            return word_binary(self, expr, context,
                               is_signed_word(self, expr, context) ? AddArray_word_signed_divide
                                                                   : AddArray_word_unsigned_divide);
        }
        return leafwise(self, expr, context, node_divide);
    case MOD:
        if (is_word(self, expr, context)) {
            return word_binary(self, expr, context,
                               is_signed_word(self, expr, context) ? AddArray_word_signed_mod
                                                                   : AddArray_word_unsigned_mod);
        }
        return leafwise(self, expr, context, node_mod);
    case UMINUS: {
        bool word = is_word(self, expr, context);
        BddEncArrayHeld operand(dd, bdd_enc_eval(self, car(expr), context));
        set_the_node(self, expr);
        if (word) {
            return AddArray_word_unary_minus(dd, operand.get());
        }
        AddArray_ptr result = operand.get();
        // Each element is replaced inside the operand's own array, as in leafwise: the new diagram
        // is computed first, the old one released after.
        for (int i = 0; i < AddArray_get_size(result); ++i) {
            add_ptr value = add_monadic_apply(dd, node_unary_minus, AddArray_get_n(result, i));
            add_free(dd, AddArray_get_n(result, i));
            AddArray_set_n(result, i, value);
        }
        return operand.take();
    }
    case UNION:
        return leafwise(self, expr, context, node_union);
    case SETIN:
        return leafwise(self, expr, context, node_setin);
    case COLON:
        return leafwise(self, expr, context, node_bit_range);
    case TWODOTS:
        return eval_range(self, expr, context);
    case LSHIFT:
        if (!is_word(self, expr, context)) {
            ErrorMgr_internal_error(errors, "l-shift has always to be a word exp");
        }
        return word_binary(self, expr, context, AddArray_word_left_shift);
    case RSHIFT:
        if (!is_word(self, expr, context)) {
            ErrorMgr_internal_error(errors, "r-shift has always to be a word exp");
        }
        return word_binary(self, expr, context,
                           is_signed_word(self, expr, context)
                               ? AddArray_word_signed_right_shift
                               : AddArray_word_unsigned_right_shift);
    case LROTATE:
        if (!is_word(self, expr, context)) {
            ErrorMgr_internal_error(errors, "l-rotate has always to be a word exp");
        }
        return word_binary(self, expr, context, AddArray_word_left_rotate);
    case RROTATE:
        if (!is_word(self, expr, context)) {
            ErrorMgr_internal_error(errors, "r-rotate has always to be a word exp");
        }
        return word_binary(self, expr, context, AddArray_word_right_rotate);
    case BIT_SELECTION:
        if (!is_word(self, expr, context)) {
            ErrorMgr_internal_error(errors, "bit selection has always to be a word exp");
        }
        return word_binary(self, expr, context, AddArray_word_bit_selection);
    case CONCATENATION:
        if (!is_word(self, expr, context)) {
            ErrorMgr_internal_error(errors, "concatenation has always to be a word exp");
        }
        return word_binary(self, expr, context, AddArray_word_concatenation);
    case EXTEND:
        // The signedness comes from the word being extended, which decides how the new bits are
        // filled; WRESIZE follows the same rule.
        return word_binary(self, expr, context,
                           is_signed_word(self, car(expr), context)
                               ? AddArray_word_signed_extend
                               : AddArray_word_unsigned_extend);
    case WRESIZE:
        return word_binary(self, expr, context,
                           is_signed_word(self, car(expr), context)
                               ? AddArray_word_signed_resize
                               : AddArray_word_unsigned_resize);
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
        // These casts change how the bits are read, not the bits. The type checker supplies the
        // signedness wherever an operator depends on it, so the operand's array serves unchanged.
        return bdd_enc_eval(self, car(expr), context);
    case FLOOR:
        return eval_floor(self, expr, context);
    case CAST_BOOL:
    case UWCONST:
    case SWCONST:
    case WSIZEOF:
    case CAST_TOINT:
    case COUNT:
        // None of these has a diagram operation here. They depend on the flattener turning them
        // into some other expression; the replacement is then evaluated like any other.
        return eval_flattened(self, expr, context);
    case UNSIGNED_WORD:
        return eval_word_encoding(self, expr);
    case SIGNED_WORD:
        error_unreachable_code();
    case EQDEF:
        return eval_assignment(self, expr, context);
    case ATTIME:
        ErrorMgr_internal_error(errors, "unexpected attime node");
    default:
        ErrorMgr_internal_error(errors, "bdd_enc_eval_recur: type = %d\n", node_get_type(expr));
    }
}

// The diagram of a variable's encoding: a tree of IFTHENELSE(COLON(bit, then), else) over the
// values. Its inner nodes stand for no expression of the model, so they are evaluated as
// eval_ite would without an entry of the evaluation cache each: the cache keeps the variable's
// diagram, its bits and its values. Each node of the tree is met once.
AddArray_ptr eval_encoding(BddEnc_ptr self, node_ptr tree) {
    // Anything but a choice on a bit is a value at the end of the tree, or the whole encoding if
    // there is just one value. It takes the normal cached route.
    if (node_get_type(tree) != IFTHENELSE || node_get_type(car(tree)) != COLON) {
        return bdd_enc_eval(self, tree, nullptr);
    }
    DDMgr_ptr dd = self->dd;
    // The recursion below bypasses bdd_enc_eval for inner nodes, so the depth and the line have to
    // be kept here; a deep encoding would otherwise escape the nesting limit.
    DepthScope depth(self);
    LineScope line(tree);
    // The bit itself does go through bdd_enc_eval: the same bit is tested at many nodes of the
    // tree and comes from the cache after the first time.
    BddEncArrayHeld condition(dd, bdd_enc_eval(self, car(car(tree)), nullptr));
    add_ptr chooser = AddArray_get_add(condition.get());
    if (add_is_true(dd, chooser)) {
        return eval_encoding(self, cdr(car(tree)));
    }
    if (add_is_false(dd, chooser)) {
        return eval_encoding(self, cdr(tree));
    }
    BddEncArrayHeld then_part(dd, eval_encoding(self, cdr(car(tree))));
    BddEncArrayHeld else_part(dd, eval_encoding(self, cdr(tree)));
    set_the_node(self, tree);
    return AddArray_word_ite(dd, condition.get(), then_part.get(), else_part.get());
}

} // namespace

// The entry point for every recursive step. It answers from the cache if it can; otherwise it
// evaluates and stores a copy. The array returned belongs to the caller. An exception passes
// before the store, so a failed evaluation leaves no entry behind.
AddArray_ptr bdd_enc_eval(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    if (expr == nullptr) {
        // The null expression is the empty conjunction, such as the tail of a list, and hence
        // true.
        return single(add_true(dd));
    }
    // The context is part of the key, because the same expression can name different symbols in
    // different contexts. Names stored by BddEnc_get_symbol_add use the bare name as key.
    node_ptr key = NodeMgr_find_node(bdd_enc_nodes(self), CONTEXT, context, expr);
    AddArray_ptr cached = BddEncCache_get_evaluation(self->cache, key);
    if (cached == BDD_ENC_EVALUATING_MARK) {
        ErrorMgr_rpterr(bdd_enc_errors(self), "WARNING : THE SAME EXPR IS EVALUATED TWICE!\n");
    }
    if (cached != nullptr) {
        return cached;
    }
    BddEncArrayHeld result(dd, nullptr);
    {
        DepthScope depth(self);
        LineScope line(expr);
        result.reset(eval_recur(self, expr, context));
    }
    BddEncCache_set_evaluation(self->cache, key, AddArray_duplicate(result.get()));
    return result.take();
}

// Gives the diagram of a declared symbol according to its kind, or null if it has none: an array
// variable, a variable not encoded, a constant without a leaf. Undeclared and circular names are
// errors. For the definitions a := b and b := a, evaluating a marks a, then b, and then meets the
// mark on a.
AddArray_ptr BddEnc_get_symbol_add(BddEnc_ptr self, node_ptr name) {
    DDMgr_ptr dd = self->dd;
    SymbTable_ptr table = bdd_enc_symb_table(self);
    ErrorMgr_ptr errors = bdd_enc_errors(self);
    AddArray_ptr cached = BddEncCache_get_evaluation(self->cache, name);
    if (cached == BDD_ENC_EVALUATING_MARK) {
        ErrorMgr_error_circular(errors, name);
    }
    if (cached != nullptr) {
        return cached;
    }
    if (!SymbTable_is_symbol_declared(table, name)) {
        ErrorMgr_error_undefined(errors, name);
    }
    // Kept on the heap so that the indentation can be ended by hand before the report below, ahead
    // of the end of the function.
    auto indent = std::make_unique<BddEncLogIndent>(self, 4);
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self), "BddEnc: evaluating %N\n",
                    name);
    }
    // Set while BddEnc_eval_num or BddEnc_eval_constant runs. Variables are refused, and so are
    // definitions that get this far, whatever their bodies hold. The flag is dropped before the
    // report, and the scope that set it restores the earlier value on the way out.
    if (self->enforce_constant && !SymbTable_is_symbol_constant(table, name)) {
        self->enforce_constant = false;
        indent.reset();
        ErrorMgr_rpterr(errors, "constant required");
    }
    BddEncArrayHeld result(dd, nullptr);
    if (SymbTable_is_symbol_constant(table, name)) {
        add_ptr leaf = BddEnc_constant_to_add(self, name);
        if (leaf != nullptr) {
            result.reset(single(leaf));
        }
    } else if (SymbTable_is_symbol_define(table, name)) {
        // Marked whatever the caching option, so that a circular definition is reported.
        MarkScope mark(self->cache, name);
        AtomScope atom(errors, name);
        // The body is evaluated in the context where the definition was made, not in that of the
        // expression using it, since its names belong there.
        result.reset(bdd_enc_eval(self, SymbTable_get_define_body(table, name),
                                  SymbTable_get_define_context(table, name)));
    } else if (SymbTable_is_symbol_var(table, name)) {
        SymbType_ptr type = SymbTable_get_var_type(table, name);
        // An array variable as a whole has no single diagram, so null is returned before any
        // encoding is looked up.
        if (SymbType_is_array(type)) {
            return nullptr;
        }
        // A Boolean variable is its own encoding: one diagram variable looked up directly. Others
        // are built as a tree over their encoding bits by eval_encoding.
        if (SymbTable_is_symbol_bool_var(table, name)) {
            add_ptr var = BddEncCache_lookup_boolean_var(self->cache, name);
            if (var != nullptr) {
                result.reset(single(var));
            }
        } else {
            node_ptr encoding = BoolEnc_get_var_encoding(bdd_enc_bool_enc(self), name);
            // A variable without a finite encoding has no diagram: it is not evaluated as TRUE.
            if (encoding != nullptr) {
                MarkScope mark(self->cache, name);
                AtomScope atom(errors, name);
                result.reset(eval_encoding(self, encoding));
            }
        }
    } else if (SymbTable_is_symbol_parameter(table, name)) {
        MarkScope mark(self->cache, name);
        AtomScope atom(errors, name);
        result.reset(
            bdd_enc_eval(self, SymbTable_get_flatten_actual_parameter(table, name), nullptr));
    }
    // Nothing is stored for a name without a diagram, so a variable that is encoded later is found
    // by a later call.
    if (result.get() == nullptr) {
        return nullptr;
    }
    BddEncCache_set_evaluation(self->cache, name, AddArray_duplicate(result.get()));
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self), "size of %N = %lu ADD nodes\n",
                    name, (unsigned long)AddArray_get_add_size(result.get(), dd));
    }
    return result.take();
}

AddArray_ptr BddEnc_expr_to_addarray(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    return bdd_enc_eval(self, expr, context);
}

// Reduces the array to its single diagram and makes sure that no FAILURE leaf is left in it. The
// result carries its own reference, which the caller must free.
add_ptr BddEnc_expr_to_add(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    BddEncLogIndent indent(self, 4);
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self),
                    "BddEnc: evaluating expression %N\n", expr);
    }
    BddEncHeld result(dd, nullptr);
    {
        BddEncArrayHeld array(dd, bdd_enc_eval(self, expr, context));
        // The array is freed at the end of this block, so the diagram needs a second reference to
        // outlive it.
        result.reset(add_dup(AddArray_get_add(array.get())));
    }
    // The walk visits the leaves of the diagram and reports a FAILURE among them. It comes before
    // the insertion, so a diagram that raised an error is not remembered as tested and is reported
    // again next time.
    if (find_assoc(self->leaf_tested_adds, (node_ptr)result.get()) == nullptr) {
        add_walkleaves(dd, check_failure_leaf, result.get());
        // Emptied before the insertion, not after: with 512 entries present the set is cleared and
        // then holds just the new one, so it does not grow beyond 512.
        if (self->leaf_tested_adds->entry_count >= MAX_LEAF_TESTED_ADDS) {
            bdd_enc_clear_leaf_tested_adds(self);
        }
        // The table keeps a reference to each diagram it lists. Without it the diagram could be
        // freed and its address reused for another one, which would then pass as tested. The value
        // stored is merely a non-null token for find_assoc.
        insert_assoc(self->leaf_tested_adds, (node_ptr)add_dup(result.get()),
                     (node_ptr)result.get());
    }
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self), "size of %N = %d ADD nodes\n",
                    expr, add_size(dd, result.get()));
    }
    return result.take();
}

bdd_ptr BddEnc_expr_to_bdd(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    ErrorMgr_ptr errors = bdd_enc_errors(self);
    // Evaluated outside the try block, so errors in the expression itself keep their own message.
    // Only a failure of the conversion, caused by leaves that are not truth values, is reported as
    // non-propositional.
    BddEncHeld add(dd, BddEnc_expr_to_add(self, expr, context));
    bdd_ptr result = nullptr;
    ErrorMgr_new_long_jmp(errors);
    try {
        result = add_to_bdd(dd, add.get());
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        ErrorMgr_internal_error(
            errors, "BddEnc_expr_to_bdd: cannot convert non-propositional expression\n");
    }
    return result;
}

// Evaluates with constants enforced and reads the one integer left, so 2 + 3 gives 5. Any error
// during evaluation is followed by a second report that names this function. A set, a Boolean or a
// symbolic value is refused because its leaf is not a NUMBER.
int BddEnc_eval_num(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    ErrorMgr_ptr errors = bdd_enc_errors(self);
    EnforceConstantScope constant(self);
    BddEncArrayHeld value(dd, nullptr);
    ErrorMgr_new_long_jmp(errors);
    try {
        value.reset(bdd_enc_eval(self, expr, context));
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        // The flag is put back before the report, so that whatever the report evaluates or prints
        // does not run with constants enforced.
        constant.restore();
        ErrorMgr_rpterr(errors, "BddEnc_eval_num: an error occurred during evaluation.\n");
    }
    constant.restore();
    node_ptr leaf = add_get_leaf(dd, AddArray_get_add(value.get()));
    if (leaf == nullptr || node_get_type(leaf) != NUMBER) {
        ErrorMgr_rpterr(errors, "BddEnc_eval_num: numeric constant required");
    }
    return node_get_int(leaf);
}

// Accepts a leaf of any kind, unlike BddEnc_eval_num, but just one: a word of several bits is
// refused by its size even if all its bits are constant. The result is a new reference for the
// caller.
add_ptr BddEnc_eval_constant(BddEnc_ptr self, node_ptr expr, node_ptr context) {
    DDMgr_ptr dd = self->dd;
    BddEncArrayHeld value(dd, nullptr);
    {
        EnforceConstantScope constant(self);
        value.reset(bdd_enc_eval(self, expr, context));
    }
    if (AddArray_get_size(value.get()) != 1 || !add_isleaf(AddArray_get_add(value.get()))) {
        ErrorMgr_internal_error(bdd_enc_errors(self),
                                "BddEnc_eval_constant: Evaluating a non constant expression");
    }
    return add_dup(AddArray_get_add(value.get()));
}

// Returns null if the name has no leaf in the cache; BddEnc_get_symbol_add relies on that to tell
// such a constant apart.
add_ptr BddEnc_constant_to_add(const BddEnc_ptr self, node_ptr constant) {
    return BddEncCache_lookup_constant(self->cache, constant);
}

// A sign of -1 negates and any other value keeps the diagram. Both ways yield a reference of the
// caller's own, so the result is freed alike in either case and f remains with its owner.
add_ptr BddEnc_eval_sign_add(BddEnc_ptr self, add_ptr f, int sign) {
    return sign == -1 ? add_not(self->dd, f) : add_dup(f);
}

bdd_ptr BddEnc_eval_sign_bdd(BddEnc_ptr self, bdd_ptr f, int sign) {
    return sign == -1 ? bdd_not(self->dd, f) : bdd_dup(f);
}

namespace {

// Conversion of ADDs back into expressions.
struct AddToExpr {
    BddEnc_ptr self;
    SymbLayer_ptr layer;
    bool scalar;
    st_table* memo;

    // Writes a leaf with several values. Without a layer they become a union, each value placed in
    // front of the rest: (1 2 3) gives 3 union (2 union 1). With a layer the choice is encoded
    // over Boolean variables, and the result is simplified unless the scalar form is wanted.
    node_ptr set_of_values(node_ptr values) {
        NodeMgr_ptr nodes = bdd_enc_nodes(self);
        if (layer == nullptr) {
            node_ptr result = car(values);
            for (node_ptr rest = cdr(values); rest != nullptr; rest = cdr(rest)) {
                result = NodeMgr_find_node(nodes, UNION, car(rest), result);
            }
            return result;
        }
        SymbTable_ptr table = bdd_enc_symb_table(self);
        Set_t bits = Set_MakeEmpty();
        node_ptr encoding = BoolEnc_get_values_bool_encoding(bdd_enc_bool_enc(self), values, &bits);
        for (Set_Iterator_t iter = Set_GetFirstIter(bits); !Set_IsEndIter(iter);
             iter = Set_GetNextIter(iter)) {
            node_ptr bit = Set_GetMember(bits, iter);
            // A bit may have been declared by an earlier set in the same or a former conversion.
            // Those are skipped, so each one is declared a single time.
            if (!SymbTable_is_symbol_declared(table, bit)) {
                SymbLayer_declare_state_var(
                    layer, bit,
                    SymbType_create(bdd_enc_environment(self), SYMB_TYPE_BOOLEAN, nullptr));
            }
        }
        Set_ReleaseSet(bits);
        return scalar ? encoding : ExprMgr_simplify(bdd_enc_exprs(self), table, encoding);
    }

    // Rebuilds the diagram from the leaves up as nested conditionals on the variable of each inner
    // node. Null means failure and is passed up at once, so no partial expression is returned. A
    // set of one value is written as that value.
    node_ptr convert(add_ptr f) {
        DDMgr_ptr dd = self->dd;
        if (add_isleaf(f)) {
            node_ptr leaf = add_get_leaf(dd, f);
            if (leaf != nullptr && node_get_type(leaf) == CONS) {
                return cdr(leaf) == nullptr ? car(leaf) : set_of_values(leaf);
            }
            return leaf;
        }
        void* known = nullptr;
        if (st_lookup(memo, f, &known)) {
            return (node_ptr)known;
        }
        node_ptr then_expr = convert(add_then(dd, f));
        if (then_expr == nullptr) {
            return nullptr;
        }
        node_ptr else_expr = convert(add_else(dd, f));
        if (else_expr == nullptr) {
            return nullptr;
        }
        int index = add_index(dd, f);
        node_ptr var = BddEnc_has_var_at_index(self, index)
                           ? BddEnc_get_var_name_from_index(self, index)
                           : nullptr;
        // An index without a name cannot be expressed. This prints a message and returns null
        // instead of raising an error, so callers must be ready for a null result.
        if (var == nullptr) {
            StreamMgr_print_error(bdd_enc_streams(self),
                                  "bdd_enc_add2expr_recur: No variable associated to BDD "
                                  "variable %d\n",
                                  index);
            return nullptr;
        }
        ExprMgr_ptr exprs = bdd_enc_exprs(self);
        SymbTable_ptr table = bdd_enc_symb_table(self);
        // Simplifying at each level keeps the expression small while it grows: a conditional
        // between true and false, for instance, can shrink to its variable before the parent uses
        // it.
        node_ptr result =
            ExprMgr_simplify(exprs, table, ExprMgr_ite(exprs, var, then_expr, else_expr, table));
        if (st_insert(memo, f, result) == ST_NO_MEMORY) {
            ErrorMgr_internal_error(bdd_enc_errors(self),
                                    "bdd_enc_add2expr_recur: Unable to insert result in local "
                                    "hash.\n");
        }
        return result;
    }
};

node_ptr add_to_expr(BddEnc_ptr self, add_ptr f, SymbLayer_ptr layer, bool scalar) {
    // The walk holds plain pointers to inner nodes and uses them as memo keys, so the variable
    // order has to stay fixed until the conversion is over.
    BddEncReorderingPause pause(self);
    AddToExpr conversion{self, layer, scalar, st_init_table(st_ptrcmp, st_ptrhash)};
    node_ptr result;
    try {
        result = conversion.convert(f);
    } catch (const BrannocError&) {
        // The memo is a plain C table without a destructor, so it has to be freed by hand on the
        // way out of an exception before passing it on.
        st_free_table(conversion.memo);
        throw;
    }
    st_free_table(conversion.memo);
    return result;
}

} // namespace

node_ptr BddEnc_add_to_expr(BddEnc_ptr self, add_ptr f, SymbLayer_ptr layer) {
    return add_to_expr(self, f, layer, false);
}

node_ptr BddEnc_add_to_scalar_expr(BddEnc_ptr self, add_ptr f, SymbLayer_ptr layer) {
    return add_to_expr(self, f, layer, true);
}

// The conversion works on ADDs, so the BDD is turned into one first and held until the expression
// is built. Its leaves are truth values, so no sets of values occur and no layer is needed.
node_ptr BddEnc_bdd_to_expr(BddEnc_ptr self, bdd_ptr f) {
    BddEncHeld add(self->dd, bdd_to_add(self->dd, f));
    return BddEnc_add_to_expr(self, add.get(), nullptr);
}

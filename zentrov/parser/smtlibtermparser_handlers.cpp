// The interpreted symbols of SMT-LIB 1 and 2: one handler per kind of
// symbol and the table of each dialect.
#include "zentrov/parser/smtlibtermparser.h"

#include "zentrov/parser/parserinterface.h"
#include "zentrov/utils/bvnumber.h"

#include <sstream>

namespace zent {

using Handler = SmtLibTermParser::SymbolHandler;
using Args = std::vector<const Term*>;
using Indices = std::vector<QNumber>;

// ---- The base and its checks ------------------------------------------------

Handler::~SymbolHandler() = default;

// The default for handlers that exist only in indexed form. The null makes make_term report an
// unknown symbol, for example when extract is applied without its indices.
const Term* Handler::apply(TermManager*, const std::string&, const DataType*, const Args&) {
    return nullptr;
}

// The counterpart for plain symbols: bvadd written with an index ends as an unknown indexed
// symbol.
const Term* Handler::apply_indexed(TermManager*, const std::string&, const DataType*,
                                   const Indices&, const Args&) {
    return nullptr;
}

// Returns quietly when the count fits and raises otherwise, so a handler may read args[0] to
// args[n - 1] after the call.
void Handler::check_arity(const char* name, unsigned n, const Args& args, bool exact) const {
    if (exact ? args.size() == n : args.size() >= n) {
        return;
    }
    std::ostringstream msg;
    msg << "ERROR: " << name << " takes " << (exact ? "exactly " : "at least ") << n
        << " arguments (" << args.size() << " given)";
    SmtLibTermParser::raise_error(msg.str());
}

void Handler::check_idx_arity(const char* name, unsigned n, const Indices& indices) const {
    if (indices.size() == n) {
        return;
    }
    std::ostringstream msg;
    msg << "ERROR: " << name << " takes exactly " << n << " index arguments (" << indices.size()
        << " given)";
    SmtLibTermParser::raise_error(msg.str());
}

// Reads indices[i] without a bounds check, so check_idx_arity has to run first. The message counts
// positions from 0.
int Handler::check_idx_int(const char* name, const Indices& indices, unsigned i) const {
    int value = 0;
    if (!SmtLibTermParser::to_native_int(indices[i], &value)) {
        std::ostringstream msg;
        msg << "ERROR: " << i << "-th index value of " << name << " must be a native integer ("
            << indices[i] << " given)";
        SmtLibTermParser::raise_error(msg.str());
    }
    return value;
}

namespace {

using Unary = const Term* (TermManager::*)(const Term*);
using Binary = const Term* (TermManager::*)(const Term*, const Term*);
using Ternary = const Term* (TermManager::*)(const Term*, const Term*, const Term*);
using IndexedUnary = const Term* (TermManager::*)(unsigned long, const Term*);
// Builds the relation of one adjacent pair of a chain.
using PairBuilder = const Term* (*)(TermManager*, const Term*, const Term*);

// A handler whose checks report its registered text.
class PlainHandler : public Handler {
public:
    // Ignores nothing but forwards everything: deriving from this class lets one handler class
    // serve several symbols, each named correctly in its arity errors.
    const Term* apply(TermManager* mgr, const std::string& name, const DataType* sort,
                      const Args& args) override {
        return build(mgr, name.c_str(), sort, args);
    }

protected:
    virtual const Term* build(TermManager* mgr, const char* name, const DataType* sort,
                              const Args& args) = 0;
};

class IndexedHandler : public Handler {
public:
    // Drops the sort qualifier, so no handler derived from this class can depend on an "as"
    // annotation.
    const Term* apply_indexed(TermManager* mgr, const std::string& name, const DataType*,
                              const Indices& indices, const Args& args) override {
        return build(mgr, name.c_str(), indices, args);
    }

protected:
    virtual const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                              const Args& args) = 0;
};

// ---- Shared term shapes -------------------------------------------------------

const DataType* type_of(const Term* t) {
    // Types are shared objects here: the handlers compare the result by pointer, as with
    // get_bool_type.
    return t->get_symbol()->get_output_type();
}

// The numeral value of an Int or Real constant.
bool arithmetic_number(TermManager* mgr, const Term* t, QNumber* value) {
    // The type is tested first because is_number accepts bit-vector numerals too, as FpNumHandler
    // shows; without the test #x05 would pass as the arithmetic number 5.
    return mgr->is_subtype(type_of(t), mgr->get_rational_type()) &&
           mgr->is_number(t->get_symbol(), value);
}

const Term* minus_one_times(TermManager* mgr, const Term* t) {
    return mgr->make_times(mgr->make_number(-1), t);
}

// The numeral of the negated value, or (* -1 t).
const Term* negate(TermManager* mgr, const Term* t) {
    QNumber value;
    // Folding keeps (- 5) a numeral. DivideHandler and ToFpHandler accept only numerals in some
    // positions, and a product with -1 is not built as one here.
    if (arithmetic_number(mgr, t, &value)) {
        return mgr->make_number(value.neg());
    }
    return minus_one_times(mgr, t);
}

// a1 - a2 - ... - an as a left fold of plus(x, times(-1, ai)).
const Term* subtract(TermManager* mgr, const Args& args) {
    // Needs at least one argument. For (- a b c) the result is (a + -1*b) + -1*c; a single
    // argument comes back unchanged, so unary minus has to go through negate instead.
    const Term* result = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        result = mgr->make_plus(result, minus_one_times(mgr, args[i]));
    }
    return result;
}

const Term* bool_ite(TermManager* mgr, const Term* c, const Term* a, const Term* b) {
    // Spells the choice in clauses, (not c or a) and (c or b): a true c leaves a, a false c leaves
    // b. The condition occurs twice as the same shared term.
    return mgr->make_and(mgr->make_or(mgr->make_not(c), a), mgr->make_or(c, b));
}

// Returns the width, or throws the term manager's own error type with the given wording after the
// term. Handlers call it before building numerals that must match the operand's width.
unsigned long bv_width(const Term* t, TermManager* mgr, const char* wording) {
    unsigned long w = 0;
    if (!mgr->is_bv_type(type_of(t), &w)) {
        throw TermManager::error(std::string("type error. term ") + t->to_shallow_str() + wording);
    }
    return w;
}

// The FP format of t as (exponent width, significand width).
void fp_format_of(const Term* t, TermManager* mgr, unsigned long* e, unsigned long* m) {
    if (!mgr->is_fp_type(type_of(t), e, m)) {
        SmtLibTermParser::raise_error("ERROR: FP term expected");
    }
}

// True for negative numbers and -0: x <= +0 and x != +0.
const Term* fp_get_sign_minus(TermManager* mgr, const Term* x) {
    unsigned long e = 0;
    unsigned long m = 0;
    fp_format_of(x, mgr, &e, &m);
    // The all-zero bit pattern is +0 in the format of x. The numeral must have that same format to
    // be comparable with x.
    const Term* zero = mgr->make_fp_bits_number(QNumber(), e, m);
    // make_equal tells -0 from +0, which floating-point equality would not, so -0 passes both
    // tests. A NaN fails the comparison and therefore does not count as negative.
    return mgr->make_and(mgr->make_fp_le(x, zero), mgr->make_not(mgr->make_equal(x, zero)));
}

// Indices eb and sb of a format as the term manager's (eb, sb - 1); both
// must be at least 2.
void fp_indices(const Handler& h, const char* name, const Indices& indices, unsigned long* e,
                unsigned long* s) {
    h.check_idx_arity(name, 2, indices);
    int eb = h.check_idx_int(name, indices, 0);
    int sb = h.check_idx_int(name, indices, 1);
    // Checked while the values are still signed, so a negative index is refused before the casts
    // below could make it a huge width. For (_ to_fp 8 24) the outputs are 8 and 23.
    if (eb < 2 || sb < 2) {
        std::ostringstream msg;
        msg << "ERROR: invalid floating-point format for " << name << " (" << eb << " " << sb
            << ")";
        SmtLibTermParser::raise_error(msg.str());
    }
    *e = static_cast<unsigned long>(eb);
    *s = static_cast<unsigned long>(sb) - 1;
}

// ---- Handler templates --------------------------------------------------------

template <Unary F> class UnaryHandler : public PlainHandler {
    // Calls the member function given as template argument, so one class covers every symbol that
    // maps directly to a one-argument constructor of the term manager.
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        return (mgr->*F)(args[0]);
    }
};

// F(a1, a2), or F(a2, a1) when Swap is set.
template <Binary F, bool Swap = false> class BinaryHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, true);
        // Swapping lets the greater-than symbols reuse the less-than constructors: (bvugt a b)
        // becomes bv_ult(b, a), so no separate term shape exists for them.
        return Swap ? (mgr->*F)(args[1], args[0]) : (mgr->*F)(args[0], args[1]);
    }
};

// G(F(a1, a2)).
template <Binary F, Unary G> class NegatedBinaryHandler : public PlainHandler {
    // Takes exactly two arguments, because a negated operation is not associative: (bvnand a b c)
    // has no single agreed grouping and is refused.
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, true);
        return (mgr->*G)((mgr->*F)(args[0], args[1]));
    }
};

// Serves the three-argument constructors, among them the floating-point operations, whose first
// argument is the rounding mode and is passed on unchecked.
template <Ternary F> class TernaryHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 3, args, true);
        return (mgr->*F)(args[0], args[1], args[2]);
    }
};

// Left fold of F over at least Min arguments.
template <Binary F, unsigned Min> class FoldHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        // Min must be at least 1, since args[0] is read next. With a minimum of 1, a single
        // argument is returned as it is, so (and p) is p.
        check_arity(name, Min, args, false);
        const Term* result = args[0];
        for (std::size_t i = 1; i < args.size(); ++i) {
            result = (mgr->*F)(result, args[i]);
        }
        return result;
    }
};

// P(a1, a2) and P(a2, a3) and ..., left-nested.
const Term* chain(TermManager* mgr, const Args& args, PairBuilder pair) {
    // Requires two arguments, which the callers check. For (< a b c) the result is (a < b) and (b
    // < c), so a and c are not compared directly.
    const Term* result = pair(mgr, args[0], args[1]);
    for (std::size_t i = 2; i < args.size(); ++i) {
        result = mgr->make_and(result, pair(mgr, args[i - 1], args[i]));
    }
    return result;
}

// Turns a relation on pairs into the chained form that accepts two or more arguments. The pair
// builder is a plain function, so it may also swap or negate its operands, as lt_pair does.
template <PairBuilder P> class ChainHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, false);
        return chain(mgr, args, P);
    }
};

// F(n, a1) for one index n.
template <IndexedUnary F> class IndexedUnaryHandler : public IndexedHandler {
    // The index is limited to the int range by check_idx_int, and what it means, such as extension
    // width or rotation distance, is up to the constructor called.
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        check_idx_arity(name, 1, indices);
        unsigned long n = static_cast<unsigned long>(check_idx_int(name, indices, 0));
        return (mgr->*F)(n, args[0]);
    }
};

// ---- Core and Boolean symbols -------------------------------------------------

using AndHandler = FoldHandler<&TermManager::make_and, 1>;
using OrHandler = FoldHandler<&TermManager::make_or, 1>;
using NotHandler = UnaryHandler<&TermManager::make_not>;
using IffHandler = BinaryHandler<&TermManager::make_iff>;
using NandHandler = NegatedBinaryHandler<&TermManager::make_and, &TermManager::make_not>;
using TermIteHandler = TernaryHandler<&TermManager::make_term_ite>;

// Derives from Handler directly and uses a fixed name, so its arity error says "=>" also when the
// symbol was written as implies.
class ImpliesHandler : public Handler {
public:
    const Term* apply(TermManager* mgr, const std::string&, const DataType*,
                      const Args& args) override {
        check_arity("=>", 2, args, false);
        // Implication groups to the right, so the fold starts at the last argument: (=> a b c)
        // becomes (not a) or ((not b) or c).
        const Term* result = args.back();
        for (std::size_t i = args.size() - 1; i > 0; --i) {
            result = mgr->make_or(mgr->make_not(args[i - 1]), result);
        }
        return result;
    }
};

const Term* xor_pair(TermManager* mgr, const Term* x, const Term* y) {
    // There is no exclusive-or constructor in use here; two Booleans differ exactly when they are
    // not equivalent.
    return mgr->make_not(mgr->make_iff(x, y));
}

class XorHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, false);
        // Groups to the left: (xor a b c) is (a xor b) xor c, which is true when an odd number of
        // the arguments is.
        const Term* result = args[0];
        for (std::size_t i = 1; i < args.size(); ++i) {
            result = xor_pair(mgr, result, args[i]);
        }
        return result;
    }
};

// For the symbol whose branches are formulas by definition, so no type test is made. Term branches
// go through TermIteHandler in SMT-LIB 1.
class BoolIteHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 3, args, true);
        return bool_ite(mgr, args[0], args[1], args[2]);
    }
};

class IteHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 3, args, true);
        // One symbol covers formulas and terms in SMT-LIB 2. The type of the first branch decides:
        // Boolean branches become clauses, since only other types use the term-level choice.
        if (type_of(args[1]) == mgr->get_bool_type()) {
            return bool_ite(mgr, args[0], args[1], args[2]);
        }
        return mgr->make_term_ite(args[0], args[1], args[2]);
    }
};

const Term* equal_pair(TermManager* mgr, const Term* x, const Term* y) {
    return mgr->make_equal(x, y);
}

const Term* iff_pair(TermManager* mgr, const Term* x, const Term* y) {
    return mgr->make_iff(x, y);
}

using EqualityHandler = ChainHandler<equal_pair>;

// Equality between Booleans has to become an equivalence. SMT-LIB 1 writes the two with different
// symbols and therefore uses EqualityHandler and IffHandler instead.
class EqIffHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, false);
        // Only the first argument is inspected, and its type selects the relation for the whole
        // chain.
        bool boolean = type_of(args[0]) == mgr->get_bool_type();
        return chain(mgr, args, boolean ? iff_pair : equal_pair);
    }
};

// Distinctness is not transitive, so neighbours are not enough and every pair gets its own
// literal. Three arguments give 3 literals and n give n(n - 1)/2, so long lists grow
// quadratically.
class DistinctHandler : public Handler {
public:
    const Term* apply(TermManager* mgr, const std::string&, const DataType*,
                      const Args& args) override {
        if (args.size() < 2) {
            // Gives null instead of an arity error, so make_term reports an unknown symbol.
            return nullptr;
        }
        bool boolean = type_of(args[0]) == mgr->get_bool_type();
        const Term* result = nullptr;
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            for (std::size_t j = i + 1; j < args.size(); ++j) {
                const Term* same =
                    boolean ? mgr->make_iff(args[i], args[j]) : mgr->make_equal(args[i], args[j]);
                const Term* literal = mgr->make_not(same);
                // The first literal starts the conjunction, so no neutral true is mixed into it.
                // For a, b, c the result is ((a != b and a != c) and b != c).
                result = result ? mgr->make_and(result, literal) : literal;
            }
        }
        return result;
    }
};

// ---- Arithmetic symbols -------------------------------------------------------

using PlusHandler = FoldHandler<&TermManager::make_plus, 2>;
using TimesHandler = FoldHandler<&TermManager::make_times, 2>;
using ToIntHandler = UnaryHandler<&TermManager::make_floor>;

// The SMT-LIB 1 minus, which needs two arguments; negation is written with ~ there and goes to
// NegateHandler.
class MinusHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, false);
        return subtract(mgr, args);
    }
};

class NegateHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        return negate(mgr, args[0]);
    }
};

class MinusNegateHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char*, const DataType*, const Args& args) override {
        // SMT-LIB 2 uses one symbol for both operations, and the argument count separates them.
        // make_term calls apply with at least one argument, so subtract always has a first one.
        return args.size() == 1 ? negate(mgr, args[0]) : subtract(mgr, args);
    }
};

// Keeps the arithmetic linear by accepting only a numeral as divisor, turning the division into a
// product with its inverse: (/ x 4) is 1/4 * x.
class DivideHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, true);
        QNumber divisor;
        if (!arithmetic_number(mgr, args[1], &divisor)) {
            SmtLibTermParser::raise_error(
                "division between two non-constant arguments unsupported");
        }
        // Must precede both results below, as each of them divides by this value or inverts it.
        if (divisor == 0) {
            SmtLibTermParser::raise_error("division by zero");
        }
        QNumber dividend;
        // Two numerals are folded into one exact rational, so (/ 1 3) is itself a numeral and can
        // serve as a literal, for instance in to_fp.
        if (arithmetic_number(mgr, args[0], &dividend)) {
            return mgr->make_number(dividend / divisor);
        }
        return mgr->make_times(mgr->make_number(divisor.inv()), args[0]);
    }
};

const Term* leq_pair(TermManager* mgr, const Term* x, const Term* y) {
    return mgr->make_leq(x, y);
}

const Term* lt_pair(TermManager* mgr, const Term* x, const Term* y) {
    // The term manager is asked only for <=, and the strict order follows by negation: x < y holds
    // exactly when y <= x does not.
    return mgr->make_not(mgr->make_leq(y, x));
}

const Term* geq_pair(TermManager* mgr, const Term* x, const Term* y) {
    return mgr->make_leq(y, x);
}

const Term* gt_pair(TermManager* mgr, const Term* x, const Term* y) {
    // The mirror of lt_pair: x > y is built as the negation of x <= y.
    return mgr->make_not(mgr->make_leq(x, y));
}

using LeqHandler = ChainHandler<leq_pair>;
using LtHandler = ChainHandler<lt_pair>;
using GeqHandler = ChainHandler<geq_pair>;
using GtHandler = ChainHandler<gt_pair>;

// Returns the argument itself and builds no conversion term. The checks in this code treat Int as
// a subtype of the rationals, as arithmetic_number does.
class ToRealHandler : public PlainHandler {
    const Term* build(TermManager*, const char* name, const DataType*, const Args& args) override {
        check_arity(name, 1, args, true);
        return args[0];
    }
};

// A number is an integer exactly when it equals its floor: 2 does, while 5/2 has the floor 2 and
// does not. The error text is fixed, so the spelling IsInt is reported as is_int.
class IsIntHandler : public Handler {
public:
    const Term* apply(TermManager* mgr, const std::string&, const DataType*,
                      const Args& args) override {
        check_arity("is_int", 1, args, true);
        return mgr->make_equal(args[0], mgr->make_floor(args[0]));
    }
};

class DivisibleHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        check_idx_arity(name, 1, indices);
        // Builds the congruence of the argument with 0 modulo the index. The index is passed as an
        // exact number and not through check_idx_int, so a modulus beyond the int range is
        // possible.
        return mgr->make_int_modular_congruence(indices[0], args[0], mgr->make_number(0));
    }
};

// ---- Bit-vector symbols -------------------------------------------------------

using BVConcatHandler = BinaryHandler<&TermManager::make_bv_concat>;
using BVNotHandler = UnaryHandler<&TermManager::make_bv_not>;
using BVAndHandler = FoldHandler<&TermManager::make_bv_and, 1>;
using BVOrHandler = FoldHandler<&TermManager::make_bv_or, 1>;
using BVNandHandler = NegatedBinaryHandler<&TermManager::make_bv_and, &TermManager::make_bv_not>;
using BVNorHandler = NegatedBinaryHandler<&TermManager::make_bv_or, &TermManager::make_bv_not>;
using BVXorHandler = BinaryHandler<&TermManager::make_bv_xor>;
using BVXnorHandler = NegatedBinaryHandler<&TermManager::make_bv_xor, &TermManager::make_bv_not>;
using BVNegHandler = UnaryHandler<&TermManager::make_bv_neg>;
using BVAddHandler = BinaryHandler<&TermManager::make_bv_add>;
using BVSubHandler = BinaryHandler<&TermManager::make_bv_sub>;
using BVMulHandler = BinaryHandler<&TermManager::make_bv_mul>;
using BVUdivHandler = BinaryHandler<&TermManager::make_bv_udiv>;
using BVSdivHandler = BinaryHandler<&TermManager::make_bv_sdiv>;
using BVUremHandler = BinaryHandler<&TermManager::make_bv_urem>;
using BVSremHandler = BinaryHandler<&TermManager::make_bv_srem>;
using BVLshlHandler = BinaryHandler<&TermManager::make_bv_lshl>;
using BVLshrHandler = BinaryHandler<&TermManager::make_bv_lshr>;
using BVAshrHandler = BinaryHandler<&TermManager::make_bv_ashr>;
using BVUltHandler = BinaryHandler<&TermManager::make_bv_ult>;
using BVUleHandler = BinaryHandler<&TermManager::make_bv_ule>;
using BVSltHandler = BinaryHandler<&TermManager::make_bv_slt>;
using BVSleHandler = BinaryHandler<&TermManager::make_bv_sle>;
using BVUgtHandler = BinaryHandler<&TermManager::make_bv_ult, true>;
using BVUgeHandler = BinaryHandler<&TermManager::make_bv_ule, true>;
using BVSgtHandler = BinaryHandler<&TermManager::make_bv_slt, true>;
using BVSgeHandler = BinaryHandler<&TermManager::make_bv_sle, true>;
using BVCompHandler = BinaryHandler<&TermManager::make_bv_comp>;
using BVZeroExtendHandler = IndexedUnaryHandler<&TermManager::make_bv_zero_extend>;
using BVSignExtendHandler = IndexedUnaryHandler<&TermManager::make_bv_sign_extend>;
using BVRotateLeftHandler = IndexedUnaryHandler<&TermManager::make_bv_rotate_left>;
using BVRotateRightHandler = IndexedUnaryHandler<&TermManager::make_bv_rotate_right>;

class BVExtractHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        check_idx_arity(name, 2, indices);
        // The high bit comes first, as in the script: (_ extract 7 4) takes bits 7 down to 4,
        // which is 4 bits. The order of the two is not checked here.
        unsigned long i = static_cast<unsigned long>(check_idx_int(name, indices, 0));
        unsigned long j = static_cast<unsigned long>(check_idx_int(name, indices, 1));
        return mgr->make_bv_extract(i, j, args[0]);
    }
};

class BVRepeatHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        check_idx_arity(name, 1, indices);
        unsigned n = static_cast<unsigned>(check_idx_int(name, indices, 0));
        if (n <= 1) {
            return args[0];
        }
        // Concatenation is associative: copies of x are doubled along the
        // binary digits of n, so only about 2 log2(n) terms are made; up to
        // three copies this is the left fold. The simplifier would nest the
        // doubled halves to the right, one term per copy and each as wide as
        // the copies after it; it is left out for a term that is not a numeral.
        struct Simplification {
            TermManager* mgr;
            bool was_on;
            // Runs on every way out, so the setting is restored also when a concatenation throws.
            // Leaving it changed would affect all terms built later.
            ~Simplification() { mgr->enable_simplifications(was_on); }
        } restore{mgr, mgr->is_simplification_enabled()};
        // Up to three copies the loop makes the plain left fold, so the simplifier can stay on.
        if (n > 3 && !mgr->is_number(args[0]->get_symbol(), nullptr)) {
            mgr->enable_simplifications(false);
        }
        const Term* result = nullptr;
        // power holds x repeated 1, 2, 4, ... times, and result collects the powers whose bit is
        // set in n. For n = 5, result is x, then power grows to 4 copies, and the final
        // concatenation of both gives 5.
        const Term* power = args[0];
        for (;;) {
            if (n & 1u) {
                result = result ? mgr->make_bv_concat(power, result) : power;
            }
            n >>= 1;
            // Leaving before the doubling avoids building one more power, twice as wide, that
            // nobody would use.
            if (n == 0) {
                break;
            }
            power = mgr->make_bv_concat(power, power);
        }
        return result;
    }
};

// Signed remainder whose sign follows the divisor, expressed through the unsigned remainder of the
// absolute values and a correction by sign. In 4 bits, -7 and 2 give u = 1 and the result -1 + 2 =
// 1, while 7 and -2 give 1 + -2 = -1.
class BVSmodHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, true);
        const Term* s = args[0];
        const Term* t = args[1];
        const char* wording = " is not a bit-vector";
        unsigned long w = bv_width(s, mgr, wording);
        // Called for its type check alone; the width of s is used throughout.
        bv_width(t, mgr, wording);
        const Term* zero1 = mgr->make_bv_number(0, 1);
        // ps and pt hold when the top bit is 0, that is, when the operand is not negative.
        const Term* ps = mgr->make_equal(mgr->make_bv_extract(w - 1, w - 1, s), zero1);
        const Term* pt = mgr->make_equal(mgr->make_bv_extract(w - 1, w - 1, t), zero1);
        // Negating the most negative value gives the same bits again; read as unsigned, they are
        // the right magnitude, which is what the unsigned remainder needs. In 4 bits, -8 stays
        // 1000, which is 8.
        const Term* abs_s = mgr->make_term_ite(ps, s, mgr->make_bv_neg(s));
        const Term* abs_t = mgr->make_term_ite(pt, t, mgr->make_bv_neg(t));
        const Term* u = mgr->make_bv_urem(abs_s, abs_t);
        const Term* neg_u = mgr->make_bv_neg(u);
        const Term* u_zero = mgr->make_equal(u, mgr->make_bv_number(0, w));
        // Reached when s is not negative or t is negative. If only t is negative, u moves into its
        // range by adding t; the remaining case is two negative operands, where the remainder is
        // simply negated.
        const Term* inner =
            mgr->make_term_ite(mgr->make_and(ps, mgr->make_not(pt)), mgr->make_bv_add(u, t), neg_u);
        // Here only s is negative, and adding t to -u brings the result back to the sign of t.
        const Term* middle = mgr->make_term_ite(mgr->make_and(mgr->make_not(ps), pt),
                                                mgr->make_bv_add(neg_u, t), inner);
        // A remainder of 0 needs this early exit: adding t to it would give t, which is outside
        // the range of a remainder.
        return mgr->make_term_ite(mgr->make_or(u_zero, mgr->make_and(ps, pt)), u, middle);
    }
};

class BVRedOrHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        unsigned long w = bv_width(args[0], mgr, " is not a bit vector");
        // bvcomp yields the one-bit 1 on equality, so its complement is 1 as soon as any bit of
        // the argument is set. For 0100 the comparison with 0000 gives 0 and the result is 1.
        return mgr->make_bv_not(mgr->make_bv_comp(args[0], mgr->make_bv_number(0, w)));
    }
};

class BVRedAndHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        unsigned long w = bv_width(args[0], mgr, " is not a bit vector");
        // The complement of zero is the all-ones value of the right width, and the comparison
        // gives 1 only when every bit is set.
        return mgr->make_bv_comp(args[0], mgr->make_bv_not(mgr->make_bv_number(0, w)));
    }
};

// ---- Array symbols ------------------------------------------------------------

using ArrayReadHandler = BinaryHandler<&TermManager::make_array_read>;
using ArrayWriteHandler = TernaryHandler<&TermManager::make_array_write>;

// A constant array cannot be typed from its element alone, since the index sort appears nowhere in
// it. This is the handler here that depends on the "as" qualifier: ((as const (Array Int Int)) 0).
class ArrayConstHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType* sort,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        // A missing qualifier has to be caught before the next test, which inspects the sort.
        if (!sort) {
            SmtLibTermParser::raise_error(
                "unqualified const identifier, please use (as const sort)");
        }
        if (!mgr->is_array_type(sort, nullptr, nullptr)) {
            SmtLibTermParser::raise_error("qualifier for const identifier must be an Array sort");
        }
        return mgr->make_array_const(sort, args[0]);
    }
};

// ---- Floating-point symbols -----------------------------------------------------

using FpAddHandler = TernaryHandler<&TermManager::make_fp_add>;
using FpSubHandler = TernaryHandler<&TermManager::make_fp_sub>;
using FpMulHandler = TernaryHandler<&TermManager::make_fp_mul>;
using FpDivHandler = TernaryHandler<&TermManager::make_fp_div>;
using FpNegHandler = UnaryHandler<&TermManager::make_fp_neg>;
using FpEqHandler = BinaryHandler<&TermManager::make_fp_equal>;
using FpLtHandler = BinaryHandler<&TermManager::make_fp_lt>;
using FpLeHandler = BinaryHandler<&TermManager::make_fp_le>;
using FpGtHandler = BinaryHandler<&TermManager::make_fp_lt, true>;
using FpGeHandler = BinaryHandler<&TermManager::make_fp_le, true>;
using FpIsNaNHandler = UnaryHandler<&TermManager::make_fp_isnan>;
using FpIsInfHandler = UnaryHandler<&TermManager::make_fp_isinf>;
using FpIsZeroHandler = UnaryHandler<&TermManager::make_fp_iszero>;
using FpIsSubnormalHandler = UnaryHandler<&TermManager::make_fp_issubnormal>;

// A constant of a format given by two indices: NaN, +oo, -oo.
template <const Term* (TermManager::*F)(unsigned long, unsigned long)>
class FpSpecialHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        // These symbols take indices but no arguments, so the format comes entirely from the two
        // indices: (_ NaN 5 11) is built for (5, 10).
        check_arity(name, 0, args, true);
        unsigned long e = 0;
        unsigned long s = 0;
        fp_indices(*this, name, indices, &e, &s);
        return (mgr->*F)(e, s);
    }
};

using FpNaNHandler = FpSpecialHandler<&TermManager::make_fp_nan>;
using FpPInfHandler = FpSpecialHandler<&TermManager::make_fp_plus_inf>;
using FpMInfHandler = FpSpecialHandler<&TermManager::make_fp_minus_inf>;

// Assembles a literal from sign, exponent and significand fields. All three have to be bit-vector
// numerals, because the value is computed here and not left as a term.
class FpNumHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 3, args, true);
        unsigned long widths[3];
        QNumber values[3];
        for (int i = 0; i < 3; ++i) {
            if (!mgr->is_bv_type(type_of(args[i]), &widths[i]) ||
                !mgr->is_number(args[i]->get_symbol(), &values[i])) {
                std::ostringstream msg;
                msg << "ERROR: fp argument " << i + 1 << " must be a bit-vector number ("
                    << args[i]->to_shallow_str() << " given)";
                SmtLibTermParser::raise_error(msg.str());
            }
        }
        if (widths[0] != 1) {
            SmtLibTermParser::raise_error("ERROR: fp argument 1 must have width 1");
        }
        // The third field omits the hidden bit, so its width already is the term manager's
        // significand width and needs no subtraction, unlike the indices read by fp_indices.
        unsigned long e = widths[1];
        unsigned long m = widths[2];
        // Every NaN literal denotes the one NaN.
        if (values[1] == BVNumber::pow2(e) - QNumber(1) && sgn(values[2]) != 0) {
            return mgr->make_fp_nan(e, m);
        }
        // Places the fields side by side: the sign above e + m bits, the exponent above m bits.
        // With e = 5, m = 10, sign 0, exponent 15 and significand 0, the pattern is 15 * 1024 =
        // 15360, which is 1.0.
        QNumber pattern = values[0] * BVNumber::pow2(e + m) + values[1] * BVNumber::pow2(m);
        pattern += values[2];
        return mgr->make_fp_bits_number(pattern, e, m);
    }
};

// One symbol with several meanings, told apart by the number and the types of the arguments.
// Anything that matches no form ends in the error at the bottom.
class ToFpHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        unsigned long e = 0;
        unsigned long s = 0;
        fp_indices(*this, name, indices, &e, &s);
        // A single bit-vector is reinterpreted as the bits of the format; no rounding takes place,
        // hence no rounding mode.
        if (args.size() == 1 && mgr->is_bv_type(type_of(args[0]), nullptr)) {
            return mgr->make_fp_from_ieeebv(e, s, args[0]);
        }
        if (args.size() == 2 && mgr->is_fprounding_type(type_of(args[0]))) {
            const DataType* source = type_of(args[1]);
            if (mgr->is_fp_type(source, nullptr, nullptr)) {
                return mgr->make_fp_cast(e, s, args[0], args[1]);
            }
            if (mgr->is_subtype(source, mgr->get_rational_type())) {
                QNumber value;
                // Conversion from a real needs its value now, so only numerals are accepted. Forms
                // such as (/ 1 3) and (- 2) qualify because their handlers have already folded
                // them.
                if (!mgr->is_number(args[1]->get_symbol(), &value)) {
                    SmtLibTermParser::raise_error(
                        "ERROR: fprat argument 2 must be a positive rational literal (" +
                        args[1]->to_shallow_str() + " given)");
                }
                return mgr->make_fp_rat_number(value, e, s, args[0]);
            }
            if (mgr->is_bv_type(source, nullptr)) {
                // With a rounding mode, a bit-vector is read as a signed integer and converted by
                // value; the unsigned reading has its own symbol, to_fp_unsigned.
                return mgr->make_fp_from_sbv(e, s, args[0], args[1]);
            }
        }
        SmtLibTermParser::raise_error("wrong arguments for to_fp");
    }
};

// Always a conversion by value from an unsigned bit-vector: the argument 11111111 means 255 here,
// while to_fp would read it as -1.
class ToFpUnsignedHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        unsigned long e = 0;
        unsigned long s = 0;
        fp_indices(*this, name, indices, &e, &s);
        check_arity(name, 2, args, true);
        return mgr->make_fp_from_ubv(e, s, args[0], args[1]);
    }
};

class FpToSBvHandler : public IndexedHandler {
    const Term* build(TermManager* mgr, const char* name, const Indices& indices,
                      const Args& args) override {
        check_arity(name, 2, args, true);
        check_idx_arity(name, 1, indices);
        // The index is the width of the resulting bit-vector, not a format, so fp_indices and its
        // adjustment do not apply. The rounding mode is args[0] and the value args[1].
        unsigned long m = static_cast<unsigned long>(check_idx_int(name, indices, 0));
        return mgr->make_fp_to_bv(m, args[0], args[1]);
    }
};

class FpIsNormalHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        const Term* x = args[0];
        // Normal is what remains when the four other classes, NaN, infinite, subnormal and zero,
        // are ruled out, so no own predicate of the term manager is needed.
        const Term* result = mgr->make_and(mgr->make_not(mgr->make_fp_isnan(x)),
                                           mgr->make_not(mgr->make_fp_isinf(x)));
        result = mgr->make_and(result, mgr->make_not(mgr->make_fp_issubnormal(x)));
        return mgr->make_and(result, mgr->make_not(mgr->make_fp_iszero(x)));
    }
};

class FpIsSignMinusHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        return fp_get_sign_minus(mgr, args[0]);
    }
};

// Negates when the sign is set, which covers -0 as well, giving +0. A NaN does not count as
// negative and is returned unchanged.
class FpAbsHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 1, args, true);
        const Term* x = args[0];
        return mgr->make_term_ite(fp_get_sign_minus(mgr, x), mgr->make_fp_neg(x), x);
    }
};

// The smaller of two values (the larger with Max); of a NaN and another
// value the other one; of two zeros the one of the right sign.
template <bool Max> class FpMinMaxHandler : public PlainHandler {
    const Term* build(TermManager* mgr, const char* name, const DataType*,
                      const Args& args) override {
        check_arity(name, 2, args, true);
        const Term* a = args[0];
        const Term* b = args[1];
        // Both strict comparisons are false for equal values, for two zeros and whenever a NaN
        // takes part; those cases are left to the unordered term.
        const Term* first = Max ? mgr->make_fp_lt(b, a) : mgr->make_fp_lt(a, b);
        const Term* second = Max ? mgr->make_fp_lt(a, b) : mgr->make_fp_lt(b, a);
        // Picks by the sign of a alone. For the minimum of +0 and -0, a is not negative, so b = -0
        // is taken; the maximum takes a = +0. Equal non-zero values are the same either way.
        const Term* zeros = mgr->make_term_ite(fp_get_sign_minus(mgr, a), Max ? b : a, Max ? a : b);
        // The NaN tests have to come before the zeros term, which assumes comparable values. For
        // NaN and 3 the result is 3; if both are NaN, b is returned, itself a NaN.
        const Term* unordered = mgr->make_term_ite(
            mgr->make_fp_isnan(a), b, mgr->make_term_ite(mgr->make_fp_isnan(b), a, zeros));
        return mgr->make_term_ite(first, a, mgr->make_term_ite(second, b, unordered));
    }
};

using FpMinHandler = FpMinMaxHandler<false>;
using FpMaxHandler = FpMinMaxHandler<true>;

// ---- Conversions between integers and bit-vectors -----------------------------

using IntToBvHandler = IndexedUnaryHandler<&TermManager::make_int_to_bv>;
using IntFromUBvHandler = UnaryHandler<&TermManager::make_int_from_ubv>;
using IntFromSBvHandler = UnaryHandler<&TermManager::make_int_from_sbv>;

} // namespace

// Fills the table once, from the constructor. The first part is shared by both dialects, and the
// names whose meaning or arity differs follow per dialect. The table owns the handlers, and a
// script's own declarations still take precedence over the plain symbols in make_term.
void SmtLibTermParser::init_symbol_handlers(bool smtlib1) {
    add_handler("and", new AndHandler());
    add_handler("or", new OrHandler());
    add_handler("not", new NotHandler());
    add_handler("xor", new XorHandler());
    add_handler("nand", new NandHandler());
    add_handler("distinct", new DistinctHandler());

    add_handler("+", new PlusHandler());
    add_handler("*", new TimesHandler());
    // Registered for both dialects, though SMT-LIB 1 depends on it, as its minus takes no single
    // argument.
    add_handler("~", new NegateHandler());
    add_handler("/", new DivideHandler());
    add_handler("<=", new LeqHandler());
    add_handler("<", new LtHandler());
    add_handler(">=", new GeqHandler());
    add_handler(">", new GtHandler());
    add_handler("to_int", new ToIntHandler());
    add_handler("to_real", new ToRealHandler());
    add_handler("is_int", new IsIntHandler());
    add_handler("divisible", new DivisibleHandler());

    // Bit-vector numerals such as (_ bv10 8) have no entry, since their names vary with the value;
    // make_term recognises them by their prefix.
    add_handler("concat", new BVConcatHandler());
    add_handler("extract", new BVExtractHandler());
    add_handler("bvnot", new BVNotHandler());
    add_handler("bvand", new BVAndHandler());
    add_handler("bvor", new BVOrHandler());
    add_handler("bvnand", new BVNandHandler());
    add_handler("bvnor", new BVNorHandler());
    add_handler("bvxor", new BVXorHandler());
    add_handler("bvxnor", new BVXnorHandler());
    add_handler("bvneg", new BVNegHandler());
    add_handler("bvadd", new BVAddHandler());
    add_handler("bvsub", new BVSubHandler());
    add_handler("bvmul", new BVMulHandler());
    add_handler("bvudiv", new BVUdivHandler());
    add_handler("bvsdiv", new BVSdivHandler());
    add_handler("bvurem", new BVUremHandler());
    add_handler("bvsrem", new BVSremHandler());
    add_handler("bvsmod", new BVSmodHandler());
    add_handler("bvshl", new BVLshlHandler());
    add_handler("bvlshr", new BVLshrHandler());
    add_handler("bvashr", new BVAshrHandler());
    add_handler("bvult", new BVUltHandler());
    add_handler("bvule", new BVUleHandler());
    add_handler("bvslt", new BVSltHandler());
    add_handler("bvsle", new BVSleHandler());
    add_handler("bvugt", new BVUgtHandler());
    add_handler("bvuge", new BVUgeHandler());
    add_handler("bvsgt", new BVSgtHandler());
    add_handler("bvsge", new BVSgeHandler());
    add_handler("repeat", new BVRepeatHandler());
    add_handler("zero_extend", new BVZeroExtendHandler());
    add_handler("sign_extend", new BVSignExtendHandler());
    add_handler("rotate_left", new BVRotateLeftHandler());
    add_handler("rotate_right", new BVRotateRightHandler());
    add_handler("bvcomp", new BVCompHandler());
    add_handler("bvredor", new BVRedOrHandler());
    add_handler("bvredand", new BVRedAndHandler());

    add_handler("select", new ArrayReadHandler());
    add_handler("store", new ArrayWriteHandler());

    if (smtlib1) {
        add_handler("implies", new ImpliesHandler());
        add_handler("iff", new IffHandler());
        add_handler("if_then_else", new BoolIteHandler());
        // In SMT-LIB 1, ite chooses between terms and if_then_else between formulas, so neither
        // handler needs to look at the branch types.
        add_handler("ite", new TermIteHandler());
        add_handler("-", new MinusHandler());
        add_handler("=", new EqualityHandler());
        add_handler("IsInt", new IsIntHandler());
        // The remaining symbols belong to SMT-LIB 2 only; in an SMT-LIB 1 benchmark a name such as
        // fp.add is unknown unless the input declares it.
        return;
    }

    add_handler("=>", new ImpliesHandler());
    add_handler("ite", new IteHandler());
    add_handler("-", new MinusNegateHandler());
    add_handler("=", new EqIffHandler());
    add_handler("const", new ArrayConstHandler());

    add_handler("fp.add", new FpAddHandler());
    add_handler("fp.sub", new FpSubHandler());
    add_handler("fp.mul", new FpMulHandler());
    add_handler("fp.div", new FpDivHandler());
    add_handler("fp.neg", new FpNegHandler());
    add_handler("fp.eq", new FpEqHandler());
    add_handler("fp.lt", new FpLtHandler());
    add_handler("fp.leq", new FpLeHandler());
    add_handler("fp.gt", new FpGtHandler());
    add_handler("fp.geq", new FpGeHandler());
    add_handler("fp", new FpNumHandler());
    // These three constants work only with indices. Without them they would reach the default
    // apply, or fail earlier for lack of arguments.
    add_handler("NaN", new FpNaNHandler());
    add_handler("+oo", new FpPInfHandler());
    add_handler("-oo", new FpMInfHandler());
    add_handler("to_fp", new ToFpHandler());
    add_handler("to_fp_unsigned", new ToFpUnsignedHandler());
    add_handler("fp.to_sbv", new FpToSBvHandler());
    add_handler("fp.isNaN", new FpIsNaNHandler());
    add_handler("fp.isInfinite", new FpIsInfHandler());
    add_handler("fp.isZero", new FpIsZeroHandler());
    add_handler("fp.isSubnormal", new FpIsSubnormalHandler());
    add_handler("fp.isNormal", new FpIsNormalHandler());
    add_handler("fp.isSignMinus", new FpIsSignMinusHandler());
    add_handler("fp.abs", new FpAbsHandler());
    add_handler("fp.min", new FpMinHandler());
    add_handler("fp.max", new FpMaxHandler());

    add_handler("to_bv", new IntToBvHandler());
    add_handler("ubv_to_int", new IntFromUBvHandler());
    add_handler("sbv_to_int", new IntFromSBvHandler());
}

} // namespace zent

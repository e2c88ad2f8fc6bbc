/*
 * Computes interpolants for bit-vector conflicts by way of integer arithmetic. LiaInterpolator
 * splits the literals of a proof into an A and a B conjunction, has BvLiaEncoder turn both into
 * integer formulas, refutes these with a DPLL engine, and translates the integer interpolant back,
 * where a bit-vector engine checks it. The encoder reads bit-vectors as unsigned integers; cache_
 * maps their terms to integer terms and lia_to_bv_ maps integer variables back. Constraints
 * collect in a main and a side list, the side list taking the bit-level encodings that are tried
 * only when the main one is satisfiable. init prepares one query, get_interpolant answers it.
 */
#include "zentrov/theory/bv/bvinterpolator.h"

#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/interpolator.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/simplify/termaig.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/terminationtest.h"
#include "zentrov/utils/varmethodsetter.h"

#include <algorithm>

namespace zent {
namespace bv {
namespace lazy {

// ---- Small builders -------------------------------------------------------------------

BvLiaEncoder::BvLiaEncoder(TermManager* bv_manager, TermManager* lia_manager, bool unbounded)
    : bv_manager_(bv_manager), lia_manager_(lia_manager), unbounded_(unbounded),
      active_constr_(&constraints_), modular_(!unbounded) {
    // Only the bounded encoding gets past this point, so modular_ starts out true and lia_variable
    // adds a range constraint for the variables it creates.
    if (unbounded_) {
        throw Exception("the unbounded integer encoding of bit-vectors is not available");
    }
}

QNumber BvLiaEncoder::pow2(unsigned long n) {
    return BVNumber::pow2(n);
}

const Term* BvLiaEncoder::num(const QNumber& n) {
    return lia_manager_->make_number(n);
}

const Term* BvLiaEncoder::plus(const Term* a, const Term* b) {
    return lia_manager_->make_plus(a, b);
}

const Term* BvLiaEncoder::times(const QNumber& c, const Term* x) {
    return lia_manager_->make_times(num(c), x);
}

const Term* BvLiaEncoder::leq(const Term* a, const Term* b) {
    return lia_manager_->make_leq(a, b);
}

const Term* BvLiaEncoder::eq(const Term* a, const Term* b) {
    return lia_manager_->make_equal(a, b);
}

// not c or e.
const Term* BvLiaEncoder::implies_not(const Term* c, const Term* e) {
    return lia_manager_->make_or(lia_manager_->make_not(c), e);
}

// (not sign or when_set) and (sign or when_clear), as two constraints.
void BvLiaEncoder::push_by_sign(const Term* sign, const Term* when_set, const Term* when_clear) {
    // Two implications instead of an integer ite: the sign selects which equation binds, and the
    // other one is satisfied by the sign literal alone.
    push_constr(implies_not(sign, when_set));
    push_constr(lia_manager_->make_or(sign, when_clear));
}

// floor((1/c) * x) for a non-zero c.
const Term* BvLiaEncoder::floor_div(const Term* x, const QNumber& c) {
    // Division by a numeral stays linear this way: x / 4 becomes floor((1/4) * x), which is 3 for
    // x = 13. The inverse is an exact rational, and make_bv later recovers the divisor from its
    // denominator.
    return lia_manager_->make_floor(times(c.inv(), x));
}

// Tells whether t is a bit-vector numeral and hands out its value. The pointer may be null when
// only the answer matters, as in visit.
bool BvLiaEncoder::bv_numeral(const Term* t, QNumber* value) const {
    return bv_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr) &&
           bv_manager_->is_number(t->get_symbol(), value);
}

const Term* BvLiaEncoder::get(const Term* t) const {
    auto it = cache_.find(t);
    // A miss means that a parent is being encoded before its child. The walk encodes bottom-up, so
    // callers may count on their children being present.
    if (it == cache_.end()) {
        throw Exception("bit-vector term not encoded: ") << t->to_shallow_str();
    }
    return it->second;
}

unsigned long BvLiaEncoder::get_width(const Term* t) const {
    unsigned long w = 0;
    bv_manager_->is_bv_type(t->get_symbol()->get_output_type(), &w);
    return w;
}

// Widens t to k bits and never narrows: a term that already has k bits or more comes back
// unchanged.
const Term* BvLiaEncoder::extend(const Term* t, unsigned long k, bool zero) {
    const unsigned long w = get_width(t);
    if (w >= k) {
        return t;
    }
    return zero ? bv_manager_->make_bv_zero_extend(k - w, t)
                : bv_manager_->make_bv_sign_extend(k - w, t);
}

// ---- Auxiliary operations ---------------------------------------------------------------

const Term* BvLiaEncoder::lia_variable(const Term* t, unsigned long h, unsigned long l) {
    const unsigned long w = get_width(t);
    const Term* key = (l > 0 || h + 1 < w) ? bv_manager_->make_bv_extract(h, l, t) : t;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        return it->second;
    }
    QNumber value;
    // An extract of a numeral may come back as a numeral, and then needs neither a variable nor a
    // range.
    if (bv_numeral(key, &value)) {
        return num(value);
    }
    const Term* v = get_fresh_var(false);
    cache_[key] = v;
    if (modular_) {
        // Bounds the variable to the values its slice can hold: bits 3 down to 0 give 0 <= v <=
        // 15. The constraint is pushed just once, at creation, and lands in whichever list is
        // active at that moment.
        push_constr(lia_manager_->make_and(leq(num(0), v), leq(v, num(pow2(h - l + 1) - 1))));
    }
    // The way back for make_bv: an integer variable without an entry here cannot be translated to
    // a bit-vector term.
    lia_to_bv_[v] = key;
    return v;
}

// Makes an unregistered integer variable. Unless the caller adds it to lia_to_bv_, as lia_variable
// does, an interpolant that mentions it has no bit-vector translation and make_bv gives up.
const Term* BvLiaEncoder::get_fresh_var(bool sigma) {
    return lia_manager_->make_constant(lia_manager_->make_unique_symbol(
        sigma ? ".sigma" : ".bv", lia_manager_->get_integer_type()));
}

const Term* BvLiaEncoder::get_fresh_bool_var() {
    return lia_manager_->make_constant(
        lia_manager_->make_unique_symbol(".B", lia_manager_->get_bool_type()));
}

// Makes an auxiliary integer variable in 0..n, both ends included. With n = 1 it acts as a single
// bit.
const Term* BvLiaEncoder::get_fresh_range_var(const QNumber& n) {
    const Term* v = get_fresh_var(true);
    push_constr(leq(num(0), v));
    push_constr(leq(v, num(n)));
    return v;
}

void BvLiaEncoder::push_sigma_constr(const Term* v, const QNumber& n) {
    push_constr(lia_manager_->make_and(leq(num(0), v), leq(v, num(n))));
}

void BvLiaEncoder::add_ite_constr(const Term* r, const Term* c, const Term* x, const Term* y) {
    TermManager& m = *lia_manager_;
    auto clause = [&](const Term* a, const Term* b, const Term* d) {
        push_constr(m.make_or(a, m.make_or(b, d)));
    };
    // Four clauses that make r equivalent to "if c then x else y": the first two tie r to x when c
    // holds, the last two tie it to y when it does not. All four terms are Boolean.
    clause(m.make_not(c), m.make_not(x), r);
    clause(m.make_not(c), x, m.make_not(r));
    clause(c, m.make_not(y), r);
    clause(c, y, m.make_not(r));
}

// Ties the value of t to its one-bit slices by the constraint t = sum of 2^i * bit i. For width 4
// and t = 13 the bits from the lowest up must be 1, 0, 1, 1. The set makes this happen once per
// term. t must already be in cache_, because its integer term is fetched for the equation.
void BvLiaEncoder::bitblast(const Term* t) {
    if (!bitblasted_.insert(t).second) {
        return;
    }
    const unsigned long w = get_width(t);
    const Term* sum = nullptr;
    for (unsigned long i = 0; i < w; ++i) {
        const Term* b = times(pow2(i), lia_variable(t, i, i));
        sum = sum ? plus(sum, b) : b;
    }
    push_constr(eq(get(t), sum ? sum : num(0)));
}

const Term* BvLiaEncoder::get_bit(const Term* t, unsigned long i) {
    // The bit variable means nothing until it is linked to t, so the link is made sure of first.
    // The result is the Boolean atom "bit i equals 1".
    bitblast(t);
    return eq(num(1), lia_variable(t, i, i));
}

const Term* BvLiaEncoder::get_sign_bit(const Term* t) {
    // Reads the sign from the value alone, without bits: at width 4 a term is negative exactly
    // when it is at least 8.
    return leq(num(pow2(get_width(t) - 1)), get(t));
}

// Splits a numeral into maximal runs of equal bits, from the lowest bit up. At width 4 the value 6
// (0110) gives a zero run of length 1 at bit 0, a one run of length 2 at bit 1 and a zero run of
// length 1 at bit 3. For a term that is no numeral, chunks is left untouched.
bool BvLiaEncoder::get_bv_number_chunks(const Term* t, std::vector<BvChunk>& chunks) const {
    QNumber value;
    if (!bv_numeral(t, &value)) {
        return false;
    }
    chunks.clear();
    const unsigned long w = get_width(t);
    for (unsigned long i = 0; i < w; ++i) {
        const bool b = BVNumber::test_bit(value, i);
        if (!chunks.empty() && chunks.back().bit == b) {
            ++chunks.back().length;
        } else {
            chunks.push_back({i, 1, b});
        }
    }
    return true;
}

// Builds 2^w - x, the two's complement negation for 0 < x < 2^w: at width 4, x = 3 gives 13.
const Term* BvLiaEncoder::do_get_bv_neg(const Term* x, unsigned long w) {
    return plus(times(QNumber(-1), x), num(pow2(w)));
}

// Builds the exact product x * y, not reduced modulo 2^w, from linear constraints only. x is split
// into w fresh 0/1 variables, so it must lie in 0..2^w - 1 for the split to have a solution.
const Term* BvLiaEncoder::do_encode_bv_times(const Term* x, const Term* y, unsigned long w) {
    std::vector<const Term*> bits;
    const Term* sum = nullptr;
    for (unsigned long i = 0; i < w; ++i) {
        bits.push_back(get_fresh_range_var(QNumber(1)));
        const Term* b = times(pow2(i), bits.back());
        sum = sum ? plus(sum, b) : b;
    }
    push_constr(eq(x, sum ? sum : num(0)));
    const Term* product = nullptr;
    for (unsigned long i = 0; i < w; ++i) {
        // The partial product p equals y when bit i of x is set and 0 otherwise. For x = 5 the
        // products at bits 0 and 2 are y, and the sum is y + 4 * y.
        const Term* p = get_fresh_var(true);
        const Term* set = eq(bits[i], num(1));
        push_constr(implies_not(set, eq(p, y)));
        push_constr(lia_manager_->make_or(set, eq(p, num(0))));
        const Term* term = times(pow2(i), p);
        product = product ? plus(product, term) : term;
    }
    return product ? product : num(0);
}

std::pair<const Term*, const Term*>
BvLiaEncoder::do_encode_bv_udiv_rem(const Term* x, const Term* y, unsigned long w) {
    const Term* q = get_fresh_var(true);
    const Term* product = do_encode_bv_times(y, q, w);
    const Term* r = get_fresh_var(true);
    // Quotient and remainder come from x = y * q + r with 0 <= r <= y - 1; x = 13 and y = 4 leave
    // only q = 3 and r = 1. q needs no lower bound of its own: with x >= 0 and y > 0, a negative q
    // would force r to be at least y.
    push_constr(leq(q, x));
    push_constr(eq(x, plus(product, r)));
    push_constr(lia_manager_->make_and(leq(num(0), r), leq(r, plus(y, num(-1)))));
    return {q, r};
}

// ---- The walk -----------------------------------------------------------------------------

namespace {

// Lists the operators that visit encodes from their children, and has to agree with the switch
// there. A tag listed only here would leave its term out of cache_, so that get throws for its
// parent; a tag handled only there would be replaced by a fresh variable before its case is
// reached.
bool is_encoded_operator(SymbolTag::tag tag) {
    switch (tag) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
    case SymbolTag::EQ:
    case SymbolTag::BV_ULT:
    case SymbolTag::BV_ULE:
    case SymbolTag::BV_SLT:
    case SymbolTag::BV_SLE:
    case SymbolTag::BV_NOT:
    case SymbolTag::BV_NEG:
    case SymbolTag::BV_ADD:
    case SymbolTag::BV_SUB:
    case SymbolTag::BV_MUL:
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_SDIV:
    case SymbolTag::BV_UREM:
    case SymbolTag::BV_SREM:
    case SymbolTag::BV_LSHL:
    case SymbolTag::BV_LSHR:
    case SymbolTag::BV_ASHR:
    case SymbolTag::BV_AND:
    case SymbolTag::BV_OR:
    case SymbolTag::BV_XOR:
    case SymbolTag::BV_EXTRACT:
    case SymbolTag::BV_CONCAT:
    case SymbolTag::BV_ZEXT:
    case SymbolTag::BV_SEXT:
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns the encoded formula joined with the main constraints, and the side constraints as a
// separate conjunction. cache_ outlives the call, so a later call pushes no constraints for terms
// that are still cached; clear_nonconst_cache drops the compound ones in between.
std::pair<const Term*, const Term*> BvLiaEncoder::operator()(const Term* formula) {
    if (formula == bv_manager_->make_true()) {
        return {lia_manager_->make_true(), lia_manager_->make_true()};
    }
    // The lists are emptied also when an exception leaves the walk.
    struct Reset {
        BvLiaEncoder* e;
        ~Reset() {
            e->constraints_.clear();
            e->side_constraints_.clear();
            e->active_constr_ = &e->constraints_;
        }
    } reset{this};
    TermVisitor<BvLiaEncoder> walk(this, true);
    walk.visit(formula, true);
    // The walk has left the root in cache_, like any other term it encoded.
    const Term* enc = get(formula);
    for (const Term* c : constraints_) {
        enc = lia_manager_->make_and(enc, c);
    }
    const Term* side = lia_manager_->make_true();
    for (const Term* c : side_constraints_) {
        side = lia_manager_->make_and(side, c);
    }
    return {enc, side};
}

// Called before and after the children of a term. The first call settles leaves and skips below
// them; the second encodes operators, when the children are already in cache_.
VisitAnswer BvLiaEncoder::visit(const Term* t, bool previsit) {
    if (!previsit) {
        // Leaves stored on the way down arrive here again, as do terms that lia_variable has
        // cached as a slice of another term.
        if (cache_.find(t) != cache_.end()) {
            return VISIT_CHILDREN;
        }
        const bool m = modular_;
        switch (bv_manager_->get_tag(t->get_symbol())) {
        case SymbolTag::AND:
        case SymbolTag::OR:
        case SymbolTag::NOT:
        case SymbolTag::IFF: {
            TermManager& lm = *lia_manager_;
            const Symbol* s = t->get_symbol();
            const Term* r = get(t->get_child(0));
            if (s == bv_manager_->get_not_symbol()) {
                store(t, lm.make_not(r));
                break;
            }
            for (std::uint64_t i = 1; i < t->get_arity(); ++i) {
                const Term* x = get(t->get_child(i));
                // Arguments are folded from the left, so n-ary connectives become nested binary
                // ones: and(a, b, c) turns into and(and(a, b), c).
                r = s == bv_manager_->get_and_symbol()  ? lm.make_and(r, x)
                    : s == bv_manager_->get_or_symbol() ? lm.make_or(r, x)
                                                        : lm.make_iff(r, x);
            }
            store(t, r);
            break;
        }
        case SymbolTag::EQ:
            encode_equal(t);
            break;
        case SymbolTag::BV_ULT:
            encode_bv_leq(t, true, true);
            break;
        case SymbolTag::BV_ULE:
            encode_bv_leq(t, false, true);
            break;
        case SymbolTag::BV_SLT:
            encode_bv_leq(t, true, false);
            break;
        case SymbolTag::BV_SLE:
            encode_bv_leq(t, false, false);
            break;
        case SymbolTag::BV_NOT:
            encode_bv_not(t, m);
            break;
        case SymbolTag::BV_NEG:
        case SymbolTag::BV_ADD:
        case SymbolTag::BV_SUB:
            encode_bv_plus(t, m);
            break;
        case SymbolTag::BV_MUL:
            encode_bv_times(t, m);
            break;
        case SymbolTag::BV_UDIV:
        case SymbolTag::BV_SDIV:
            encode_bv_div(t, m);
            break;
        case SymbolTag::BV_UREM:
        case SymbolTag::BV_SREM:
            encode_bv_rem(t, m);
            break;
        case SymbolTag::BV_LSHL:
        case SymbolTag::BV_LSHR:
        case SymbolTag::BV_ASHR:
            encode_bv_shift(t, m);
            break;
        case SymbolTag::BV_AND:
            encode_bv_and(t, m);
            break;
        case SymbolTag::BV_OR:
            encode_bv_or(t, m);
            break;
        case SymbolTag::BV_XOR:
            encode_bv_xor(t, m);
            break;
        case SymbolTag::BV_EXTRACT:
            encode_bv_extract(t, m);
            break;
        case SymbolTag::BV_CONCAT:
            encode_bv_concat(t, m);
            break;
        case SymbolTag::BV_ZEXT:
            encode_bv_zext(t, m);
            break;
        case SymbolTag::BV_SEXT:
            encode_bv_sext(t, m);
            break;
        default:
            break;
        }
        return VISIT_CHILDREN;
    }
    // A term reached by several paths is encoded on the first one only, which also keeps its
    // constraints from being pushed twice.
    if (cache_.find(t) != cache_.end()) {
        return SKIP_CHILDREN;
    }
    if (is_encoded_operator(bv_manager_->get_tag(t->get_symbol()))) {
        return VISIT_CHILDREN;
    }
    // Whatever is not a known operator ends here. Numerals keep their value; any other term, even
    // one with arguments, is treated as opaque and gets a variable.
    if (bv_numeral(t, nullptr)) {
        encode_bv_number(t);
    } else {
        encode_constant(t);
    }
    return SKIP_CHILDREN;
}

const Term* BvLiaEncoder::encode_bv_number(const Term* t) {
    QNumber value;
    bv_manager_->is_number(t->get_symbol(), &value);
    return store(t, num(value));
}

const Term* BvLiaEncoder::encode_constant(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (type == bv_manager_->get_bool_type()) {
        // This variable is not entered in lia_to_bv_, so an interpolant containing it makes
        // make_bv return null.
        return store(t, get_fresh_bool_var());
    }
    if (!bv_manager_->is_bv_type(type, nullptr)) {
        // LiaInterpolator::init catches this exception type and gives up on the technique; other
        // exceptions pass through it.
        throw unsupported("no integer encoding for ") << t->to_shallow_str();
    }
    const unsigned long w = get_width(t);
    return store(t, lia_variable(t, w - 1, 0));
}

const Term* BvLiaEncoder::encode_equal(const Term* t) {
    const Term* a = get(t->get_child(0));
    const Term* b = get(t->get_child(1));
    // Both operands have the same type, so looking at the first one decides between equivalence of
    // Booleans and equality of integers.
    if (t->get_child(0)->get_symbol()->get_output_type() == bv_manager_->get_bool_type()) {
        return store(t, lia_manager_->make_iff(a, b));
    }
    return store(t, eq(a, b));
}

// ---- Arithmetic -------------------------------------------------------------------------------

const Term* BvLiaEncoder::encode_bv_plus(const Term* t, bool) {
    const unsigned long w = get_width(t);
    // Negation is rewritten as 0 - x and handled by the code for sums below.
    if (bv_manager_->get_tag(t->get_symbol()) == SymbolTag::BV_NEG) {
        const Term* zero = bv_manager_->make_bv_number(0, w);
        const Term* sub;
        {
            // The recursive call needs a BV_SUB node; if the manager handed back a BV_NEG, it
            // would recurse without end. Simplification is therefore off for this one construction
            // and then returns to its former setting.
            VarMethodSetter<bool, TermManager> plain(bv_manager_,
                                                     &TermManager::enable_simplifications, false,
                                                     bv_manager_->is_simplification_enabled());
            sub = bv_manager_->make_bv_sub(zero, t->get_child(0));
        }
        // The zero is built here and was never seen by the walk, so it has to be encoded before
        // the sum fetches it.
        if (cache_.find(zero) == cache_.end()) {
            encode_bv_number(zero);
        }
        const Term* r = cache_.find(sub) != cache_.end() ? get(sub) : encode_bv_plus(sub, modular_);
        return store(t, r);
    }
    // Flattens nested additions and subtractions into signed summands, so that the whole tree
    // shares one correction variable instead of one per node. For a - (b - c) the list becomes a,
    // -b, c.
    std::vector<std::pair<const Term*, bool>> summands;
    std::vector<std::pair<const Term*, bool>> work{{t, false}};
    while (!work.empty()) {
        const auto [u, negative] = work.back();
        work.pop_back();
        switch (bv_manager_->get_tag(u->get_symbol())) {
        case SymbolTag::BV_ADD:
            // The last argument is taken first: pushed first.
            for (std::uint64_t i = u->get_arity(); i-- > 0;) {
                work.emplace_back(u->get_child(i), negative);
            }
            break;
        case SymbolTag::BV_SUB:
            // The right operand flips the sign it inherited. Pushing it first leaves the left
            // operand on top of the stack, to be taken next.
            work.emplace_back(u->get_child(1), !negative);
            work.emplace_back(u->get_child(0), negative);
            break;
        default:
            summands.emplace_back(u, negative);
            break;
        }
    }
    const Term* s = get_fresh_var(true);
    push_sigma_constr(s, QNumber(static_cast<long>(summands.size()) - 1));
    const Term* r = num(0);
    for (const auto& [u, negative] : summands) {
        r = plus(r, negative ? times(QNumber(-1), get(u)) : get(u));
    }
    return store(t, plus(r, times(pow2(w).neg(), s)));
}

const Term* BvLiaEncoder::encode_bv_times(const Term* t, bool) {
    const unsigned long w = get_width(t);
    const QNumber W = pow2(w);
    const Term* a = get(t->get_child(0));
    const Term* b = get(t->get_child(1));
    QNumber c;
    const Term* x = nullptr;
    // Tests the encoded operands and not the bit-vector terms, so an operand whose encoding folded
    // to a number counts as a constant as well.
    if (lia_manager_->is_number(a->get_symbol(), &c)) {
        x = b;
    } else if (lia_manager_->is_number(b->get_symbol(), &c)) {
        x = a;
    }
    if (x) {
        if (c == 0) {
            return store(t, num(0));
        }
        if (c == 1) {
            return store(t, x);
        }
        const Term* s = get_fresh_var(true);
        // s is the number of multiples of 2^w to take off. The operand is at most 2^w - 1, so c
        // times it stays below c * 2^w and s cannot exceed c - 1. At width 4, 3 * 7 = 21 needs s =
        // 1 and leaves 5.
        push_sigma_constr(s, c - 1);
        return store(t, plus(lia_manager_->make_times(a, b), times(W.neg(), s)));
    }
    // d is created before the side scope opens, so its range belongs to the main constraints while
    // the product itself goes to the side ones. The main formula alone thus sees the product as an
    // arbitrary value of its width.
    const Term* d = lia_variable(t, w - 1, 0);
    SideScope side(this);
    const Term* sum = nullptr;
    for (unsigned long i = 0; i < w; ++i) {
        // Shift-and-add: bit i of the left operand selects either the right operand or 0, and the
        // selected value enters the sum with weight 2^i.
        const Term* p = get_fresh_var(true);
        const Term* bit = get_bit(t->get_child(0), i);
        push_constr(implies_not(bit, eq(p, b)));
        push_constr(lia_manager_->make_or(bit, eq(p, num(0))));
        const Term* term = times(pow2(i), p);
        sum = sum ? plus(sum, term) : term;
    }
    const Term* s = get_fresh_var(true);
    push_sigma_constr(s, QNumber(static_cast<long>(w)) - 1);
    push_constr(eq(d, plus(sum, times(W.neg(), s))));
    return store(t, d);
}

// Signed quotient or remainder by a non-numeral, on the active list: the
// unsigned one of the magnitudes, negated by the signs.
const Term* BvLiaEncoder::encode_signed_div_rem(const Term* t, const Term* d, bool remainder) {
    TermManager& lm = *lia_manager_;
    const unsigned long w = get_width(t);
    const QNumber W = pow2(w);
    const Term* a = get(t->get_child(0));
    const Term* b = get(t->get_child(1));
    // va and vb stand for the magnitudes of the operands. At width 4 the dividend 13 means -3, so
    // va becomes 16 - 13 = 3, while a value below 8 is taken as it is.
    const Term* va = get_fresh_range_var(W - 1);
    const Term* vb = get_fresh_range_var(W - 1);
    const Term* sa = get_sign_bit(t->get_child(0));
    const Term* sb = get_sign_bit(t->get_child(1));
    push_by_sign(sa, eq(va, do_get_bv_neg(a, w)), eq(va, a));
    push_by_sign(sb, eq(vb, do_get_bv_neg(b, w)), eq(vb, b));
    // Example at width 4 for -7 by 2: a = 9 and va = 7, so q = 3 and r = 1. Only the dividend is
    // negative, so the quotient is 16 - 3 = 13, that is -3, and the remainder 16 - 1 = 15, that is
    // -1.
    const auto qr = do_encode_bv_udiv_rem(va, vb, w);
    const Term* r = remainder ? qr.second : qr.first;
    const Term* nr = do_get_bv_neg(r, w);
    // The remainder takes the dividend's sign, the quotient the product of
    // both signs.
    push_constr(implies_not(lm.make_and(lm.make_not(sa), lm.make_not(sb)), eq(d, r)));
    push_constr(implies_not(lm.make_and(sa, lm.make_not(sb)), eq(d, nr)));
    push_constr(implies_not(lm.make_and(lm.make_not(sa), sb), eq(d, remainder ? r : nr)));
    push_constr(implies_not(lm.make_and(sa, sb), eq(d, remainder ? nr : r)));
    return d;
}

// Division by a numeral needs no bits and stays in the main constraints. Division by any other
// term goes to the side list, with d as the only link to the main formula.
const Term* BvLiaEncoder::encode_bv_div(const Term* t, bool) {
    const unsigned long w = get_width(t);
    const QNumber W = pow2(w);
    const Term* a = get(t->get_child(0));
    const Term* b = get(t->get_child(1));
    const bool is_signed = bv_manager_->get_tag(t->get_symbol()) == SymbolTag::BV_SDIV;
    QNumber c;
    const bool constant = bv_numeral(t->get_child(1), &c);
    if (!is_signed && constant) {
        // Division by 0 gives all ones.
        return store(t, c == 0 ? num(W - 1) : floor_div(a, c));
    }
    const Term* d = lia_variable(t, w - 1, 0);
    if (is_signed && constant) {
        const Term* sign = get_sign_bit(t->get_child(0));
        if (c == 0) {
            // 1 for a negative dividend, all ones otherwise.
            push_by_sign(sign, eq(d, num(1)), eq(d, num(W - 1)));
            return store(t, d);
        }
        // v is the magnitude of the dividend. The floor is taken of v and not of a, since signed
        // division rounds towards zero.
        const Term* v = get_fresh_range_var(W - 1);
        const Term* q = floor_div(v, c);
        push_by_sign(sign, eq(v, do_get_bv_neg(a, w)), eq(v, a));
        if (BVNumber::test_bit(c, w - 1)) {
            push_by_sign(sign, eq(d, q), eq(d, do_get_bv_neg(q, w)));
        } else {
            push_by_sign(sign, eq(d, do_get_bv_neg(q, w)), eq(d, q));
        }
        return store(t, d);
    }
    SideScope side(this);
    if (!is_signed) {
        push_constr(eq(d, do_encode_bv_udiv_rem(a, b, w).first));
        return store(t, d);
    }
    return store(t, encode_signed_div_rem(t, d, false));
}

const Term* BvLiaEncoder::encode_bv_rem(const Term* t, bool) {
    TermManager& lm = *lia_manager_;
    const unsigned long w = get_width(t);
    const QNumber W = pow2(w);
    const Term* a = get(t->get_child(0));
    const Term* b = get(t->get_child(1));
    const bool is_signed = bv_manager_->get_tag(t->get_symbol()) == SymbolTag::BV_SREM;
    QNumber c;
    const bool constant = bv_numeral(t->get_child(1), &c);
    if (constant && c == 0) {
        // The remainder by 0 is the dividend.
        return store(t, a);
    }
    // The numeral cases that follow stay on the main list; only a divisor that is not a numeral
    // opens the side scope.
    const Term* d = lia_variable(t, w - 1, 0);
    if (!is_signed && constant) {
        // The congruence says that c divides d - a. Together with 0 <= d, which comes from the
        // range of the variable, and d <= c - 1 it leaves one value: a = 13 and c = 4 give d = 1.
        push_constr(lm.make_int_modular_congruence(c, d, a));
        push_constr(leq(d, num(c - 1)));
        return store(t, d);
    }
    if (is_signed && constant) {
        const Term* v = get_fresh_range_var(W - 1);
        const Term* r = get_fresh_range_var(W - 1);
        const Term* sign = get_sign_bit(t->get_child(0));
        push_by_sign(sign, eq(v, do_get_bv_neg(a, w)), eq(v, a));
        push_constr(lm.make_int_modular_congruence(c, r, v));
        push_constr(leq(r, num(c - 1)));
        push_by_sign(sign, eq(d, do_get_bv_neg(r, w)), eq(d, r));
        return store(t, d);
    }
    SideScope side(this);
    if (!is_signed) {
        push_constr(eq(d, do_encode_bv_udiv_rem(a, b, w).second));
        return store(t, d);
    }
    return store(t, encode_signed_div_rem(t, d, true));
}

const Term* BvLiaEncoder::encode_bv_leq(const Term* t, bool strict, bool is_unsigned) {
    TermManager& lm = *lia_manager_;
    const Term* a = get(t->get_child(0));
    const Term* b = get(t->get_child(1));
    // Over the integers a < b is the same as a + 1 <= b, so a single kind of atom is enough.
    const Term* l = strict ? leq(plus(a, num(1)), b) : leq(a, b);
    if (is_unsigned) {
        return store(t, l);
    }
    const QNumber h = pow2(get_width(t->get_child(0)) - 1);
    const Term* H = num(h);
    const Term* M = num(h - 1);
    // With equal signs the signed order agrees with the unsigned one, so l decides. With different
    // signs a is the smaller one exactly when it is negative, hence H <= a. At width 4, a = 13
    // (-3) and b = 2 differ in sign, and 8 <= 13 makes the comparison true.
    const Term* same =
        lm.make_or(lm.make_and(leq(H, a), leq(H, b)), lm.make_and(leq(a, M), leq(b, M)));
    return store(t, lm.make_and(implies_not(same, l), lm.make_or(same, leq(H, a))));
}

const Term* BvLiaEncoder::encode_bv_not(const Term* t, bool) {
    const QNumber W = pow2(get_width(t));
    // Flipping w bits is subtraction from all ones: at width 4, 5 becomes 15 - 5 = 10.
    return store(t, plus(num(W - 1), times(QNumber(-1), get(t->get_child(0)))));
}

// ---- Bitwise operators ----------------------------------------------------------------------

namespace {
enum BitOp { AND_OP, OR_OP, XOR_OP };
} // namespace

const Term* BvLiaEncoder::encode_bv_and(const Term* t, bool) {
    encode_bitwise(t, AND_OP);
    return get(t);
}

const Term* BvLiaEncoder::encode_bv_or(const Term* t, bool) {
    encode_bitwise(t, OR_OP);
    return get(t);
}

const Term* BvLiaEncoder::encode_bv_xor(const Term* t, bool) {
    encode_bitwise(t, XOR_OP);
    return get(t);
}

// Encodes and, or and xor. With a numeral operand it works on whole runs of equal bits and stays
// on the main list; otherwise it compares bit by bit on the side list.
void BvLiaEncoder::encode_bitwise(const Term* t, int op) {
    TermManager& lm = *lia_manager_;
    const Term* a = t->get_child(0);
    const Term* b = t->get_child(1);
    std::vector<BvChunk> chunks;
    const Term* x = nullptr;
    if (get_bv_number_chunks(a, chunks)) {
        x = b;
    } else if (get_bv_number_chunks(b, chunks)) {
        x = a;
    }
    if (x) {
        const Term* link = nullptr;
        const Term* r = nullptr;
        auto add = [&](const Term*& sum, const Term* term) { sum = sum ? plus(sum, term) : term; };
        for (const BvChunk& c : chunks) {
            // y is the slice of x under this run, and f the weight of its lowest bit. For x = 13
            // (1101) and the numeral 6 (0110) the slices are 1 at weight 1, 2 at weight 2 and 1 at
            // weight 8.
            const Term* y = lia_variable(x, c.first_bit + c.length - 1, c.first_bit);
            const QNumber f = pow2(c.first_bit);
            add(link, times(f, y));
            const QNumber ones = pow2(c.length) - 1;
            // Zero bits of the numeral clear the slice for AND and keep it for OR and XOR. In the
            // example AND therefore keeps only the middle slice: 2 * 2 = 4.
            if (!c.bit) {
                if (op != AND_OP) {
                    add(r, times(f, y));
                }
            } else if (op == AND_OP) {
                add(r, times(f, y));
            } else if (op == OR_OP) {
                // One bits force the slice to all ones under OR, whatever x is: the example gives
                // 1 + 3 * 2 + 8 = 15.
                add(r, num(ones * f));
            } else {
                // One bits complement the slice under XOR, which is ones - y: the example gives 1
                // + 2 * (3 - 2) + 8 = 11.
                add(r, times(f, plus(num(ones), times(QNumber(-1), y))));
            }
        }
        // Ties the slices back to x. Without this they would be free variables and the result
        // would not depend on x.
        push_constr(eq(get(x), link));
        // No term was added when AND meets a numeral that is all zeros, and the result is 0.
        store(t, r ? r : num(0));
        return;
    }
    const unsigned long w = get_width(t);
    const Term* d = lia_variable(t, w - 1, 0);
    // Stored before the bits are requested, because bitblast(t) fetches the integer term of t from
    // cache_.
    store(t, d);
    SideScope side(this);
    bitblast(a);
    bitblast(b);
    bitblast(t);
    for (unsigned long i = 0; i < w; ++i) {
        const Term* ba = get_bit(a, i);
        const Term* bb = get_bit(b, i);
        const Term* f = op == AND_OP  ? lm.make_and(ba, bb)
                        : op == OR_OP ? lm.make_or(ba, bb)
                                      : lm.make_not(lm.make_iff(ba, bb));
        push_constr(lm.make_iff(get_bit(t, i), f));
    }
}

// ---- Shifts -----------------------------------------------------------------------------------

const Term* BvLiaEncoder::encode_bv_shift(const Term* t, bool) {
    TermManager& lm = *lia_manager_;
    const SymbolTag::tag tag = bv_manager_->get_tag(t->get_symbol());
    const unsigned long w = get_width(t);
    const QNumber W = pow2(w);
    const Term* a = t->get_child(0);
    const Term* s = t->get_child(1);
    const Term* A = get(a);
    QNumber g;
    if (bv_numeral(s, &g)) {
        // Compared as numbers: an amount of any size is at least the width
        // when it is.
        const bool within = g < QNumber(static_cast<long>(w));
        const unsigned long k = within ? static_cast<unsigned long>(std::stol(g.to_str())) : w;
        if (tag == SymbolTag::BV_LSHL) {
            return store(t, within ? times(pow2(k), A) : num(0));
        }
        if (tag == SymbolTag::BV_LSHR) {
            // A logical right shift by k is floor division by 2^k, and needs no fresh variable.
            return store(t, within ? floor_div(A, pow2(k)) : num(0));
        }
        const Term* d = lia_variable(t, w - 1, 0);
        const Term* sign = get_sign_bit(a);
        if (within) {
            const Term* q = floor_div(A, pow2(k));
            // f is the number whose top k bits are ones. At width 4, shifting 12 (1100) right by 1
            // gives q = 6 and f = 16 - 8 = 8, and the negative sign makes the result 14 (1110).
            const QNumber f = W - pow2(w - k);
            push_by_sign(sign, eq(d, plus(num(f), q)), eq(d, q));
        } else {
            push_by_sign(sign, eq(d, num(W - 1)), eq(d, num(0)));
        }
        return store(t, d);
    }
    SideScope side(this);
    const Term* d = lia_variable(t, w - 1, 0);
    // Stored early for the same reason as in encode_bitwise: bitblast(t) near the end needs the
    // entry.
    store(t, d);
    bitblast(a);
    bitblast(s);
    std::vector<const Term*> cur(w);
    std::vector<const Term*> sh(w);
    for (unsigned long i = 0; i < w; ++i) {
        cur[i] = get_bit(a, i);
        sh[i] = get_bit(s, i);
    }
    // What moves into vacated positions: the sign bit for the arithmetic shift, false otherwise.
    // It is taken before the stages replace the entries of cur.
    const Term* fill = tag == SymbolTag::BV_ASHR ? get_bit(a, w - 1) : lm.make_false();
    // A chain of conditional shifts: stage j moves cur by 2^j positions when bit j of the amount
    // is set. At width 4 an amount of 3 moves by 1 in the first stage and by 2 in the second. Once
    // 2^j reaches the width, a set bit fills every position.
    bool overflow = false;
    std::uint64_t m = 1;
    for (unsigned long j = 0; j < w; ++j) {
        overflow = overflow || m >= w;
        if (tag == SymbolTag::BV_LSHL) {
            // Runs downwards because position i reads i - m, which must still hold the value from
            // the previous stage. The right shift reads i + m and runs upwards for the same
            // reason.
            for (unsigned long i = w; i-- > 0;) {
                const Term* x = overflow || i < m ? fill : cur[i - m];
                // A fresh variable per position and stage lets later stages refer to this result
                // by name instead of copying a growing formula.
                const Term* r = get_fresh_bool_var();
                add_ite_constr(r, sh[j], x, cur[i]);
                cur[i] = r;
            }
        } else {
            for (unsigned long i = 0; i < w; ++i) {
                const Term* x = overflow || i + m >= w ? fill : cur[i + m];
                const Term* r = get_fresh_bool_var();
                add_ite_constr(r, sh[j], x, cur[i]);
                cur[i] = r;
            }
        }
        // m stops doubling once it has reached the width, so it cannot wrap around for wide terms.
        if (!overflow) {
            m *= 2;
        }
    }
    bitblast(t);
    for (unsigned long i = 0; i < w; ++i) {
        push_constr(lm.make_iff(get_bit(t, i), cur[i]));
    }
    return d;
}

// ---- Extensions, concatenation, extraction --------------------------------------------------

const Term* BvLiaEncoder::encode_bv_zext(const Term* t, bool) {
    // Leading zeros do not change an unsigned value, so the operand's integer term is reused as it
    // is.
    return store(t, get(t->get_child(0)));
}

const Term* BvLiaEncoder::encode_bv_sext(const Term* t, bool) {
    const Term* a = t->get_child(0);
    const Term* A = get(a);
    const unsigned long w = get_width(t);
    const Term* d = lia_variable(t, w - 1, 0);
    // f has ones in exactly the added bits. From 4 to 8 bits f = 256 - 16 = 240, and 13, which is
    // -3, becomes 253, again -3.
    const QNumber f = pow2(w) - pow2(get_width(a));
    const Term* sign = get_sign_bit(a);
    push_by_sign(sign, eq(d, plus(A, num(f))), eq(d, A));
    return store(t, d);
}

const Term* BvLiaEncoder::encode_bv_concat(const Term* t, bool) {
    const Term* b = t->get_child(1);
    // The first child supplies the high bits: 2 joined with a 4-bit 5 gives 2 * 16 + 5 = 37.
    return store(t, plus(times(pow2(get_width(b)), get(t->get_child(0))), get(b)));
}

const Term* BvLiaEncoder::encode_bv_extract(const Term* t, bool) {
    unsigned long h = 0;
    unsigned long l = 0;
    unsigned long n = 0;
    bv_manager_->is_bv_extract(t->get_symbol(), &h, &l, &n);
    const Term* a = t->get_child(0);
    const Term* A = get(a);
    // An extract of the full width is the operand itself. In the other cases the operand is cut
    // into two or three slices and an equation ties them to its value, which is what gives the
    // wanted slice its meaning.
    if (l == 0 && h + 1 == n) {
        return store(t, A);
    }
    if (l == 0) {
        const Term* low = lia_variable(a, h, 0);
        push_constr(eq(A, plus(low, times(pow2(h + 1), lia_variable(a, n - 1, h + 1)))));
        return store(t, low);
    }
    if (h + 1 == n) {
        const Term* high = lia_variable(a, n - 1, l);
        push_constr(eq(A, plus(lia_variable(a, l - 1, 0), times(pow2(l), high))));
        return store(t, high);
    }
    const Term* mid = lia_variable(a, h, l);
    // Example for bits 5 down to 2 of the 8-bit value 182: the low slice is 2, the middle 13 and
    // the high 2, and 2 + 4 * 13 + 64 * 2 = 182.
    push_constr(
        eq(A, plus(lia_variable(a, l - 1, 0),
                   plus(times(pow2(l), mid), times(pow2(h + 1), lia_variable(a, n - 1, h + 1))))));
    return store(t, mid);
}

// ---- Cache clearing ---------------------------------------------------------------------------

void BvLiaEncoder::clear_nonconst_cache() {
    hsh::HashMap<const Term*, const Term*> old(cache_);
    cache_.clear();
    for (const auto& [t, e] : old) {
        const Symbol* s = t->get_symbol();
        if (bv_manager_->is_constant(s) || bv_manager_->is_number(s, nullptr)) {
            cache_[t] = e;
        }
    }
    // The one-bit slices have just left cache_, so the links between terms and bits must be pushed
    // again. With stale entries here, get_bit would hand out fresh bit variables tied to nothing.
    bitblasted_.clear();
}

// ---- Back-translation -------------------------------------------------------------------------

const Term* BvLiaEncoder::make_bv(const Term* f, bool is_unsigned) {
    // Translates an integer formula back to bit-vectors, depth first with an explicit stack.
    // Returns null as soon as a part has no counterpart, such as an auxiliary variable. Bit-vector
    // arithmetic wraps around where the integers do not, so the result is a candidate that
    // get_interpolant still has to check.
    TermManager& lm = *lia_manager_;
    TermManager& bm = *bv_manager_;
    // A floor term under translation: the denominator shared by its
    // fractions and every term translated below it.
    struct Floor {
        const Term* term;
        QNumber divisor;
        std::vector<const Term*> translated;
    };
    struct Frame {
        const Term* t;
        const Term* parent;
        bool expanded;
    };
    hsh::HashMap<const Term*, const Term*> table;
    std::vector<Floor> floors;
    std::vector<Frame> stack{{f, nullptr, false}};
    auto is_bv = [&](const Term* t) {
        return bm.is_bv_type(t->get_symbol()->get_output_type(), nullptr);
    };
    auto done = [&](const Term* t) -> const Term* {
        auto it = table.find(t);
        return it == table.end() ? nullptr : it->second;
    };
    // Within a floor term the translations are also noted in the innermost open floor, so that
    // they can be withdrawn when it closes.
    auto record = [&](const Term* t, const Term* r) {
        table[t] = r;
        if (!floors.empty()) {
            floors.back().translated.push_back(t);
        }
    };
    while (!stack.empty()) {
        Frame& fr = stack.back();
        const Term* t = fr.t;
        if (done(t)) {
            stack.pop_back();
            continue;
        }
        QNumber value;
        if (lm.is_number(t->get_symbol(), &value)) {
            // The parent is read before the pop, since fr refers into the stack.
            const Term* parent = fr.parent;
            stack.pop_back();
            // A fraction is meaningful only under a floor. Its denominator becomes the divisor of
            // that floor and its numerator stays in place: floor((1/4) * x) turns into (1 * x) /
            // 4.
            if (!value.is_integer()) {
                if (floors.empty()) {
                    return nullptr;
                }
                Floor& fl = floors.back();
                const QNumber den = value.get_den();
                if (fl.divisor == 0) {
                    fl.divisor = den;
                } else if (fl.divisor != den) {
                    // One divisor per floor term.
                    return nullptr;
                }
                value = value.get_num();
            }
            unsigned long k = 0;
            // A numeral has no width of its own and borrows it from an argument of its parent that
            // is already translated. Without one, as in a comparison of two numerals or for a
            // numeral at the root, the translation fails.
            for (std::uint64_t i = 0; parent && i < parent->get_arity() && k == 0; ++i) {
                const Term* r = done(parent->get_child(i));
                if (r && is_bv(r)) {
                    k = get_width(r);
                }
            }
            if (k == 0) {
                return nullptr;
            }
            QNumber mag = abs(value);
            if (!mag.fits(k)) {
                // Values too large for k bits are reduced modulo 2^k: 19 becomes 3 at width 4.
                QNumber q;
                QNumber r;
                mag.divmod(pow2(k), q, r);
                mag = r;
            }
            const Term* n = bm.make_bv_number(mag, k);
            if (sgn(value) < 0) {
                // A negative coefficient becomes 0 - n, so -1 is 15 at width 4.
                n = bm.make_bv_sub(bm.make_bv_number(0, k), n);
            }
            record(t, n);
            continue;
        }
        const SymbolTag::tag tag = lm.get_tag(t->get_symbol());
        if (t->get_arity() == 0) {
            stack.pop_back();
            if (tag == SymbolTag::TRUE || tag == SymbolTag::FALSE) {
                record(t, tag == SymbolTag::TRUE ? bm.make_true() : bm.make_false());
                continue;
            }
            auto it = lia_to_bv_.find(t);
            // Auxiliary variables, such as those counting multiples of 2^w, have no entry and end
            // the translation.
            if (it == lia_to_bv_.end()) {
                return nullptr;
            }
            record(t, it->second);
            continue;
        }
        if (!fr.expanded) {
            // Set before anything is pushed: a push may move the stack's storage and leave fr
            // dangling.
            fr.expanded = true;
            if (tag == SymbolTag::FLOOR) {
                floors.push_back({t, QNumber(0), {}});
            }
            // Numerals go below the other arguments, which are therefore
            // translated first.
            const std::size_t base = stack.size();
            for (int pass = 0; pass < 2; ++pass) {
                for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                    const Term* c = t->get_child(i);
                    if (done(c) || lm.is_number(c->get_symbol(), nullptr) != (pass == 0)) {
                        continue;
                    }
                    stack.push_back({c, t, false});
                }
            }
            // If nothing was pushed, the arguments are all translated and the term is built at
            // once. Otherwise its frame stays on the stack and is met again, marked as expanded,
            // when they are done.
            if (stack.size() > base) {
                continue;
            }
        }
        stack.pop_back();
        std::vector<const Term*> args;
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            const Term* r = done(t->get_child(i));
            if (!r) {
                return nullptr;
            }
            args.push_back(r);
        }
        // Operands may differ in width after translation, so k is the widest one and both()
        // extends the others to it.
        unsigned long k = 0;
        for (const Term* r : args) {
            if (is_bv(r)) {
                k = std::max(k, get_width(r));
            }
        }
        auto both = [&]() {
            for (const Term*& r : args) {
                if (is_bv(r)) {
                    r = extend(r, k, is_unsigned);
                }
            }
        };
        const Term* r = nullptr;
        switch (tag) {
        case SymbolTag::AND:
        case SymbolTag::OR:
        case SymbolTag::IFF:
            r = args[0];
            for (std::size_t i = 1; i < args.size(); ++i) {
                r = tag == SymbolTag::AND  ? bm.make_and(r, args[i])
                    : tag == SymbolTag::OR ? bm.make_or(r, args[i])
                                           : bm.make_iff(r, args[i]);
            }
            break;
        case SymbolTag::NOT:
            r = bm.make_not(args[0]);
            break;
        case SymbolTag::PLUS:
        case SymbolTag::TIMES:
            both();
            r = args[0];
            for (std::size_t i = 1; i < args.size(); ++i) {
                r = tag == SymbolTag::PLUS ? bm.make_bv_add(r, args[i])
                                           : bm.make_bv_mul(r, args[i]);
            }
            break;
        case SymbolTag::FLOOR: {
            Floor fl = std::move(floors.back());
            // The floor is closed before its own result is recorded, so that the result belongs to
            // the enclosing floor, if there is one.
            floors.pop_back();
            // Translations under the floor stand for scaled values: they
            // are not reused outside it.
            for (const Term* u : fl.translated) {
                table.erase(u);
            }
            // Without a fraction inside there is no divisor to recover, and the term is given up.
            if (fl.divisor == 0 || !is_bv(args[0])) {
                return nullptr;
            }
            const unsigned long kw = get_width(args[0]);
            QNumber d = fl.divisor;
            if (!d.fits(kw)) {
                QNumber q;
                QNumber rem;
                d.divmod(pow2(kw), q, rem);
                d = rem;
            }
            const Term* dn = bm.make_bv_number(d, kw);
            r = is_unsigned ? bm.make_bv_udiv(args[0], dn) : bm.make_bv_sdiv(args[0], dn);
            break;
        }
        case SymbolTag::LEQ:
            both();
            r = is_unsigned ? bm.make_bv_ule(args[0], args[1]) : bm.make_bv_sle(args[0], args[1]);
            break;
        case SymbolTag::EQ:
            both();
            r = bm.make_equal(args[0], args[1]);
            break;
        case SymbolTag::ITE:
            // Only the two branches are widened; the condition at index 0 is Boolean.
            if (k > 0) {
                for (std::size_t i = 1; i < 3; ++i) {
                    args[i] = extend(args[i], k, is_unsigned);
                }
            }
            r = bm.make_term_ite(args[0], args[1], args[2]);
            break;
        case SymbolTag::INT_MOD_CONGR: {
            both();
            QNumber m;
            lm.is_int_modular_congruence(t->get_symbol(), &m);
            if (k > 0 && sgn(m) > 0 && m.fits(k)) {
                const Term* mn = bm.make_bv_number(m, k);
                r = bm.make_equal(is_unsigned ? bm.make_bv_urem(args[0], mn)
                                              : bm.make_bv_srem(args[0], mn),
                                  args[1]);
            } else {
                r = bm.make_equal(args[0], args[1]);
            }
            break;
        }
        default:
            return nullptr;
        }
        record(t, r);
    }
    return done(f);
}

// ---- Interpolation through integer arithmetic ------------------------------------------

namespace {

// Stops the integer engine at a number of variables, decisions or
// conflicts; 0 is no limit.
class LiaTerminationTest : public TerminationTest {
public:
    LiaTerminationTest(const DpllSolver* solver, std::uint64_t decision_limit,
                       std::uint64_t conflict_limit, std::uint64_t var_limit)
        : solver(solver), decision_limit(decision_limit), conflict_limit(conflict_limit),
          var_limit(var_limit) {}

    // Ends a search by throwing, so whoever installs the test has to catch terminated. The figures
    // are compared with the engine's current totals, not with what was added since the test was
    // installed.
    void operator()() const override {
        const DpllSolver::Stats st = solver->get_stats();
        const auto vars = static_cast<std::uint64_t>(solver->num_vars());
        if ((var_limit != 0 && vars >= var_limit) ||
            (decision_limit != 0 && st.decisions >= decision_limit) ||
            (conflict_limit != 0 && st.conflicts >= conflict_limit)) {
            throw terminated("");
        }
    }

    const DpllSolver* solver;
    std::uint64_t decision_limit;
    std::uint64_t conflict_limit;
    std::uint64_t var_limit;
};

} // namespace

LiaInterpolator::LiaInterpolator(TermManager* bv_manager)
    : bv_manager_(bv_manager), logger_(nullptr), classifier_(nullptr), lia_manager_(nullptr),
      simplifier_(nullptr), encoder_(nullptr), a_enc_(nullptr), b_enc_(nullptr), a_side_(nullptr),
      b_side_(nullptr), trivial_itp_(nullptr), a_part_(nullptr), b_part_(nullptr) {}

LiaInterpolator::~LiaInterpolator() {
    release_query();
}

// Drops the state of one query, so that init can be called repeatedly. The encoder and the
// simplifier were built on lia_manager_ and go before it, and every pointer to an integer term is
// cleared along with the manager.
void LiaInterpolator::release_query() {
    delete encoder_;
    encoder_ = nullptr;
    delete simplifier_;
    simplifier_ = nullptr;
    delete lia_manager_;
    lia_manager_ = nullptr;
    a_enc_ = b_enc_ = a_side_ = b_side_ = nullptr;
    trivial_itp_ = a_part_ = b_part_ = nullptr;
}

unsigned long LiaInterpolator::get_width(const Term* t) const {
    unsigned long w = 0;
    bv_manager_->is_bv_type(t->get_symbol()->get_output_type(), &w);
    return w;
}

// Sets up one query from the literals of a proof, which must be contradictory together. Afterwards
// there is either a trivial interpolant, or an encoder with both halves encoded, or neither if
// some term has no encoding.
void LiaInterpolator::init(itp::TheoryAtomClassifier* classifier, const BvProof* proof) {
    release_query();
    lia_manager_ = new TermManager();
    simplifier_ = new StdTermSimplifier(lia_manager_);
    lia_manager_->set_simplifier(simplifier_);
    lia_manager_->enable_simplifications(true);
    classifier_ = classifier;
    TermManager& bm = *bv_manager_;
    // Conjunctions of the literals; true when there is none.
    const Term* a = nullptr;
    const Term* b = nullptr;
    auto conjoin = [&](const Term*& side, const Term* t) {
        side = side ? bm.make_and(side, t) : t;
    };
    for (TheoryLit l : proof->lits) {
        const Term* atom = l.get_term();
        const Term* t = l.is_negated() ? bm.make_not(atom) : atom;
        const int status = classifier->classify_atom(atom);
        // B is tested first, so literals that fit both sides go to B.
        if (itp::TheoryAtomClassifier::is_B_colorable(status)) {
            conjoin(b, t);
        } else if (itp::TheoryAtomClassifier::is_A_colorable(status)) {
            conjoin(a, t);
        } else {
            throw Exception("Bad classification for lit ")
                << outtlit{bv_manager_, l} << ": " << itp::TheoryAtomClassifier::to_str(status);
        }
    }
    // Cases that need no arithmetic. An empty A leaves B contradictory by itself, so true
    // separates them; an empty B gives false in the same way. If A can be expressed in B's
    // vocabulary, A is its own interpolant, and in the mirrored case it is the negation of B.
    if (!a || a == bm.make_true()) {
        trivial_itp_ = bm.make_true();
    } else if (!b || b == bm.make_true()) {
        trivial_itp_ = bm.make_false();
    } else if (itp::TheoryAtomClassifier::is_B_colorable(classifier->classify(a, false))) {
        trivial_itp_ = a;
    } else if (itp::TheoryAtomClassifier::is_A_colorable(classifier->classify(b, false))) {
        trivial_itp_ = bm.make_not(b);
    }
    if (trivial_itp_) {
        return;
    }
    a_part_ = a;
    b_part_ = b;
    encoder_ = new BvLiaEncoder(bv_manager_, lia_manager_, false);
    try {
        encode_into_lia(a, b);
    } catch (const BvLiaEncoder::unsupported&) {
        // No encoding, no interpolant from this technique.
        delete encoder_;
        encoder_ = nullptr;
        return;
    }
    if (a_enc_ == lia_manager_->make_true()) {
        trivial_itp_ = bm.make_true();
    } else if (b_enc_ == lia_manager_->make_true()) {
        trivial_itp_ = bm.make_false();
    }
}

// Encodes A, then B, with separate auxiliary variables, and names the values of compound terms
// common to both. Only such names and the variables of shared constants connect the two integer
// formulas.
void LiaInterpolator::encode_into_lia(const Term* a, const Term* b) {
    TermManager& lm = *lia_manager_;
    BvLiaEncoder& enc = *encoder_;
    std::tie(a_enc_, a_side_) = enc(a);
    hsh::HashMap<const Term*, const Term*> shared;
    for (const auto& [t, e] : enc.get_cache()) {
        if (t->get_arity() == 0 ||
            !bv_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr) ||
            classifier_->classify(t, false) != itp::TheoryAtomClassifier::AB_COMMON) {
            continue;
        }
        // The new constant is equated with A's encoding here and with B's below. It lets an
        // interpolant speak of a shared term, for instance a shared sum, whose two encodings use
        // different auxiliary variables.
        const Term* c = lm.make_constant(lm.make_unique_symbol(".shared", lm.get_integer_type()));
        shared[t] = c;
        a_enc_ = lm.make_and(a_enc_, lm.make_equal(c, e));
    }
    // Has to happen between the two halves. Otherwise B would find A's compound terms in the cache
    // and skip the constraints that define them.
    enc.clear_nonconst_cache();
    std::tie(b_enc_, b_side_) = enc(b);
    for (const auto& [t, e] : enc.get_cache()) {
        auto it = shared.find(t);
        if (it != shared.end()) {
            b_enc_ = lm.make_and(b_enc_, lm.make_equal(it->second, e));
        }
    }
    for (const auto& [t, c] : shared) {
        // Allows make_bv to replace the name by the bit-vector term it stands for.
        enc.get_lia_to_bv()[c] = t;
    }
}

const Term* LiaInterpolator::make_bv_interpolant(const Term* lia_itp) {
    // The encoding uses unsigned values, so comparisons, extensions and divisions are translated
    // back as unsigned ones.
    return encoder_->make_bv(lia_itp, true);
}

// Returns the interpolant, or null when this technique yields none. The main constraints are tried
// first; the side constraints join only if those are satisfiable and use_side allows it.
const Term* LiaInterpolator::get_interpolant(bool use_side) {
    if (trivial_itp_) {
        return trivial_itp_;
    }
    if (!encoder_) {
        return nullptr;
    }
    TermManager* lm = lia_manager_;
    Configuration config;
    config.proof_generation = true;
    config.interpolation = true;
    config.theory.la.interpolation_laz_use_floor = true;
    config.theory.bv.enabled = false;
    config.theory.arr.enabled = false;
    // Declared ahead of the engine and the theories, which keep a raw pointer to it, and therefore
    // destroyed after them.
    std::unique_ptr<LiaTerminationTest> limits;
    DpllSolver engine(&config.dpll, lm);
    TheoryManager theories(&config.theory, lm, &engine);
    engine.set_theory_manager(&theories);
    itp::AtomClassifier groups;
    groups.set_dpll_solver(&engine);
    theories.set_classifier(&groups);
    DpllClauseSink dpll_sink(lm, &engine, nullptr);
    itp::AtomClassifierSink sink(lm, &groups, &dpll_sink);
    TseitinCNFGenerator<itp::AtomClassifierSink> cnf(lm, &sink);
    // g1 and g2 hold A's main and side clauses, g3 and g4 those of B. Both groups of A are created
    // before those of B, so that one frontier at g2 separates the halves, although B's main
    // clauses are added before A's side clauses.
    const int g1 = groups.new_group_index();
    const int g2 = groups.new_group_index();
    const int g3 = groups.new_group_index();
    const int g4 = groups.new_group_index();
    auto convert = [&](const Term* f, int group) {
        if (f != lm->make_true()) {
            groups.set_current_group(group);
            cnf(f);
        }
    };
    // A half whose encoding is the false constant has no clauses: the
    // interpolant is a constant, still checked.
    const Term* constant = nullptr;
    auto constant_of = [&](const Term* a, const Term* b) {
        return a == lm->make_false()   ? bv_manager_->make_false()
               : b == lm->make_false() ? bv_manager_->make_true()
                                       : nullptr;
    };
    if ((constant = constant_of(a_enc_, b_enc_))) {
        return check_bv_interpolant(constant) ? constant : nullptr;
    }
    convert(a_enc_, g1);
    convert(b_enc_, g3);
    // A satisfiable main part proves nothing yet, since it leaves out the bit-level meaning of the
    // operators on the side list.
    if (engine.solve()) {
        if (!use_side) {
            return nullptr;
        }
        if ((constant = constant_of(a_side_, b_side_))) {
            return check_bv_interpolant(constant) ? constant : nullptr;
        }
        convert(a_side_, g2);
        convert(b_side_, g4);
        const auto n = static_cast<std::uint64_t>(engine.num_vars());
        const std::uint64_t c = engine.get_stats().conflicts;
        // Bounds the second search in relation to the problem. With n = 200 variables and c = 50
        // conflicts so far, it stops at 20050 decisions or conflicts, or at 300 variables.
        limits = std::make_unique<LiaTerminationTest>(
            &engine, c + 100 * n, c + 100 * n,
            static_cast<std::uint64_t>(1.5 * static_cast<double>(n)));
        engine.set_termination_test(limits.get());
        theories.set_termination_test(limits.get());
        try {
            if (engine.solve()) {
                return nullptr;
            }
        } catch (const TerminationTest::terminated&) {
            return nullptr;
        }
    }
    groups.set_frontier(g2);
    itp::Interpolator interpolator(&engine, &theories, &groups);
    const Term* lia_itp =
        interpolator.get_interpolant(engine.get_unsat_proof(), itp::Interpolator::MCMILLAN);
    // The proof's interpolant is an integer formula and may contain parts without a bit-vector
    // counterpart, hence the null test.
    const Term* i = make_bv_interpolant(lia_itp);
    if (!i) {
        return nullptr;
    }
    TermAigSimplifier aig(bv_manager_, nullptr);
    i = aig(i);
    // The check comes last, on the simplified form that is returned, so it covers both the
    // back-translation and the simplification.
    return check_bv_interpolant(i) ? i : nullptr;
}

// Tests with a separate bit-vector engine that A implies i and that B contradicts i. That i uses
// only shared symbols is not part of the test.
bool LiaInterpolator::check_bv_interpolant(const Term* i) {
    TermManager& bm = *bv_manager_;
    Configuration config;
    config.theory.bv.enabled = true;
    config.theory.la.enabled = false;
    config.theory.arr.enabled = false;
    config.preprocessor.simplification = 3;
    config.preprocessor.free_input_propagation = true;
    DpllSolver engine(&config.dpll, bv_manager_);
    TheoryManager theories(&config.theory, bv_manager_, &engine);
    engine.set_theory_manager(&theories);
    DpllClauseSink sink(bv_manager_, &engine, nullptr);
    TseitinCNFGenerator<DpllClauseSink> cnf(bv_manager_, &sink);
    // Both conditions go into one query: (A and not i) or (B and i) must be unsatisfiable. For the
    // constant true the first half vanishes and B remains, for false only A remains.
    const Term* f = i == bm.make_true() ? b_part_
                    : i == bm.make_false()
                        ? a_part_
                        : bm.make_or(bm.make_and(a_part_, bm.make_not(i)), bm.make_and(b_part_, i));
    // Term construction may already have settled the query, so the constants are answered without
    // a search.
    if (f == bm.make_false()) {
        return true;
    }
    if (f == bm.make_true()) {
        return false;
    }
    cnf(f);
    // The search is bounded, and any answer other than l_False rejects the candidate.
    return engine.solve_limited({}, 0, 10000000, 0) == l_False;
}

} // namespace lazy
} // namespace bv
} // namespace zent

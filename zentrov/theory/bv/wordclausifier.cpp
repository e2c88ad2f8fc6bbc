/*
 * Turns Boolean and bit-vector terms into clauses written to a ClauseSink, and gives terms a
 * cached list of literals, one per bit with the lowest bit first. bit_blast hands the walk to
 * frame_, which calls back into call_hook; that runs the handler registered for the operator or
 * makes an opaque word. Handlers read the bits of the children, combine them through the bit gates
 * and end in add_to_cache, so children must have bits before their parent. Gates are remembered
 * per sink, and that memory is wiped whenever terms are retracted or a backtrack point is popped,
 * because its literals may no longer be defined.
 */
#include "zentrov/theory/bv/wordclausifier.h"

#include "zentrov/utils/bvnumber.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <utility>

namespace zent {
namespace bv {

// Operators left out of this table are not rejected here: call_hook finds no handler for them and
// falls back to an opaque word chosen by opaque_word.
WordClausifier::WordClausifier(TermManager* term_manager)
    : term_manager_(term_manager), frame_("BV:Word clausifier - ") {
    register_hook(SymbolTag::TRUE, &WordClausifier::bool_true);
    register_hook(SymbolTag::FALSE, &WordClausifier::bool_false);
    register_hook(SymbolTag::AND, &WordClausifier::bool_and);
    register_hook(SymbolTag::OR, &WordClausifier::bool_or);
    register_hook(SymbolTag::NOT, &WordClausifier::bool_not);
    register_hook(SymbolTag::IFF, &WordClausifier::bool_iff);
    // The cast picks the handler overload, since a circuit working on bit lists has the same name.
    // The same holds for the other casts below.
    register_hook(SymbolTag::EQ, static_cast<Handler>(&WordClausifier::word_equal));
    register_hook(SymbolTag::BV_CONCAT, &WordClausifier::word_concat);
    register_hook(SymbolTag::BV_EXTRACT, &WordClausifier::word_sel);
    register_hook(SymbolTag::BV_NOT, &WordClausifier::word_not);
    register_hook(SymbolTag::BV_AND, static_cast<Handler>(&WordClausifier::word_and));
    register_hook(SymbolTag::BV_OR, &WordClausifier::word_or);
    register_hook(SymbolTag::BV_XOR, &WordClausifier::word_xor);
    register_hook(SymbolTag::BV_ULT, static_cast<Handler>(&WordClausifier::word_ult));
    register_hook(SymbolTag::BV_SLT, &WordClausifier::word_slt);
    register_hook(SymbolTag::BV_ULE, static_cast<Handler>(&WordClausifier::word_ule));
    register_hook(SymbolTag::BV_SLE, &WordClausifier::word_sle);
    register_hook(SymbolTag::BV_COMP, &WordClausifier::word_equal_noproxy);
    register_hook(SymbolTag::BV_NEG, static_cast<Handler>(&WordClausifier::word_neg));
    register_hook(SymbolTag::BV_ADD, static_cast<Handler>(&WordClausifier::word_add));
    register_hook(SymbolTag::BV_SUB, &WordClausifier::word_sub);
    register_hook(SymbolTag::BV_MUL, &WordClausifier::word_mul);
    register_hook(SymbolTag::BV_UDIV, &WordClausifier::word_udiv);
    register_hook(SymbolTag::BV_SDIV, &WordClausifier::word_sdiv);
    register_hook(SymbolTag::BV_UREM, &WordClausifier::word_urem);
    register_hook(SymbolTag::BV_SREM, &WordClausifier::word_srem);
    register_hook(SymbolTag::BV_LSHL, &WordClausifier::word_lsl);
    register_hook(SymbolTag::BV_LSHR, &WordClausifier::word_lsr);
    register_hook(SymbolTag::BV_ASHR, &WordClausifier::word_asr);
    register_hook(SymbolTag::BV_ROL, &WordClausifier::word_rol);
    register_hook(SymbolTag::BV_ROR, &WordClausifier::word_ror);
    register_hook(SymbolTag::BV_ZEXT, &WordClausifier::word_zext);
    register_hook(SymbolTag::BV_SEXT, &WordClausifier::word_sext);
}

WordClausifier::~WordClausifier() = default;

void WordClausifier::set_logger(Logger* logger) {
    frame_.set_logger(logger);
}

void WordClausifier::set_termination_test(const TerminationTest* test) {
    frame_.set_termination_test(test);
}

// ---- Cache --------------------------------------------------------------------------

bool WordClausifier::is_cached(const Term* t) const {
    return frame_.is_cached(t);
}

// Copies the bits, so the caller's list is unaffected by later retractions. When the term has no
// bits, out is left as it was.
bool WordClausifier::get_bits(const Term* t, BvLitList& out) const {
    const BvLitList* bits = lookup(t);
    if (!bits) {
        return false;
    }
    out = *bits;
    return true;
}

// The literal returned by bit_blast is dropped: the point is that the term has bits in the cache
// afterwards. A term already cached adds no clauses.
void WordClausifier::notify_interface_term(const Term* t, ClauseSink& sink) {
    if (!is_cached(t)) {
        bit_blast(t, sink);
    }
}

// Puts a fresh atom in front of every bit, so the caller gets distinct atoms even where the cached
// bits are constants or repeat a literal. The cache entry itself is not changed.
bool WordClausifier::make_bits(const Term* t, BvLitList& out, ClauseSink& sink) {
    const BvLitList* bits = lookup(t);
    if (!bits) {
        throw error("make_bits: the term has no bits: " + t->to_shallow_str());
    }
    out.resize(bits->size());
    for (std::size_t i = 0; i < bits->size(); ++i) {
        BvLit d = sink.new_atom();
        out[i] = d;
        // The two clauses make d equivalent to the bit. For a bit that is l_true, the second one
        // reduces to d alone and forces it true.
        sink.clause(-d, (*bits)[i]);
        sink.clause(d, -(*bits)[i]);
    }
    return true;
}

bool WordClausifier::is_terminal(const Term* t) const {
    return is_terminal_term(*term_manager_, t);
}

// ---- The walk ---------------------------------------------------------------------

BvLit WordClausifier::bit_blast(const Term* t, ClauseSink& sink) {
    // The result is the literal at index 0: the whole value of a Boolean term, but just the lowest
    // bit of a wider word, whose other bits are read through get_bits or lookup.
    return frame_.bit_blast(
        *term_manager_, t,
        [this, &sink](const Term* u, SymbolTag::tag tag) { call_hook(sink, u, tag); },
        [this](const Term* u) { unsupported(u); })[0];
}

void WordClausifier::call_hook(ClauseSink& sink, const Term* u, SymbolTag::tag tag) {
    frame_.poll();
    // A registered handler takes precedence over the opaque word, so registering a hook for a tag
    // is enough to change how its terms are treated.
    if (has_hook(tag)) {
        if (log_on(3)) {
            log(3) << "calling a hook for " << u << endlog;
        }
        (this->*frame_.hook(tag))(sink, u);
        return;
    }
    if (log_on(1)) {
        log(1) << "no hook for " << u << endlog;
    }
    switch (opaque_word(*term_manager_, u, frame_.fp_combination())) {
    case OpaqueWord::constant:
        word_constant(sink, u);
        break;
    case OpaqueWord::variable:
        generic_variable(sink, u);
        break;
    case OpaqueWord::fp_variable:
        fp_variable(sink, u);
        break;
    case OpaqueWord::rounding_variable:
        fp_rounding_variable(sink, u);
        break;
    case OpaqueWord::none:
        if (log_on(1)) {
            log_unsupported(log(1), *term_manager_, u);
        }
        std::cout.flush();
        break;
    }
}

void WordClausifier::unsupported(const Term* t) const {
    std::ostringstream text;
    text << "BV:Word clausifier - can't bit-blast the term " << t->to_shallow_str() << " of sort "
         << t->get_symbol()->get_output_type();
    throw error(text.str());
}

void WordClausifier::retract_upto(const Term* t) {
    // Remembered gates may have outputs that were made for the terms being retracted, so none may
    // be reused after this.
    forget_gates();
    frame_.retract_upto(t);
    // Terms cached again later belong to the innermost open point.
    for (std::size_t& mark : points_) {
        // With marks 4 and 9 and a trail cut to 6, the marks become 4 and 6. Left at 9, the inner
        // mark would let terms cached later at positions 6 to 8 survive its pop.
        mark = std::min(mark, get_trail().size());
    }
}

void WordClausifier::push_backtrack_point() {
    points_.push_back(get_trail().size());
}

// A pop without an open point does nothing, not even forget the gates.
void WordClausifier::pop_backtrack_point() {
    if (points_.empty()) {
        return;
    }
    forget_gates();
    // Terms cached since the matching push lie behind the mark in the trail. The mark has to be
    // read before pop_back removes it.
    frame_.truncate(points_.back());
    points_.pop_back();
}

// ---- Helpers ----------------------------------------------------------------------

void WordClausifier::trace(const char* name, const Term* t) {
    if (log_on(3)) {
        log(3) << name << t << endlog;
    }
}

const BvLitList& WordClausifier::child_bits(const Term* t, std::uint64_t i) const {
    // Dereferenced without a test: the child must already have bits when a handler runs, which the
    // post-order walk provides.
    return *lookup(t->get_child(i));
}

unsigned long WordClausifier::bv_width(const Term* t) const {
    unsigned long width = 0;
    if (!term_manager_->is_bv_type(t->get_symbol()->get_output_type(), &width)) {
        return 0;
    }
    return width;
}

// Index i holds bit i of the value, so 5 in width 4 becomes true, false, true, false. Constants
// need no atoms and no clauses, and the gates fold over them.
WordClausifier::Bits WordClausifier::constant_bits(const QNumber& value, std::size_t width) {
    Bits bits = new_bits(width);
    for (std::size_t i = 0; i < width; ++i) {
        (*bits)[i] = BVNumber::test_bit(value, i) ? l_true : l_false;
    }
    return bits;
}

bool WordClausifier::number_value(const Term* t, QNumber& value) const {
    return term_manager_->is_number(t->get_symbol(), &value);
}

// ---- Bit gates --------------------------------------------------------------------

BvLit WordClausifier::bit_not(BvLit x) {
    if (log_on(3)) {
        log(3) << "bit_not " << x << endlog;
    }
    // Negation costs no atom and no clause. This also covers constants, as l_true and l_false are
    // each other's negation.
    return -x;
}

BvLit WordClausifier::bit_and(ClauseSink& sink, BvLit x, BvLit y) {
    if (log_on(3)) {
        log(3) << "bit_and " << x << " " << y << endlog;
    }
    // Replacing a proxy literal by the output it is tied to lets a gate over the proxy and one
    // over the output fold alike and share one entry.
    x = tied(x);
    y = tied(y);
    if (x == y) {
        return y;
    }
    if (x == -y || x == l_false || y == l_false) {
        return l_false;
    }
    if (x == l_true) {
        return y;
    }
    if (y == l_true) {
        return x;
    }
    // AND is commutative, so the inputs are sorted and both orders find the same entry. The unused
    // third slot is l_undef.
    const GateKey key{GateKind::And, std::min(x, y), std::max(x, y), l_undef};
    // l_undef counts as false here, so it can stand for a gate not yet made. The lookup must come
    // before emplace, because it also empties tables that belong to another sink.
    if (BvLit known = find_gate(sink, key)) {
        return known;
    }
    BvLit a = sink.new_atom();
    // The three clauses state a = x AND y in both directions, so a can be used under either sign.
    sink.clause(-x, -y, a);
    sink.clause(x, -a);
    sink.clause(y, -a);
    gates_.emplace(key, a);
    return a;
}

// An output literal is defined by clauses in the sink it was made into and means nothing in
// another one, so a change of serial drops the whole memory.
void WordClausifier::gates_for(const ClauseSink& sink) {
    if (sink.serial() != gates_sink_) {
        forget_gates();
        gates_sink_ = sink.serial();
    }
}

BvLit WordClausifier::find_gate(ClauseSink& sink, const GateKey& key) {
    gates_for(sink);
    auto found = gates_.find(key);
    return found == gates_.end() ? l_undef : found->second;
}

// The map is keyed by positive atoms and the sign is carried over: if atom 7 is tied to -4, then
// -7 gives 4. One step is taken; the result is not looked up again.
BvLit WordClausifier::tied(BvLit x) const {
    auto found = tied_.find(x < 0 ? -x : x);
    if (found == tied_.end()) {
        return x;
    }
    return x < 0 ? -found->second : found->second;
}

// Dividers and products are cleared together with the gates because they store literals of the
// same sink.
void WordClausifier::forget_gates() {
    gates_.clear();
    tied_.clear();
    dividers_.clear();
    products_.clear();
    gates_sink_ = 0;
}

BvLit WordClausifier::bit_or(ClauseSink& sink, BvLit x, BvLit y) {
    if (log_on(3)) {
        log(3) << "bit_or " << x << " " << y << endlog;
    }
    if (x == l_true || y == l_true) {
        return l_true;
    }
    if (x == l_false) {
        return y;
    }
    if (y == l_false) {
        return x;
    }
    if (x == y) {
        return y;
    }
    if (x == -y) {
        return l_true;
    }
    // x OR y is NOT (NOT x AND NOT y): both share one entry.
    const GateKey key{GateKind::And, std::min(-x, -y), std::max(-x, -y), l_undef};
    if (BvLit known = find_gate(sink, key)) {
        return -known;
    }
    BvLit a = sink.new_atom();
    sink.clause(-x, a);
    sink.clause(-y, a);
    sink.clause(x, y, -a);
    // The key describes the AND of the negated inputs, so the stored output is -a. For example,
    // the OR of -3 and 5 uses the key of 3 AND -5; if that AND already has output 8, bit_or
    // returns -8 and adds no clauses.
    gates_.emplace(key, -a);
    return a;
}

BvLit WordClausifier::bit_xor(ClauseSink& sink, BvLit x, BvLit y) {
    if (log_on(3)) {
        log(3) << "bit xor " << x << " " << y << endlog;
    }
    x = tied(x);
    y = tied(y);
    if (x == l_false) {
        return y;
    }
    if (x == l_true) {
        return -y;
    }
    if (y == l_false) {
        return x;
    }
    if (y == l_true) {
        return -x;
    }
    if (x == y) {
        return l_false;
    }
    if (x == -y) {
        return l_true;
    }
    // x XOR y flips with either input: the entry is kept for positive inputs.
    const bool flip = (x < 0) != (y < 0);
    // For x = -3 and y = 5, flip is true and the key holds 3 and 5.
    const BvLit px = std::abs(x);
    const BvLit py = std::abs(y);
    const GateKey key{GateKind::Xor, std::min(px, py), std::max(px, py), l_undef};
    if (BvLit known = find_gate(sink, key)) {
        return flip ? -known : known;
    }
    BvLit a = sink.new_atom();
    sink.clause(-x, -y, -a);
    sink.clause(x, y, -a);
    sink.clause(-x, y, a);
    sink.clause(x, -y, a);
    // The entry must hold the output for the positive inputs, while a is the output for x and y as
    // given. With -3 and 5 the entry is -a, and a later XOR of 3 and 5 returns -a.
    gates_.emplace(key, flip ? -a : a);
    return a;
}

BvLit WordClausifier::bit_ite(ClauseSink& sink, BvLit c, BvLit t, BvLit e) {
    if (log_on(3)) {
        log(3) << "bit ite " << c << " " << t << " " << e << endlog;
    }
    c = tied(c);
    t = tied(t);
    e = tied(e);
    if (c == l_false) {
        return e;
    }
    if (c == l_true) {
        return t;
    }
    if (t == e) {
        return e;
    }
    // Choosing between true and false is the condition itself, or its negation in the next case,
    // so no atom is needed.
    if (t == l_true && e == l_false) {
        return c;
    }
    if (t == l_false && e == l_true) {
        return -c;
    }
    // ite(NOT c, t, e) = ite(c, e, t) and ite(c, NOT t, NOT e) = NOT ite(c, t, e):
    // the entry is kept for a positive condition and a positive then-input.
    BvLit kc = c;
    BvLit kt = t;
    BvLit ke = e;
    // A negative condition is made positive by exchanging the branches. This must come before the
    // sign test below, which looks at the branch that ends up as the then-input.
    if (kc < 0) {
        kc = -kc;
        std::swap(kt, ke);
    }
    const bool flip = kt < 0;
    // For c = -2, t = 4, e = -7 the swap gives 2, -7, 4, and negating both branches gives the key
    // 2, 7, -4 with flip set.
    if (flip) {
        kt = -kt;
        ke = -ke;
    }
    const GateKey key{GateKind::Ite, kc, kt, ke};
    if (BvLit known = find_gate(sink, key)) {
        return flip ? -known : known;
    }
    BvLit a = sink.new_atom();
    // The clauses use the inputs as given, not the normalised ones, so a is the caller's result
    // and only the stored entry needs its sign adjusted.
    sink.clause(-c, -t, a);
    sink.clause(-c, t, -a);
    sink.clause(c, -e, a);
    sink.clause(c, e, -a);
    gates_.emplace(key, flip ? -a : a);
    return a;
}

// ---- Handlers of Boolean connectives, variables and constants ----------------------

void WordClausifier::bool_true(ClauseSink&, const Term* t) {
    trace("bool_true ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = l_true;
    add_to_cache(t, std::move(bits));
}

void WordClausifier::bool_false(ClauseSink&, const Term* t) {
    trace("bool_false ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = l_false;
    add_to_cache(t, std::move(bits));
}

// The sink is unused: the result is the child's literal with its sign turned.
void WordClausifier::bool_not(ClauseSink&, const Term* t) {
    trace("bool not ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = -child_bits(t, 0)[0];
    add_to_cache(t, std::move(bits));
}

// Reads exactly two children, so a conjunction has to arrive here in binary form.
void WordClausifier::bool_and(ClauseSink& sink, const Term* t) {
    trace("bool and  ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = bit_and(sink, child_bits(t, 0)[0], child_bits(t, 1)[0]);
    add_to_cache(t, std::move(bits));
}

void WordClausifier::bool_or(ClauseSink& sink, const Term* t) {
    trace("bool or  ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = bit_or(sink, child_bits(t, 0)[0], child_bits(t, 1)[0]);
    add_to_cache(t, std::move(bits));
}

// Equivalence is the negated XOR, so it shares remembered gates with bit_xor.
void WordClausifier::bool_iff(ClauseSink& sink, const Term* t) {
    trace("bool iff  ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = -bit_xor(sink, child_bits(t, 0)[0], child_bits(t, 1)[0]);
    add_to_cache(t, std::move(bits));
}

void WordClausifier::word_not(ClauseSink&, const Term* t) {
    trace("word_not ", t);
    const BvLitList& x = child_bits(t, 0);
    Bits bits = new_bits(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        (*bits)[i] = bit_not(x[i]);
    }
    add_to_cache(t, std::move(bits));
}

void WordClausifier::word_and(ClauseSink& sink, const Term* t) {
    trace("word_and ", t);
    bitwise(sink, t, &WordClausifier::bit_and);
}

void WordClausifier::word_or(ClauseSink& sink, const Term* t) {
    trace("word_or ", t);
    bitwise(sink, t, &WordClausifier::bit_or);
}

void WordClausifier::word_xor(ClauseSink& sink, const Term* t) {
    trace("word_xor ", t);
    bitwise(sink, t, &WordClausifier::bit_xor);
}

// The width is taken from the first operand, and the second must be at least as long. The term is
// cached after the last read of the operands' bits.
void WordClausifier::bitwise(ClauseSink& sink, const Term* t, Gate gate) {
    const BvLitList& x = child_bits(t, 0);
    const BvLitList& y = child_bits(t, 1);
    Bits bits = new_bits(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        (*bits)[i] = (this->*gate)(sink, x[i], y[i]);
    }
    add_to_cache(t, std::move(bits));
}

void WordClausifier::word_constant(ClauseSink&, const Term* t) {
    trace("word_constant ", t);
    QNumber value;
    unsigned long width = 0;
    constant_word(*term_manager_, t, value, width);
    add_to_cache(t, constant_bits(value, width));
}

// Each bit gets its own unconstrained atom, so no clauses are written for a variable.
void WordClausifier::word_variable(ClauseSink& sink, const Term* t) {
    trace("word_variable ", t);
    Bits bits = new_bits(bv_width(t));
    for (BvLit& b : *bits) {
        b = sink.new_atom();
    }
    add_to_cache(t, std::move(bits));
}

void WordClausifier::bool_variable(ClauseSink& sink, const Term* t) {
    trace("bool_variable ", t);
    Bits bits = new_bits(1);
    (*bits)[0] = sink.new_atom();
    add_to_cache(t, std::move(bits));
}

// Whatever is not of a bit-vector sort is treated as a single Boolean atom here, so call_hook must
// have sorted out other kinds of terms before.
void WordClausifier::generic_variable(ClauseSink& sink, const Term* t) {
    if (term_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr)) {
        word_variable(sink, t);
    } else {
        bool_variable(sink, t);
    }
}

} // namespace bv
} // namespace zent

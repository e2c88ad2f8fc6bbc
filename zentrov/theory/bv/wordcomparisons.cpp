// Comparison and equality chains of the direct word clausifier: the literals
// of bit-vector atoms.
#include "zentrov/theory/bv/wordclausifier.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <utility>

namespace zent {
namespace bv {

// From bit 0 up, r tells whether x < y on the bits seen so far.
WordClausifier::Bits WordClausifier::word_ult(ClauseSink& sink, const BvLitList& x,
                                              const BvLitList& y, BvLit l) {
    BvLit r = l_false;
    const std::size_t w = x.size();
    for (std::size_t i = 0; i < w; ++i) {
        const BvLit xi = x[i];
        const BvLit yi = y[i];
        if (xi == l_false) {
            r = bit_ite(sink, yi, l_true, r);
        } else if (xi == l_true) {
            r = bit_ite(sink, yi, r, l_false);
        } else if (yi == l_false) {
            r = bit_ite(sink, -xi, r, l_false);
        } else if (yi == l_true) {
            r = bit_ite(sink, xi, r, l_true);
        } else {
            const BvLit o = i + 1 == w && l != l_undef ? l : sink.new_atom();
            sink.clause(xi, yi, r, -o);
            sink.clause(xi, yi, -r, o);
            sink.clause(xi, -yi, o);
            sink.clause(-xi, yi, -o);
            sink.clause(-xi, -yi, r, -o);
            sink.clause(-xi, -yi, -r, o);
            r = o;
        }
    }
    Bits out = new_bits(1);
    (*out)[0] = r;
    return out;
}

WordClausifier::Bits WordClausifier::word_ule(ClauseSink& sink, const BvLitList& x,
                                              const BvLitList& y, BvLit l) {
    BvLit r = l_true;
    const std::size_t w = x.size();
    for (std::size_t i = 0; i < w; ++i) {
        const BvLit xi = x[i];
        const BvLit yi = y[i];
        if (xi == l_true) {
            r = bit_and(sink, yi, r);
        } else if (xi == l_false) {
            r = bit_or(sink, yi, r);
        } else if (yi == l_true) {
            r = bit_or(sink, -xi, r);
        } else if (yi == l_false) {
            r = bit_and(sink, -xi, r);
        } else {
            const BvLit o = i + 1 == w && l != l_undef ? l : sink.new_atom();
            sink.clause(-xi, -yi, -r, o);
            sink.clause(-xi, -yi, r, -o);
            sink.clause(-xi, yi, -o);
            sink.clause(xi, -yi, o);
            sink.clause(xi, yi, -r, o);
            sink.clause(xi, yi, r, -o);
            r = o;
        }
    }
    Bits out = new_bits(1);
    (*out)[0] = r;
    return out;
}

// From bit 0 up, r tells whether x and y agree on the bits seen so far; the
// chain runs to the last bit even once r is false.
BvLit WordClausifier::word_equal(ClauseSink& sink, const BvLitList& x, const BvLitList& y,
                                 BvLit l) {
    BvLit r = l_true;
    const std::size_t w = x.size();
    // A pair of bits met before adds nothing to the conjunction: wide words
    // made of copies (repeat, sign extension) get one stage per distinct pair.
    std::unordered_set<std::uint64_t> pairs;
    for (std::size_t i = 0; i < w; ++i) {
        const BvLit xi = x[i];
        const BvLit yi = y[i];
        BvLit a = std::abs(xi) <= std::abs(yi) ? xi : yi;
        BvLit b = a == xi ? yi : xi;
        if (a < 0) {
            a = -a;
            b = -b;
        }
        const std::uint64_t pair = static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 |
                                   static_cast<std::uint32_t>(b);
        if (!pairs.insert(pair).second) {
            continue;
        }
        if (xi == l_true) {
            r = bit_and(sink, yi, r);
        } else if (xi == l_false) {
            r = bit_and(sink, -yi, r);
        } else if (yi == l_true) {
            r = bit_and(sink, xi, r);
        } else if (yi == l_false) {
            r = bit_and(sink, -xi, r);
        } else if (xi == yi) {
            continue;
        } else if (xi == -yi) {
            r = l_false;
        } else {
            const BvLit o = i + 1 == w && l != l_undef ? l : sink.new_atom();
            sink.clause(-xi, yi, -o);
            sink.clause(xi, -yi, -o);
            if (i > 0) {
                sink.clause(r, -o);
                sink.clause(-xi, -yi, -r, o);
                sink.clause(xi, yi, -r, o);
            } else {
                sink.clause(-xi, -yi, o);
                sink.clause(xi, yi, o);
            }
            r = o;
        }
    }
    return r;
}

void WordClausifier::tie_to_proxy(ClauseSink& sink, BvLitList& bits, BvLit l) {
    const BvLit r = bits[0];
    if (l != l_undef && r != l) {
        sink.clause(-r, l);
        sink.clause(-l, r);
        bits[0] = l;
        // Gates built on the atom take the circuit output, equivalent to l
        // through the two clauses.
        if (r != l_true && r != l_false && r != -l) {
            gates_for(sink);
            tied_[l < 0 ? -l : l] = l < 0 ? -r : r;
        }
    }
}

// ---- Handlers of atoms ------------------------------------------------------------

void WordClausifier::word_ult(ClauseSink& sink, const Term* t) {
    trace("word_ult ", t);
    unsigned_order(sink, t, false);
}

void WordClausifier::word_ule(ClauseSink& sink, const Term* t) {
    trace("word_ule ", t);
    unsigned_order(sink, t, true);
}

void WordClausifier::word_slt(ClauseSink& sink, const Term* t) {
    trace("word_slt ", t);
    signed_order(sink, t, false);
}

void WordClausifier::word_sle(ClauseSink& sink, const Term* t) {
    trace("word_sle ", t);
    signed_order(sink, t, true);
}

void WordClausifier::unsigned_order(ClauseSink& sink, const Term* t, bool or_equal) {
    BvLit l = l_undef;
    sink.get_proxy(t, &l);
    const BvLitList& x = child_bits(t, 0);
    const BvLitList& y = child_bits(t, 1);
    Bits out = or_equal ? word_ule(sink, x, y, l) : word_ult(sink, x, y, l);
    tie_to_proxy(sink, *out, l);
    add_to_cache(t, std::move(out));
}

// e <=> (if a = b then d else a AND NOT b): the signed order from the sign
// bits a, b and the unsigned order d of the whole words. The clauses are
// written whatever a and b are.
void WordClausifier::signed_order(ClauseSink& sink, const Term* t, bool or_equal) {
    const BvLitList& x = child_bits(t, 0);
    const BvLitList& y = child_bits(t, 1);
    const BvLit d =
        (*(or_equal ? word_ule(sink, x, y, l_undef) : word_ult(sink, x, y, l_undef)))[0];
    BvLit e = l_undef;
    if (!sink.get_proxy(t, &e)) {
        e = sink.new_atom();
    }
    const BvLit a = x.back();
    const BvLit b = y.back();
    sink.clause(-a, -b, -d, e);
    sink.clause(-a, -b, d, -e);
    sink.clause(a, b, -d, e);
    sink.clause(a, b, d, -e);
    sink.clause(-a, b, e);
    sink.clause(a, -b, -e);
    Bits out = new_bits(1);
    (*out)[0] = e;
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_equal(ClauseSink& sink, const Term* t) {
    trace("word_equal ", t);
    BvLit l = l_undef;
    sink.get_proxy(t, &l);
    Bits out = new_bits(1);
    (*out)[0] = word_equal(sink, child_bits(t, 0), child_bits(t, 1), l);
    tie_to_proxy(sink, *out, l);
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_equal_noproxy(ClauseSink& sink, const Term* t) {
    trace("word_equal_noproxy ", t);
    Bits out = new_bits(1);
    (*out)[0] = word_equal(sink, child_bits(t, 0), child_bits(t, 1), l_undef);
    add_to_cache(t, std::move(out));
}

bool WordClausifier::bit_blast_theory_eq(BvLit l, const Term* a, const Term* b, ClauseSink& sink) {
    if (!is_cached(a)) {
        bit_blast(a, sink);
    }
    if (!is_cached(b)) {
        bit_blast(b, sink);
    }
    const BvLitList& x = *lookup(a);
    const BvLitList& y = *lookup(b);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] == -y[i]) {
            return false;
        }
    }
    const BvLit e = word_equal(sink, x, y, l_undef);
    sink.clause(e, -l);
    sink.clause(-e, l);
    return true;
}

} // namespace bv
} // namespace zent

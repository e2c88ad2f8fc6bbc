/*
 * Builds, shrinks, frees and prints clause blocks whose fields sit behind a variable number of
 * literals. Because the literal count in the header locates every later word, it is written first
 * when a block is built and changed last when words move.
 */
#include "zentrov/clause/clause.h"

#include "zentrov/clause/lbool.h"
#include "zentrov/utils/alloc.h"
#include "zentrov/utils/exception.h"

#include <cstdlib>
#include <new>
#include <ostream>

namespace zent {

std::ostream& operator<<(std::ostream& out, lbool b) {
    if (b == l_True) {
        return out << "true";
    }
    return out << (b == l_False ? "false" : "undef");
}

namespace dpll {

std::ostream& operator<<(std::ostream& out, outlit l) {
    if (lit_sign(l.lit)) {
        out << '~';
    }
    return out << lit_var(l.lit);
}

std::ostream& operator<<(std::ostream& out, const outlits& l) {
    for (std::size_t i = 0; i < l.size; ++i) {
        if (i != 0) {
            out << ' ';
        }
        out << outlit{l.lits[i]};
    }
    return out;
}

Clause* Clause_new(bool ext, int id, const Lit* lits, std::size_t n, bool learnt,
                   bool theory_lemma) {
    if (n > Clause::MAX_SIZE) {
        throw Exception("max clause size exceeded (size: ")
            << n << ", max: " << Clause::MAX_SIZE << ")";
    }
    // The header, n literals and three trailing words, plus two for the preprocessor: three
    // literals need 7 or 9 words.
    const std::size_t words = n + (ext ? 6 : 4);
    void* mem = xmalloc<std::uint32_t>(words);
    Clause* c = new (mem) Clause();
    c->header_ = static_cast<std::uint32_t>(n);
    std::uint32_t* w = c->tail_; // w[k] is word k + 1
    std::uint32_t abstraction = 0;
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = static_cast<std::uint32_t>(lits[i]);
        // Variables 32 apart share a bit, such as 3 and 35, so a set bit only hints at a variable
        // while a clear bit rules it out.
        abstraction |= 1u << (lit_var(lits[i]) & 31);
    }
    w[n] = (static_cast<std::uint32_t>(id) << 1) | (ext ? 1 : 0);
    w[n + 1] = 1 | (learnt ? Clause::LEARNT : 0) | (theory_lemma ? Clause::THEORY : 0);
    if (learnt) {
        c->set_activity(0.0f);
    } else {
        w[n + 2] = abstraction;
    }
    // These starting values print as "A L:-1", the same text as for a block without the two words.
    if (ext) {
        w[n + 3] = 0;
        w[n + 4] = static_cast<std::uint32_t>(-1);
    }
    return c;
}

void Clause::remove_lit(Lit p) {
    const std::uint32_t n = size();
    std::uint32_t* w = tail_;
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (static_cast<Lit>(w[i]) != p) {
            w[j++] = w[i];
        }
    }
    if (j == n) {
        return;
    }
    // Read while the header still holds the old count. Copying upwards from k = 0 is sound for the
    // overlapping ranges because j is below n.
    const std::uint32_t extra = has_preprocessor_words() ? 5 : 3;
    for (std::uint32_t k = 0; k < extra; ++k) {
        w[j + k] = w[n + k];
    }
    // Keeps the LBD bits; from here on learnt() finds its word at the new place.
    header_ = (header_ & ~MAX_SIZE) | j;
    if (!learnt()) {
        std::uint32_t abstraction = 0;
        for (std::uint32_t i = 0; i < j; ++i) {
            abstraction |= 1u << (lit_var(static_cast<Lit>(w[i])) & 31);
        }
        w[j + 2] = abstraction;
    }
}

void Clause::release() {
    std::uint32_t& refs = word(size() + 2);
    // The count fills the low bits, so decrementing a positive count leaves both flags untouched.
    --refs;
    if ((refs & REFS) == 0) {
        std::free(this);
    }
}

std::ostream& operator<<(std::ostream& out, const Clause& c) {
    out << 'C' << c.id();
    if (c.learnt()) {
        out << 'L';
    }
    if (c.theory_lemma()) {
        out << 'T';
    }
    out << '(' << outlits(c.lits(), c.size()) << " S:";
    if (c.has_preprocessor_words()) {
        static const char letters[] = "ANILD";
        std::uint32_t state = c.preprocessor_state();
        if (state < 5) {
            out << letters[state];
        }
        out << " L:" << c.preprocessor_value();
    } else {
        out << "A L:-1";
    }
    return out << " lrnt:" << (c.learnt() ? 1 : 0) << ')';
}

} // namespace dpll
} // namespace zent

// The clause block of the search: one heap block of 32-bit words with the
// literals inline, shared by reference counting between the search, its
// proofs and the components that keep clauses.
//
//   word 0        bits 0-23 literal count n, bits 24-31 LBD (0: not computed)
//   words 1..n    the literals; for n >= 2 the first two are watched
//   word n+1      bit 0: the two preprocessor words are present; bits 1-31 id
//   word n+2      bits 0-29 reference count, bit 30 learnt, bit 31 theory lemma
//   word n+3      learnt: activity (float); otherwise the abstraction
//   word n+4      with the preprocessor words: the preprocessor's clause state
//   word n+5      with the preprocessor words: a value of the preprocessor
#ifndef ZENTROV_CLAUSE_CLAUSE_H
#define ZENTROV_CLAUSE_CLAUSE_H

#include "zentrov/clause/lit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <vector>

namespace zent {
namespace dpll {

class Clause {
public:
    static constexpr std::uint32_t MAX_SIZE = 0xFFFFFF;

    Clause(const Clause&) = delete;
    Clause& operator=(const Clause&) = delete;

    std::uint32_t size() const { return header_ & MAX_SIZE; }
    unsigned lbd() const { return header_ >> 24; }
    // Saturates at 255.
    void set_lbd(unsigned lbd) {
        header_ = (header_ & MAX_SIZE) | ((lbd > 255 ? 255u : lbd) << 24);
    }

    Lit* lits() { return reinterpret_cast<Lit*>(tail_); }
    const Lit* lits() const { return reinterpret_cast<const Lit*>(tail_); }
    Lit& operator[](std::size_t i) { return lits()[i]; }
    Lit operator[](std::size_t i) const { return lits()[i]; }

    int id() const { return static_cast<std::int32_t>(word(size() + 1)) >> 1; }
    bool has_preprocessor_words() const { return (word(size() + 1) & 1) != 0; }

    std::uint32_t ref_count() const { return word(size() + 2) & REFS; }
    bool learnt() const { return (word(size() + 2) & LEARNT) != 0; }
    bool theory_lemma() const { return (word(size() + 2) & THEORY) != 0; }
    void set_theory_lemma() { word(size() + 2) |= THEORY; }

    // Only for learnt clauses.
    float activity() const {
        float a;
        std::memcpy(&a, &tail_[size() + 2], sizeof a);
        return a;
    }
    void set_activity(float a) { std::memcpy(&tail_[size() + 2], &a, sizeof a); }
    // Only for clauses that are not learnt.
    std::uint32_t abstraction() const { return word(size() + 3); }

    // Only with the preprocessor words: a 30-bit state, a mark bit and a
    // signed value.
    std::uint32_t preprocessor_state() const { return word(size() + 4) & REFS; }
    void set_preprocessor_state(std::uint32_t s) {
        word(size() + 4) = (word(size() + 4) & MARK) | (s & REFS);
    }
    bool preprocessor_mark() const { return (word(size() + 4) & MARK) != 0; }
    void set_preprocessor_mark(bool on) {
        word(size() + 4) = on ? word(size() + 4) | MARK : word(size() + 4) & ~MARK;
    }
    std::int32_t preprocessor_value() const { return static_cast<std::int32_t>(word(size() + 5)); }
    void set_preprocessor_value(std::int32_t v) {
        word(size() + 5) = static_cast<std::uint32_t>(v);
    }

    // Removes every copy of p and moves the words after the literals down;
    // the abstraction of a clause that is not learnt is recomputed. The
    // clause must not be attached.
    void remove_lit(Lit p);

    void acquire() { ++word(size() + 2); }
    // Frees the block when the last reference goes.
    void release();

private:
    friend Clause* Clause_new(bool ext, int id, const Lit* lits, std::size_t n, bool learnt,
                              bool theory_lemma);

    static constexpr std::uint32_t REFS = 0x3FFFFFFF;
    static constexpr std::uint32_t LEARNT = 0x40000000;
    static constexpr std::uint32_t THEORY = 0x80000000;
    static constexpr std::uint32_t MARK = 0x80000000;

    Clause() = default;
    // Word k >= 1 of the block.
    std::uint32_t& word(std::size_t k) { return tail_[k - 1]; }
    std::uint32_t word(std::size_t k) const { return tail_[k - 1]; }

    std::uint32_t header_;
    std::uint32_t tail_[]; // the words after the header
};

// A new block with reference count 1. More than Clause::MAX_SIZE literals
// throw zent::Exception; no memory throws std::bad_alloc.
Clause* Clause_new(bool ext, int id, const Lit* lits, std::size_t n, bool learnt,
                   bool theory_lemma);
inline Clause* Clause_new(bool ext, int id, const std::vector<Lit>& lits, bool learnt,
                          bool theory_lemma) {
    return Clause_new(ext, id, lits.data(), lits.size(), learnt, theory_lemma);
}

// "C12L(~3 5 S:A L:-1 lrnt:1)": id, "L" when learnt, "T" when a theory lemma,
// the literals, the preprocessor state letter and value, the learnt bit.
std::ostream& operator<<(std::ostream& out, const Clause& c);

} // namespace dpll
} // namespace zent

#endif

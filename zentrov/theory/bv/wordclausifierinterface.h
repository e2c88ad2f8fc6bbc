// The word bit-blaster that the bit-vector and floating-point solvers drive.
#ifndef ZENTROV_THEORY_BV_WORDCLAUSIFIERINTERFACE_H
#define ZENTROV_THEORY_BV_WORDCLAUSIFIERINTERFACE_H

#include "zentrov/terms/term.h"
#include "zentrov/theory/bv/bvlit.h"
#include "zentrov/theory/bv/clausesink.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/terminationtest.h"

#include <memory>
#include <vector>

namespace zent {

class TermManager;

namespace bv {

// Gives terms bits and writes the circuits that define them into a clause
// sink. Bits are cached per term until retracted.
class WordClausifierInterface {
public:
    WordClausifierInterface() = default;
    WordClausifierInterface(const WordClausifierInterface&) = delete;
    WordClausifierInterface& operator=(const WordClausifierInterface&) = delete;
    virtual ~WordClausifierInterface();

    // Log through this logger (not owned) from now on.
    virtual void set_logger(Logger* logger) = 0;
    // Polled while bit-blasting; may be null.
    virtual void set_termination_test(const TerminationTest* test) = 0;
    virtual bool is_cached(const Term* t) const = 0;
    // Replaces out with the term's bits; false, out untouched, without bits.
    virtual bool get_bits(const Term* t, BvLitList& out) const = 0;
    // Gives t and every subterm without bits their bits; bit 0 of t (the
    // literal of a Boolean atom).
    virtual BvLit bit_blast(const Term* t, ClauseSink& sink) = 0;
    // Forgets the bits of t and of every term given bits after it; null
    // forgets everything.
    virtual void retract_upto(const Term* t) = 0;
    // Makes l equivalent to the bitwise equality of a and b; false, with no
    // clause written, when the two are trivially different.
    virtual bool bit_blast_theory_eq(BvLit l, const Term* a, const Term* b, ClauseSink& sink) = 0;
    // Bit-blasts t unless it has bits.
    virtual void notify_interface_term(const Term* t, ClauseSink& sink) = 0;
    // Whether t is treated as an opaque word.
    virtual bool is_terminal(const Term* t) const = 0;
    virtual void push_backtrack_point();
    virtual void pop_backtrack_point();
    // Switches the floating-point words on or off.
    virtual void set_fp_combination(bool on) = 0;
    // Hands over the floating-point terms given fresh bits since the last
    // call; false, out untouched, when there are none.
    virtual bool get_new_fp_terms(std::vector<const Term*>& out) = 0;
    // A second set of bits for a term that has bits: fresh atoms, each
    // equivalent to the cached bit of the same index.
    virtual bool make_bits(const Term* t, BvLitList& out, ClauseSink& sink) = 0;
};

// The word bit-blaster of a bit-blast mode: 0 the direct one, 1 the AIG one
// with Tseitin clauses, 2 the AIG one with clauses by logic synthesis.
std::unique_ptr<WordClausifierInterface> make_word_clausifier(TermManager* term_manager,
                                                              int bit_blast_mode);

} // namespace bv
} // namespace zent

#endif

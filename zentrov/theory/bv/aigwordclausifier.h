// The AIG word clausifier: terms become words of edges in an and-inverter
// graph, and clauses are made only for the cones that a request reaches.
#ifndef ZENTROV_THEORY_BV_AIGWORDCLAUSIFIER_H
#define ZENTROV_THEORY_BV_AIGWORDCLAUSIFIER_H

#include "zentrov/aig/aigmanager.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/aigclausesink.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/theory/bv/wordframe.h"
#include "zentrov/theory/bv/wordsupport.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/memorypool.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace bv {

// Words are built once per term in a post-order walk: a term whose operator
// has a hook gets its word from the hook once its children have theirs; any
// other term is an opaque word of fresh inputs (or a constant). Structural
// hashing in the graph shares equal gates across terms. The SAT literals of
// graph nodes (labels) persist across requests, so a node is encoded once,
// until the backtrack point it was labelled under is popped.
//
// Invariants: every cached term owns one pooled word and has an entry in the
// cached-term list; the root of a bit_blast call stands in the list before
// the subterms the call gave words, so that retract_upto of a root undoes
// exactly its call.
class AigWordClausifier : public WordClausifierInterface {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    using edge = AigManager::edge;
    // Edges, index 0 the least significant bit.
    using Word = std::vector<unsigned long>;
    // A pooled word with an owner.
    using WordPtr = Pooled<Word>;
    using Hook = void (AigWordClausifier::*)(const Term* t);

    // With logic_synthesis the cones are encoded by cuts and covers, else by
    // Tseitin gates.
    AigWordClausifier(TermManager* term_manager, bool logic_synthesis);
    ~AigWordClausifier() override;

    // ---- The interface ------------------------------------------------------
    // Destroys the clausifier's own logger; the given one is not owned.
    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    bool is_cached(const Term* t) const override;
    // False for a term whose operator has a hook and for a term without a
    // word; otherwise the labels of its edges (l_undef for an edge not
    // encoded yet) and the constants.
    bool get_bits(const Term* t, BvLitList& out) const override;
    // The literal of the Boolean term t, after the clauses of its cone; the
    // sink's proxy of t when it has one. Raises zent::Exception for a term
    // that gets no word.
    BvLit bit_blast(const Term* t, ClauseSink& sink) override;
    void retract_upto(const Term* t) override;
    bool bit_blast_theory_eq(BvLit l, const Term* a, const Term* b, ClauseSink& sink) override;
    // Builds the word of t; nothing is encoded.
    void notify_interface_term(const Term* t, ClauseSink& sink) override;
    bool is_terminal(const Term* t) const override;
    // Labels given from now on are dropped again by the matching pop.
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    void set_fp_combination(bool on) override;
    bool get_new_fp_terms(std::vector<const Term*>& out) override;
    // Fresh inputs equal to t's word, encoded; their labels. Raises `error`
    // when t has no word.
    bool make_bits(const Term* t, BvLitList& out, ClauseSink& sink) override;

    // ---- Words ----------------------------------------------------------------
    // Gives t and every subterm without a word their words; edge 0 of t's.
    edge bit_blast(const Term* t);
    // The term's word, or null.
    const Word* lookup(const Term* t) const { return frame_.lookup(t); }
    // The word becomes the term's (replacing an earlier entry) and the term
    // is appended to the cached-term list.
    void add_to_cache(const Term* t, WordPtr word) { frame_.add_to_cache(t, std::move(word)); }
    // A pooled word of n zero edges (no valid edge: every one is written).
    WordPtr new_word(std::size_t n) { return frame_.pooled(n); }
    // A pooled copy.
    WordPtr new_AigList(const Word& word) { return frame_.pooled(word); }
    void register_hook(SymbolTag::tag tag, Hook hook) { frame_.register_hook(tag, hook); }
    bool has_hook(SymbolTag::tag tag) const { return frame_.has_hook(tag); }
    // The terms in the order retract_upto removes them again, last first.
    const std::vector<const Term*>& get_cached_terms() const { return frame_.trail(); }

    AigManager& get_aig_manager() { return aig_; }
    std::string aig2str(edge a) const { return aig_.aig2str(a); }
    // Raises zent::Exception "not supported! " with t's one-level text.
    [[noreturn]] void fail(const Term* t) const;

    // ---- Shared word operations: new pooled words the caller owns -------------
    void full_adder(edge& sum, edge& carry, edge a, edge b, edge c);
    // a + b modulo 2^|a|.
    WordPtr word_add(const Word& a, const Word& b);
    WordPtr word_neg(const Word& a);
    // dst_i = a_i AND b_i for every edge of a; dst is sized and may be a or b.
    void word_and(Word& dst, const Word& a, const Word& b);
    // One edge, over the edges of a.
    WordPtr word_equal(const Word& a, const Word& b);
    WordPtr word_ult(const Word& a, const Word& b);
    WordPtr word_ule(const Word& a, const Word& b);
    // Barrel shifters with one stage per edge of the amount, which may have
    // any width; an amount of |a| or more gives the fill everywhere.
    WordPtr word_sl(const Word& a, const Word& amount);
    WordPtr word_sr(const Word& a, const Word& amount, bool arithmetic);
    // Restoring division: q and r, as wide as a, receive the quotient and the
    // remainder; by zero: all ones and a.
    void word_udiv_simple(const Word& a, const Word& b, Word& q, Word& r);
    // Truncating signed division: the remainder takes the dividend's sign.
    void word_sdiv_simple(const Word& a, const Word& b, Word& q, Word& r);
    // The two edges of a rounding mode's code.
    Word fp_rounding(IEEEFloat::rounding_mode mode) const;

protected:
    // ---- Hooks: read the children's words, cache the term's -------------------
    void bool_not(const Term* t);
    void bool_and(const Term* t);
    void bool_or(const Term* t);
    void bool_iff(const Term* t);
    void word_equal(const Term* t);
    void word_concat(const Term* t);
    void word_sel(const Term* t);
    void word_not(const Term* t);
    void word_and(const Term* t);
    void word_or(const Term* t);
    void word_xor(const Term* t);
    void word_ult(const Term* t);
    void word_ule(const Term* t);
    void word_slt(const Term* t);
    void word_sle(const Term* t);
    void word_neg(const Term* t);
    void word_add(const Term* t);
    void word_sub(const Term* t);
    void word_mul(const Term* t);
    void word_udiv(const Term* t);
    void word_urem(const Term* t);
    void word_sdiv(const Term* t);
    void word_srem(const Term* t);
    void word_lsl(const Term* t);
    void word_lsr(const Term* t);
    void word_asr(const Term* t);
    void word_rol(const Term* t);
    void word_ror(const Term* t);
    void word_zext(const Term* t);
    void word_sext(const Term* t);
    void fp_to_bv(const Term* t);
    void fp_as_ieeebv(const Term* t);

    // ---- Terminal handlers ------------------------------------------------------
    void word_constant(const Term* t);
    void generic_variable(const Term* t);
    void word_variable(const Term* t);
    void fp_variable(const Term* t);
    // Hands t over to be shared at the next get_new_fp_terms.
    void record_fp_term(const Term* t);
    void fp_rounding_variable(const Term* t);

    // The shared body of the right shifts; the word is not cached.
    WordPtr word_sr(const Term* t, bool arithmetic);
    // The two multipliers behind word_mul; each caches its result.
    void word_mul_by_constant(const Term* t);
    void word_mul_generic(const Term* t);
    // The edges of a * b, one multiplier per pair of operands whichever of them selects the rows:
    // a new one selects them by b's edges.
    const Word& product(const Word& a, const Word& b);

    // Polls the termination test and runs the term's hook, or gives the term
    // an opaque word by its sort; a term of a sort without bits is only
    // logged and gets no word.
    void call_hook(const Term* u, SymbolTag::tag tag);

private:
    using GateFn = edge (AigWordClausifier::*)(edge a, edge b);

    // ---- Gates ------------------------------------------------------------------
    static edge gate_not(edge a) { return AigManager::aig_not(a); }
    edge gate_and(edge a, edge b) { return aig_.aig_and(a, b); }
    edge gate_or(edge a, edge b) {
        return AigManager::aig_not(aig_.aig_and(AigManager::aig_not(a), AigManager::aig_not(b)));
    }
    edge gate_xor(edge a, edge b) { return AigManager::aig_not(aig_.aig_iff(a, b)); }
    edge gate_iff(edge a, edge b) { return aig_.aig_iff(a, b); }
    edge gate_ite(edge c, edge t, edge e) { return aig_.aig_ite(c, t, e); }

    // ---- Helpers ------------------------------------------------------------------
    // The clause sink of one request over the caller's sink, recording new
    // labels in the open backtrack frame.
    AigClauseSink request_sink(ClauseSink& sink);
    // Encodes the cone of e by the encoder of the clausifier's mode.
    void encode(edge e, AigClauseSink& sink);
    void emit(ClauseSink& sink, BvLit a);
    bool log_on(int level) const { return frame_.log_on(level); }
    // Starts a line of the given level in section "BV", after the prefix.
    Logger& log(int level) { return frame_.log(level); }
    // The level-3 line of an operation: its label and the term.
    void trace(const char* label, const Term* t);
    const Word& child_word(const Term* t, std::uint64_t i) const;
    unsigned long bv_width(const Term* t) const;
    edge fresh_input() { return aig_.aig_var(input_counter_++); }
    WordPtr fresh_word(std::size_t n);
    WordPtr constant_edges(const QNumber& value, std::size_t width);
    WordPtr bitwise(const Term* t, GateFn gate);
    void division(const Term* t, bool is_signed, bool remainder);
    void signed_order(const Term* t, bool or_equal);
    // Bit j of the operand moves to position (j + k) mod |word|.
    void rotate_left(const Term* t, unsigned long k);
    // The rounding increment of fp_to_bv under the rounding-mode term rm,
    // from the bits of sig >> sh (`discarded` when a fraction was dropped).
    edge fp_increment(const Term* rm, edge discarded, edge sign, const Word& sig, const Word& sh,
                      const Word& truncated, const Word& back);
    edge fp_nearest_even(const Word& sig, const Word& sh, const Word& truncated, const Word& back,
                         edge discarded);

    AigManager aig_;
    bool logic_synthesis_;
    int input_counter_;
    TermManager* term_manager_;
    // The logger, termination test, word cache with the cached-term list,
    // hook table, word pool and floating-point switch.
    WordFrame<Word, Hook> frame_;
    AigClauseSink::Labels labels_;
    // Per open backtrack point, the nodes labelled since, and the floats and
    // rounding modes handed over since: a pop drops the labels of their
    // shared bits, so they are handed over again to be shared on new bits.
    struct Frame {
        std::vector<unsigned long> labelled;
        std::vector<const Term*> shared;
    };
    std::vector<Frame> frames_;
    // The products by their operands in order; graph nodes live as long as the clausifier.
    std::map<std::pair<Word, Word>, Word> products_;
};

} // namespace bv
} // namespace zent

#endif

// The direct word clausifier: the circuit of every bit-vector operation is
// written straight into clauses, with no intermediate graph.
#ifndef ZENTROV_THEORY_BV_WORDCLAUSIFIER_H
#define ZENTROV_THEORY_BV_WORDCLAUSIFIER_H

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/theory/bv/wordframe.h"
#include "zentrov/theory/bv/wordsupport.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/memorypool.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zent {
namespace bv {

// Terms get their bits in a post-order walk: a term whose operator has a
// handler is given bits by the handler once its children have theirs; any
// other term is an opaque word of fresh atoms (or a constant). Folding of
// constants in the gates is the only simplification: there is no structural
// hashing, and no two circuits share gates.
//
// Invariants: every cached term owns one pooled vector as long as its width
// and has an entry in the trail; the root of a bit_blast call stands in the
// trail before the subterms the call gave bits, every other term after its
// own subterms, so that retract_upto of a root undoes exactly its call.
class WordClausifier : public WordClausifierInterface {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    using Handler = void (WordClausifier::*)(ClauseSink& sink, const Term* t);
    using Gate = BvLit (WordClausifier::*)(ClauseSink& sink, BvLit x, BvLit y);

    // A pooled vector with an owner.
    using Bits = Pooled<BvLitList>;

    explicit WordClausifier(TermManager* term_manager);
    ~WordClausifier() override;

    // ---- The interface ------------------------------------------------------
    // Destroys the clausifier's own logger; the given one is not owned.
    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    bool is_cached(const Term* t) const override;
    bool get_bits(const Term* t, BvLitList& out) const override;
    // Raises `error` for a term it cannot give bits (an integer, real, array
    // or function-sorted term, or a floating-point one with the combination
    // off); the terms given bits before stay cached. A stop requested by the
    // termination test leaves as TerminationTest::terminated.
    BvLit bit_blast(const Term* t, ClauseSink& sink) override;
    void retract_upto(const Term* t) override;
    bool bit_blast_theory_eq(BvLit l, const Term* a, const Term* b, ClauseSink& sink) override;
    void notify_interface_term(const Term* t, ClauseSink& sink) override;
    // Arity 0, ITE and array reads and writes, and applications of
    // uninterpreted functions.
    bool is_terminal(const Term* t) const override;
    // Switching on registers the handlers of FP_TO_BV and FP_AS_IEEEBV;
    // switching off removes them, and floating-point and rounding-mode terms
    // get no bits any more.
    void set_fp_combination(bool on) override;
    bool get_new_fp_terms(std::vector<const Term*>& out) override;
    // Raises `error` when t has no bits.
    bool make_bits(const Term* t, BvLitList& out, ClauseSink& sink) override;
    // The bits given from now on are forgotten again by the matching pop, in
    // step with the engine that drops their clauses and atoms.
    void push_backtrack_point() override;
    void pop_backtrack_point() override;

    // ---- Cache and pool -----------------------------------------------------
    // The term's bits, or null.
    const BvLitList* lookup(const Term* t) const { return frame_.lookup(t); }
    // The bits become the term's (replacing an earlier entry) and the term is
    // appended to the trail.
    void add_to_cache(const Term* t, Bits bits) { frame_.add_to_cache(t, std::move(bits)); }
    // A pooled vector of n entries, all l_undef.
    Bits new_bits(std::size_t n) { return frame_.pooled(n, l_undef); }
    // A pooled copy.
    Bits new_BvLitList(const BvLitList& bits) { return frame_.pooled(bits); }
    void register_hook(SymbolTag::tag tag, Handler handler) { frame_.register_hook(tag, handler); }
    bool has_hook(SymbolTag::tag tag) const { return frame_.has_hook(tag); }
    // The terms in the order they were given bits.
    const std::vector<const Term*>& get_trail() const { return frame_.trail(); }

    // ---- Bit gates: the output literal, folded over constants first --------
    BvLit bit_not(BvLit x);
    BvLit bit_and(ClauseSink& sink, BvLit x, BvLit y);
    BvLit bit_or(ClauseSink& sink, BvLit x, BvLit y);
    BvLit bit_xor(ClauseSink& sink, BvLit x, BvLit y);
    BvLit bit_ite(ClauseSink& sink, BvLit c, BvLit t, BvLit e);

    // ---- Word circuits ------------------------------------------------------
    // In word_ult, word_ule and word_equal, l is the output literal of the
    // last stage when that stage is general, or l_undef for a fresh atom.
    void full_adder(ClauseSink& sink, BvLit& sum, BvLit& carry, BvLit a, BvLit b, BvLit c);
    // The sum and carry gates of three open inputs.
    BvLit adder_sum(ClauseSink& sink, BvLit a, BvLit b, BvLit c);
    BvLit adder_carry(ClauseSink& sink, BvLit a, BvLit b, BvLit c);
    // x + y modulo 2^|x|; y is at least as long as x.
    Bits word_add(ClauseSink& sink, const BvLitList& x, const BvLitList& y);
    Bits word_neg(ClauseSink& sink, const BvLitList& x);
    // out_i = x_i AND y_i for every bit of x; out is already sized.
    void word_and(ClauseSink& sink, BvLitList& out, const BvLitList& x, const BvLitList& y);
    // Barrel shifters with one stage per bit of the amount s; an amount of
    // |x| or more gives the fill bit everywhere.
    Bits word_sl(ClauseSink& sink, const BvLitList& x, const BvLitList& s);
    Bits word_sr(ClauseSink& sink, const BvLitList& x, const BvLitList& s, bool arithmetic);
    // One bit: x < y, x <= y, unsigned.
    Bits word_ult(ClauseSink& sink, const BvLitList& x, const BvLitList& y, BvLit l);
    Bits word_ule(ClauseSink& sink, const BvLitList& x, const BvLitList& y, BvLit l);
    BvLit word_equal(ClauseSink& sink, const BvLitList& x, const BvLitList& y, BvLit l);
    // Restoring division: q and r, as wide as n, receive the quotient and
    // the remainder; division by zero gives all ones and n.
    void word_udiv_simple(ClauseSink& sink, const BvLitList& n, const BvLitList& d, BvLitList& q,
                          BvLitList& r);
    // Truncating signed division: the remainder takes the dividend's sign.
    void word_sdiv_simple(ClauseSink& sink, const BvLitList& n, const BvLitList& d, BvLitList& q,
                          BvLitList& r);
    // c * x for a constant 0 <= c < 2^|x|: one adder per set bit above bit 0.
    Bits word_mul_by_constant(ClauseSink& sink, const QNumber& c, const BvLitList& x);
    // Shift-and-add array: row i is y shifted left by i where bit i of x is
    // set, cut to |x| bits, and the rows are added from row 0 up.
    Bits word_mul_generic(ClauseSink& sink, const BvLitList& x, const BvLitList& y);

    // ---- Floating-point words -----------------------------------------------
    // The two bits of a rounding mode; [l_undef, l_undef] for another value.
    static BvLitList fp_rounding(IEEEFloat::rounding_mode mode);

protected:
    // ---- Handlers: read the children's bits, cache the term's ---------------
    void bool_true(ClauseSink& sink, const Term* t);
    void bool_false(ClauseSink& sink, const Term* t);
    void bool_not(ClauseSink& sink, const Term* t);
    void bool_and(ClauseSink& sink, const Term* t);
    void bool_or(ClauseSink& sink, const Term* t);
    void bool_iff(ClauseSink& sink, const Term* t);
    void word_not(ClauseSink& sink, const Term* t);
    void word_and(ClauseSink& sink, const Term* t);
    void word_or(ClauseSink& sink, const Term* t);
    void word_xor(ClauseSink& sink, const Term* t);
    void word_constant(ClauseSink& sink, const Term* t);
    void word_variable(ClauseSink& sink, const Term* t);
    void bool_variable(ClauseSink& sink, const Term* t);
    void generic_variable(ClauseSink& sink, const Term* t);

    void word_add(ClauseSink& sink, const Term* t);
    void word_neg(ClauseSink& sink, const Term* t);
    void word_sub(ClauseSink& sink, const Term* t);
    void word_mul(ClauseSink& sink, const Term* t);
    void word_udiv(ClauseSink& sink, const Term* t);
    void word_urem(ClauseSink& sink, const Term* t);
    void word_sdiv(ClauseSink& sink, const Term* t);
    void word_srem(ClauseSink& sink, const Term* t);
    void word_lsl(ClauseSink& sink, const Term* t);
    void word_lsr(ClauseSink& sink, const Term* t);
    void word_asr(ClauseSink& sink, const Term* t);
    void word_sr(ClauseSink& sink, const Term* t, bool arithmetic);
    void word_rol(ClauseSink& sink, const Term* t);
    void word_ror(ClauseSink& sink, const Term* t);
    void word_sel(ClauseSink& sink, const Term* t);
    void word_concat(ClauseSink& sink, const Term* t);
    void word_zext(ClauseSink& sink, const Term* t);
    void word_sext(ClauseSink& sink, const Term* t);
    void word_ult(ClauseSink& sink, const Term* t);
    void word_ule(ClauseSink& sink, const Term* t);
    void word_slt(ClauseSink& sink, const Term* t);
    void word_sle(ClauseSink& sink, const Term* t);
    void word_equal(ClauseSink& sink, const Term* t);
    void word_equal_noproxy(ClauseSink& sink, const Term* t);

    void fp_variable(ClauseSink& sink, const Term* t);
    void fp_rounding_variable(ClauseSink& sink, const Term* t);
    void fp_as_ieeebv(ClauseSink& sink, const Term* t);
    void fp_to_bv(ClauseSink& sink, const Term* t);

    // Polls the termination test and runs the term's handler, or gives the
    // term an opaque word by its sort; a term of an unsupported sort is only
    // logged and gets no bits.
    void call_hook(ClauseSink& sink, const Term* u, SymbolTag::tag tag);

private:
    // ---- Helpers --------------------------------------------------------------
    bool log_on(int level) const { return frame_.log_on(level); }
    // Starts a line of the given level in section "BV", after the prefix.
    Logger& log(int level) { return frame_.log(level); }
    // The level-3 line of a handler: its name and the term.
    void trace(const char* name, const Term* t);
    // The cached bits of the i-th child, which the walk has given bits.
    const BvLitList& child_bits(const Term* t, std::uint64_t i) const;
    // The width of a bit-vector sort, 0 for other sorts.
    unsigned long bv_width(const Term* t) const;
    // A pooled constant word of the given width.
    Bits constant_bits(const QNumber& value, std::size_t width);
    // The value of a numeral term; false for any other term.
    bool number_value(const Term* t, QNumber& value) const;
    // The handlers' shared bodies: a gate applied bit by bit, one divider
    // whose quotient or remainder the term keeps, the unsigned and signed
    // order atoms.
    void bitwise(ClauseSink& sink, const Term* t, Gate gate);
    void division(ClauseSink& sink, const Term* t, bool is_signed, bool remainder);
    // The quotient and remainder bits of n divided by d.
    using Quotient = std::pair<BvLitList, BvLitList>;
    const Quotient& divider(ClauseSink& sink, const BvLitList& n, const BvLitList& d,
                            bool is_signed);
    // The bits of x * y, one multiplier per pair of operands in a sink whichever of them selects
    // the rows: a new one selects them by x's bits.
    const BvLitList& product(ClauseSink& sink, const BvLitList& x, const BvLitList& y);
    // The child (x udiv y) of the product t whose other child is y, or null.
    const Term* divided_by_other(const Term* t) const;
    void unsigned_order(ClauseSink& sink, const Term* t, bool or_equal);
    void signed_order(ClauseSink& sink, const Term* t, bool or_equal);
    void rotate_left(const Term* t, unsigned long k);
    // The one-bit result of a comparison made the output of the atom t,
    // through equivalence clauses when the chain did not end on l.
    void tie_to_proxy(ClauseSink& sink, BvLitList& bits, BvLit l);
    // The rounding increment of fp_to_bv under the rounding-mode term rm,
    // from the shifted-out bits of sig >> sh (nonzero when `discarded`).
    BvLit fp_increment(ClauseSink& sink, const Term* rm, BvLit discarded, BvLit sign,
                       const BvLitList& sig, const BvLitList& sh, const BvLitList& truncated,
                       const BvLitList& back);
    BvLit fp_nearest_even(ClauseSink& sink, const BvLitList& sig, const BvLitList& sh,
                          const BvLitList& truncated, const BvLitList& back, BvLit discarded);
    [[noreturn]] void unsupported(const Term* t) const;

    // Gates made into one sink, keyed by kind and normalised inputs, and the
    // circuit output each atom's proxy literal is tied to. Both are
    // forgotten when another sink is given, at a retraction and at a pop.
    enum class GateKind : std::uint8_t { And, Xor, Ite, AdderSum, AdderCarry };
    struct GateKey {
        GateKind kind;
        BvLit a, b, c;
        bool operator==(const GateKey& o) const {
            return kind == o.kind && a == o.a && b == o.b && c == o.c;
        }
    };
    struct GateKeyHash {
        std::size_t operator()(const GateKey& k) const {
            std::uint64_t h = static_cast<std::uint64_t>(k.kind);
            for (BvLit x : {k.a, k.b, k.c}) {
                h = (h ^ static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ULL;
            }
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    // The output of the gate, l_undef when it has not been made into sink.
    BvLit find_gate(ClauseSink& sink, const GateKey& key);
    // The circuit output tied to a proxy literal, or the literal itself.
    BvLit tied(BvLit x) const;
    // Forgets the gates when they were made into another sink.
    void gates_for(const ClauseSink& sink);
    void forget_gates();
    std::unordered_map<GateKey, BvLit, GateKeyHash> gates_;
    std::unordered_map<BvLit, BvLit> tied_;
    using DividerKey = std::tuple<BvLitList, BvLitList, bool>;
    std::map<DividerKey, Quotient> dividers_;
    std::map<std::pair<BvLitList, BvLitList>, BvLitList> products_; // operands in order
    std::uint64_t gates_sink_ = 0;                                  // the serial of their sink

    TermManager* term_manager_;
    WordFrame<BvLitList, Handler> frame_;
    // Per open backtrack point, the length of the trail at its push.
    std::vector<std::size_t> points_;
};

} // namespace bv
} // namespace zent

#endif

// Interpolants of lazy bit-vector conflicts through linear integer
// arithmetic: the encoder of bit-vector formulas into integer formulas (and
// of integer terms back into bit-vector terms), and the interpolator that
// refutes the encoding of a conflict in a private integer engine and checks
// the translated interpolant with a bit-vector engine.
#ifndef ZENTROV_THEORY_BV_BVINTERPOLATOR_H
#define ZENTROV_THEORY_BV_BVINTERPOLATOR_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class TermManager;
class StdTermSimplifier;

namespace itp {
class TheoryAtomClassifier;
} // namespace itp

namespace bv {
namespace lazy {

class BvProof;

// A w-bit vector stands for its unsigned value; wrap-around is absorbed by
// bounded sigma variables. Definitions that need a variable per bit (and
// divisions, remainders and shifts by non-numerals) go to a side list.
// Only the modular encoding exists.
class BvLiaEncoder {
public:
    // A term the encoding has no integer meaning for: a leaf of a sort other
    // than bit-vector or Boolean.
    class unsupported : public Exception {
    public:
        explicit unsupported(const std::string& msg) : Exception(msg) {}
    };

    // A maximal run of equal bits of a numeral, bit 0 the lowest.
    struct BvChunk {
        std::uint64_t first_bit;
        std::uint64_t length;
        bool bit;
    };

    // The two managers may be the same; raises zent::Exception when
    // unbounded is asked for.
    BvLiaEncoder(TermManager* bv_manager, TermManager* lia_manager, bool unbounded);
    BvLiaEncoder(const BvLiaEncoder&) = delete;
    BvLiaEncoder& operator=(const BvLiaEncoder&) = delete;

    // (encoding, side conditions) of a formula; raises unsupported.
    std::pair<const Term*, const Term*> operator()(const Term* formula);
    // The callback of the walk.
    VisitAnswer visit(const Term* t, bool previsit);
    // The bit-vector term an integer term stands for; null when some part
    // has no translation.
    const Term* make_bv(const Term* f, bool is_unsigned);
    // Keeps the encodings of uninterpreted constants and numerals only.
    void clear_nonconst_cache();
    void set_active_constr(std::vector<const Term*>* list) { active_constr_ = list; }
    // The encoding of an encoded term.
    const Term* get(const Term* t) const;
    unsigned long get_width(const Term* t) const;
    // t zero- or sign-extended to k bits.
    const Term* extend(const Term* t, unsigned long k, bool zero);

    hsh::HashMap<const Term*, const Term*>& get_cache() { return cache_; }
    hsh::HashMap<const Term*, const Term*>& get_lia_to_bv() { return lia_to_bv_; }

    // ---- Auxiliary operations -------------------------------------------------
    // The variable of bits h down to l of t (t itself for the whole range).
    const Term* lia_variable(const Term* t, unsigned long h, unsigned long l);
    const Term* get_fresh_var(bool sigma);
    const Term* get_fresh_bool_var();
    // A sigma variable within 0..n, as two constraints.
    const Term* get_fresh_range_var(const QNumber& n);
    void push_constr(const Term* c) { active_constr_->push_back(c); }
    // 0 <= v and v <= n, as one constraint.
    void push_sigma_constr(const Term* v, const QNumber& n);
    // r equivalent to (c ? x : y), as four clauses.
    void add_ite_constr(const Term* r, const Term* c, const Term* x, const Term* y);
    void bitblast(const Term* t);
    const Term* get_bit(const Term* t, unsigned long i);
    const Term* get_sign_bit(const Term* t);
    bool get_bv_number_chunks(const Term* t, std::vector<BvChunk>& chunks) const;
    const Term* do_get_bv_neg(const Term* x, unsigned long w);
    const Term* do_encode_bv_times(const Term* x, const Term* y, unsigned long w);
    // (quotient, remainder) of x by y.
    std::pair<const Term*, const Term*> do_encode_bv_udiv_rem(const Term* x, const Term* y,
                                                              unsigned long w);

    // ---- Operator encoders: each stores and returns E(t) ----------------------
    const Term* encode_equal(const Term* t);
    const Term* encode_bv_plus(const Term* t, bool modular);
    const Term* encode_bv_times(const Term* t, bool modular);
    const Term* encode_bv_div(const Term* t, bool modular);
    const Term* encode_bv_rem(const Term* t, bool modular);
    const Term* encode_bv_leq(const Term* t, bool strict, bool is_unsigned);
    const Term* encode_bv_not(const Term* t, bool modular);
    const Term* encode_bv_and(const Term* t, bool modular);
    const Term* encode_bv_or(const Term* t, bool modular);
    const Term* encode_bv_xor(const Term* t, bool modular);
    const Term* encode_bv_shift(const Term* t, bool modular);
    const Term* encode_bv_zext(const Term* t, bool modular);
    const Term* encode_bv_sext(const Term* t, bool modular);
    const Term* encode_bv_concat(const Term* t, bool modular);
    const Term* encode_bv_extract(const Term* t, bool modular);
    const Term* encode_bv_number(const Term* t);
    const Term* encode_constant(const Term* t);

private:
    // Switches active_constr to the side list for its lifetime.
    struct SideScope {
        explicit SideScope(BvLiaEncoder* e) : e(e), saved(e->active_constr_) {
            e->active_constr_ = &e->side_constraints_;
        }
        ~SideScope() { e->active_constr_ = saved; }
        BvLiaEncoder* e;
        std::vector<const Term*>* saved;
    };

    const Term* store(const Term* t, const Term* e) { return cache_[t] = e; }
    const Term* num(const QNumber& n);
    const Term* plus(const Term* a, const Term* b);
    const Term* times(const QNumber& c, const Term* x);
    const Term* leq(const Term* a, const Term* b);
    const Term* eq(const Term* a, const Term* b);
    const Term* implies_not(const Term* c, const Term* e);
    void push_by_sign(const Term* sign, const Term* when_set, const Term* when_clear);
    const Term* floor_div(const Term* x, const QNumber& c);
    static QNumber pow2(unsigned long n);
    bool bv_numeral(const Term* t, QNumber* value) const;
    void encode_bitwise(const Term* t, int op);
    const Term* encode_signed_div_rem(const Term* t, const Term* d, bool remainder);

    TermManager* bv_manager_;
    TermManager* lia_manager_;
    bool unbounded_;
    hsh::HashMap<const Term*, const Term*> cache_;
    hsh::HashMap<const Term*, const Term*> lia_to_bv_;
    std::vector<const Term*> constraints_;
    std::vector<const Term*> side_constraints_;
    std::vector<const Term*>* active_constr_;
    hsh::HashSet<const Term*> bitblasted_;
    bool modular_;
};

// Interpolants of a conflict's A and B halves refuted in linear integer
// arithmetic; only interpolants that a bit-vector engine confirms are given.
class LiaInterpolator {
public:
    // The manager of the conflicts and of the interpolants, not owned.
    explicit LiaInterpolator(TermManager* bv_manager);
    ~LiaInterpolator();
    LiaInterpolator(const LiaInterpolator&) = delete;
    LiaInterpolator& operator=(const LiaInterpolator&) = delete;

    void set_logger(Logger* logger) { logger_ = logger; }
    // Prepares a query; raises zent::Exception for a literal that colours
    // neither side.
    void init(itp::TheoryAtomClassifier* classifier, const BvProof* proof);
    // Null when this technique finds no interpolant.
    const Term* get_interpolant(bool use_side);
    void encode_into_lia(const Term* a, const Term* b);
    const Term* make_bv_interpolant(const Term* lia_itp);
    // Whether I is implied by the A part and inconsistent with the B part.
    bool check_bv_interpolant(const Term* i);
    unsigned long get_width(const Term* t) const;

    // The state of the prepared query.
    const Term* get_trivial_itp() const { return trivial_itp_; }
    BvLiaEncoder* get_encoder() const { return encoder_; }
    TermManager* get_lia_manager() const { return lia_manager_; }
    const Term* get_a_enc() const { return a_enc_; }
    const Term* get_b_enc() const { return b_enc_; }
    const Term* get_a_side() const { return a_side_; }
    const Term* get_b_side() const { return b_side_; }

private:
    void release_query();

    TermManager* bv_manager_;
    Logger* logger_;
    itp::TheoryAtomClassifier* classifier_;
    TermManager* lia_manager_;
    StdTermSimplifier* simplifier_;
    BvLiaEncoder* encoder_;
    const Term* a_enc_;
    const Term* b_enc_;
    const Term* a_side_;
    const Term* b_side_;
    const Term* trivial_itp_;
    const Term* a_part_;
    const Term* b_part_;
};

} // namespace lazy
} // namespace bv
} // namespace zent

#endif

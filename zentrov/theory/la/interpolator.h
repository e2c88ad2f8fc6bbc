// Interpolants of linear-arithmetic proofs by Farkas sums (with the integer
// rules of tightening, equality systems and branch and bound), the split of
// proofs that end in an AB-mixed equality, and the export of proofs.
#ifndef ZENTROV_THEORY_LA_INTERPOLATOR_H
#define ZENTROV_THEORY_LA_INTERPOLATOR_H

#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/equation.h"
#include "zentrov/theory/la/itpmapper.h"
#include "zentrov/theory/la/laproof.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zent {

class TermManager;
class Symbol;
class ProofManager;
class ExternalProof;

namespace itp {
class TheoryAtomClassifier;
class EqItpMap;
} // namespace itp

namespace laz {
class LaZTighteningProof;
} // namespace laz

namespace la {

class Solver;

class Interpolator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Summed: the Farkas sum of the A part; conjunctive: the partial sums
    // as a conjunction; dual: the negated summed interpolant of B and A.
    enum Mode : std::int32_t { SUMMED = 0, CONJUNCTIVE = 1, DUAL = 2 };

    // The classifier's answer for a term on neither side.
    static const int UNKNOWN = 4;

    // sum symbol rhs, scaled by multiplier, of an A part (Part of the
    // tightening rules).
    struct LaZModEqPattern {
        const Term* sum;
        const Symbol* symbol;
        QNumber gcd;
        QNumber rhs;
        QNumber multiplier;
    };

    // One entry of a list of partial sums: coefficient (absent means 1)
    // times an equation read as E >= 0.
    struct Entry {
        bool has_coeff;
        QNumber coeff;
        const Equation* eq;
    };
    using CoeffList = std::vector<Entry>;

    // A proof rewritten for the split: first (A side) and second (B side)
    // proofs, each with one reference, and their sums.
    struct SplitData {
        proof::Proof* first;
        proof::Proof* second;
        const Equation* first_eq;
        const Equation* second_eq;
    };

    Interpolator(TermManager* term_manager, Solver* solver, ItpLinearTermMapper* mapper, Mode mode,
                 bool use_floor);
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;
    ~Interpolator();

    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, proof::Proof* p);
    int classify(const Term* t);
    // Split mode: (A-side proof, B-side proof); rewrite mode: (proof, null).
    // The caller owns one reference of each.
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              LaProof* p, itp::EqItpMap& map);
    // Null: the proof cannot be exported.
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p);

    LaHyp* get_zero_proof();
    Mode get_mode() const { return mode_; }

    // Diagnostics.
    void debug_dump(LaProof* p);
    std::string coefflist_to_str(const CoeffList& list) const;
    Equation build_equation(const CoeffList& list);

private:
    struct TightVar {
        QNumber bound;
        const Equation* a_part;
    };

    // The walk.
    const Term* do_get_interpolant(proof::Proof* root);
    const Term* do_get_laz_bb_interpolant(proof::Proof* root);
    void handle_hyp(LaHyp* h);
    void handle_fake_hyp(LaFakeHyp* h);
    void handle_comb(LaComb* c);
    void handle_comb_imp(LaCombImp* c);
    void handle_neq(LaNeq* n, proof::Proof* root);
    void handle_tightproof(proof::Proof* p);
    void handle_tightproof_floor(proof::Proof* p);

    // Lists and sums.
    CoeffList* find_in_cache(const proof::Proof* p);
    CoeffList* store_in_cache(const proof::Proof* p);
    void clear_cache();
    const Equation* new_equation(Equation eq);
    const Equation* get_as_rhs(int c, int side);
    const Equation* get_comb(const QNumber* c1, const Equation* e1, const QNumber* c2,
                             const Equation* e2);
    CoeffList combine_eq_coeff_lists(const CoeffList& first, const QNumber* c1,
                                     const CoeffList& second, const QNumber* c2);
    const Term* build_term_from_eq_list(const CoeffList& list);
    // The relation E >= 0 of an equation, or with relation false its sum.
    const Term* build_leq_term(const Equation& eq, bool relation);
    void collect_vars(const Term* t, hsh::HashSet<const Term*>& out);

    // Integer rules.
    const Term* get_interpolant_from_laz_eqproof(proof::Proof* p);
    const Term* get_interpolant_from_laz_bb_lemma(proof::Proof* p);
    const Term* lemma_rule(const std::vector<TheoryLit>& refuted, const char* mixed_message);
    const Term* build_laz_mod_eq_term(const Equation& eq);
    LaZModEqPattern build_laz_mod_eq_pattern(const Equation& a_part);
    const Term* build_laz_tight_term(const Equation& sum);
    void map_laz_bb_tlit(int id, const LinearTerm& lt);
    TheoryLit lookup_lit(int c);
    LinearTerm lookup_linear_term(int c);
    // Premise sums of a tightening proof: total, A part and B part.
    void tightening_sums(proof::Proof* p, Equation& total, Equation& a_part, Equation* b_part,
                         bool& any_a, bool& any_b, bool a_first, const char* unknown);

    // Splitting.
    void split_hyp(LaHyp* h);
    void split_fake_hyp(LaFakeHyp* h);
    void split_comb(LaComb* c);
    void split_comb_imp(LaCombImp* c);
    void split_tightening(laz::LaZTighteningProof* t);
    // The tightened sum of a tightening proof, its premises uncoloured.
    Equation tightening_result(const laz::LaZTighteningProof* t);
    std::pair<LaFakeHyp*, LaFakeHyp*> make_fake_hyp(const Term* a, const Term* b, const Term* t,
                                                    LaHyp* h, const Equation& ea,
                                                    const Equation& eb);
    bool make_linear_exprs(const Term* a, const Term* b, const LinearTerm& lt, Equation& la,
                           Equation& lb);
    Equation do_make_linear_expr(const Term* t);
    // Fits the fake hypotheses of a split equality to the hypothesis they
    // replace: their sum must be a positive multiple of its constraint.
    void fit_fake_hyps(LaHyp* h, const std::pair<LaFakeHyp*, LaFakeHyp*>& f);
    // x = mu * la + rest with no variable of rest local to A; false when x
    // does not have that shape.
    bool split_off_local(const Equation& x, const Equation& la, QNumber& mu, Equation& rest);
    // The sum term of an equation (epsilon left out), simplified.
    const Term* build_sum_term(const Equation& e);
    std::pair<proof::Proof*, proof::Proof*> split_through_bounds(LaNeq* neq, itp::EqItpMap& map);
    void clear_split_cache();
    void store_split(const proof::Proof* p, const SplitData& d);

    TermManager* term_manager_;
    ItpLinearTermMapper* mapper_;
    itp::TheoryAtomClassifier* classifier_;
    Mode mode_;
    bool use_floor_;
    std::unordered_map<const proof::Proof*, CoeffList> cache_;
    int epsilon_var_;
    int zero_constraint_;
    const Equation zero_eq_;
    std::vector<proof::Proof*> stack_;
    std::vector<const Term*> term_stack_;
    std::unordered_map<const proof::Proof*, SplitData> split_cache_;
    std::vector<std::unique_ptr<Equation>> arena_;
    LaHyp* zero_proof_;
    hsh::HashMap<int, TightVar> tight_vars_;
    std::vector<const Equation*> side_conditions_;
    hsh::HashMap<int, TheoryLit> bb_lits_;
    bool in_bb_;
    // Set for one walk: the terms of B hypotheses.
    hsh::HashSet<const Term*> b_terms_;
    // Set for one split.
    bool split_mode_;
    itp::EqItpMap* eq_map_;
    const Term* root_atom_;
    LaHyp* h1_;
    LaHyp* h2_;
};

} // namespace la
} // namespace zent

#endif

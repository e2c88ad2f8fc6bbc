// The eager bit-vector engine: every bit-vector atom is bit-blasted into the
// main search engine, which then decides the bits with the Boolean
// structure.
#ifndef ZENTROV_THEORY_BV_EAGERBVSOLVERINTERFACE_H
#define ZENTROV_THEORY_BV_EAGERBVSOLVERINTERFACE_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/theory/bv/atomtracker.h"
#include "zentrov/theory/bv/eagerclausesink.h"
#include "zentrov/theory/bv/eagerteqs.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace zent {

class DpllSolver;

namespace bv {
namespace eager {

// Its own reasoning covers atoms that bit-blast to a constant (unit
// lemmas), interface equalities between bit-vector terms (a frozen,
// non-decision proxy per equality, tied to the bitwise equality of the two
// words and implied by the equality's explanation) and the bits shared with
// floating point.
class EagerBVSolverInterface : public TheorySolver, public FpBvCombListener {
public:
    // None of the three is owned; the configuration must outlive the engine.
    EagerBVSolverInterface(Configuration::Theory::Bv* config, TermManager* term_manager,
                           DpllSolver* dpll);
    ~EagerBVSolverInterface() override;

    const char* get_name() const override { return "bv"; }
    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    std::pair<bool, bool> tell_atom(const Term* atom) override;
    void retract_atom(const Term* atom) override;
    void cancel_until(int level) override;
    void new_decision_level() override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    using TheorySolver::assume;
    bool assume(TheoryEq* eq) override;
    bool check(bool approximate) override;
    void get_conflict(std::vector<TheoryLit>& out) override;
    TheoryLit get_next_implied() override;
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override;
    bool has_lemmas() override;
    LemmaResult get_lemma(std::vector<TheoryLit>& out) override;
    // Always raises zent::Exception.
    proof::Proof* get_lemma_proof(void* handle) override;
    void retract_lemma(void* handle) override;
    void build_model() override;
    const Term* get_model_value(const Term* t) override;
    int get_model_value_hint(const Term* t) override;
    void build_abstract_model() override;
    bool equal_in_model(const Term* a, const Term* b) override;
    bool is_alien(const Term* t) override;
    void notify_interface_term(const Term* t) override;

    void set_fp_bv_combination(FpBvCombination* combination) override;
    void fp_bv_comb_notify_tell(const Term* t) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

    // A comparison, or an equality of bit-vectors.
    bool should_handle(const Term* atom) const;
    // The value of t from its bits, or (with evaluate) from the values of
    // its parts; from_model reads the stored model, else the assignment.
    const Term* do_get_model_value(const Term* t, bool evaluate, bool from_model);
    // Links the bits of t to the shared bits of the combination.
    void do_fp_bv_bitblast(const Term* t);

    const WordClausifierInterface& get_clausifier() const { return *clausifier_; }

private:
    // Starts a line of the given level in section "BV".
    Logger& log(int level);
    // Hands the floating-point terms met while bit-blasting to the
    // combination.
    void share_new_fp_terms();
    bool is_bv(const Term* t) const;
    // The main engine's variable of a Boolean term, or -1.
    int var_of(const Term* t) const;

    Configuration::Theory::Bv* config_;
    DpllSolver* dpll_;
    std::unique_ptr<WordClausifierInterface> clausifier_;
    EagerClauseSink sink_;
    EagerTeqs teqs_;
    hsh::HashMap<const Term*, const Term*> proxies_;
    std::deque<TheoryLit> lemmas_;
    AtomTracker atoms_;
    FpBvCombination* combination_;
    // The level of the last backjump until the next decision, else INT_MAX:
    // an equality sent while the engine backjumps holds from that level,
    // though the engine's trail still shows the level it leaves.
    int backjumped_to_;
};

} // namespace eager
} // namespace bv
} // namespace zent

#endif

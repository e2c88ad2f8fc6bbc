// The theory solver for arrays. It reasons about arrays through an engine
// chosen by theory.arr.mode; with the axiom-instantiation engine it runs
// the check itself, turns the engine's lemma records into clauses for the
// search core and takes them back when the search core retracts them.
#ifndef ZENTROV_THEORY_ARR_ARRSOLVERINTERFACE_H
#define ZENTROV_THEORY_ARR_ARRSOLVERINTERFACE_H

#include "zentrov/dpll/arrmodelcomputer.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/proof/proof.h"
#include "zentrov/theory/arr/arrsolver.h"
#include "zentrov/theory/arr/arrsolverbase.h"
#include "zentrov/theory/arr/arrsolverlod.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

namespace zent {

namespace arr {

// The proof of an array lemma: the lemma is an axiom instance.
class ArrLemmaProof : public proof::Proof {
public:
    ~ArrLemmaProof() override;
};

} // namespace arr

class ArrSolverInterface : public arr::ArrSolverBase, public TheorySolver {
public:
    // One lemma handed to the search core.
    struct ArrayLemmaInfo {
        enum Kind { WRITE = 1, READ_OVER_WRITE = 2, EXTENSIONALITY = 4, CONST_ARRAY = 8 };

        ArrayLemmaInfo() = default;
        ArrayLemmaInfo(const arr::Solver::WriteLemma& l, std::uint64_t id, int flags)
            : ArrayLemmaInfo(id, WRITE, flags, l.write, l.index) {}
        ArrayLemmaInfo(const arr::Solver::RoWLemma& l, std::uint64_t id, int flags)
            : ArrayLemmaInfo(id, READ_OVER_WRITE, flags, l.write, l.index) {}
        ArrayLemmaInfo(const arr::Solver::ExtLemma& l, std::uint64_t id, int flags)
            : ArrayLemmaInfo(id, EXTENSIONALITY, flags, l.first, l.second) {}
        ArrayLemmaInfo(const arr::Solver::ConstLemma& l, std::uint64_t id, int flags)
            : ArrayLemmaInfo(id, CONST_ARRAY, flags, l.first, l.second) {
            first_value = l.first_value;
            second_value = l.second_value;
        }

        std::uint64_t id = 0;
        int kind = 0;
        // The search core's handle of the lemma: always the id.
        std::uint64_t handle = 0;
        std::uint32_t flags = 0;
        const Term* first = nullptr;
        const Term* second = nullptr;
        // The two values of a constant-array lemma, which tell its record
        // apart from the others of the same pair.
        const Term* first_value = nullptr;
        const Term* second_value = nullptr;

    private:
        ArrayLemmaInfo(std::uint64_t id, int kind, int flags, const Term* first, const Term* second)
            : id(id), kind(kind), handle(id), flags(static_cast<std::uint32_t>(flags)),
              first(first), second(second) {}
    };

    // euf is the theory manager's equality solver, an EufSolverInterface;
    // nothing is owned.
    ArrSolverInterface(Configuration::Theory::Arr* config, TermManager* term_manager,
                       TheorySolver* euf);
    ~ArrSolverInterface() override;

    const char* get_name() const override { return "arr"; }
    bool is_euf_extension() const override { return true; }
    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    // Not owned. The axiom engine takes it only with model generation on.
    void set_model_computer(arr::ModelComputer* computer);
    Stats get_stats() const override;
    bool is_alien(const Term* t) override;
    // Equalities between arrays.
    bool should_own(const Term* t) const;
    std::pair<bool, bool> tell_atom(const Term* atom) override;
    void retract_atom(const Term* atom) override;
    bool has_atom(const Term* atom) const;
    void new_decision_level() override;
    void cancel_until(int level) override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    bool assume(TheoryLit lit) override;
    bool assume(TheoryEq*) override { return true; }
    bool check(bool approximate) override { return do_check(approximate); }
    bool do_check(bool approximate);
    bool do_check_normal(bool approximate);
    // With the axiom engine array axioms reach the search core as lemmas,
    // never as conflicts.
    void get_conflict(std::vector<TheoryLit>& out) override;
    bool has_lemmas() override;
    // Hands out the last lemma made first; only while has_lemmas().
    LemmaResult get_lemma(std::vector<TheoryLit>& out) override;
    proof::Proof* get_lemma_proof(void* handle) override;
    void retract_lemma(void* handle) override;
    void retract_lemmas();
    // Takes back from the engine the lemmas not handed out yet, at a pop.
    void drop_pending_lemmas();
    void build_abstract_model() override {}
    void build_model() override;
    // Whether the next models are built where the theories were never
    // reconciled (no interface equalities): the answer is then unknown and
    // the model is not checked against the axioms.
    void set_unreconciled(bool unreconciled) { unreconciled_ = unreconciled; }
    // Whether an engine holds array terms: its model is then checked
    // against the axioms at every satisfiable answer, models asked for or
    // not, since its lemma filters may leave an axiom out.
    bool checks_its_model() const;
    // Whether the engine checks its reads against the other theories'
    // models while it searches (the lemmas-on-demand engine).
    bool checks_reads_in_models() const;
    const Term* get_model_value(const Term* t) override;
    bool equal_in_model(const Term* a, const Term* b) override;

    // Queue one clause per record, except those found trivially true or
    // filtered; true when some clause was queued.
    bool create_write_lemmas(const std::vector<arr::Solver::WriteLemma>& lemmas, int flags,
                             arr::Solver::ArrayStats* stats);
    bool create_const_lemmas(const std::vector<arr::Solver::ConstLemma>& lemmas, int flags,
                             arr::Solver::ArrayStats* stats);
    bool create_row_lemmas(const std::vector<arr::Solver::RoWLemma>& lemmas, int flags,
                           arr::Solver::ArrayStats* stats);
    // Whether the polarity filter drops the extensionality record: every
    // disequality it rests on occurs only positively.
    bool ext_lemma_ignored(const arr::Solver::ExtLemma& l) const;
    // Whether the model may leave out the disequality of the equality atom:
    // a false atom that occurs only positively binds no model, and the
    // arithmetic, filtering, need not keep its sides apart.
    bool loose_disequality(const Term* atom) const;
    bool create_ext_lemmas(const std::vector<arr::Solver::ExtLemma>& lemmas, int flags,
                           arr::Solver::ArrayStats* stats);

protected:
    using Clause = std::vector<TheoryLit>;

    // Appends an empty clause for a lemma of the record and answers it.
    template <class Record> Clause& begin_lemma(const Record& record, int flags, bool paired_id);
    // Logs and counts the lemma at the back of pending_lemmas_.
    void end_lemma(std::uint64_t& added);
    // Tells the engine that the lemma's record is gone.
    void forget_lemma(const ArrayLemmaInfo& info);
    bool is_true(const Term* t) const;
    bool is_false(const Term* t) const;

    int mode_;
    TheorySolver* euf_;
    // Null in mode 1.
    std::unique_ptr<arr::Solver> axiom_solver_;
    // Null unless mode is 1.
    std::unique_ptr<arr::ArraySolverLOD> lod_solver_;
    std::uint64_t lemma_counter_;
    hsh::HashMap<std::uint64_t, ArrayLemmaInfo> lemma_infos_;
    // Served from the back.
    std::vector<std::pair<Clause, ArrayLemmaInfo>> pending_lemmas_;
    // Equalities of write lemmas: told to the front, never to the engine.
    hsh::HashSet<const Term*> write_lemma_atoms_;
    hsh::HashSet<const Term*> told_atoms_;
    arr::ModelComputer* model_computer_ = nullptr;
    bool unreconciled_ = false;
};

// The name of the lemma's kind.
std::ostream& operator<<(std::ostream& out, const ArrSolverInterface::ArrayLemmaInfo& info);

} // namespace zent

#endif

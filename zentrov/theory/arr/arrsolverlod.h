// The lemmas-on-demand array engine: the other theories build a model in
// which the array axioms are ignored; the engine checks that model by
// propagating every registered read through the arrays connected by writes
// and by array equalities true in it, and returns clauses that exclude it.
// Write and extensionality lemmas are made eagerly at registration.
#ifndef ZENTROV_THEORY_ARR_ARRSOLVERLOD_H
#define ZENTROV_THEORY_ARR_ARRSOLVERLOD_H

#include "zentrov/dpll/arrmodelcomputer.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class EufSolverInterface;
class TermManager;
class TerminationTest;

namespace arr {

class ModelBuilder;

class ArraySolverLOD {
public:
    // One work item of the complete check, or the record of how a read
    // reached an array.
    struct ToCheck {
        enum Kind { DOWN = 0, UP = 1, EQ = 2, INIT = 3 };
        // The read; for an array-equality item, the equality.
        const Term* r = nullptr;
        // The array reached; null in an array-equality item.
        const Term* c = nullptr;
        // The array it came from; null for a starting item.
        const Term* p = nullptr;
        int t = DOWN;

        std::string to_str() const;
    };

    // euf is the theory manager's equality solver; a private one is made
    // when theory.euf.enabled is false.
    ArraySolverLOD(Configuration::Theory::Arr* config, TermManager* mgr, EufSolverInterface* euf);
    ArraySolverLOD(const ArraySolverLOD&) = delete;
    ArraySolverLOD& operator=(const ArraySolverLOD&) = delete;
    ~ArraySolverLOD();

    // Not owned.
    void set_logger(Logger* logger);
    void set_termination_test(const TerminationTest* test) { termination_test = test; }
    void set_model_computer(ModelComputer* computer) { model_computer = computer; }

    std::pair<bool, bool> tell_atom(const Term* atom);
    void retract_atom(const Term* atom);
    void new_decision_level();
    void cancel_until(int level);
    bool assume(TheoryLit lit);
    // False only on a conflict of the private equality solver.
    bool check(bool approx);
    void get_conflict(std::vector<TheoryLit>& out);
    void push_backtrack_point();
    void pop_backtrack_point();
    bool has_lemmas() const;
    // Write lemmas first, then extensionality, then refinement lemmas.
    TheorySolver::LemmaResult get_lemma(std::vector<TheoryLit>& out);
    // A write or extensionality lemma the search drops (at a pop) is
    // queued again while its write or equality stays registered.
    void retract_lemma(void* handle);
    // Unless `checked` is false, a model that breaks an axiom is an error.
    void build_model(bool checked = true);
    const Term* get_model_value(const Term* t);
    // Whether a read or a write is registered.
    bool has_arrays() const { return !read_atoms.empty() || !write_atom.empty(); }
    TheorySolver::Stats get_stats() const;

    // ---- The complete check -----------------------------------------------------------
    // Clears the model values; true when the other theories computed a new
    // model.
    bool build_internal_model();
    const Term* compute_model_value(const Term* x, hsh::HashMap<const Term*, const Term*>& cache);
    void assign_term_levels(const std::vector<const Term*>& reads);
    // Orders reads by level, then by id.
    struct TermLevelLt {
        const hsh::HashMap<const Term*, int>* levels;
        bool operator()(const Term* x, const Term* y) const;
    };
    // False when a refinement lemma was built in `lemma`.
    bool check_queue();
    void calculate_reason(const ToCheck& item, std::vector<const Term*>& reason_atoms,
                          std::vector<const Term*>& index_terms);

protected:
    enum ArrVisitMode { TELL = 0, REMOVE = 1 };

    class ArrTermVisitor {
    public:
        ArrTermVisitor(ArraySolverLOD* solver, ArrVisitMode mode, const Term* atom)
            : solver_(solver), mode_(mode), atom_(atom), changed(false) {}
        VisitAnswer visit(const Term* t, bool previsit);

    private:
        ArraySolverLOD* solver_;
        ArrVisitMode mode_;
        const Term* atom_;

    public:
        bool changed;
    };

    bool do_tell_array_term(const Term* x, const Term* atom);
    void do_remove_array_term(const Term* x, const Term* atom);
    Logger& log(int level);
    bool is_array_eq(const Term* t) const;
    bool has_array_argument(const Term* x) const;
    const Term* witness_index(const Term* eq, bool create);
    const Term* value(const Term* t) { return compute_model_value(t, model_values); }
    bool same_element(const Term* x, const Term* y);
    euf::Solver* egraph() const;
    struct ConstBase {
        const Term* constant;
        // The steps down to the constant array: the array at the bottom of
        // a chain, or a write in it, and the member of its class that goes
        // on down (a write chain, or the constant array last). Empty when
        // the constant array is the chain's own bottom.
        std::vector<std::pair<const Term*, const Term*>> links;
        // A chain over the bottom's class whose indices the constant array
        // leaves to the bottom; null when there is none.
        const Term* over = nullptr;
    };
    // The constant array below the array y through its class, with the steps
    // taken appended to `links`; null when there is none.
    const Term* constant_below(const Term* y, hsh::HashSet<const Term*>& visited,
                               std::vector<std::pair<const Term*, const Term*>>& links) const;
    void constant_bases(hsh::HashMap<const Term*, ConstBase>& out) const;
    const Term* through_chain(const Term* t, const ConstBase& base) const;
    void constant_array_phase();
    void unwritten_base_phase(const hsh::HashMap<const Term*, ConstBase>& bases);
    bool reaches_class(const Term* t, const Term* y, hsh::HashSet<const Term*>& visited) const;
    void read_phase();
    void function_phase();
    const Term* separating_equality(const Term* t1, const Term* t2);
    void read_lemma(const ToCheck& x, const ToCheck& y);
    void const_lemma(const ToCheck& x, const Term* element);
    bool is_false(const Term* t) const;
    bool is_true(const Term* t) const;
    bool write_lemma_registered(const Term* eq) const;
    const ToCheck* reached_item(const Term* array, const Term* index_value) const;

    Configuration::Theory::Arr* config;
    TermManager* mgr;
    ModelComputer* model_computer;
    Logger* logger;
    bool owns_logger;
    const TerminationTest* termination_test;
    hsh::HashMap<const Term*, hsh::HashMap<const Term*, ToCheck>> reached;
    hsh::HashMap<const Term*, hsh::HashSet<const Term*>> writes_on;
    hsh::HashMap<const Term*, hsh::HashSet<const Term*>> read_atoms;
    // Each registered application of an uninterpreted function to an
    // array, to the registered atoms that contain it.
    hsh::HashMap<const Term*, hsh::HashSet<const Term*>> function_atoms;
    // The equalities of arrays that function_phase asked for and that are
    // not registered yet.
    hsh::HashSet<const Term*> asked_eqs;
    std::vector<const Term*> reads;
    hsh::HashMap<const Term*, const Term*> write_atom;
    std::vector<TheoryLit> write_lemmas;
    // The write of each write lemma's atom, which the simplifier may have
    // rearranged (an element that is a sum, say).
    hsh::HashMap<const Term*, const Term*> lemma_write;
    hsh::HashSet<const Term*> array_eqs;
    hsh::HashMap<const Term*, const Term*> model_values;
    std::vector<bool> evaluated;
    hsh::HashSet<const Term*> lemma_lits;
    hsh::HashSet<const Term*> known_atoms;
    hsh::HashMap<const Term*, std::uint64_t> const_count;
    hsh::HashMap<const Term*, const Term*> base_const;
    hsh::HashMap<const Term*, int> levels;
    std::vector<std::pair<const Term*, const Term*>> ext_lemmas;
    std::vector<TheoryLit> trail;
    std::uint64_t num_levels;
    std::deque<ToCheck> queue;
    std::unique_ptr<Configuration> own_config;
    EufSolverInterface* euf;
    bool owns_euf;
    euf::Solver arr_euf;
    std::vector<TheoryLit> lemma;
    std::vector<const Term*> reason_lits;
    std::deque<std::vector<TheoryLit>> refinement_lemmas;
    std::uint64_t next_lemma_id;
    // The write and extensionality lemmas handed out, by handle: the
    // equality of a write lemma with a null second, the pair of an
    // extensionality lemma.
    hsh::HashMap<std::uint64_t, std::pair<const Term*, const Term*>> delivered;
    std::unique_ptr<ModelBuilder> model_builder;
    std::uint64_t num_write_lemmas;
    std::uint64_t num_ext_lemmas;
    std::uint64_t num_refinement_lemmas;
    std::uint64_t num_euf_conflicts;
    // Set by the constant-array phase when it left a pair undecided.
    bool undecided_pair = false;
};

std::ostream& operator<<(std::ostream& out, const ArraySolverLOD::ToCheck& item);

} // namespace arr
} // namespace zent

#endif

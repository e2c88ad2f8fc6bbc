// The checker of the cardinalities of finite sorts: once a Boolean model is
// found, the e-graph may keep more classes of a finite sort than the sort
// has values. The checker repairs the equality model with the values that
// other theories give, or queues lemmas that force classes to merge.
#ifndef ZENTROV_THEORY_EUF_CARDINALITYCHECKER_H
#define ZENTROV_THEORY_EUF_CARDINALITYCHECKER_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/terms/datatype.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zent {

namespace euf {
class Solver;
}

class CardinalityChecker {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Sorts are told apart by their hashes, compound sorts component by
    // component.
    struct OccMap_hash_eq {
        std::size_t operator()(const DataType* t) const { return t->hash(); }
        bool operator()(const DataType* a, const DataType* b) const;
    };
    using OccMap = hsh::HashMap<const DataType*, std::uint64_t, OccMap_hash_eq, OccMap_hash_eq>;

    explicit CardinalityChecker(euf::Solver* solver);
    CardinalityChecker(const CardinalityChecker&) = delete;
    CardinalityChecker& operator=(const CardinalityChecker&) = delete;
    virtual ~CardinalityChecker();

    // Not owned.
    void add_theory_solver(TheorySolver* solver) { solvers_.push_back(solver); }
    // Not owned; an own logger is deleted.
    void set_logger(Logger* logger);
    Logger& log(int level);

    // The first value a registered theory gives the term; the term itself
    // when none does.
    const Term* get_value(const Term* t);
    // True when lemmas were queued.
    virtual bool check();
    virtual void begin_build_model();
    virtual void end_build_model();
    virtual bool has_lemmas() { return !lemmas_.empty(); }
    // Moves the oldest queued lemma into out; flags 3, no handle, no term.
    virtual TheorySolver::LemmaResult get_lemma(std::vector<TheoryLit>& out);
    // A plain proof node with one reference, the caller's.
    virtual proof::Proof* get_lemma_proof(void* handle);
    virtual void retract_lemma(void* handle);
    // Always throws: cardinality lemmas have no interpolants.
    virtual const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                               proof::Proof* p);

    // The values of a finite sort: bit-vector numerals 0 to n-1, or the four
    // rounding modes; nothing for other sorts.
    void create_numbers(const DataType* sort, std::uint64_t n, std::vector<const Term*>& out);
    bool do_check_fix_euf_model(const std::vector<const Term*>& reps, const OccMap& occurrences);
    bool do_check_generate_lemmas(const std::vector<const Term*>& reps, const OccMap& occurrences);

    // Repair equalities asserted while a model is built.
    const std::vector<const Term*>& get_model_equalities() const { return model_eqs_; }
    // Whether the last check found the model needs no lemma.
    bool is_model_fixed() const { return model_fixed_; }
    static constexpr std::int64_t INSTANTIATION_BOUND = 256;

protected:
    // The sort's number of values; false for a sort that is not finite.
    bool cardinality(const DataType* sort, QNumber& card) const;
    bool violated(const DataType* sort, std::uint64_t count, QNumber& card) const;
    // The representatives of the e-graph, and the number of classes of
    // each finite sort other than Bool.
    void count_classes(std::vector<const Term*>& reps, OccMap& occurrences);
    // A number constant: a numeral of any sort or a rounding mode.
    bool is_value(const Term* t) const;
    const DataType* sort_of(const Term* t) const { return t->get_symbol()->get_output_type(); }

    euf::Solver* solver_;
    TermManager* term_manager_;
    std::vector<TheorySolver*> solvers_;
    Logger* logger_;
    bool owns_logger_;
    hsh::HashSet<const Term*> instantiated_;
    std::int64_t instantiation_bound_;
    // Oldest first.
    std::deque<std::vector<TheoryLit>> lemmas_;
    bool model_fixed_;
    std::vector<const Term*> model_eqs_;
};

} // namespace zent

#endif

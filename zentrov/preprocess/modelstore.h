// The model of a satisfiable check: Boolean values of the engine, theory
// values, values of the terms that preprocessing removed and invented values
// for what nothing constrains, all kept consistent in a private congruence
// closure.
#ifndef ZENTROV_PREPROCESS_MODELSTORE_H
#define ZENTROV_PREPROCESS_MODELSTORE_H

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class DataType;
class DpllSolver;
class FreeCoder;
class PolarityChecker;
class RewriteStack;
class TermManager;
class TerminationTest;
class TheoryManager;

namespace euf {
class Solver;
}

namespace adhoccalculator {
class AdHocCalculator;
}

class ModelRootSelector;

class ModelStore {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    struct ModelDefinition {
        const Term* src;
        const Term* dst;
        bool adhoc;
    };

    // Orders by symbol id, then by term id.
    struct ModelIter_lt {
        bool operator()(const Term* a, const Term* b) const;
    };

    class ModelIterator {
    public:
        ModelIterator() : store_(nullptr), pos_(nullptr), term_(nullptr), value_(nullptr) {}
        ModelIterator(ModelStore* store, const Term* const* pos)
            : store_(store), pos_(pos), term_(nullptr), value_(nullptr) {}

        bool operator==(const ModelIterator& o) const { return pos_ == o.pos_; }
        bool operator!=(const ModelIterator& o) const { return pos_ != o.pos_; }
        ModelIterator& operator++() {
            ++pos_;
            return *this;
        }
        // The pair (term, value); kept in the iterator.
        std::pair<const Term*, const Term*> operator*();

    private:
        ModelStore* store_;
        const Term* const* pos_;
        const Term* term_;
        const Term* value_;
    };

    // theory_manager null: a Boolean model. The rewrite stack, the
    // eliminator and the polarity tracker may be null.
    ModelStore(TermManager* mgr, RewriteStack* rewrite_stack, FreeCoder* free_coder,
               DpllSolver* dpll, TheoryManager* theory_manager, PolarityChecker* polarity);
    ModelStore(const ModelStore&) = delete;
    ModelStore& operator=(const ModelStore&) = delete;
    ~ModelStore();

    void set_logger(Logger* logger);
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }

    void add_formula(const Term* t) { formulas_.push_back(t); }
    void compute();
    bool is_computed() const { return computed_; }
    const Term* get_value(const Term* t);
    ModelIterator begin();
    ModelIterator end();
    // True when every added formula evaluates to true.
    bool debug_check(void* unused_normalizer);

    const Term* get_normalized(const Term* t);
    bool add_model_constraint(const Term* t, bool polarity);
    bool unmergeable_terms(const Term* a, const Term* b);
    bool is_good_model_value(const Term* t);
    const Term* assign_free_constants(const Term* t, int* counter);
    int set_abstract_model_value(const Term* t, int counter, bool fresh);
    const Term* get_abstract_model_value(const Term* t);
    const Term* make_number(int n, const DataType* type);
    const Term* get_zero_value(const DataType* type);
    bool should_tell_to_model_solver(const Term* t) const;

    void register_ad_hoc_rule(SymbolTag::tag tag, adhoccalculator::AdHocCalculator* calc);

    Logger& log(int level);
    TermManager* get_term_manager() const { return mgr_; }
    FreeCoder* get_free_coder() const { return free_coder_; }
    // The value map entry of t, or null.
    const Term* model_map_entry(const Term* t) const;
    void set_model_map_entry(const Term* t, const Term* v) { model_map_[t] = v; }
    euf::Solver* get_model_solver() const { return model_solver_; }

private:
    struct TagHash {
        std::size_t operator()(SymbolTag::tag t) const { return t; }
    };

    void register_ad_hoc_rules();
    void find_terminals();
    void init_iter_terminals();
    void tell(const Term* t);
    const Term* represent(const Term* t);
    bool is_bool(const Term* t) const;
    bool is_array(const Term* t) const;
    // Settles the array values (term, value over unvalued terms) of the
    // theories; returns the counter of invented values to use next.
    int settle_array_values(const std::vector<std::pair<const Term*, const Term*>>& open_arrays,
                            int counter);
    int settle_reading_array_values(
        const std::vector<std::pair<const Term*, const Term*>>& open_arrays, int counter);
    const Term* array_value_of(const Term* v);
    const Term* element_at(const Term* v, const Term* i);
    bool reads_and_writes_agree();
    void value_free_terms(const Term* t);
    int value_class(const Term* x, int counter);
    void value_terms_of(const Term* t);
    // Whether every argument of x is a value.
    bool over_values(const Term* x);
    void decide_application(const Term* x);
    // The interpreted terms of the model solver, by their arguments.
    void index_parents();
    // Integers, rationals, bit-vectors and floats: the types of numbers.
    bool is_numeric(const DataType* type) const;
    // A fresh value for the class of x that the terms over it, evaluated,
    // keep consistent; returns the counter to use next.
    int invent_value(const Term* x, int counter);
    // Evaluates the terms over the class of x whose arguments have values,
    // and the terms over those, and asserts their values; on trial, false
    // when one contradicts the model solver.
    bool value_parents(const Term* x, bool trial);
    const Term* normalize(const Term* t, bool lowest_members);
    const Term* normalization_member(const Term* r, bool lowest);
    std::uint64_t height(const Term* t);
    std::string shallow(const Term* t) const;

    TermManager* mgr_;
    FreeCoder* free_coder_;
    RewriteStack* rewrite_stack_;
    DpllSolver* dpll_;
    TheoryManager* theory_manager_;
    PolarityChecker* polarity_;
    const TerminationTest* termination_test_;
    Logger* logger_;
    bool owns_logger_;
    euf::Solver* model_solver_;
    ModelRootSelector* root_selector_;
    bool computed_;
    StdTermSimplifier value_simplifier_;
    std::vector<const Term*> formulas_;
    std::vector<const Term*> terminals_;
    std::vector<const Term*> theory_terms_;
    std::vector<int> dpll_vars_;
    std::vector<const Term*> iter_terminals_;
    bool iter_ready_;
    // The counter of invented values that get_value goes on with.
    int counter_;
    hsh::HashMap<const Term*, const Term*> model_map_;
    hsh::HashMap<const DataType*, const Term*> abstract_values_;
    hsh::HashMap<SymbolTag::tag, adhoccalculator::AdHocCalculator*, TagHash> calculators_;
    std::vector<const Term*> norm_stack_;
    std::vector<const Term*> members_;
    hsh::HashMap<const Term*, std::uint64_t> heights_;
    std::vector<const Term*> height_stack_;
    hsh::HashMap<const Term*, std::vector<const Term*>> parents_;
    std::vector<const Term*> norm_args_;
    std::vector<const Term*> iter_args_;
    hsh::HashMap<const Term*, const Term*> norm_cache_;
    // The canonical form of each array value met (null where it has none),
    // and whether each compound term asked about is a good value.
    hsh::HashMap<const Term*, const Term*> canonical_values_;
    hsh::HashMap<const Term*, bool> good_values_;
};

} // namespace zent

#endif

#ifndef EXPRESSION_API_ABSTRACTOR_H
#define EXPRESSION_API_ABSTRACTOR_H

#include "core/node/node.h"
#include "core/set/set.h"
#include "expression_api/environment.h"
#include "expression_api/expression.h"

#include <cstdint>
#include <map>
#include <set>

namespace brannoc {

// From predicate variable (a Boolean state variable) to its predicate, ordered by address. The
// engines never take over a map or its entries.
using PredicateMap = std::map<const Expression*, const Expression*>;
using VariableSet = std::set<const Expression*>;

// A predicate-abstraction engine. Every operation returns a new expression owned by the caller
// and leaves its arguments unchanged; the three abstractions return BDDs over the predicate
// variables.
class Abstractor {
public:
    virtual Expression* abstract_expression(Environment& env, const Expression& formula,
                                            const PredicateMap& predicates) = 0;
    // The image of the region under the transition over the current-state form of the target
    // predicate variables; the target predicates are over current-state variables.
    virtual Expression* abstract_post(Environment& env, const Expression& region,
                                      const PredicateMap& source, const Expression& transition,
                                      const PredicateMap& target) = 0;
    // As abstract_post, for target predicates already written over the post-state variables.
    virtual Expression* abstract_post2(Environment& env, const Expression& region,
                                       const PredicateMap& source, const Expression& transition,
                                       const PredicateMap& target) = 0;
    virtual ~Abstractor() = default;

    Expression* abstract_and_expression(Environment& env, const Expression& first,
                                        const Expression& second, const PredicateMap& predicates);
    Expression* abstract_and_post(Environment& env, const Expression& first,
                                  const Expression& second, const PredicateMap& source,
                                  const Expression& transition, const PredicateMap& target);
    Expression* abstract_and_post2(Environment& env, const Expression& first,
                                   const Expression& second, const PredicateMap& source,
                                   const Expression& transition, const PredicateMap& target);
    // The conjunction of the equivalences of each predicate variable with its predicate.
    Expression* eq_m(Environment& env, const PredicateMap& predicates) const;

protected:
    Abstractor() = default;
    Abstractor(const Abstractor&) = delete;
    Abstractor& operator=(const Abstractor&) = delete;
};

// Decides each predicate on its own and conjoins the literals it proves: an over-approximation.
class CartesianAbstractor : public Abstractor {
public:
    CartesianAbstractor() = default;

    Expression* abstract_expression(Environment& env, const Expression& formula,
                                    const PredicateMap& predicates) override;
    Expression* abstract_post(Environment& env, const Expression& region,
                              const PredicateMap& source, const Expression& transition,
                              const PredicateMap& target) override;
    Expression* abstract_post2(Environment& env, const Expression& region,
                               const PredicateMap& source, const Expression& transition,
                               const PredicateMap& target) override;

    Expression* cartesian_abstraction(Environment& env, const Expression& formula,
                                      const PredicateMap& predicates);
};

// The exact abstraction: every variable but the predicate variables is eliminated from the
// formula conjoined with the predicates' equivalences.
class BooleanAbstractor : public Abstractor {
public:
    Expression* abstract_expression(Environment& env, const Expression& formula,
                                    const PredicateMap& predicates) override;
    Expression* abstract_post(Environment& env, const Expression& region,
                              const PredicateMap& source, const Expression& transition,
                              const PredicateMap& target) override;
    Expression* abstract_post2(Environment& env, const Expression& region,
                               const PredicateMap& source, const Expression& transition,
                               const PredicateMap& target) override;
    // The BDD of the formula with every variable outside the kept set eliminated.
    virtual Expression* existential_quantification(Environment& env, const Expression& formula,
                                                   VariableSet keep) = 0;

    Expression* boolean_abstraction(Environment& env, const Expression& formula,
                                    const PredicateMap& predicates);

protected:
    BooleanAbstractor() = default;
};

// Quantifier elimination by all-SMT enumeration.
class AllSmtBooleanAbstractor : public BooleanAbstractor {
public:
    AllSmtBooleanAbstractor() = default;

    Expression* existential_quantification(Environment& env, const Expression& formula,
                                           VariableSet keep) override;
};

// Quantifier elimination by the hybrid BDD/SMT engine; its settings are read at every call.
class HybridAbstractor : public BooleanAbstractor {
public:
    HybridAbstractor() = default;

    Expression* existential_quantification(Environment& env, const Expression& formula,
                                           VariableSet keep) override;
};

// Quantifier elimination by the structural engines. The option bits are read from the
// expression API's options when the engine is built.
class StructuralAbstractor : public BooleanAbstractor {
public:
    enum GeneralOption : int32_t {
        CONJUNCT_ANALYSIS = 0x01,
        INLINING = 0x02,
        GENERATE_BDDS = 0x04,
        USE_HYBRID_QUANTIFICATION = 0x08,
        HYBRID_BACKJUMPING = 0x10,
        HYBRID_USE_THRESHOLD = 0x20,
    };

    int32_t structural_general_options() const { return general_options_; }
    void set_structural_general_options(int32_t options) { general_options_ = options; }

protected:
    StructuralAbstractor();

    // The letters of the general bits followed by the engine's own.
    char* generate_opt_str_with(const char* own_letters) const;
    // The structural elimination with the letters and the engine's level.
    Expression* structural_quantification(Environment& env, const Expression& formula,
                                          const VariableSet& keep, const char* letters,
                                          bool low_level);

private:
    int32_t general_options_ = 0;
};

class SimpleStructuralAbstractor : public StructuralAbstractor {
public:
    enum SimpleOption : int32_t {
        PREASSERT_CONJUNCTS = 0x40,
        ENABLE_INCREMENTALITY = 0x80,
    };

    SimpleStructuralAbstractor();

    Expression* existential_quantification(Environment& env, const Expression& formula,
                                           VariableSet keep) override;

    int32_t structural_simple_options() const { return simple_options_; }
    void set_structural_simple_options(int32_t options) { simple_options_ = options; }
    // The option letters, also written as "Options:" and the letters on standard output; the
    // caller deletes the array with delete[].
    char* generate_opt_str() const;

private:
    int32_t simple_options_ = 0;
};

class LowLevelStructuralAbstractor : public StructuralAbstractor {
public:
    enum LowLevelOption : int32_t {
        GENERATE_DNF = 0x08,
        DAGOSTINO_OPTIMIZATION = 0x10,
        LEFT_CONJUNCT_BEFORE_RIGHT = 0x20,
    };

    LowLevelStructuralAbstractor();

    Expression* existential_quantification(Environment& env, const Expression& formula,
                                           VariableSet keep) override;

    int32_t structural_ll_options() const { return ll_options_; }
    void set_structural_ll_options(int32_t options) { ll_options_ = options; }
    // As SimpleStructuralAbstractor::generate_opt_str.
    char* generate_opt_str() const;

private:
    int32_t ll_options_ = 0;
};

// The layers committed to the environment's BDD encoding enter (and leave) the layer class in
// which the quantifier-elimination engines look for variables.
void register_qe_language(EnvironmentImpl& env);
void unregister_qe_language(EnvironmentImpl& env);
// The normalised library node of a handle.
node_ptr expr_to_qe(Environment& env, const Expression& expression);
// A new library set that the caller releases.
Set_t exprset_to_qe(Environment& env, VariableSet expressions);

} // namespace brannoc

#endif

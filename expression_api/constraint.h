#ifndef EXPRESSION_API_CONSTRAINT_H
#define EXPRESSION_API_CONSTRAINT_H

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "expression_api/environment.h"
#include "expression_api/expression.h"

#include <cstdint>
#include <map>

namespace brannoc {

// The answer of one satisfiability check. Only a kind-2 answer is a proof of
// unsatisfiability: an undecided or failed check has a kind of its own.
class SolverResult {
public:
    enum ResultKind : int32_t { SATISFIABLE = 1, UNSATISFIABLE = 2, UNDECIDED = 3 };

    explicit SolverResult(ResultKind kind) : kind_(kind) {}
    virtual ~SolverResult() = default;

    ResultKind result_kind() const { return kind_; }

private:
    ResultKind kind_;
};

// Keys and values ordered by LtExpression, so two handles of one expression are one key.
using ExpressionMap = std::map<Expression*, Expression*, LtExpression>;

// An incremental SMT solver context of the expression API.
class Constraint {
public:
    // The answer to a satisfiability check, owned by the caller.
    virtual SolverResult* solve() = 0;
    // True only when a model exists.
    virtual bool is_satisfiable() = 0;
    // True only when unsatisfiability is proved.
    virtual bool is_unsatisfiable() = 0;
    virtual bool assert_expression(const Expression& expression) = 0;
    virtual void push() = 0;
    virtual void pop() = 0;
    // After a satisfiable check: the value of each element in the model, in a new map that the
    // caller owns with its keys and values.
    virtual ExpressionMap* get_satisfying_values(const ExpressionSet& expressions) = 0;
    // The asserted formulas abstracted onto the keys (predicate variables) of the map, as a BDD.
    virtual Expression* abstract_constraint(const ExpressionMap& predicates) = 0;
    virtual Expression* theory_lemmas() = 0;
    virtual void reset() = 0;
    virtual ~Constraint() = default;

    // A new constraint over the environment, owned by the caller.
    static Constraint* new_instance(Environment& env);
    // One-shot questions; BDD arguments are answered on the diagram. An undecided check
    // answers false to every question.
    static bool is_satisfiable(Environment& env, const Expression& expression);
    static bool is_unsatisfiable(Environment& env, const Expression& expression);
    static bool is_valid(Environment& env, const Expression& expression);
    static bool entails(Environment& env, const Expression& premise, const Expression& conclusion);
    static SolverResult* solve(Environment& env, const Expression& expression);

protected:
    Constraint() = default;
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;
};

// A constraint over one SMT encoder borrowed from the environment's pool for its lifetime.
class ConstraintImpl : public virtual Constraint {
public:
    ConstraintImpl(Environment& env, bool interpolating);
    ~ConstraintImpl() override;

    SolverResult* solve() override;
    bool is_satisfiable() override;
    bool is_unsatisfiable() override;
    bool assert_expression(const Expression& expression) override;
    void push() override;
    void pop() override;
    ExpressionMap* get_satisfying_values(const ExpressionSet& expressions) override;
    Expression* abstract_constraint(const ExpressionMap& predicates) override;
    Expression* theory_lemmas() override;
    void reset() override;

    EnvironmentImpl& get_environment() const { return env_; }
    ZentEnc_ptr get_zentrov_encoder() const { return encoder_; }
    // The conjunction of the equivalences of key and value, as a new scalar expression.
    Expression* eq_m(const ExpressionMap& predicates) const;

private:
    EnvironmentImpl& env_;
    ZentEnc_ptr encoder_;
};

} // namespace brannoc

#endif

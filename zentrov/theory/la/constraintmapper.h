// Turns a linear constraint into one bound for the simplex solver: on its
// own variable when the sum is one variable with coefficient 1 or -1,
// otherwise on a slack variable that stands for the sum, shared by every
// constraint over the same sum or its negation.
#ifndef ZENTROV_THEORY_LA_CONSTRAINTMAPPER_H
#define ZENTROV_THEORY_LA_CONSTRAINTMAPPER_H

#include "zentrov/theory/la/equation.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {
namespace la {

// Slacks follow a stack discipline: the newest has the highest variable id
// and the lowest (most negative) defining id, and retracting the constraint
// that made it gives both back. Constraints are retracted in the reverse
// order of telling.
class ConstraintMapper {
public:
    // Hash and equality of the cache: the entries only, not the head.
    struct Equation_hash_eq {
        std::size_t operator()(const Equation* eq) const;
        bool operator()(const Equation* a, const Equation* b) const;
    };

    explicit ConstraintMapper(LinearTermMapper& term_mapper);
    ConstraintMapper(const ConstraintMapper&) = delete;
    ConstraintMapper& operator=(const ConstraintMapper&) = delete;
    ~ConstraintMapper();

    // With proof logging on, every equality and disequality gets a row of
    // its own, shared only with constraints over the very same sum.
    void set_proof_logging(bool on) { proof_logging_ = on; }

    // 0: the bound goes on the sum's single variable; s > 0: on slack s;
    // -s: on slack s with the sides swapped.
    int map_constraint(int c, const LinearTerm& lt);
    // False when the solver already knew c (nothing done).
    bool tell_constraint(Solver& solver, int c, const LinearTerm& lt, bool is_int);
    bool tell_constraint(Solver& solver, int c, const LinearTerm& lt);
    // Both arguments of lt's atom have type Int.
    bool constraint_is_int(const LinearTerm& lt);
    // With a null solver only the mapper's own records are undone.
    void retract_constraint(Solver* solver, int c);

    void insert_var(int v);
    const std::vector<int>& get_all_vars() const { return all_vars_; }
    std::vector<int> get_all_equation_vars() const;
    bool is_equation_var(int v) const { return slack_equations_.find(v) != slack_equations_.end(); }
    const Equation* get_equation(int s) const { return slack_equations_.find(s)->second; }
    int get_constraint(int s) const { return slack_def_ids_.find(s)->second; }
    void remove_vars_upto(int v);
    void free_vars_upto(int v);
    void clear_cache();

private:
    LinearTermMapper& term_mapper_;
    hsh::HashMap<int, int> slack_def_ids_;
    hsh::HashMap<int, int> constraint_slacks_;
    hsh::HashMap<int, Equation*> slack_equations_;
    hsh::HashMap<const Equation*, int, Equation_hash_eq, Equation_hash_eq> equation_slacks_;
    std::int32_t next_def_id_;
    bool proof_logging_;
    std::vector<int> all_vars_;
};

} // namespace la
} // namespace zent

#endif

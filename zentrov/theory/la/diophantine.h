// Integer solvability of linear equation systems by elimination, with
// artificial variables for coefficients other than +-1.
#ifndef ZENTROV_THEORY_LA_DIOPHANTINE_H
#define ZENTROV_THEORY_LA_DIOPHANTINE_H

#include "zentrov/theory/la/freshvar.h"
#include "zentrov/theory/la/lazequation.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <iosfwd>
#include <vector>

namespace zent {
class TerminationTest;

namespace laz {

class DiophantineSystem {
public:
    struct HeapElem {
        QNumber coeff;
        int var;
        int eq_id;
    };

    DiophantineSystem(FreshVarProvider* provider, bool incremental);

    void set_termination_test(const TerminationTest* t) { termination_test_ = t; }

    // False when the system now has no integer solution.
    bool add_equation(int id, const Equation& e);
    bool check();
    int pop_equation();
    void reset();

    std::size_t size() const { return equations.size(); }
    bool has_equation(int id) const { return equations.find(id) != equations.end(); }
    bool has_substitution(int v) const {
        return substituted_vars.find(v) != substituted_vars.end();
    }
    bool is_artificial_var(int v) const;
    int get_last_added_equation() const;

    void get_unsat_proof(std::vector<int>& ids, std::vector<QNumber>* multipliers) const;

    // out := e with every substitution applied, non-tag part divided by the
    // gcd of its coefficients; tags and their coefficients reported apart.
    bool apply_substitution(const Equation& e, Equation& out, std::vector<int>& tags, QNumber* gcd,
                            std::vector<QNumber>* tag_coeffs) const;
    bool do_apply_substitution(const Equation& e, Equation& out) const;

    void build_model();
    bool get_model_value(int x, Equation& out) const;

    void dump_tableau(std::ostream& out) const;
    void dump_tableau() const;

    hsh::HashMap<int, Equation> equations;
    hsh::HashMap<int, int> substituted_vars;
    hsh::HashMap<int, int> substituted_eqs;
    std::vector<HeapElem> var_queue;
    std::vector<int> equations_stack;

private:
    static bool infeasible(const Equation& e);
    void push_var(const Equation& e, int id);
    void push_artificial_var(int v);
    void init_var_queue();
    bool do_check();
    Equation decompose(int x, Equation& e, int* sigma);
    bool substitute(int x, int e, const Equation& def);
    void assert_ok() const {}
    // The first variable of e with a non-zero coefficient that has a
    // substitution, or 0.
    int first_substituted(const Equation& e) const;

    FreshVarProvider* provider_;
    std::vector<int> created_;
    hsh::HashSet<int> artificial_;
    bool consistent_;
    Equation conflict_;
    bool incremental_;
    unsigned last_added_;
    hsh::HashMap<int, Equation> model_;
    const TerminationTest* termination_test_;
};

} // namespace laz
} // namespace zent

#endif

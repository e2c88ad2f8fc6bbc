// The engine's side of the theory interplay: proxies of atoms, the order of
// literals in clauses built during search, and the hand-over points to the
// theory layer. Without a theory manager nothing reaches a theory, and each
// hand-over answers that nothing happened.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/terms/termmanager.h"

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_sign;
using dpll::lit_var;

bool DpllSolver::TheoryClauseLitLess::operator()(Lit a, Lit b) const {
    const lbool va = solver_->value(a);
    const lbool vb = solver_->value(b);
    const bool ua = va.is_undef();
    const bool ub = vb.is_undef();
    if (ua != ub) {
        return ua;
    }
    if (!ua && va != vb) {
        return false;
    }
    const int pa = (*trail_pos_)[lit_var(a)];
    const int pb = (*trail_pos_)[lit_var(b)];
    if (pa != pb) {
        return pa > pb;
    }
    return a < b;
}

bool DpllSolver::make_proxy(const Term* t, int& var) {
    auto it = term_vars_.find(t);
    if (it != term_vars_.end()) {
        var = it->second;
        return false;
    }
    const int v = new_var();
    const std::size_t need = static_cast<std::size_t>(v) + 1;
    if (var_terms_.size() < need) {
        var_terms_.resize(std::max(need, 2 * var_terms_.size()), nullptr);
    }
    var_terms_[v] = t;
    term_vars_.insert(std::make_pair(t, v));
    var = v;
    if (log_enabled(4)) {
        log(4) << "proxied term: " << outshallowterm{term_manager_, t} << ", with var: " << v
               << endlog;
    }
    return true;
}

int DpllSolver::proxy_for_term(const Term* t) const {
    auto it = term_vars_.find(t);
    return it == term_vars_.end() ? -1 : it->second;
}

void DpllSolver::unproxy(int var) {
    if (static_cast<std::size_t>(var) < var_terms_.size() && var_terms_[var]) {
        term_vars_.erase(var_terms_[var]);
        var_terms_[var] = nullptr;
    }
}

void DpllSolver::check_theory(bool) {}

Clause* DpllSolver::get_theory_reason(Lit, bool) {
    return nullptr;
}

bool DpllSolver::enqueue_theory_implications() {
    return false;
}

lbool DpllSolver::add_theory_lemmas() {
    return l_Undef;
}

} // namespace zent

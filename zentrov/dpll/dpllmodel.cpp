// The Boolean model and its log dump.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/terms/termmanager.h"

namespace zent {

void DpllSolver::build_model() {
    model_.assign(assigns_.begin(), assigns_.end());
}

void DpllSolver::dump_bool_model() {
    if (logger_->get_verbosity() <= 3 || !logger_->section_enabled("DPLL")) {
        return;
    }
    log(4) << "BOOLEAN MODEL:" << endlog;
    for (int v = 0; v < num_vars(); ++v) {
        if (decision_[v] == 0) {
            continue;
        }
        const lbool value = assigns_[v];
        Logger& line = log(4);
        line << (value == l_True ? "  " : " ~") << v << " : ";
        if (static_cast<std::size_t>(v) < var_terms_.size() && var_terms_[v]) {
            const outshallowterm term{term_manager_, var_terms_[v]};
            if (value == l_False) {
                line << "(not " << term << ")";
            } else {
                line << term;
            }
        }
        line << endlog;
    }
}

} // namespace zent

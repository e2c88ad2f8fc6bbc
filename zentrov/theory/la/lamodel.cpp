// Models, interface terms and equalities, and the check of non-linear terms
// of the linear-arithmetic theory solver.
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/la/lasolverinterface.h"
#include "zentrov/theory/la/modelmutation.h"

namespace zent {

namespace {

// Collects every visited sub-term that has an LA variable.
class MappedExtractor {
public:
    MappedExtractor(la::LinearTermMapper& mapper, hsh::HashSet<const Term*>& out)
        : mapper_(mapper), out_(out) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        if (previsit && mapper_.variable(t, true) != 0) {
            out_.insert(t);
        }
        return VISIT_CHILDREN;
    }

private:
    la::LinearTermMapper& mapper_;
    hsh::HashSet<const Term*>& out_;
};

// Variables mapped to terms of type Int keep integer values.
struct IntVarTest {
    TermManager* mgr;
    la::LinearTermMapper* mapper;
    bool operator()(int v) const {
        const Term* t = mapper->term(v);
        return t && t->get_symbol()->get_output_type() == mgr->get_integer_type();
    }
};

} // namespace

void LaSolverInterface::notify_interface_term(const Term* t) {
    if (!is_arith(t)) {
        return;
    }
    const SymbolTag::tag tag = term_manager_->get_tag(t->get_symbol());
    const bool numeral = is_numeral(t);
    if (!numeral && tag != SymbolTag::PLUS && tag != SymbolTag::TIMES) {
        solver_->get_mutation_vars().insert(term_mapper_.variable(t, false));
    }
    interface_terms_.insert(t);
    if (euf_fragment_ && !numeral) {
        euf_fragment_ = false;
        push_euf_fragment();
    }
}

void LaSolverInterface::retract_interface_term(const Term* t) {
    interface_terms_.erase(t);
}

bool LaSolverInterface::is_interesting_interface_equality(const Term* a, const Term* b) {
    if (!is_arith(a)) {
        return false;
    }
    // A numeral has no arguments: only a pair of one term with none and one
    // with one is looked at further.
    auto unary_uf = [this](const Term* t) {
        return t->get_arity() == 1 && term_manager_->is_uninterpreted_function(t->get_symbol());
    };
    auto numeral = [this](const Term* t) { return t->get_arity() == 0 && is_numeral(t); };
    return (unary_uf(b) && numeral(a)) || (unary_uf(a) && numeral(b));
}

void LaSolverInterface::hold_abstract_model(bool hold) {
    model_held_ = hold;
    held_values_.clear();
    held_terms_.clear();
    held_keys_.clear();
    last_held_term_ = nullptr;
}

const void* LaSolverInterface::held_model_key(const Term* t) {
    // equal_in_model keeps a pair apart in the model while disequalities
    // are active, and reads terms without a variable otherwise.
    if (euf_fragment_ || !laz_ || !model_held_ || !solver_->get_active_diseqs().empty()) {
        return nullptr;
    }
    const HeldTerm held = held_term(t);
    if (held.var == 0 || !held.value->first) {
        return nullptr;
    }
    auto it = held_keys_.find(held.value->second);
    if (it == held_keys_.end()) {
        it = held_keys_.insert(std::make_pair(held.value->second, '\0')).first;
    }
    return &it->second;
}

const LaSolverInterface::HeldTerm& LaSolverInterface::held_term(const Term* t) {
    if (t == last_held_term_) {
        return last_held_;
    }
    auto it = held_terms_.find(t);
    if (it == held_terms_.end()) {
        HeldTerm held{term_mapper_.variable(t, true), nullptr};
        if (held.var == 0) {
            // Asked again each time: a variable may be made for it later.
            last_held_term_ = nullptr;
            last_held_ = held;
            return last_held_;
        }
        auto value = held_values_.find(held.var);
        if (value == held_values_.end()) {
            std::pair<bool, la::DNumber> read;
            read.first = laz_->get_abstract_model_value(held.var, read.second);
            value = held_values_.insert(std::make_pair(held.var, std::move(read))).first;
        }
        held.value = &value->second;
        it = held_terms_.insert(std::make_pair(t, held)).first;
    }
    last_held_term_ = t;
    last_held_ = it->second;
    return last_held_;
}

bool LaSolverInterface::equal_in_model(const Term* a, const Term* b) {
    if (euf_fragment_) {
        return false;
    }
    int va = 0;
    int vb = 0;
    bool equal = false;
    if (laz_ && model_held_) {
        // laz::Solver::equal_in_model on the values read once; the pairs of
        // one term come one after the other.
        const HeldTerm ha = held_term(a);
        const HeldTerm hb = held_term(b);
        va = ha.var;
        vb = hb.var;
        equal = va != 0 && vb != 0 && ha.value->first && hb.value->first &&
                la::cmp(ha.value->second, hb.value->second) == 0;
        // The next call is most likely for the same first term.
        if (va != 0) {
            last_held_term_ = a;
            last_held_ = ha;
        }
    } else {
        va = term_mapper_.variable(a, true);
        vb = term_mapper_.variable(b, true);
        equal = va != 0 && vb != 0 &&
                (laz_ ? laz_->equal_in_model(va, vb) : solver_->are_equal(va, vb));
    }
    if (va != 0 && vb != 0) {
        if (equal) {
            return true;
        }
        // The sides chosen for the disequalities move values: the two must
        // stay apart in the concrete model too.
        if (!solver_->get_active_diseqs().empty()) {
            la::Equation form;
            form.add_var(QNumber(1L), va).add_var(QNumber(-1L), vb);
            model_apart_.push_back(std::move(form));
        }
        return false;
    }
    if (!is_arith(a)) {
        return false;
    }
    const Term* e = term_manager_->make_equal(a, b);
    if (e == term_manager_->make_true()) {
        return true;
    }
    if (e == term_manager_->make_false()) {
        return false;
    }
    la::LinearTerm lt;
    if (!term_mapper_.get_linear(e, lt)) {
        return true;
    }
    la::DNumber sum;
    for (const la::Equation::VarCoeff& entry : lt.equation) {
        la::DNumber value;
        const bool known = laz_ ? laz_->get_abstract_model_value(entry.var, value)
                                : solver_->get_abstract_value(entry.var, value);
        if (!known) {
            return true;
        }
        sum += value * entry.coeff;
    }
    if (la::cmp(sum, la::DNumber(lt.constant, 0)) == 0) {
        return true;
    }
    // sum - constant must stay non-zero in the concrete model.
    la::Equation form = lt.equation;
    form.add_const(lt.constant.neg());
    model_diseqs_.push_back(std::move(form));
    return false;
}

void LaSolverInterface::build_abstract_model() {
    model_diseqs_.clear();
    model_apart_.clear();
    if (euf_fragment_) {
        return;
    }
    // The delayed equalities are off the simplex between complete checks. A
    // mutation that broke them would be undone by the next complete check,
    // and with it the values the equalities with other theories were agreed
    // on: they bound the mutation too.
    int held = 0;
    bool holds = true;
    for (int c : delayed_) {
        if (c != -1) {
            ++held;
            if (!solver_->push_constraint(c)) {
                holds = false;
                break;
            }
        }
    }
    holds = holds && (held == 0 || solver_->check(false));
    if (holds && laz_) {
        laz_->build_abstract_model(interface_terms_);
    } else if (holds && !solver_->get_mutation_vars().empty()) {
        solver_->do_model_mutation(IntVarTest{term_manager_, &term_mapper_});
    }
    for (; held > 0; --held) {
        solver_->pop_constraint();
    }
}

void LaSolverInterface::build_model() {
    if (euf_fragment_) {
        return;
    }
    // The delayed constraints, pushed for a complete check only, hold in the
    // model too: a delayed disequality is kept apart there. Inside that check
    // they are pushed already. The integer layer builds from its own state;
    // of the delayed constraints only the disequalities join it there, as
    // sides to choose in its simplex.
    struct Delayed {
        la::Solver& solver;
        int count = 0;
        ~Delayed() {
            for (; count > 0; --count) {
                solver.pop_constraint();
            }
        }
    } delayed{*solver_};
    for (std::size_t i = 0; i < delayed_.size() && delayed_pushed_ == 0; ++i) {
        const int c = delayed_[i];
        if (c == -1) {
            continue;
        }
        const la::RangeConstraint* r = laz_ ? solver_->get_constraint(c) : nullptr;
        if (laz_ && (!r || r->kind() != la::Solver::DISEQ)) {
            continue;
        }
        ++delayed.count;
        solver_->push_constraint(c);
    }
    // The disequalities stay until the abstract model changes: the model is
    // built again at the end of the search, after the cardinality check.
    auto build = [this](const std::vector<la::Equation>& eqs) {
        if (laz_) {
            laz_->build_model(eqs);
        } else {
            solver_->build_model(eqs);
        }
    };
    if (model_apart_.empty()) {
        build(model_diseqs_);
        return;
    }
    std::vector<la::Equation> eqs = model_diseqs_;
    eqs.insert(eqs.end(), model_apart_.begin(), model_apart_.end());
    try {
        build(eqs);
    } catch (const Exception&) {
        // A delayed equality can join two of them: the model is built
        // without them, as the equality solver then has them equal too.
        build(model_diseqs_);
    }
}

const Term* LaSolverInterface::get_model_value(const Term* t) {
    if (euf_fragment_ || !is_arith(t)) {
        return nullptr;
    }
    QNumber value;
    if (!linear_model_value(t, value)) {
        return nullptr;
    }
    return term_manager_->make_number(value);
}

bool LaSolverInterface::linear_model_value(const Term* t, QNumber& out) {
    TermManager& mgr = *term_manager_;
    const Symbol* plus[] = {mgr.get_rational_sum_symbol(), mgr.get_integer_sum_symbol()};
    const Symbol* times[] = {mgr.get_rational_product_symbol(), mgr.get_integer_product_symbol()};
    // A sum without a variable of its own (an interface term that only
    // interface equalities mention) takes the values of its summands.
    out = QNumber(0L);
    std::vector<std::pair<const Term*, QNumber>> work{{t, QNumber(1L)}};
    QNumber k;
    while (!work.empty()) {
        const Term* u = work.back().first;
        const QNumber c = std::move(work.back().second);
        work.pop_back();
        const Symbol* s = u->get_symbol();
        const int v = term_mapper_.variable(u, true);
        if (v != 0) {
            QNumber value;
            // A variable the model does not value leaves the term unvalued:
            // the solver compares it with nothing either.
            const bool known =
                laz_ ? laz_->get_model_value(v, value) : solver_->get_value(v, value);
            if (!known) {
                return false;
            }
            out += c * value;
        } else if (mgr.is_number(s, &k)) {
            out += c * k;
        } else if (s == plus[0] || s == plus[1]) {
            work.emplace_back(u->get_child(0), c);
            work.emplace_back(u->get_child(1), c);
        } else if ((s == times[0] || s == times[1]) &&
                   mgr.is_number(u->get_child(0)->get_symbol(), &k)) {
            work.emplace_back(u->get_child(1), c * k);
        } else if ((s == times[0] || s == times[1]) &&
                   mgr.is_number(u->get_child(1)->get_symbol(), &k)) {
            work.emplace_back(u->get_child(0), c * k);
        } else {
            return false;
        }
    }
    return true;
}

bool LaSolverInterface::check_nonlinear_model() {
    build_model();
    hsh::HashSet<const Term*> leaves;
    const std::vector<int>& nonlinear = term_mapper_.get_nonlinear_vars();
    for (int v : nonlinear) {
        const Term* t = term_mapper_.term(v);
        MappedExtractor extractor(term_mapper_, leaves);
        TermVisitor<MappedExtractor> visitor(&extractor, true, term_manager_->get_visit_marks());
        visitor.visit(t, true);
        leaves.erase(t);
    }
    term_manager_->get_visit_marks()->clear();
    TermManager::TermMap substitution;
    for (const Term* leaf : leaves) {
        substitution[leaf] = get_model_value(leaf);
    }
    for (int v : nonlinear) {
        const Term* t = term_mapper_.term(v);
        const Term* expected = get_model_value(t);
        TermManager::TermMap map = substitution;
        const Term* actual = term_manager_->substitute(t, map, true, false);
        if (actual != expected) {
            log(2) << "eval_nonlinear: evaluation of " << outshallowterm{term_manager_, t}
                   << " gives " << outshallowterm{term_manager_, actual} << ", but expected is "
                   << outshallowterm{term_manager_, expected} << endlog;
            return false;
        }
    }
    return true;
}

} // namespace zent

/*
 * Decides whether linear equations, each read as sum = 0, have an integer solution, by solving for
 * one variable at a time and substituting it away. do_check takes the smallest coefficient from
 * the heap, decompose rewrites that equation so the variable has coefficient -1, and substitute
 * puts the definition into the equations not yet used. Variables below zero are tags that follow
 * an input through the rewriting, and get_unsat_proof reads them back from the conflict. In
 * incremental mode add_equation runs the check itself and pop_equation undoes the newest input;
 * otherwise check runs after the equations are added.
 */
#include "zentrov/theory/la/diophantine.h"

#include "zentrov/utils/terminationtest.h"

#include <algorithm>
#include <iostream>

namespace zent {
namespace laz {

namespace {

// Heap order: the best element (smallest |coeff|, then var, then eq_id)
// on top.
bool worse(const DiophantineSystem::HeapElem& a, const DiophantineSystem::HeapElem& b) {
    // The standard heap keeps its greatest element first, so the better element has to compare as
    // the greater one: -2 is taken before 3.
    const int c = cmp(abs(a.coeff), abs(b.coeff));
    if (c != 0) {
        return c > 0;
    }
    if (a.var != b.var) {
        return a.var > b.var;
    }
    return a.eq_id > b.eq_id;
}

} // namespace

DiophantineSystem::DiophantineSystem(FreshVarProvider* provider, bool incremental)
    : provider_(provider), consistent_(true), incremental_(incremental), last_added_(0),
      termination_test_(nullptr) {}

bool DiophantineSystem::is_artificial_var(int v) const {
    return v > 0 && artificial_.find(v) != artificial_.end();
}

int DiophantineSystem::get_last_added_equation() const {
    return last_added_ < equations_stack.size() ? equations_stack[last_added_] : 0;
}

// With integer coefficients, a sum can cancel the constant only if their gcd divides it: 2x + 4y +
// 3 = 0 fails since 2 does not divide 3. Tags are left out because they stand for no unknown.
// Without variables, any constant other than 0 is a contradiction.
bool DiophantineSystem::infeasible(const Equation& e) {
    if (!e.eq.has_const()) {
        return false;
    }
    QNumber g(0);
    for (const auto& p : e.eq) {
        if (p.var >= 0 && sgn(p.coeff) != 0) {
            g = gcd(g, abs(p.coeff));
        }
    }
    const QNumber& k = e.eq.get_const();
    if (sgn(g) == 0) {
        return sgn(k) != 0;
    }
    return !g.divides(k.get_num());
}

void DiophantineSystem::push_var(const Equation& e, int id) {
    const la::Equation::VarCoeff* best = nullptr;
    for (const auto& p : e.eq) {
        if (p.var < 0 || sgn(p.coeff) == 0) {
            continue;
        }
        if (!best || cmp(abs(p.coeff), abs(best->coeff)) < 0) {
            best = &p;
        }
    }
    if (best) {
        var_queue.push_back(HeapElem{best->coeff, best->var, id});
        std::push_heap(var_queue.begin(), var_queue.end(), worse);
    }
}

void DiophantineSystem::push_artificial_var(int v) {
    created_.push_back(v);
    if (v > 0) {
        artificial_.insert(v);
    }
}

void DiophantineSystem::init_var_queue() {
    var_queue.clear();
    for (const auto& kv : equations) {
        const la::Equation::VarCoeff* best = nullptr;
        for (const auto& p : kv.second.eq) {
            if (p.var >= 0 && sgn(p.coeff) != 0 &&
                (!best || cmp(abs(p.coeff), abs(best->coeff)) < 0)) {
                best = &p;
            }
        }
        if (best) {
            var_queue.push_back(HeapElem{best->coeff, best->var, kv.first});
        }
    }
    std::make_heap(var_queue.begin(), var_queue.end(), worse);
}

bool DiophantineSystem::add_equation(int id, const Equation& e) {
    Equation& stored = equations[id];
    if (incremental_) {
        // Definitions already found are applied first, so the new equation arrives free of
        // eliminated variables and carries the tags of the equations used.
        Equation tmp;
        do_apply_substitution(e, tmp);
        stored = std::move(tmp);
    } else {
        stored = e;
    }
    // The tag -id with coefficient 1 marks this input; the id must be positive for it to count as
    // a tag.
    stored.eq.add_var(QNumber(1), -id);
    if (incremental_) {
        last_added_ = static_cast<unsigned>(equations_stack.size());
        equations_stack.push_back(id);
        // For a positive id this entry is below zero and marks where the artificial variables of
        // this equation begin; pop_equation stops there.
        created_.push_back(-id);
        if (-id > 0) {
            artificial_.insert(-id);
        }
    }
    if (infeasible(stored)) {
        conflict_ = stored;
        consistent_ = false;
        return false;
    }
    consistent_ = true;
    if (!incremental_) {
        return true;
    }
    push_var(stored, id);
    return do_check();
}

bool DiophantineSystem::check() {
    if (!incremental_) {
        init_var_queue();
    }
    return do_check();
}

bool DiophantineSystem::do_check() {
    bool conflict = false;
    while (!var_queue.empty()) {
        if (termination_test_) {
            (*termination_test_)();
        }
        std::pop_heap(var_queue.begin(), var_queue.end(), worse);
        const HeapElem top = var_queue.back();
        var_queue.pop_back();
        const int x = top.var;
        const int id = top.eq_id;
        // Heap entries go stale: the variable may be eliminated, the equation used or erased, or
        // the coefficient gone. An entry that passes is used with the present coefficient, not the
        // one in the heap.
        if (has_substitution(x) || substituted_eqs.find(id) != substituted_eqs.end()) {
            continue;
        }
        auto it = equations.find(id);
        if (it == equations.end() || sgn(it->second.eq.get_coeff(x)) == 0) {
            continue;
        }
        Equation& def = it->second;
        int sigma = 0;
        Equation d = decompose(x, def, &sigma);
        if (sigma != 0) {
            // The remainder equation is stored under the negated variable id, which tells it apart
            // from inputs, whose ids pop_equation expects to be 1 or more.
            Equation& stored = equations[-sigma];
            stored = std::move(d);
            push_var(stored, -sigma);
            if (incremental_) {
                equations_stack.push_back(-sigma);
            }
        }
        if (!substitute(x, id, def)) {
            var_queue.clear();
            conflict = true;
        }
    }
    consistent_ = !conflict;
    assert_ok();
    return consistent_;
}

// Divides e by m = -c, so x gets -1, and splits each quotient into an integer part and a
// remainder. A new variable s stands for the sum of the remainders. For -3x + 5y + 1 = 0 and m =
// 3, e becomes -x + y + s = 0 and the returned equation is 2y + 1 - 3s = 0. With integer
// coefficients and c = 1 nothing remains, and no variable is made.
Equation DiophantineSystem::decompose(int x, Equation& e, int* sigma) {
    const QNumber c = e.eq.get_coeff(x);
    *sigma = 0;
    if (c == QNumber(-1)) {
        return Equation();
    }
    const QNumber m = c.neg();
    Equation rebuilt;
    Equation d;
    for (const auto& p : e.eq) {
        if (sgn(p.coeff) == 0) {
            continue;
        }
        QNumber r = p.coeff;
        r /= m;
        const QNumber q = r.self_decompose();
        rebuilt.eq.add_var(q, p.var);
        if (sgn(r) != 0) {
            d.eq.add_var(r, p.var);
        }
    }
    if (e.eq.has_const()) {
        QNumber r = e.eq.get_const();
        r /= m;
        const QNumber q = r.self_decompose();
        rebuilt.eq.add_const(q);
        if (sgn(r) != 0) {
            d.eq.add_const(r);
        }
    }
    bool has_var = false;
    for (const auto& p : d.eq) {
        if (p.var >= 0) {
            has_var = true;
            break;
        }
    }
    // No variable is left over, so the tags' fractions go back into e and no new variable is
    // needed. The constant leaves no remainder if e passed infeasible: c is then the gcd up to
    // sign and divides it.
    if (!has_var) {
        for (const auto& p : d.eq) {
            rebuilt.eq.add_var(p.coeff, p.var);
        }
        e = std::move(rebuilt);
        return Equation();
    }
    *sigma = provider_->new_var();
    push_artificial_var(*sigma);
    rebuilt.eq.add_var(QNumber(1), *sigma);
    d.eq.add_var(QNumber(-1), *sigma);
    d.eq.mult(m);
    e = std::move(rebuilt);
    return d;
}

bool DiophantineSystem::substitute(int x, int e, const Equation& def) {
    // Both maps are set before the loop, so equation e is not substituted into itself. Earlier
    // definitions are skipped too; they may still mention x, and do_apply_substitution resolves
    // that later.
    substituted_vars[x] = e;
    substituted_eqs[e] = x;
    for (auto& kv : equations) {
        if (substituted_eqs.find(kv.first) != substituted_eqs.end()) {
            continue;
        }
        Equation& f = kv.second;
        if (sgn(f.eq.get_coeff(x)) == 0) {
            continue;
        }
        f.substitute_var(x, def);
        if (infeasible(f)) {
            conflict_ = f;
            return false;
        }
        push_var(f, kv.first);
    }
    return true;
}

// Each tag coefficient is the factor with which that input entered the conflict. Results are
// appended, so ids and multipliers stay in step if both start empty.
void DiophantineSystem::get_unsat_proof(std::vector<int>& ids,
                                        std::vector<QNumber>* multipliers) const {
    for (const auto& p : conflict_.eq) {
        if (p.var < 0 && sgn(p.coeff) != 0) {
            ids.push_back(-p.var);
            if (multipliers) {
                multipliers->push_back(p.coeff);
            }
        }
    }
}

int DiophantineSystem::first_substituted(const Equation& e) const {
    for (const auto& p : e.eq) {
        if (sgn(p.coeff) != 0 && has_substitution(p.var)) {
            return p.var;
        }
    }
    return 0;
}

bool DiophantineSystem::do_apply_substitution(const Equation& e, Equation& out) const {
    out = e;
    bool changed = false;
    // One pass may not be enough, because a definition can mention variables eliminated after it.
    // It mentions none eliminated before it, so the chain ends.
    for (int v = first_substituted(out); v != 0; v = first_substituted(out)) {
        out.substitute_var(v, equations.find(substituted_vars.find(v)->second)->second);
        changed = true;
    }
    return changed;
}

// Terms are added to out, so it has to come in empty, and so does tag_coeffs; only tags is
// cleared. For 4x + 6y + 2 the gcd is 2 and out becomes 2x + 3y + 1. Tag coefficients are reported
// undivided. Without variables the gcd is 0 and nothing is scaled.
bool DiophantineSystem::apply_substitution(const Equation& e, Equation& out, std::vector<int>& tags,
                                           QNumber* gcd_out,
                                           std::vector<QNumber>* tag_coeffs) const {
    Equation t;
    const bool changed = do_apply_substitution(e, t);
    tags.clear();
    QNumber g(0);
    for (const auto& p : t.eq) {
        if (sgn(p.coeff) == 0) {
            continue;
        }
        if (p.var < 0) {
            tags.push_back(-p.var);
            if (tag_coeffs) {
                tag_coeffs->push_back(p.coeff);
            }
        } else {
            g = gcd(g, abs(p.coeff));
            out.eq.add_var(p.coeff, p.var);
        }
    }
    if (gcd_out) {
        *gcd_out = g;
    }
    if (t.eq.has_const()) {
        out.eq.add_const(t.eq.get_const());
    }
    if (sgn(g) != 0) {
        out.eq.mult(g.inv());
    }
    return changed;
}

void DiophantineSystem::build_model() {
    model_.clear();
    for (const auto& kv : substituted_vars) {
        // Definitions are copied, so get_model_value keeps answering from this state after later
        // changes to the system.
        model_[kv.first] = equations.find(kv.second)->second;
    }
}

bool DiophantineSystem::get_model_value(int x, Equation& out) const {
    auto it = model_.find(x);
    if (it == model_.end()) {
        return false;
    }
    Equation t = it->second;
    // The definition holds x with coefficient -1; adding x cancels it and leaves what x equals,
    // such as 2y + 1 from -x + 2y + 1 = 0.
    t.eq.add_var(QNumber(1), x);
    for (;;) {
        int next = 0;
        for (const auto& p : t.eq) {
            if (sgn(p.coeff) != 0 && model_.find(p.var) != model_.end()) {
                next = p.var;
                break;
            }
        }
        if (next == 0) {
            break;
        }
        t.substitute_var(next, model_.find(next)->second);
    }
    for (const auto& p : t.eq) {
        if (p.var >= 0 && sgn(p.coeff) != 0) {
            out.eq.add_var(p.coeff, p.var);
        }
    }
    if (t.eq.has_const()) {
        out.eq.add_const(t.eq.get_const());
    }
    return true;
}

int DiophantineSystem::pop_equation() {
    // The stack must not be empty. Above the newest input lie only remainder equations made while
    // it was checked, and they go first.
    const int a = equations_stack[last_added_];
    auto drop = [this](int id) {
        equations.erase(id);
        auto s = substituted_eqs.find(id);
        if (s != substituted_eqs.end()) {
            substituted_vars.erase(s->second);
            substituted_eqs.erase(id);
        }
    };
    while (equations_stack.back() != a) {
        const int id = equations_stack.back();
        equations_stack.pop_back();
        drop(id);
    }
    while (!created_.empty()) {
        const int v = created_.back();
        created_.pop_back();
        if (v <= 0) {
            break;
        }
        artificial_.erase(v);
        provider_->free_var(v);
    }
    equations_stack.pop_back();
    drop(a);
    last_added_ = 0;
    for (std::size_t i = equations_stack.size(); i-- > 0;) {
        if (equations_stack[i] >= 1) {
            last_added_ = static_cast<unsigned>(i);
            break;
        }
    }
    return a;
}

void DiophantineSystem::reset() {
    consistent_ = true;
    conflict_ = Equation();
    equations.clear();
    var_queue.clear();
    substituted_vars.clear();
    substituted_eqs.clear();
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
        provider_->free_var(*it);
    }
    created_.clear();
}

void DiophantineSystem::dump_tableau(std::ostream& out) const {
    out << "BEGIN DIOPHANTINE TABLEAU\n"
        << "equations:\n";
    for (const auto& kv : equations) {
        out << kv.first << " : " << kv.second.to_str() << "\n";
    }
    out << "\nsubstituted_vars:\n";
    for (const auto& kv : substituted_vars) {
        out << kv.first << " : " << kv.second << "\n";
    }
    out << "\nsubstituted_eqs:\n";
    for (const auto& kv : substituted_eqs) {
        out << kv.first << " : " << kv.second << "\n";
    }
    out << "\nvar_queue:\n";
    // This is the heap's own layout: only the first entry is sure to be the next one taken.
    for (const auto& h : var_queue) {
        out << "var: " << h.var << ", coeff: " << h.coeff << ", eq_id: " << h.eq_id << "\n";
    }
    out << "\nequations_stack:\n";
    for (int id : equations_stack) {
        out << id << "\n";
    }
    out << "END DIOPHANTINE TABLEAU" << std::endl;
}

void DiophantineSystem::dump_tableau() const {
    dump_tableau(std::cout);
}

} // namespace laz
} // namespace zent

/*
 * Collects the side constraints that define special operators in a formula, such as term ites and
 * integer conversions. A formula is first simplified by the ite encoder, then visited so that the
 * encoder registered for each term's tag can append to constraints_. operator() conjoins the
 * result with the formula, while encode returns the two separately. If ite removal is on, term
 * ites are finally replaced by constants in both.
 */
#include "zentrov/preprocess/constraintencoder.h"

#include "zentrov/preprocess/operatorencoders.h"
#include "zentrov/preprocess/termiteencoder.h"
#include "zentrov/terms/termmanager.h"

#include <utility>

namespace zent {

ConstraintEncoder::ConstraintEncoder(TermManager* mgr, config cfg)
    : mgr_(mgr), termination_test_(nullptr), ite_encoder_(nullptr), ite_removal_(cfg.ite_removal),
      visitor_(this, true, mgr->get_visit_marks()) {
    ite_encoder_ = new TermIteEncoder(mgr, cfg.ite_minimization, cfg.ite_minimization_call_limit,
                                      cfg.ite_simplification);
    // The map owns the encoders, including this one; ite_encoder_ is a second pointer to it and
    // must not be deleted separately.
    encoders_.insert(std::make_pair(SymbolTag::ITE, ite_encoder_));
    enc_fun* others[] = {new IntModCongrEncoder(),
                         new FloorEncoder(),
                         new TimesIteEncoder(),
                         new IntToBvEncoder(),
                         new IntFromBvEncoder(SymbolTag::INT_FROM_UBV),
                         new IntFromBvEncoder(SymbolTag::INT_FROM_SBV)};
    // Each encoder needs a tag of its own, because insert keeps the first entry for a tag.
    for (enc_fun* e : others) {
        encoders_.insert(std::make_pair(e->get_tag(), e));
    }
}

ConstraintEncoder::~ConstraintEncoder() {
    for (auto& entry : encoders_) {
        delete entry.second;
    }
}

// The test is borrowed, not owned, and null turns the check in visit off.
void ConstraintEncoder::set_termination_test(const TerminationTest* test) {
    termination_test_ = test;
    ite_encoder_->set_termination_test(test);
}

int ConstraintEncoder::visit(const Term* t, bool preorder) {
    if (!preorder) {
        return VISIT_CHILDREN;
    }
    auto it = encoders_.find(mgr_->get_tag(t->get_symbol()));
    if (it != encoders_.end()) {
        if (termination_test_) {
            (*termination_test_)();
        }
        (*it->second)(mgr_, t, constraints_);
    }
    return VISIT_CHILDREN;
}

const Term* ConstraintEncoder::operator()(const Term* formula) {
    // Simplifying first means that ites which disappear here produce no constraints.
    const Term* g = ite_encoder_->simplify(formula);
    constraints_.clear();
    visitor_.visit(g, true);
    const Term* r = g;
    for (const Term* c : constraints_) {
        r = mgr_->make_and(r, c);
    }
    constraints_.clear();
    if (ite_removal_) {
        std::vector<const Term*> work{r};
        hsh::HashMap<const Term*, const Term*> map;
        perform_ite_removal(work, map);
        r = map[r];
    }
    return r;
}

const Term* ConstraintEncoder::encode(const Term* formula, std::vector<const Term*>* out) {
    const Term* g = ite_encoder_->simplify(formula);
    constraints_.clear();
    TermVisitor<ConstraintEncoder> local(this, true);
    local.visit(g, true);
    out->clear();
    // Hands the constraints over and leaves constraints_ empty in one step.
    out->swap(constraints_);
    if (ite_removal_) {
        // The removal empties its work list, so it gets a copy. One map covers the formula and its
        // constraints, so shared terms are replaced alike.
        std::vector<const Term*> work(*out);
        work.push_back(g);
        hsh::HashMap<const Term*, const Term*> map;
        perform_ite_removal(work, map);
        g = map[g];
        for (const Term*& c : *out) {
            c = map[c];
        }
    }
    return g;
}

// Rebuilds terms bottom-up with an explicit stack instead of recursion. A term stays on the stack
// until all its arguments are mapped, and one pushed twice is dropped the second time.
void ConstraintEncoder::perform_ite_removal(std::vector<const Term*>& work,
                                            hsh::HashMap<const Term*, const Term*>& map) {
    std::vector<const Term*> args;
    while (!work.empty()) {
        const Term* t = work.back();
        if (map.find(t) != map.end()) {
            work.pop_back();
            continue;
        }
        if (mgr_->is_term_ite(t->get_symbol(), nullptr)) {
            // The whole ite becomes a constant, so its arguments are not entered from here.
            map[t] = make_ite_const(t);
            work.pop_back();
            continue;
        }
        bool pushed = false;
        for (std::uint64_t i = t->get_arity(); i > 0; --i) {
            const Term* a = t->get_child(i - 1);
            if (map.find(a) == map.end()) {
                work.push_back(a);
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        work.pop_back();
        args.clear();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            args.push_back(map.find(t->get_child(i))->second);
        }
        map[t] = t->get_arity() == 0 ? t : mgr_->make_term(t->get_symbol(), args);
    }
}

const Term* ConstraintEncoder::make_ite_const(const Term* ite) {
    // The name depends only on the term id, so an ite with id 42 is .ite42 in the formula, in its
    // constraints and in later calls.
    const std::string name = ".ite" + std::to_string(ite->get_id());
    return mgr_->make_constant(mgr_->make_symbol(name, ite->get_symbol()->get_output_type()));
}

} // namespace zent

/*
 * Turns exists V. phi into a formula without V by preparing phi and passing it to one of two
 * engines. Preparation may propagate top-level facts, then conjoins lemmas that tie false
 * equalities to strict inequalities, so both engines work on the same extended phi. In the
 * enumeration engine, the callback receives one model at a time, projects it, ORs the resulting
 * cube into the running result and queues the negated cube as a blocking clause. An optional last
 * pass removes redundant constraints from the result.
 */
#include "zentrov/existelim/existelim.h"

#include "zentrov/api/environment.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/existelim/fmelim.h"
#include "zentrov/existelim/formulasimplifier.h"
#include "zentrov/existelim/vtsexistelim.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/preprocess/tpsubst.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/textfile.h"

#include <memory>
#include <sstream>

namespace zent {
namespace existelim {

namespace {

const Term* literal_term(TermManager* mgr, TheoryLit l) {
    return l.is_negated() ? mgr->make_not(l.get_term()) : l.get_term();
}

} // namespace

// The result starts at false, the neutral value of OR, so a formula without models eliminates to
// false. The projection and the simplifier are borrowed and must outlive the callback.
ExistElimCallback::ExistElimCallback(TermManager* mgr, Logger* logger, Projection& projection,
                                     BoolSimplifier* simplifier, int max_models)
    : mgr_(mgr), logger_(logger), result_(mgr->make_false()), projection_(projection),
      simplifier_(simplifier), max_models_(max_models), count_(0) {}

bool ExistElimCallback::operator()(const std::vector<TheoryLit>& model) const {
    ++count_;
    (*logger_)("EXISTELIM") << loglevel(4) << "; projecting model: " << count_ << "..." << endlog;
    clauses_.emplace_back();
    std::vector<TheoryLit>& clause = clauses_.back();
    projection_(model, clause);
    const Term* cube = mgr_->make_true();
    // One vector serves two purposes: each literal joins the cube and is then flipped in place, so
    // the queued entry ends up as the negated cube. A projection of p and y <= 3 queues not p or
    // not (y <= 3). An empty projection leaves the cube true, which makes the result true as well.
    for (TheoryLit& l : clause) {
        cube = mgr_->make_and(cube, literal_term(mgr_, l));
        l = ~l;
    }
    result_ = mgr_->make_or(result_, cube);
    if (simplifier_) {
        result_ = (*simplifier_)(result_);
    }
    if (max_models_ > 0 && count_ == max_models_) {
        return false;
    }
    // Once the result is true, no further cube can change it, so false is returned as it is at the
    // model limit.
    return result_->get_symbol() != mgr_->get_true_symbol();
}

// Hands clauses out oldest first. The queue must not be empty, so has_new_clauses() has to be
// asked before.
void ExistElimCallback::get_new_clause(std::vector<TheoryLit>& clause) const {
    clause = clauses_.front();
    clauses_.pop_front();
}

void ExistElimCallback::dump_proj(const std::vector<TheoryLit>& model, const Term* proj) const {
    std::ostringstream name;
    // The count is raised at the start of each projection, so a dump made during the first one is
    // numbered 0.
    name << "proj_model_" << (count_ - 1) << ".txt";
    std::ostringstream out;
    out << ";; original model\n(and\n";
    SmtLib2TermPrinter model_printer(mgr_, nullptr, "", "", true, nullptr);
    for (TheoryLit l : model) {
        model_printer.print_term(out, literal_term(mgr_, l), false);
        out << "\n";
    }
    out << ")\n\n;; projection\n";
    SmtLib2TermPrinter proj_printer(mgr_, nullptr, "", "", true, nullptr);
    proj_printer.print_formula(out, proj);
    write_text_file(name.str(), out.str(), 0666);
}

bool EqSplitter::occurs_negatively(const Term* t) const {
    // Without a polarity checker every equality counts as negative and gets its lemma; with one,
    // an equality that occurs only positively is spared.
    return !polarity_ || (*polarity_)(t) != POL_POSITIVE;
}

VisitAnswer EqSplitter::visit(const Term* t, bool previsit) {
    if (!previsit) {
        return VISIT_CHILDREN;
    }
    const Symbol* s = t->get_symbol();
    if (s->get_output_type() != mgr_->get_bool_type()) {
        return SKIP_CHILDREN;
    }
    const DataType* arg = nullptr;
    if (!mgr_->is_equality(s, &arg) || !mgr_->is_subtype(arg, mgr_->get_rational_type())) {
        return VISIT_CHILDREN;
    }
    if (occurs_negatively(t)) {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        // The lemma holds for all numbers, so adding it keeps the formula equivalent. With a = 2
        // and b = 5 the equality is false, but so is b <= a, whose negation satisfies the clause.
        lemmas_.push_back(mgr_->make_or(t, mgr_->make_or(mgr_->make_not(mgr_->make_leq(b, a)),
                                                         mgr_->make_not(mgr_->make_leq(a, b)))));
    }
    return VISIT_CHILDREN;
}

VisitAnswer VarsCollector::visit(const Term* t, bool previsit) {
    if (!previsit && mgr_->is_constant(t->get_symbol())) {
        out_.insert(t);
    }
    return VISIT_CHILDREN;
}

const Term* exist_elim(TermManager* mgr, Logger* logger, const Term* formula,
                       const std::vector<const Term*>& to_elim, ExistElimAlgorithm algorithm,
                       ExistElimOptions options) {
    Configuration config;
    config.theory.la.split_rat_eq = true;
    if (options.allsat_minimize_model) {
        config.dpll.allsat_minimize_model = true;
    }
    // The environment does not propagate by itself; when propagation is wanted it runs below,
    // where the constants to keep can be protected.
    config.preprocessor.toplevel_propagation = false;
    config.theory.euf.enabled = false;
    config.theory.arr.enabled = false;
    config.theory.bv.enabled = false;
    config.theory.fp.enabled = false;
    config.dpll.remove_satisfied = false;
    Environment env(&config, mgr);
    AigBoolSimplifier aig(mgr);
    BoolSimplifier* bs = options.boolean_simplifications ? &aig : nullptr;

    const Term* phi = formula;
    if (options.toplevel_propagation) {
        hsh::HashSet<const Term*> kept;
        VarsCollector collect(mgr, kept);
        TermVisitor<VarsCollector> walk(&collect, true, mgr->get_visit_marks());
        walk.visit(phi, true);
        // What remains in the set are the constants the result may mention. They are protected
        // from substitution, so for x = y + 1 with x to be eliminated, y may not be replaced by x
        // - 1.
        for (const Term* v : to_elim) {
            kept.erase(v);
        }
        ToplevelPropagator propagator(mgr, nullptr, false);
        tpsubst::register_standard_substitutions(&propagator);
        for (const Term* k : kept) {
            propagator.set_protected(k);
        }
        phi = propagator(phi, -1);
    }

    EqSplitter splitter(mgr, nullptr);
    {
        TermVisitor<EqSplitter> walk(&splitter, true, mgr->get_visit_marks());
        walk.visit(phi, true);
    }
    for (const Term* lemma : splitter.get_result()) {
        phi = mgr->make_and(phi, lemma);
    }

    const Term* result;
    switch (algorithm) {
    case EXIST_ELIM_VTS: {
        VtsExistElim vts(&env, logger, phi, to_elim, bs);
        result = vts();
        break;
    }
    case EXIST_ELIM_ALLSMT_FM: {
        // Disequalities need not be kept: the lemmas in phi make a model with a false equality
        // also falsify one of its two leq atoms, and that strict inequality carries the
        // information.
        FMElim projection(mgr, logger, phi, to_elim, false, options.fm_split_equalities);
        env.assert_formula(phi);
        ExistElimCallback callback(mgr, logger, projection, bs, options.max_models);
        try {
            const int answer = env.allsat(&callback, {});
            if (answer == -2 && callback.get_count() == 0) {
                // The formula left the engine nothing to enumerate: it is
                // valid.
                result = mgr->make_true();
            } else if (answer < 0) {
                throw Exception("existential elimination: the enumeration of models ended "
                                "undecided");
            } else {
                result = callback.get_result();
            }
        } catch (const DpllSolver::interrupted&) {
            // An interruption yields the disjunction gathered so far. Each cube implies the exact
            // answer, but models not yet visited may be uncovered, so this result can be stronger
            // than the full elimination.
            result = callback.get_result();
        }
        break;
    }
    default:
        throw Exception("unknown algorithm!");
    }

    if (options.remove_redundant_constraints) {
        FormulaSimplifier simplifier(mgr, logger, bs);
        result = simplifier(result);
    }
    return result;
}

} // namespace existelim
} // namespace zent

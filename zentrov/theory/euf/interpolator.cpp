// The congruence graph of an equality proof, its colorable form and the
// debug printers.
#include "zentrov/theory/euf/interpolator.h"

#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/euf/eufsolver.h"

#include <iostream>
#include <sstream>

namespace zent {
namespace euf {

using itp::TheoryAtomClassifier;

namespace {

// Collects the subterms of the terms it walks, without looking inside
// term-level if-then-else.
class SubtermExtractor {
public:
    SubtermExtractor(TermManager* mgr, hsh::HashSet<const Term*>& out) : mgr_(mgr), out_(out) {}

    // The term is recorded on the way down, before its children. An if-then-else is recorded
    // itself, but its condition and branches are not reached through it.
    VisitAnswer visit(const Term* t, bool previsit) {
        if (!previsit) {
            return VISIT_CHILDREN;
        }
        out_.insert(t);
        return mgr_->is_term_ite(t->get_symbol(), nullptr) ? SKIP_CHILDREN : VISIT_CHILDREN;
    }

private:
    TermManager* mgr_;
    hsh::HashSet<const Term*>& out_;
};

// One walk over many roots: a term reached again is not walked again.
class SubtermWalk {
public:
    SubtermWalk(TermManager* mgr, hsh::HashSet<const Term*>& out)
        : extractor_(mgr, out), visitor_(&extractor_, true) {}
    void add(const Term* t) { visitor_.visit(t, false); }

private:
    // Declared before visitor_, which is constructed with its address.
    SubtermExtractor extractor_;
    TermVisitor<SubtermExtractor> visitor_;
};

// Frees, when the scope ends, every path of a map that is not kept.
template <class Map> class UnkeptPathReleaser {
public:
    // Both arguments are held by reference and kept is read when the scope ends. Callers can
    // therefore add paths until then, or empty the set to have all of them freed. The releaser has
    // to be declared after both.
    UnkeptPathReleaser(Map& paths, hsh::HashSet<Interpolator::EufItpPath*>& kept)
        : paths_(paths), kept_(kept) {}
    ~UnkeptPathReleaser() {
        for (const auto& entry : paths_) {
            if (kept_.find(entry.second) == kept_.end()) {
                delete entry.second;
            }
        }
    }

private:
    Map& paths_;
    hsh::HashSet<Interpolator::EufItpPath*>& kept_;
};

// The switch belongs to the shared term manager, so the earlier state is put back on leaving, also
// by an error. Nested scopes work for the same reason.
class SimplificationsOff {
public:
    explicit SimplificationsOff(TermManager* mgr)
        : mgr_(mgr), previous_(mgr->is_simplification_enabled()) {
        mgr_->enable_simplifications(false);
    }
    ~SimplificationsOff() { mgr_->enable_simplifications(previous_); }
    SimplificationsOff(const SimplificationsOff&) = delete;
    SimplificationsOff& operator=(const SimplificationsOff&) = delete;

private:
    TermManager* mgr_;
    bool previous_;
};

const DataType* type_of(const Term* t) {
    return t->get_symbol()->get_output_type();
}

} // namespace

// One path may be the argument of several congruence edges, because a shared proof node yields one
// path. The pointers are therefore collected without duplicates before any is deleted.
Interpolator::EufItpGraph::~EufItpGraph() {
    hsh::HashSet<EufItpPath*> seen;
    std::vector<EufItpPath*> owned;
    auto collect = [&](EufItpPath* p) {
        if (p && seen.insert(p).second) {
            owned.push_back(p);
        }
    };
    collect(path);
    for (const auto& entry : parents) {
        for (EufItpPath* p : entry.second) {
            collect(p);
        }
    }
    parents.clear();
    colors.clear();
    for (EufItpPath* p : owned) {
        delete p;
    }
}

Interpolator::Interpolator(TermManager* term_manager, Solver* solver)
    : term_manager_(term_manager), solver_(solver), classifier_(nullptr),
      private_solver_(new Solver(term_manager)) {
    // This solver serves recompute_proof, which reads reasons and conflicts from it as proofs, so
    // proof generation has to be on.
    private_solver_->set_deduction_level(0);
    private_solver_->set_proof_generation(true);
}

Interpolator::~Interpolator() {
    private_solver_.reset();
    clear_premise_cache();
    clear_factorization_cache();
}

int Interpolator::classify(const Term* t, bool all_symbols) const {
    return classifier_->classify(t, all_symbols);
}

bool Interpolator::is_B_term(const Term* t) const {
    return TheoryAtomClassifier::is_B_colorable(classify(t, true));
}

// Returns the atom and whether it was asserted true. A hypothesis that equates its atom with
// false, in either order, is a negated atom: p = false gives (p, false), while x = y gives (x = y,
// true). The constant false as the atom is excepted, since then the equation does not negate it.
std::pair<const Term*, bool> Interpolator::hypothesis(const EqHyp* h) const {
    const Term* f = term_manager_->make_false();
    const bool negative = (h->left == h->atom && h->right == f && h->atom != f) ||
                          (h->right == h->atom && h->left == f && h->atom != f);
    return {h->atom, !negative};
}

// Each negation removed flips the sign: not not p gives p and true, not p gives p and false.
const Term* Interpolator::strip_negations(const Term* t, bool& positive) const {
    positive = true;
    const Symbol* not_symbol = term_manager_->get_not_symbol();
    while (t->get_symbol() == not_symbol) {
        t = t->get_child(0);
        positive = !positive;
    }
    return t;
}

void Interpolator::for_each_hypothesis(EqProof* proof, const char* unknown_step,
                                       const std::function<void(const EqHyp*)>& visit) const {
    // Proofs are graphs with shared nodes, so each node is handled once. Two different nodes may
    // still carry the same atom, so visit can see an atom again.
    hsh::HashSet<const EqProof*> visited;
    std::vector<EqProof*> stack{proof};
    while (!stack.empty()) {
        EqProof* node = stack.back();
        stack.pop_back();
        if (node && !visited.insert(node).second) {
            continue;
        }
        if (auto h = dynamic_cast<EqHyp*>(node)) {
            visit(h);
        } else if (auto t = dynamic_cast<EqTrans*>(node)) {
            stack.insert(stack.end(), t->steps.begin(), t->steps.end());
        } else if (auto c = dynamic_cast<EqCongr*>(node)) {
            for (EqProof* arg : c->arguments) {
                // A null argument is a reflexive one and is left out here. A null step of a chain
                // is not filtered and ends in the error below.
                if (arg) {
                    stack.push_back(arg);
                }
            }
        } else {
            throw error(unknown_step);
        }
    }
}

// ---- The congruence graph ---------------------------------------------------

bool Interpolator::do_make_graph(const Term* p, EqProof* proof, EufItpGraph& graph,
                                 const hsh::HashSet<const Term*>* sources) {
    // Turns the proof bottom-up into paths: a hypothesis becomes one edge, a chain the joined
    // edges of its steps, a congruence one edge with its argument paths as parents. Returns false
    // when a congruence step uses a term that is not a subterm of the sources or, without sources,
    // of p and the hypotheses.
    hsh::HashMap<const EqProof*, EufItpPath*> paths;
    hsh::HashSet<EufItpPath*> used;
    // After an error, the paths already hung into the graph are in used and remain the graph's to
    // free; the others are freed here.
    UnkeptPathReleaser<hsh::HashMap<const EqProof*, EufItpPath*>> release(paths, used);
    hsh::HashSet<const Term*> ends;
    hsh::HashSet<const Term*> subterms;
    SubtermWalk walk(term_manager_, subterms);
    if (sources) {
        for (const Term* t : *sources) {
            walk.add(t);
        }
    } else if (p) {
        walk.add(p);
    }

    std::vector<EqProof*> stack{proof};
    while (!stack.empty()) {
        EqProof* node = stack.back();
        if (node && paths.find(node) != paths.end()) {
            stack.pop_back();
            continue;
        }
        if (auto h = dynamic_cast<EqHyp*>(node)) {
            stack.pop_back();
            const EufItpEdge e{h->get_left(), h->get_right()};
            paths[h] = new EufItpPath{e};
            // With sources given, the allowed terms are fixed beforehand and the hypotheses of
            // this proof add none.
            if (!sources) {
                walk.add(h->atom);
            }
            const int status = classifier_->classify_atom(h->atom);
            if (status == TheoryAtomClassifier::AB_MIXED || status == UNKNOWN) {
                throw error("AB-mixed or UNKNOWN basic edge");
            }
            // A hypothesis both sides could have is colored B.
            graph.colors[e] = TheoryAtomClassifier::is_B_colorable(status);
        } else if (auto t = dynamic_cast<EqTrans*>(node)) {
            bool pushed = false;
            for (EqProof* step : t->steps) {
                // The chain is put off until its steps have paths. A null step is pushed too, and
                // stops the work as an unrecognized step.
                if (!step || paths.find(step) == paths.end()) {
                    stack.push_back(step);
                    pushed = true;
                }
            }
            if (pushed) {
                continue;
            }
            stack.pop_back();
            auto chain = std::make_unique<EufItpPath>();
            // cur is the term reached so far; a step that does not start there was proved the
            // other way round. From a, the steps a = b and c = b give a -- b as it stands and then
            // b -- c, turned around.
            const Term* cur = t->get_left();
            for (EqProof* step : t->steps) {
                const EufItpPath& q = *paths[step];
                if (q.empty()) {
                    continue;
                }
                if (q.front().source == cur) {
                    chain->insert(chain->end(), q.begin(), q.end());
                } else {
                    for (auto it = q.rbegin(); it != q.rend(); ++it) {
                        // Later lookups in colors and parents use the turned edge, so they rely on
                        // keys that match in both directions.
                        chain->push_back(EufItpEdge{it->target, it->source});
                    }
                }
                cur = chain->back().target;
            }
            paths[t] = chain.release();
        } else if (auto c = dynamic_cast<EqCongr*>(node)) {
            bool pushed = false;
            for (EqProof* arg : c->arguments) {
                if (arg && paths.find(arg) == paths.end()) {
                    stack.push_back(arg);
                    pushed = true;
                }
            }
            if (pushed) {
                continue;
            }
            stack.pop_back();
            const EufItpEdge e{c->get_left(), c->get_right()};
            // Both ends are checked at the end, when all the hypotheses have added their subterms;
            // one that comes later may still supply them.
            ends.insert(e.source);
            ends.insert(e.target);
            // A second step over the same two terms proves nothing new.
            if (graph.parents.find(e) == graph.parents.end()) {
                PathList& list = graph.parents[e];
                for (EqProof* arg : c->arguments) {
                    EufItpPath* q = arg ? paths[arg] : nullptr;
                    // An empty path proves x = x, the same as no proof. Storing null for both
                    // spares later code, such as split_AB_mixed_path, from empty argument paths.
                    if (q && q->empty()) {
                        q = nullptr;
                    }
                    // The list has one entry per argument, null included, so that an index in it
                    // is also a child index of the two terms.
                    list.push_back(q);
                    if (q) {
                        used.insert(q);
                    }
                }
            }
            paths[c] = new EufItpPath{e};
        } else {
            throw error("Unrecognized proof step");
        }
    }

    bool suitable = true;
    for (const Term* t : ends) {
        // A term the solver introduced by itself may have no side that fits, so a proof running
        // through one is refused.
        suitable = suitable && subterms.find(t) != subterms.end();
    }
    if (suitable) {
        graph.path = paths[proof];
        used.insert(graph.path);
        return true;
    }
    graph.path = nullptr;
    graph.parents.clear();
    graph.colors.clear();
    // With used emptied, the releaser frees all the paths, and the graph, cleared above, points to
    // none of them.
    used.clear();
    return false;
}

// Proves the same equality again in the private solver, from the hypotheses of the old proof
// alone. hyps receives their atoms and p, the terms from which the new graph may take its
// subterms. The caller has to unref the result.
EqProof* Interpolator::recompute_proof(const Term* p, EqProof* proof,
                                       hsh::HashSet<const Term*>& hyps) {
    Solver& s = *private_solver_;
    // Everything told below sits behind this checkpoint, and both exits backtrack over it, so the
    // solver can serve the next call.
    s.push_checkpoint();
    try {
        for_each_hypothesis(proof, "Unrecognized proof step", [&](const EqHyp* h) {
            const auto [atom, positive] = hypothesis(h);
            s.tell_atom(atom);
            s.push_constraint(atom, positive);
            hyps.insert(atom);
        });
        if (p) {
            // p is announced without being asserted, so that its terms have nodes in the solver.
            // Its truth is no part of the equality's proof.
            if (!s.has_node(p)) {
                s.tell_atom(p);
            }
            hyps.insert(p);
        }
        const bool ok = s.check();
        explanation_scratch_.clear();
        EqProof* result;
        if (ok) {
            const Term* l = proof->get_left();
            const Term* r = proof->get_right();
            // Without conflict, the two sides must have ended in one class; otherwise there is no
            // reason to ask for.
            if (!l || !r || !s.has_node(l) || !s.has_node(r) ||
                s.get_representative(l) != s.get_representative(r)) {
                throw error("impossible to build a suitable congruence graph!");
            }
            result = s.get_congruence_reason(l, r, explanation_scratch_);
        } else {
            bool negated;
            EqProof* conflict = s.get_conflict(explanation_scratch_, negated);
            // The hypotheses may already clash by themselves, by making two different numbers
            // equal. The proof of that equality then takes the place of the one asked for.
            auto numeric = dynamic_cast<EqNumericNeq*>(conflict);
            if (!numeric) {
                if (conflict) {
                    conflict->unref();
                }
                throw error("unexpected conflict in recomputing a proof");
            }
            result = numeric->proof;
            // The inner proof needs a reference of its own before the conflict is released, or it
            // could be freed along with it.
            ++result->ref_count;
            conflict->unref();
        }
        s.backtrack(1);
        return result;
    } catch (...) {
        s.backtrack(1);
        throw;
    }
}

// Tries the given proof first and recomputes it just when some congruence step leaves the known
// terms. A second failure is an error.
void Interpolator::make_graph(const Term* p, EqProof* proof, EufItpGraph& graph) {
    if (do_make_graph(p, proof, graph, nullptr)) {
        return;
    }
    hsh::HashSet<const Term*> hyps;
    EqProof* again = recompute_proof(p, proof, hyps);
    bool ok;
    // The graph keeps terms and edges but no proof nodes, so the new proof can be released right
    // after the attempt, whichever way it ends.
    try {
        ok = do_make_graph(p, again, graph, &hyps);
    } catch (...) {
        again->unref();
        throw;
    }
    again->unref();
    if (!ok) {
        throw error("impossible to build a suitable congruence graph!");
    }
}

// ---- Coloring -----------------------------------------------------------------

bool Interpolator::are_compatible(const Term* a, const Term* b) {
    const int sa = classify(a, true);
    const int sb = classify(b, true);
    if (sa == UNKNOWN || sb == UNKNOWN) {
        throw error("UKNOWN reported by the classifier");
    }
    if (sa == TheoryAtomClassifier::AB_MIXED || sb == TheoryAtomClassifier::AB_MIXED) {
        return false;
    }
    if (TheoryAtomClassifier::is_B_colorable(sa) && TheoryAtomClassifier::is_B_colorable(sb)) {
        return true;
    }
    return TheoryAtomClassifier::is_A_colorable(sa) && TheoryAtomClassifier::is_A_colorable(sb);
}

// Cuts the path at the first source that both sides share and returns that term. For a -- c, c --
// b with c shared, left is a -- c, right is c -- b and c is returned. A half without edges is
// null. The caller owns both halves; the path must not be empty.
const Term* Interpolator::split_AB_mixed_path(const EufItpPath* path, EufItpPath*& left,
                                              EufItpPath*& right) {
    left = nullptr;
    right = nullptr;
    for (std::size_t k = 0; k < path->size(); ++k) {
        const Term* x = (*path)[k].source;
        const int status = classify(x, true);
        if (status == TheoryAtomClassifier::AB_COMMON ||
            (status == UNKNOWN && term_manager_->is_number(x->get_symbol(), nullptr))) {
            // At k = 0 the path already starts at the shared term, and left stays null.
            if (k > 0) {
                left = new EufItpPath(path->begin(), path->begin() + static_cast<long>(k));
            }
            right = new EufItpPath(path->begin() + static_cast<long>(k), path->end());
            return x;
        }
    }
    // No source qualified, so the cut falls at the end of the path: left is a copy of all of it
    // and right stays null.
    left = new EufItpPath(*path);
    return path->back().target;
}

// Builds f over args in its plain form and records the simplified form for the substitution at the
// end of get_interpolant.
const Term* Interpolator::make_term_nosimpl(const Symbol* f, const std::vector<const Term*>& args) {
    TermManager& tm = *term_manager_;
    const DataType* rational = tm.get_rational_type();
    switch (tm.get_tag(f)) {
    case SymbolTag::PLUS:
    case SymbolTag::TIMES:
    case SymbolTag::LEQ:
        // The arguments come from different cuts and may mix numeric types, for which the original
        // symbol need not fit. The rational version of the symbol takes over then.
        if (args.size() >= 2 && type_of(args[0]) != type_of(args[1])) {
            const SymbolTag::tag tag = tm.get_tag(f);
            f = tag == SymbolTag::PLUS    ? tm.get_rational_sum_symbol()
                : tag == SymbolTag::TIMES ? tm.get_rational_product_symbol()
                                          : tm.get_rational_order_symbol();
        }
        break;
    case SymbolTag::EQ:
        if (args.size() >= 2 && type_of(args[0]) != type_of(args[1]) &&
            tm.is_subtype(type_of(args[0]), rational)) {
            f = tm.make_equality_symbol(rational);
        }
        break;
    case SymbolTag::ITE:
        if (args.size() >= 3 && type_of(args[1]) != type_of(args[2]) &&
            tm.is_subtype(type_of(args[1]), rational)) {
            f = tm.make_term_ite_symbol(rational);
        }
        break;
    default:
        break;
    }
    const Term* simplified = tm.make_term(f, std::vector<const Term*>(args));
    const Term* plain;
    {
        // The plain term keeps f on top and the arguments in place, which the congruence edges to
        // it depend on. Simplification could fold it into a different term.
        SimplificationsOff off(term_manager_);
        plain = tm.make_term(f, args);
    }
    if (simplified != plain) {
        unsimplified_terms_[plain] = simplified;
    }
    return plain;
}

// Copies the graph so that every edge has one color. Edges whose ends fit one side are kept; an
// edge from an A-term to a B-term is split in two at a new term between them. The input graph is
// not changed.
bool Interpolator::make_colored(const EufItpGraph& graph, EufItpGraph& colored) {
    hsh::HashMap<const EufItpPath*, EufItpPath*> translated;
    hsh::HashSet<EufItpPath*> kept;
    UnkeptPathReleaser<hsh::HashMap<const EufItpPath*, EufItpPath*>> release(translated, kept);
    auto translation = [&translated](const EufItpPath* p) -> EufItpPath* {
        return p ? translated[p] : nullptr;
    };
    // Gives a list of new halves to an edge without one; frees them
    // otherwise.
    auto attach = [&](const EufItpEdge& e, std::vector<std::unique_ptr<EufItpPath>>& halves) {
        // The edge was given parents before, so these halves are not needed.
        if (colored.parents.find(e) != colored.parents.end()) {
            return;
        }
        PathList& list = colored.parents[e];
        for (std::unique_ptr<EufItpPath>& h : halves) {
            if (h) {
                kept.insert(h.get());
            }
            list.push_back(h.release());
        }
    };

    // Argument paths are translated before the path that uses them, since splitting an edge cuts
    // the translated arguments.
    std::vector<const EufItpPath*> stack{graph.path};
    while (!stack.empty()) {
        const EufItpPath* p = stack.back();
        if (translated.find(p) != translated.end()) {
            stack.pop_back();
            continue;
        }
        bool pushed = false;
        for (const EufItpEdge& e : *p) {
            auto it = graph.parents.find(e);
            if (it == graph.parents.end()) {
                continue;
            }
            for (const EufItpPath* a : it->second) {
                if (a && translated.find(a) == translated.end()) {
                    stack.push_back(a);
                    pushed = true;
                }
            }
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        auto q = std::make_unique<EufItpPath>();
        for (const EufItpEdge& e : *p) {
            auto it = graph.parents.find(e);
            if (it == graph.parents.end()) {
                // An edge without parents is a hypothesis and keeps the color it got from its
                // atom.
                q->push_back(e);
                auto c = graph.colors.find(e);
                colored.colors[e] = c != graph.colors.end() && c->second;
            } else if (are_compatible(e.source, e.target)) {
                q->push_back(e);
                if (colored.parents.find(e) == colored.parents.end()) {
                    PathList& list = colored.parents[e];
                    for (const EufItpPath* a : it->second) {
                        EufItpPath* h = translation(a);
                        list.push_back(h);
                        if (h) {
                            kept.insert(h);
                        }
                    }
                }
                // The ends are compatible, so if they are not both B-colorable they are both
                // A-colorable.
                colored.colors[e] = is_B_term(e.source) && is_B_term(e.target);
            } else {
                // Through f(c1..cn), with ci common where the argument path
                // has a common term: each half joins terms of one side.
                const PathList& args = it->second;
                std::vector<const Term*> middle;
                std::vector<std::unique_ptr<EufItpPath>> lefts;
                std::vector<std::unique_ptr<EufItpPath>> rights;
                for (std::size_t i = 0; i < args.size(); ++i) {
                    const Term* si = e.source->get_child(i);
                    // Equal arguments need no cut: the argument goes into the new term as it is,
                    // and both halves get a null entry to keep the positions.
                    if (!args[i]) {
                        middle.push_back(si);
                        lefts.emplace_back();
                        rights.emplace_back();
                        continue;
                    }
                    // The halves are copies. The translated path itself is freed at the end unless
                    // another edge took it as an argument.
                    const EufItpPath* a = translation(args[i]);
                    EufItpPath* l;
                    EufItpPath* r;
                    middle.push_back(split_AB_mixed_path(a, l, r));
                    // The path may run from the target's argument to the source's. For b -- c, c
                    // -- a with a the source's argument, the second half is the one that belongs
                    // to e1.
                    if (a->front().source != si) {
                        std::swap(l, r);
                    }
                    lefts.emplace_back(l);
                    rights.emplace_back(r);
                }
                // For f(a) -- f(b) with c between a and b this is f(c), and the edge becomes f(a)
                // -- f(c), f(c) -- f(b).
                const Term* mid = make_term_nosimpl(e.source->get_symbol(), middle);
                const EufItpEdge e1{e.source, mid};
                const EufItpEdge e2{mid, e.target};
                attach(e1, lefts);
                attach(e2, rights);
                q->push_back(e1);
                q->push_back(e2);
                // Each half takes the color of its original end, as the new term is meant to be
                // shared by both sides.
                colored.colors[e1] = is_B_term(e.source);
                colored.colors[e2] = is_B_term(e.target);
            }
        }
        translated[p] = q.release();
    }
    colored.path = translated[graph.path];
    // The top path is no argument of an edge, so it has to be marked as kept by itself; the graph
    // frees it later.
    kept.insert(colored.path);
    return true;
}

// ---- Debug printers -------------------------------------------------------------

void Interpolator::dump_edge(const EufItpEdge& e, std::ostream& out) const {
    out << "(" << term_manager_->to_shallow_str_literal(e.source) << " -- "
        << term_manager_->to_shallow_str_literal(e.target) << ")";
}

// A null path prints like an empty one, as "[ ]", so equal arguments show up that way in the
// parents.
void Interpolator::dump_path(const EufItpPath* p, std::ostream& out) const {
    out << "[ ";
    if (p) {
        for (const EufItpEdge& e : *p) {
            dump_edge(e, out);
            out << " ";
        }
    }
    out << "]";
}

void Interpolator::dump_graph(const EufItpGraph& g, std::ostream& out) const {
    out << "BEGIN GRAPH\n";
    dump_path(g.path, out);
    out << "\nPARENTS\n";
    for (const auto& entry : g.parents) {
        dump_edge(entry.first, out);
        out << " := {\n";
        for (const EufItpPath* p : entry.second) {
            out << "    ";
            dump_path(p, out);
            out << "\n";
        }
        out << "  }\n";
    }
    out << "EDGE COLORS\n";
    for (const auto& entry : g.colors) {
        dump_edge(entry.first, out);
        out << " " << (entry.second ? "B" : "A") << "\n";
    }
    out << "END GRAPH" << std::endl;
}

std::string Interpolator::edge_to_str(const EufItpEdge& e) const {
    std::ostringstream out;
    dump_edge(e, out);
    return out.str();
}

std::string Interpolator::path_to_str(const EufItpPath* p) const {
    std::ostringstream out;
    dump_path(p, out);
    return out.str();
}

std::string Interpolator::graph_to_str(const EufItpGraph& g) const {
    std::ostringstream out;
    dump_graph(g, out);
    return out.str();
}

std::string path_to_str_wrap(const Interpolator& interpolator,
                             const Interpolator::EufItpPath* path) {
    return interpolator.path_to_str(path);
}

// Prints one node per line, indented by one space per level. A shared node is printed again at
// each place of use, so the text can be much longer than the proof.
void Interpolator::do_dump_proof(const EqProof* proof, int depth) const {
    std::ostream& out = std::cout;
    out << std::string(static_cast<std::size_t>(depth), ' ');
    // Null stands for a reflexive step, the same convention as in the arguments of a congruence.
    if (!proof) {
        out << "(REFL)";
        return;
    }
    auto sides = [&](const char* name) {
        out << "(" << name << ": <" << term_manager_->to_shallow_str_literal(proof->get_left())
            << " : " << term_manager_->to_shallow_str_literal(proof->get_right()) << ">";
    };
    if (dynamic_cast<const EqHyp*>(proof)) {
        out << "(EQHYP: (= " << term_manager_->to_shallow_str_literal(proof->get_left()) << " "
            << term_manager_->to_shallow_str_literal(proof->get_right()) << "))";
    } else if (auto t = dynamic_cast<const EqTrans*>(proof)) {
        sides("EQTRANS");
        for (const EqProof* step : t->steps) {
            out << "\n";
            do_dump_proof(step, depth + 1);
        }
        out << ")";
    } else if (auto c = dynamic_cast<const EqCongr*>(proof)) {
        sides("EQCONGR");
        for (const EqProof* arg : c->arguments) {
            out << "\n";
            do_dump_proof(arg, depth + 1);
        }
        out << ")";
    } else if (auto n = dynamic_cast<const EqNeq*>(proof)) {
        sides("EQNEQ");
        out << "\n";
        do_dump_proof(n->proof, depth + 1);
        out << ")";
    } else if (auto n = dynamic_cast<const EqNumericNeq*>(proof)) {
        sides("EQNUMNEQ");
        out << "\n";
        do_dump_proof(n->proof, depth + 1);
        out << ")";
    } else {
        out << "(UNKNOWN: " << static_cast<const void*>(proof) << ")";
    }
    out.flush();
}

void Interpolator::dump_proof(const EqProof* proof) const {
    do_dump_proof(proof, 0);
    std::cout << std::endl;
}

} // namespace euf
} // namespace zent

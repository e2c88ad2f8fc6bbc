/*
 * Rewrites Boolean terms by translating them into an and-inverter graph and reading the result
 * back as terms. Both directions walk depth first with an explicit stack instead of recursion, so
 * deep terms do not exhaust the call stack, and a cache per call makes shared nodes cost one
 * translation. The two variable maps outlive the calls and tie graph inputs to the terms they
 * stand for; term2aig fills them through aig_var, and aig2term depends on them to get those terms
 * back.
 */
#include "zentrov/simplify/termaig.h"

#include <vector>

namespace zent {

TermAigSimplifier::TermAigSimplifier(TermManager* mgr, AigManager* aig)
    : mgr_(mgr), aig_(aig), next_var_(1), owns_aig_(aig == nullptr) {
    if (owns_aig_) {
        aig_ = new AigManager();
    }
}

TermAigSimplifier::~TermAigSimplifier() {
    if (owns_aig_) {
        delete aig_;
    }
}

// Both maps are extended together, so each number leads back to exactly one term. A term seen
// again gets its old number, which lets edges from separate term2aig calls be combined.
TermAigSimplifier::edge TermAigSimplifier::aig_var(const Term* t) {
    auto found = term2var_.find(t);
    if (found != term2var_.end()) {
        return aig_->aig_var(found->second);
    }
    int v = next_var_++;
    term2var_[t] = v;
    var2term_[v] = t;
    return aig_->aig_var(v);
}

const Term* TermAigSimplifier::aig_term(int var) const {
    return var2term_.find(var)->second;
}

TermAigSimplifier::edge TermAigSimplifier::term2aig(const Term* root) {
    hsh::HashMap<const Term*, edge> cache;
    // Seeding the constants keeps them from falling into the default case and becoming input
    // variables.
    cache[mgr_->make_true()] = aig_->aig_true();
    cache[mgr_->make_false()] = aig_->aig_false();
    std::vector<const Term*> stack{root};
    while (!stack.empty()) {
        const Term* t = stack.back();
        // A term shared by several parents can be on the stack more than once; later copies are
        // dropped here.
        if (cache.find(t) != cache.end()) {
            stack.pop_back();
            continue;
        }
        SymbolTag::tag tag = mgr_->get_tag(t->get_symbol());
        bool connective = tag == SymbolTag::AND || tag == SymbolTag::OR || tag == SymbolTag::NOT ||
                          tag == SymbolTag::IFF;
        // There is room for two children, so and, or and iff must be binary; not fills only e[0].
        edge e[2] = {0, 0};
        if (connective) {
            bool missing = false;
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                auto found = cache.find(t->get_child(i));
                if (found == cache.end()) {
                    stack.push_back(t->get_child(i));
                    missing = true;
                } else {
                    e[i] = found->second;
                }
            }
            // The term stays on the stack below its missing children and is looked at again once
            // they are cached.
            if (missing) {
                continue;
            }
        }
        edge result;
        switch (tag) {
        case SymbolTag::AND:
            result = aig_->aig_and(e[0], e[1]);
            break;
        case SymbolTag::OR:
            // The graph has only and nodes and inverted edges, so or(a, b) is stored as
            // not(and(not a, not b)).
            result = AigManager::aig_not(
                aig_->aig_and(AigManager::aig_not(e[0]), AigManager::aig_not(e[1])));
            break;
        case SymbolTag::NOT:
            result = AigManager::aig_not(e[0]);
            break;
        case SymbolTag::IFF: {
            // True when both sides hold or neither does. For a true and b false, both and neither
            // are false, the outer and is true, and its inversion gives false.
            edge both = aig_->aig_and(e[0], e[1]);
            edge neither = aig_->aig_and(AigManager::aig_not(e[0]), AigManager::aig_not(e[1]));
            result = AigManager::aig_not(
                aig_->aig_and(AigManager::aig_not(both), AigManager::aig_not(neither)));
            break;
        }
        default:
            // Other terms are opaque: Boolean structure beneath them is not translated.
            result = aig_var(t);
            break;
        }
        stack.pop_back();
        cache[t] = result;
    }
    return cache.find(root)->second;
}

// Only and, or and not are rebuilt, so an iff comes back spelled out in those. Every variable
// below root must have been given out by this simplifier's aig_var, or it has no term to return
// to.
const Term* TermAigSimplifier::aig2term(edge root) {
    hsh::HashMap<edge, const Term*> cache;
    // The constants have no entry in var2term_, so they must be found here before the variable
    // case is reached.
    cache[aig_->aig_true()] = mgr_->make_true();
    cache[aig_->aig_false()] = mgr_->make_false();
    const Symbol* and_symbol = mgr_->get_and_symbol();
    const Symbol* not_symbol = mgr_->get_not_symbol();
    std::vector<edge> stack{root};
    while (!stack.empty()) {
        edge e = stack.back();
        if (cache.find(e) != cache.end()) {
            stack.pop_back();
            continue;
        }
        const Term* result;
        if (AigManager::aig_sign(e)) {
            // An inverted edge waits for its plain counterpart, so the negation is put on a
            // finished term.
            edge p = AigManager::aig_not(e);
            auto found = cache.find(p);
            if (found == cache.end()) {
                stack.push_back(p);
                continue;
            }
            const Term* u = found->second;
            // not(and(not a, not b)) comes back as or(a, b).
            if (u->get_symbol() == and_symbol && u->get_child(0)->get_symbol() == not_symbol &&
                u->get_child(1)->get_symbol() == not_symbol) {
                result =
                    mgr_->make_or(u->get_child(0)->get_child(0), u->get_child(1)->get_child(0));
            } else {
                result = mgr_->make_not(u);
            }
        } else if (AigManager::aig_is_and(e)) {
            edge c1 = AigManager::aig_first(e);
            edge c2 = AigManager::aig_second(e);
            auto f1 = cache.find(c1);
            auto f2 = cache.find(c2);
            bool pushed = false;
            if (f1 == cache.end()) {
                stack.push_back(c1);
                pushed = true;
            }
            if (f2 == cache.end()) {
                stack.push_back(c2);
                pushed = true;
            }
            if (pushed) {
                continue;
            }
            result = mgr_->make_and(f1->second, f2->second);
        } else {
            result = aig_term(AigManager::aig_var_number(e));
        }
        stack.pop_back();
        cache[e] = result;
    }
    return cache.find(root)->second;
}

std::string TermAigSimplifier::aig2str(edge e) const {
    std::string out = aig_->aig2str(e);
    out += "\n";
    // Lists every variable given out so far, including those that e does not use.
    for (const auto& entry : var2term_) {
        out += std::to_string(entry.first);
        out += " --> ";
        out += entry.second->to_shallow_str();
        out += "\n";
    }
    return out;
}

} // namespace zent

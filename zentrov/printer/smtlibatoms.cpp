// Atoms with shared subterms, lists of terms and the assertions of an API
// trace.
#include "zentrov/printer/smtlibprinter.h"

#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/sortimpl.h"
#include "zentrov/utils/varsetter.h"

#include <ostream>

namespace zent {

namespace {

// Counts, for every distinct term, the argument positions it occupies.
class OutdegreeCallback {
public:
    explicit OutdegreeCallback(hsh::HashMap<const Term*, unsigned>& counts) : counts(counts) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        if (previsit) {
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                ++counts[t->get_child(i)];
            }
        }
        return VISIT_CHILDREN;
    }

    hsh::HashMap<const Term*, unsigned>& counts;
};

bool print_atom_lt(const Term* a, const Term* b) {
    return a->get_id() < b->get_id();
}

} // namespace

void SmtLibTermPrinter::print_atom(std::ostream& out, const Term* term) {
    hsh::HashMap<const Term*, unsigned> counts;
    OutdegreeCallback callback(counts);
    TermVisitor<OutdegreeCallback> visitor(&callback, true);
    visitor.visit(term, true);

    std::vector<const Term*> shared;
    for (const auto& entry : counts) {
        if (entry.second > 1 && entry.first->get_arity() > 0) {
            shared.push_back(entry.first);
        }
    }
    // A subterm's id is below its parents', so inner bindings come first.
    zent::sort(shared, print_atom_lt);

    // Single-term mode in both versions: an atom has no document to close.
    VarSetter<bool> single(single_term, true, false);
    open_lets = 0;
    TextCache cache;
    std::string label;
    for (const Term* s : shared) {
        get_define_label(s, label);
        cache[s] = label;
        print_define_start(out, label, s);
        do_print_atom(s, out, cache);
        print_define_end(out, s);
    }
    do_print_atom(term, out, cache);
    print_end(out);
}

void SmtLibTermPrinter::do_print_atom(const Term* t, std::ostream& out, TextCache& cache) {
    // An explicit stack: atoms may be nested far deeper than the call stack
    // allows.
    struct Frame {
        const Term* term;
        std::uint64_t next;
    };
    std::vector<Frame> stack;
    auto open = [&](const Term* u) {
        if (u->get_arity() > 0) {
            out << "(";
        }
        out << to_smtlib(u->get_symbol());
        stack.push_back({u, 0});
    };
    open(t);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.term->get_arity()) {
            if (top.term->get_arity() > 0) {
                out << ")";
            }
            stack.pop_back();
            continue;
        }
        const Term* arg = top.term->get_child(top.next++);
        out << " ";
        auto found = cache.find(arg);
        if (found != cache.end()) {
            out << found->second;
        } else {
            open(arg);
        }
    }
}

void SmtLib2TermPrinter::print_terms(std::ostream& out, const std::vector<const Term*>& terms) {
    print_preamble(out, terms);
    TextCache cache;
    std::string label;
    for (const Term* t : terms) {
        std::string text = do_print_term(out, t, cache);
        get_define_label(t, label);
        // A constant without a label stands for itself: there is nothing
        // to define.
        if (!label.empty() && label != text) {
            print_define_start(out, label, t);
            out << text;
            print_define_end(out, t);
            cache[t] = label;
        }
    }
    print_formula_term(out, "true", term_manager->make_true());
    print_define_section_end(out);
    print_end(out);
}

void SmtLib2TermPrinter::apitracer_print_term(std::ostream& out, const Term* term,
                                              const std::string& annotation) {
    VarSetter<bool> single(single_term, true, false);
    VarSetter<bool> trace(trace_mode, true, false);
    VarSetter<std::string> annotated(this->annotation, annotation, std::string());
    if (!use_defines) {
        trace_cache.clear();
    }
    open_lets = 0;
    print_define_section_start(out);
    std::string text = do_print_term(out, term, trace_cache);
    print_formula_term(out, text, term);
    print_end(out);
}

} // namespace zent

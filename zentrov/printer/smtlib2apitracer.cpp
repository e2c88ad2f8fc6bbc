/*
 * Writes traced calls to a stream as SMT-LIB 2 commands. An assertion first walks its formula for
 * symbols and sorts not declared yet, declares them through the same methods that serve explicit
 * declarations, and only then writes the formula. With global declarations the formula is split
 * into numbered definitions, to which later assertions, checks and value queries refer by name.
 * Otherwise the printer writes terms in place, and two stacks with null markers mirror the open
 * scopes, so that a pop can forget what was declared inside. The interpolation group set last
 * holds for later assertions until it is changed or the assertions are reset.
 */
#include "zentrov/printer/smtlib2apitracer.h"

#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/rusage.h"
#include "zentrov/utils/sortimpl.h"
#include "zentrov/utils/strutils.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace zent {

namespace {

bool is_tracing_option(const std::string& key) {
    static const char prefix[] = "debug.api_call_trace";
    // A prefix match, so longer keys that begin with this text are held back too. The minus one
    // keeps the array's terminating zero out of the comparison, and a key shorter than the prefix
    // never matches.
    return key.compare(0, sizeof(prefix) - 1, prefix) == 0;
}

// The print overloads below turn their value into text and end here, so the filter applies to
// every value type. Key a.b with value 3 gives (set-option :config "a.b=3").
void print_config_entry(std::ostream& out, const std::string& key, const std::string& value) {
    if (!is_tracing_option(key)) {
        out << "(set-option :config \"" << key << "=" << value << "\")\n";
    }
}

template <class T> std::string text_of(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Drops the entries of stack from the marker at index `marker` up, and
// their members of `declared`; inner markers may lie above it.
template <class T, class Set>
void unwind_scope(std::vector<const T*>& stack, Set& declared, std::size_t marker) {
    // An entry is pushed only when its insertion into the set succeeded, so it is on the stack
    // once, and erasing it here can't withdraw a declaration that belongs to an outer scope.
    for (std::size_t i = marker + 1; i < stack.size(); ++i) {
        if (stack[i]) {
            declared.erase(stack[i]);
        }
    }
    // Cuts off the marker as well, so that a scope and its entries disappear together.
    stack.resize(marker);
}

// Closes the innermost scope. With no scope open the stack is left as it
// is: what was declared before any push stays declared.
template <class T, class Set> void pop_scope(std::vector<const T*>& stack, Set& declared) {
    // Searching from the top finds the innermost marker. The distance to rend is the forward index
    // plus one: in [A, null, B] it is 2, so the marker has index 1 and unwinding leaves [A].
    auto marker = std::find(stack.rbegin(), stack.rend(), nullptr);
    if (marker != stack.rend()) {
        unwind_scope(stack, declared, static_cast<std::size_t>(stack.rend() - marker) - 1);
    }
}

// Closes every scope, keeping what was declared before the first push.
template <class T, class Set> void pop_all_scopes(std::vector<const T*>& stack, Set& declared) {
    // Searching from the bottom finds the outermost marker: in [A, null, B, null, C] it is index
    // 1, so B and C are forgotten and [A] stays.
    auto marker = std::find(stack.begin(), stack.end(), nullptr);
    if (marker != stack.end()) {
        unwind_scope(stack, declared, static_cast<std::size_t>(marker - stack.begin()));
    }
}

// Collects what a term uses that is not declared. Terms in `covered` (none
// when it is null) are skipped with all they contain; every term walked
// otherwise is appended to `walked` when that is not null.
class DeclarationCallback {
public:
    DeclarationCallback(TermManager* term_manager, const TermPrinter::SymbolSet& declared_symbols,
                        const TermPrinter::TypeSet& declared_types, TermPrinter::SymbolSet& symbols,
                        TermPrinter::TypeSet& types, const hsh::HashSet<const Term*>* covered,
                        std::vector<const Term*>* walked)
        : term_manager(term_manager), declared_symbols(declared_symbols),
          declared_types(declared_types), symbols(symbols), types(types), covered(covered),
          walked(walked) {}

    // All work is done on the visit before the children; the one after them changes nothing.
    VisitAnswer visit(const Term* t, bool previsit) {
        if (!previsit) {
            return VISIT_CHILDREN;
        }
        // An earlier walk that reached this term also reached everything below it, so skipping the
        // children misses no declaration and the walk costs only as much as the new terms.
        if (covered && covered->find(t) != covered->end()) {
            return SKIP_CHILDREN;
        }
        if (walked) {
            walked->push_back(t);
        }
        const Symbol* s = t->get_symbol();
        if (!term_manager->is_interpreted(s) && declared_symbols.count(s) == 0) {
            symbols.insert(s);
        }
        // Only the output type is examined; the children bring in their own when the walk reaches
        // them.
        const DataType* type = s->get_output_type();
        if (type->is_simple() && term_manager->get_simple_type(type->get_name(), true) == type &&
            declared_types.count(type) == 0) {
            types.insert(type);
        }
        return VISIT_CHILDREN;
    }

    TermManager* term_manager;
    const TermPrinter::SymbolSet& declared_symbols;
    const TermPrinter::TypeSet& declared_types;
    TermPrinter::SymbolSet& symbols;
    TermPrinter::TypeSet& types;
    const hsh::HashSet<const Term*>* covered;
    std::vector<const Term*>* walked;
};

// Orders by id and not by address, so the order of the definitions does not depend on where terms
// lie in memory.
bool print_lt(const std::pair<const Term*, std::string>& a,
              const std::pair<const Term*, std::string>& b) {
    return a.first->get_id() < b.first->get_id();
}

} // namespace

void SmtLib2ApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                                 bool value) const {
    print_config_entry(out, key, value ? "true" : "false");
}

void SmtLib2ApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                                 int value) const {
    print_config_entry(out, key, std::to_string(value));
}

void SmtLib2ApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                                 unsigned int value) const {
    print_config_entry(out, key, std::to_string(value));
}

void SmtLib2ApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                                 double value) const {
    print_config_entry(out, key, text_of(value));
}

void SmtLib2ApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                                 const std::string& value) const {
    print_config_entry(out, key, str::replace('"', "\\\"", value));
}

// The printer keeps a pointer to printer_settings, which the class declares before it and which is
// therefore built first; the two members must stay in that order. With a null config the printer
// gets a null pointer, not the default record. Group -1 means that assertions carry no group.
SmtLib2ApiTracer::SmtLib2ApiTracer(const Configuration* config, TermManager* term_manager,
                                   std::ostream& out, bool global_decls, bool dump_config)
    : term_manager(term_manager), out(out),
      printer_settings(config ? config->printer : Configuration::Printer()),
      printer(term_manager, config ? &printer_settings : nullptr, "", "", global_decls, nullptr),
      current_group(-1), global_decls(global_decls) {
    out << ";; Zentrov API call trace\n";
    std::time_t now = std::time(nullptr);
    std::tm local = get_local_time(&now);
    char date[255];
    std::size_t length = std::strftime(date, sizeof(date), "%c", &local);
    // strftime returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified, so the line is left out.
    if (length > 0) {
        out << ";; generated on " << std::string(date, length) << "\n";
    }
    // Has to come before the first declaration, because it decides whether declarations outlive a
    // pop.
    if (global_decls) {
        out << "(set-option :global-decls true)\n";
    }
    if (dump_config && config) {
        do_print_config(*config);
    }
    out.flush();
}

SmtLib2ApiTracer::~SmtLib2ApiTracer() = default;

void SmtLib2ApiTracer::do_print_config(const Configuration& config) {
    ConfigurationSetter setter;
    setter.dump(config, out, TraceConfigPrinter());
    out << "\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_type_declaration(const DataType* type) {
    // The insertion tells whether the type is new, so a repeated declaration writes nothing. In
    // scoped mode the stack entry lets the matching pop erase it from the set, after which a later
    // use declares it again.
    if (declared_types.insert(type).second) {
        printer.print_type_declaration(out, type);
        if (!global_decls) {
            type_stack.push_back(type);
        }
    }
    out.flush();
}

void SmtLib2ApiTracer::trace_symbol_declaration(const Symbol* symbol) {
    // Same scheme as for types: the set prevents duplicates, the stack remembers the scope.
    if (declared_symbols.insert(symbol).second) {
        printer.print_symbol_declaration(out, symbol);
        if (!global_decls) {
            symbol_stack.push_back(symbol);
        }
    }
    out.flush();
}

void SmtLib2ApiTracer::trace_push_backtrack_point() {
    out << "(push 1)\n";
    out.flush();
    if (!global_decls) {
        // Both stacks get a marker even if the scope stays empty. That keeps the markers paired,
        // so that one pop closes the same scope in both.
        type_stack.push_back(nullptr);
        symbol_stack.push_back(nullptr);
    }
}

void SmtLib2ApiTracer::trace_pop_backtrack_point() {
    out << "(pop 1)\n";
    out.flush();
    if (!global_decls) {
        pop_scope(symbol_stack, declared_symbols);
        pop_scope(type_stack, declared_types);
    }
}

void SmtLib2ApiTracer::find_symbols_and_types_to_declare(const Term* term,
                                                         TermPrinter::SymbolSet& symbols,
                                                         TermPrinter::TypeSet& types) {
    symbols.clear();
    types.clear();
    // Emptied in scoped mode as well, where the callback gets a null list and the vector stays
    // empty.
    walked_terms.clear();
    // Covered terms are consulted only with global declarations. With scopes a pop can withdraw a
    // declaration, so a term walked before may need its symbols declared again.
    DeclarationCallback callback(term_manager, declared_symbols, declared_types, symbols, types,
                                 global_decls ? &covered_terms : nullptr,
                                 global_decls ? &walked_terms : nullptr);
    TermVisitor<DeclarationCallback> visitor(&callback, true, &visit_marks);
    visitor.visit(term, true);
}

void SmtLib2ApiTracer::trace_assert_formula(const Term* formula) {
    find_symbols_and_types_to_declare(formula, symbols_to_declare, types_to_declare);
    // Types go first, since a symbol's declaration names its sorts and SMT-LIB has no forward
    // references.
    for (const DataType* type : types_to_declare) {
        trace_type_declaration(type);
    }
    for (const Symbol* symbol : symbols_to_declare) {
        trace_symbol_declaration(symbol);
    }
    // Global declarations stay: what these terms use is declared for good.
    for (const Term* t : walked_terms) {
        // Recorded only after the declarations above are written, as a covered term promises that
        // nothing below it is left to declare. In scoped mode the list is empty.
        covered_terms.insert(t);
    }
    walked_terms.clear();
    if (!global_decls) {
        std::string annotation;
        if (current_group >= 0) {
            annotation = ":interpolation-group .g" + std::to_string(current_group);
        }
        printer.apitracer_print_term(out, formula, annotation);
    } else {
        do_print_formula(formula);
        // The formula's name is defined by now, so the assertion just refers to it: id 12 in group
        // 3 gives (assert (! .12 :interpolation-group .g3)).
        if (current_group < 0) {
            out << "(assert ." << formula->get_id() << ")\n";
        } else {
            out << "(assert (! ." << formula->get_id() << " :interpolation-group .g"
                << current_group << "))\n";
        }
    }
    out.flush();
}

// Defines arguments before the terms that use them, with an explicit stack so that deep terms
// don't exhaust the call stack. A term stays on the stack until its arguments are defined and is
// then looked at again. A term reached through several parents may be stacked more than once; the
// test at the top of the loop drops the extra copies.
void SmtLib2ApiTracer::do_print_formula(const Term* term) {
    pending_definitions.clear();
    work_stack.clear();
    work_stack.push_back(term);
    while (!work_stack.empty()) {
        const Term* u = work_stack.back();
        if (defined_terms.find(u) != defined_terms.end()) {
            work_stack.pop_back();
            continue;
        }
        bool waiting = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            const Term* arg = u->get_child(i);
            if (defined_terms.find(arg) == defined_terms.end()) {
                work_stack.push_back(arg);
                waiting = true;
            }
        }
        if (waiting) {
            continue;
        }
        work_stack.pop_back();
        defined_terms.insert(u);
        const Symbol* s = u->get_symbol();
        // The stream is reused for each definition: str drops the old text, clear resets the state
        // flags.
        definition.str(std::string());
        definition.clear();
        // A sum with id 9 over integer terms 4 and 7 becomes (define-fun .9 () Int (+ .4 .7)). A
        // term without arguments is written bare, because SMT-LIB allows no parentheses around a
        // constant.
        definition << "(define-fun ." << u->get_id() << " () "
                   << printer.to_smtlib(s->get_output_type()) << " ";
        if (u->get_arity() == 0) {
            definition << printer.to_smtlib(s);
        } else {
            definition << "(" << printer.to_smtlib(s);
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                definition << " ." << u->get_child(i)->get_id();
            }
            definition << ")";
        }
        definition << ")\n";
        pending_definitions.emplace_back(u, definition.str());
    }
    // A subterm's id is below its parents', so in id order each definition still follows the ones
    // it uses.
    zent::sort(pending_definitions, print_lt);
    for (const auto& entry : pending_definitions) {
        out << entry.second;
    }
    pending_definitions.clear();
}

// With global declarations only the name is written, so the caller must have run do_print_formula
// on the term first.
void SmtLib2ApiTracer::print_reference(const Term* term) {
    if (global_decls) {
        out << "." << term->get_id();
    } else {
        printer.print_term(out, term, false);
    }
}

void SmtLib2ApiTracer::trace_check() {
    out << "(check-sat)\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_check_allsat(const std::vector<const Term*>& important) {
    // The definitions must be out before the command begins, since a define-fun can't stand inside
    // another command.
    if (global_decls) {
        for (const Term* t : important) {
            do_print_formula(t);
        }
    }
    out << "(check-allsat (";
    for (const Term* t : important) {
        print_reference(t);
        out << " ";
    }
    out << "))\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_check_with_assumptions(const std::vector<Assumption>& assumptions) {
    if (global_decls) {
        for (const Assumption& a : assumptions) {
            do_print_formula(a.first);
        }
    }
    out << "(check-sat-assumptions (";
    for (const Assumption& a : assumptions) {
        // A set flag means that the term is assumed false, hence the negation around the
        // reference.
        if (a.second) {
            out << "(not ";
        }
        print_reference(a.first);
        if (a.second) {
            out << ")";
        }
        out << " ";
    }
    out << "))\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_reset_assertions() {
    if (!global_decls) {
        pop_all_scopes(symbol_stack, declared_symbols);
        pop_all_scopes(type_stack, declared_types);
    }
    // Assertions after the reset carry no group until one is set again.
    current_group = -1;
    out << "(reset-assertions)\n";
    out.flush();
}

// Writes nothing: a group shows up in the script only through the assertions that carry its name.
void SmtLib2ApiTracer::trace_new_interpolation_group() {}

void SmtLib2ApiTracer::trace_set_interpolation_group(int group) {
    current_group = group;
}

// Uses the names that the assertions were annotated with: groups 1 and 3 give (get-interpolant
// (.g1 .g3)).
void SmtLib2ApiTracer::trace_get_interpolant(const std::vector<int>& groups_of_a) {
    out << "(get-interpolant (";
    for (std::size_t i = 0; i < groups_of_a.size(); ++i) {
        out << (i ? " " : "") << ".g" << groups_of_a[i];
    }
    out << "))\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_get_unsat_core() {
    out << "(get-unsat-core)\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_get_unsat_assumptions() {
    out << "(get-unsat-assumptions)\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_get_model() {
    out << "(get-model)\n";
    out.flush();
}

void SmtLib2ApiTracer::trace_get_model_value(const Term* term) {
    if (global_decls) {
        do_print_formula(term);
    }
    out << "(get-value (";
    print_reference(term);
    out << "))\n";
    out.flush();
}

} // namespace zent

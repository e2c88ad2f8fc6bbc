/*
 * Reads one SMT-LIB 1.2 benchmark into a single boolean term. parse() opens a scanner on the
 * stream and runs the grammar with this object as the receiver of its callbacks: the handle_
 * methods collect logic, status, sorts, formula and assumptions in members, while the make_
 * methods resolve sort names and pass term building on to term_parser. Sort names are looked up in
 * one table, so a sort has to be registered before a declaration mentions it. Errors detected here
 * go through raise_error(), which adds the line number while a scanner is open.
 */
#include "zentrov/parser/smtlib1parser.h"

#include "zentrov/terms/scriptnames.h"

#include "zentrov/parser/smtlibscanners.h"

#include <istream>
#include <new>
#include <sstream>

namespace zent {

SmtLib1Parser::SmtLib1Parser(TermManager* mgr)
    : mgr(mgr), term_parser(new SmtLibTermParser(mgr, true)), formula(nullptr),
      status(STATUS_UNKNOWN), scanner(nullptr) {
    // The initializers leave the sort table empty; this call is what makes Int, Real, Array and U
    // known.
    reset();
}

SmtLib1Parser::~SmtLib1Parser() = default;

void SmtLib1Parser::reset() {
    formula = nullptr;
    assumptions.clear();
    logic.clear();
    status = STATUS_UNKNOWN;
    sorts.clear();
    sorts["Int"] = mgr->get_integer_type();
    sorts["Real"] = mgr->get_rational_type();
    // Array written without widths maps Int to Int unless handle_logic replaces the entry.
    sorts["Array"] = mgr->get_array_type(mgr->get_integer_type(), mgr->get_integer_type());
    sorts["U"] = mgr->get_simple_type("U", false);
}

namespace {

// The scanner of one benchmark, for the lifetime of the read.
class BenchmarkScanner {
public:
    BenchmarkScanner(void*& slot, std::istream& in) : slot(slot) {
        void* scanner = nullptr;
        // A failed init throws before slot is written, and the destructor of a half-built object
        // does not run, so the reader's scanner pointer keeps its former value.
        if (zent_smtlib1_parser_lex_init(&scanner) != 0) {
            throw std::bad_alloc();
        }
        zent_smtlib1_parser_set_extra(&in, scanner);
        slot = scanner;
    }
    ~BenchmarkScanner() {
        zent_smtlib1_parser_lex_destroy(slot);
        // Null tells raise_error that no scanner is open, so it will not ask a destroyed one for
        // its line.
        slot = nullptr;
    }
    BenchmarkScanner(const BenchmarkScanner&) = delete;
    BenchmarkScanner& operator=(const BenchmarkScanner&) = delete;

private:
    void*& slot;
};

} // namespace

// With formula f and assumptions a and b the result is and(and(f, a), b). Without a formula the
// chain starts from true, so assumptions alone still give a valid term.
const Term* SmtLib1Parser::parse(std::istream& in) {
    reset();
    {
        // The inner block limits the scanner to the read: it is destroyed before the conjunction
        // is built, and also when a callback throws.
        BenchmarkScanner open(scanner, in);
        zent_smtlib1_parser_parse(scanner, this);
    }
    const Term* result = formula ? formula : mgr->make_true();
    for (const Term* a : assumptions) {
        result = mgr->make_and(result, a);
    }
    return result;
}

std::string SmtLib1Parser::get_logic() const {
    return logic;
}

int SmtLib1Parser::get_status() const {
    return status;
}

void SmtLib1Parser::raise_error(const std::string& message) const {
    std::ostringstream text;
    text << message;
    if (scanner) {
        text << " (line: " << zent_smtlib1_parser_get_lineno(scanner) << ")";
    }
    throw ParserInterface::error(text.str());
}

void SmtLib1Parser::handle_error(const std::string& message) {
    raise_error(message);
}

void SmtLib1Parser::handle_attribute(const std::string&, const std::string&) {}

// ---- Benchmark attributes -----------------------------------------------------

void SmtLib1Parser::handle_logic(const std::string& text) {
    logic = text;
    // QF_AX brings its own sorts and changes what plain Array means, from Int to Int into Index to
    // Element. Lookups made before this call have already returned the old array type, so the
    // logic must be handled before the sorts that depend on it.
    if (text == "QF_AX") {
        const DataType* index = mgr->get_simple_type("Index", false);
        const DataType* element = mgr->get_simple_type("Element", false);
        sorts["Index"] = index;
        sorts["Element"] = element;
        sorts["Array"] = mgr->get_array_type(index, element);
    }
}

void SmtLib1Parser::handle_status(const std::string& text) {
    if (text == "sat") {
        status = STATUS_SAT;
    } else if (text == "unsat") {
        status = STATUS_UNSAT;
    } else if (text == "unknown") {
        status = STATUS_UNKNOWN;
    } else {
        // Only the three spellings above are accepted; any other text ends the read instead of
        // being taken as unknown.
        raise_error("unrecognized status: " + text);
    }
}

void SmtLib1Parser::handle_extrasort(const std::string& name) {
    // The names preset by reset() count as taken too, so an extra sort called U or Int is refused,
    // as is Index once QF_AX has been set.
    if (sorts.find(name) != sorts.end()) {
        raise_error("a sort with name `" + name + "' is already present");
    }
    sorts[name] = mgr->get_simple_type(name, false);
}

void SmtLib1Parser::handle_declaration(const std::string& name, const DataType* sort) {
    mgr->make_symbol(script_symbol_name(name), sort);
}

void SmtLib1Parser::handle_formula(const Term* t) {
    if (formula) {
        raise_error("only one :formula section can be present");
    }
    // The output type of the top symbol is the type of the whole term, so the test need not walk
    // the arguments.
    if (t->get_symbol()->get_output_type() != mgr->get_bool_type()) {
        raise_error("formula must be a predicate (term: " + t->to_shallow_str() + ")");
    }
    formula = t;
}

void SmtLib1Parser::handle_assumption(const Term* t) {
    if (t->get_symbol()->get_output_type() != mgr->get_bool_type()) {
        raise_error("assumptions must be predicates (term: " + t->to_shallow_str() + ")");
    }
    assumptions.push_back(t);
}

// ---- Sorts --------------------------------------------------------------------

const DataType* SmtLib1Parser::make_bool_sort() {
    return mgr->get_bool_type();
}

const DataType* SmtLib1Parser::make_sort(const std::string& name) {
    auto found = sorts.find(name);
    if (found == sorts.end()) {
        // raise_error does not return, so found is a valid entry below.
        raise_error("unknown sort: " + name);
    }
    return found->second;
}

const DataType* SmtLib1Parser::make_sort(const std::string& name, std::size_t width) {
    if (name != "BitVec") {
        raise_error("only BitVec sort can have a width");
    }
    return mgr->get_bv_type(width);
}

const DataType* SmtLib1Parser::make_sort(const std::string& name, std::size_t width1,
                                         std::size_t width2) {
    if (name != "Array") {
        raise_error("only Array sort can have [w1:w2] widths");
    }
    // Both widths become bit-vector types: Array[32:8] maps 32-bit indices to 8-bit elements.
    return mgr->get_array_type(mgr->get_bv_type(width1), mgr->get_bv_type(width2));
}

const DataType* SmtLib1Parser::make_sort(const std::vector<const DataType*>& list) {
    if (list.empty()) {
        raise_error("parse error");
    }
    // A constant keeps its plain sort rather than getting a function type with no arguments.
    if (list.size() == 1) {
        return list[0];
    }
    // The last entry is the result: Int, Int, Bool gives the arguments Int, Int and the result
    // Bool.
    std::vector<const DataType*> args(list.begin(), list.end() - 1);
    return mgr->get_function_type(args, list.back());
}

// ---- Terms and bindings -------------------------------------------------------

const Term* SmtLib1Parser::build(const std::string& name, const std::vector<const Term*>& args) {
    try {
        return term_parser->make_term(name, nullptr, index_scratch, args);
    } catch (const Exception& e) {
        raise_error(e.get_msg());
    }
}

const Term* SmtLib1Parser::make_term(const std::string& name) {
    // The scratch vectors outlive the call. Without clearing, a plain name read after a term with
    // indices 7 and 0 would be built with those two indices as well.
    index_scratch.clear();
    arg_scratch.clear();
    return build(name, arg_scratch);
}

const Term* SmtLib1Parser::make_term(const std::string& name,
                                     const std::vector<const Term*>& args) {
    index_scratch.clear();
    return build(name, args);
}

const Term* SmtLib1Parser::make_term(const std::string& name, const QNumber& i,
                                     const std::vector<const Term*>& args) {
    index_scratch.clear();
    index_scratch.push_back(i);
    return build(name, args);
}

const Term* SmtLib1Parser::make_term(const std::string& name, const QNumber& i, const QNumber& j,
                                     const std::vector<const Term*>& args) {
    index_scratch.clear();
    // The order of the pushes is the order in which the builder sees the indices, i before j.
    index_scratch.push_back(i);
    index_scratch.push_back(j);
    return build(name, args);
}

const Term* SmtLib1Parser::make_number_term(const std::string& text) {
    try {
        return term_parser->make_number_term(text, 10);
    } catch (const Exception& e) {
        raise_error(e.get_msg());
    }
}

const Term* SmtLib1Parser::make_number_term(const std::string& text, std::size_t width,
                                            unsigned base) {
    try {
        return term_parser->make_number_term(text, width, base);
    } catch (const Exception& e) {
        raise_error(e.get_msg());
    }
}

void SmtLib1Parser::push_define_namespace() {
    term_parser->push_let_namespace();
}

void SmtLib1Parser::pop_define_namespace() {
    try {
        term_parser->pop_let_namespace();
    } catch (const Exception& e) {
        raise_error(e.get_msg());
    }
}

void SmtLib1Parser::define_symbol(const std::string& name, const Term* t) {
    try {
        // The false says that the name is an ordinary binding and not a parameter; compare
        // is_parameter in the SMT-LIB 2 reader.
        term_parser->define_let_binding(name, t, false);
    } catch (const Exception& e) {
        raise_error(e.get_msg());
    }
}

} // namespace zent

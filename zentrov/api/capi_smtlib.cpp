// Flat functions: formulas, terms and term lists as SMT-LIB text, both ways.
#include "zentrov/api/capi.h"

#include "zentrov/parser/smtlib1parser.h"
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/utils/filestreams.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zent;
using namespace zent::capi;

namespace zent {

// The SMT-LIB 2 printer with shared subterms as let-bindings.
class SmtLib2TermPrinterNoDefines : public SmtLib2TermPrinter {
public:
    // Differs from the DEFINES layout in a single constructor argument: false where print() passes
    // true for the plain SMT-LIB 2 printer. It takes no annotations.
    SmtLib2TermPrinterNoDefines(TermManager* term_manager, const Configuration::Printer* settings,
                                const std::string& logic)
        : SmtLib2TermPrinter(term_manager, settings, logic, "", false, nullptr) {}
};

} // namespace zent

namespace {

// Selects the printer and its mode in print(). DEFINES and LETS both write a whole formula in
// SMT-LIB 2 and differ in how shared subterms appear; ATOM writes one bare term.
enum class Layout { SMTLIB1, DEFINES, LETS, ATOM };

std::FILE* file_of(std::FILE* f) {
    // Callers run this under guard, so the exception comes out as the failure value of the C
    // function.
    if (!f) {
        throw bad_handle("invalid file argument (null)");
    }
    return f;
}

// Writes the formula (or, for ATOM, the term alone) to out.
void print(zent_env env, zent_term formula, Layout layout, const std::string& logic,
           std::ostream& out) {
    Environment* e = env_of(env);
    TermManager* mgr = e->get_term_manager();
    // The settings are pointed to and not copied, so each print follows the environment's current
    // configuration.
    const Configuration::Printer* settings = &e->get_config().printer;
    const Term* t = term(formula);
    switch (layout) {
    case Layout::SMTLIB1:
        SmtLib1TermPrinter(mgr, settings, logic, "").print_formula(out, t);
        break;
    case Layout::DEFINES:
        SmtLib2TermPrinter(mgr, settings, logic, "", true, nullptr).print_formula(out, t);
        break;
    case Layout::LETS:
        SmtLib2TermPrinterNoDefines(mgr, settings, logic).print_formula(out, t);
        break;
    case Layout::ATOM:
        // The same printer as for DEFINES, but print_atom writes the term alone.
        SmtLib2TermPrinter(mgr, settings, logic, "", true, nullptr).print_atom(out, t);
        break;
    }
}

// The stream writes out what was printed also when printing fails; a write
// error of the caller's file is a failure.
template <class Print> void print_to_file(std::FILE* file, Print p) {
    // The file is checked before the stream is built on it, so a null file never reaches the
    // stream.
    file_ostream out(file_of(file));
    p(out);
    // The explicit flush is needed because a destructor has no way to report that the last
    // buffered bytes could not be written.
    if (!out.flush()) {
        throw Exception("can't write to the output file");
    }
}

char* print_to_string(zent_env env, zent_term formula, Layout layout, const std::string& logic) {
    std::ostringstream out;
    print(env, formula, layout, logic, out);
    std::string text = out.str();
    // A single term is handed out without the line end of the printer.
    if (layout == Layout::ATOM && !text.empty() && text.back() == '\n') {
        // Removes one line end at most, so "(f x)" followed by a newline becomes "(f x)".
        text.pop_back();
    }
    // The text is a local string, so the caller has to get a copy of its own.
    return copy_string(text);
}

Layout ext_layout(int use_defines) {
    return use_defines ? Layout::DEFINES : Layout::LETS;
}

std::string logic_of(const char* logic) {
    // Building a std::string from a null pointer is undefined, so a missing logic becomes the
    // empty string, the same value that the functions without a logic argument pass.
    return logic ? std::string(logic) : std::string();
}

// The annotation map and the term list of a named or annotated list.
struct AnnotatedList {
    // The map collects the annotations by term, while the vector keeps the caller's order and its
    // repetitions. Both are needed: the printer takes the map when it is built and the vector when
    // it prints.
    SmtLib2TermPrinter::Annotations map;
    std::vector<const Term*> terms;
};

AnnotatedList named_list(std::size_t n, const char* const* names, zent_term* terms) {
    if (n > 0 && (!names || !terms)) {
        throw bad_handle("invalid array argument (null)");
    }
    AnnotatedList out;
    for (std::size_t i = 0; i < n; ++i) {
        const Term* t = term(terms[i]);
        // Appending instead of assigning keeps all names of a repeated term. With the names a and
        // b both given to x, the map has one key x with two entries, and the term list holds x
        // twice.
        out.map[t].push_back({"named", text(names[i])});
        out.terms.push_back(t);
    }
    return out;
}

AnnotatedList annotated_list(std::size_t n, zent_term* terms, const char* const* annotations) {
    if (n > 0 && (!annotations || !terms)) {
        throw bad_handle("invalid array argument (null)");
    }
    AnnotatedList out;
    for (std::size_t i = 0; i < n; ++i) {
        const Term* t = term(terms[i]);
        // The array holds 2 * n strings, a key and its value side by side. For n = 2, term 0 takes
        // the strings 0 and 1, and term 1 takes 2 and 3.
        out.map[t].push_back({text(annotations[2 * i]), text(annotations[2 * i + 1])});
        out.terms.push_back(t);
    }
    return out;
}

void print_list(zent_env env, const AnnotatedList& list, std::ostream& out) {
    Environment* e = env_of(env);
    // The printer gets the address of the map, so the list must live until printing is done. The
    // const reference parameter covers that, as the printer ends with this function.
    SmtLib2TermPrinter printer(e->get_term_manager(), &e->get_config().printer, "", "", true,
                               &list.map);
    printer.print_terms(out, list.terms);
}

char* list_to_string(zent_env env, const AnnotatedList& list) {
    std::ostringstream out;
    print_list(env, list, out);
    return copy_string(out.str());
}

// Reads with the reader of the given dialect.
const Term* read_formula(zent_env env, std::istream& in, bool smtlib1) {
    // The reader is a temporary that ends with its return statement; what remains is the term
    // pointer, which the callers wrap with mk.
    TermManager* mgr = env_of(env)->get_term_manager();
    if (smtlib1) {
        return SmtLib1Parser(mgr).parse(in);
    }
    return SmtLib2Parser(mgr, false).parse(in);
}

zent_term from_text(zent_env env, const char* data, bool smtlib1) {
    return guard(env, zent_error_term, [&]() {
        // The conversion of the argument happens inside the guarded function, so an error there
        // also becomes the error term.
        std::istringstream in(text(data));
        return mk(read_formula(env, in, smtlib1));
    });
}

zent_term from_file(zent_env env, std::FILE* file, bool smtlib1) {
    return guard(env, zent_error_term, [&]() {
        file_istream in(file_of(file));
        return mk(read_formula(env, in, smtlib1));
    });
}

// Arrays being filled for the caller: freed, with every string in them,
// unless handed out.
class OutArrays {
public:
    // The members start as null and the allocations run inside a try, because the destructor
    // doesn't run for an object whose constructor throws. If the second allocation fails,
    // release() frees the first array and passes null to free for the other, which does nothing.
    OutArrays(std::size_t terms, std::size_t strings)
        : terms_(nullptr), strings_(nullptr), filled_(0) {
        try {
            terms_ = static_cast<zent_term*>(zent_malloc(terms, sizeof(zent_term)));
            strings_ = static_cast<char**>(zent_malloc(strings, sizeof(char*)));
        } catch (...) {
            release();
            throw;
        }
    }
    ~OutArrays() { release(); }
    OutArrays(const OutArrays&) = delete;
    OutArrays& operator=(const OutArrays&) = delete;

    void set_term(std::size_t i, const Term* t) { terms_[i] = mk(t); }
    // Strings go in one after the other, without an index, so callers must add them in the order
    // in which the caller is to see them.
    void add_string(const std::string& s) { strings_[filled_++] = copy_string(s); }
    void hand_out(zent_term** terms, char*** strings) {
        *terms = terms_;
        *strings = strings_;
        // Ownership has moved to the caller. With both members null, the release() in the
        // destructor finds nothing to free.
        terms_ = nullptr;
        strings_ = nullptr;
    }

private:
    void release() {
        // The strings go first, because the pointers to them are stored in the array that is freed
        // afterwards.
        if (strings_) {
            for (std::size_t i = 0; i < filled_; ++i) {
                std::free(strings_[i]);
            }
        }
        std::free(strings_);
        std::free(terms_);
    }

    zent_term* terms_;
    char** strings_;
    std::size_t filled_;
};

// Called before any parsing, so a missing output argument is reported without reading the input.
void check_out(const void* a, const void* b, const void* c) {
    if (!a || !b || !c) {
        throw bad_handle("invalid output argument (null)");
    }
}

void read_named(zent_env env, std::istream& in, std::size_t* n, char*** names, zent_term** terms) {
    check_out(n, names, terms);
    // The second argument is true here and false for the other SMT-LIB 2 readers in this code. The
    // list returned by parse_named is held by reference, so the reader has to stay alive until the
    // loop is done.
    SmtLib2Parser reader(env_of(env)->get_term_manager(), true);
    const std::vector<SmtLib2Parser::NamedTerm>& named = reader.parse_named(in);
    OutArrays out(named.size(), named.size());
    for (std::size_t i = 0; i < named.size(); ++i) {
        out.set_term(i, named[i].term);
        out.add_string(named[i].name);
    }
    // The outputs are written last, after everything that can throw, so a failed call leaves the
    // caller's variables unchanged. Note the order: hand_out takes the terms first, while this
    // function's own parameters have the names first.
    out.hand_out(terms, names);
    *n = named.size();
}

void read_annotated(zent_env env, std::istream& in, std::size_t* n, zent_term** terms,
                    char*** annotations) {
    check_out(n, terms, annotations);
    SmtLib2Parser reader(env_of(env)->get_term_manager(), false);
    // The formula itself is not needed; parsing is what fills the reader's annotation table, which
    // is queried next.
    reader.parse(in);
    std::vector<const Term*> annotated;
    reader.get_annotated_terms(annotated);
    // A first pass counts annotations, not terms, because both arrays must have their full size
    // before they are filled.
    std::size_t count = 0;
    for (const Term* t : annotated) {
        count += reader.get_annotations(t)->size();
    }
    // One term slot and two strings for each annotation. If x has two annotations and y has one,
    // count is 3: the terms are x, x, y, and there are six strings.
    OutArrays out(count, 2 * count);
    std::size_t k = 0;
    for (const Term* t : annotated) {
        for (const SmtLib2Parser::Attribute& a : *reader.get_annotations(t)) {
            out.set_term(k++, t);
            // Drops the first character of the key, so ":named" comes out as "named", the form
            // that named_list uses too. The empty key is handled apart, because substr(1) on an
            // empty string throws.
            out.add_string(a.first.empty() ? a.first : a.first.substr(1));
            out.add_string(a.second);
        }
    }
    out.hand_out(terms, annotations);
    *n = count;
}

} // namespace

extern "C" {

char* zent_to_smtlib1(zent_env env, zent_term formula) {
    // The cast gives the failure value the type char*; a bare nullptr has a type of its own. Null
    // tells the caller that printing failed.
    return guard(env, static_cast<char*>(nullptr),
                 [&]() { return print_to_string(env, formula, Layout::SMTLIB1, ""); });
}

char* zent_to_smtlib2(zent_env env, zent_term formula) {
    return guard(env, static_cast<char*>(nullptr),
                 [&]() { return print_to_string(env, formula, Layout::DEFINES, ""); });
}

char* zent_to_smtlib2_ext(zent_env env, zent_term formula, const char* logic, int use_defines) {
    return guard(env, static_cast<char*>(nullptr), [&]() {
        return print_to_string(env, formula, ext_layout(use_defines), logic_of(logic));
    });
}

// Prints the term by itself through the ATOM layout, without the printer's closing line end.
char* zent_to_smtlib2_term(zent_env env, zent_term t) {
    return guard(env, static_cast<char*>(nullptr),
                 [&]() { return print_to_string(env, t, Layout::ATOM, ""); });
}

int zent_to_smtlib1_file(zent_env env, zent_term formula, FILE* file) {
    // The functions that write a single formula to a file return 1 on failure, while the list
    // functions further down return -1. Testing for nonzero covers both.
    return guard(env, 1, [&]() {
        print_to_file(file,
                      [&](std::ostream& out) { print(env, formula, Layout::SMTLIB1, "", out); });
        return 0;
    });
}

int zent_to_smtlib2_file(zent_env env, zent_term formula, FILE* file) {
    return guard(env, 1, [&]() {
        print_to_file(file,
                      [&](std::ostream& out) { print(env, formula, Layout::DEFINES, "", out); });
        return 0;
    });
}

int zent_to_smtlib2_ext_file(zent_env env, zent_term formula, const char* logic, int use_defines,
                             FILE* file) {
    return guard(env, 1, [&]() {
        print_to_file(file, [&](std::ostream& out) {
            print(env, formula, ext_layout(use_defines), logic_of(logic), out);
        });
        return 0;
    });
}

char* zent_named_list_to_smtlib2(zent_env env, size_t n, const char* const* names,
                                 zent_term* terms) {
    return guard(env, static_cast<char*>(nullptr),
                 [&]() { return list_to_string(env, named_list(n, names, terms)); });
}

int zent_named_list_to_smtlib2_file(zent_env env, size_t n, const char* const* names,
                                    zent_term* terms, FILE* file) {
    return guard(env, -1, [&]() {
        // The list is built before the stream is opened, so a bad array or term is reported with
        // nothing written to the file.
        const AnnotatedList list = named_list(n, names, terms);
        print_to_file(file, [&](std::ostream& out) { print_list(env, list, out); });
        return 0;
    });
}

char* zent_annotated_list_to_smtlib2(zent_env env, size_t n, zent_term* terms,
                                     const char* const* annotations) {
    // The temporary list lives until the full return expression has ended, which is long enough
    // for the printer that points into it.
    return guard(env, static_cast<char*>(nullptr),
                 [&]() { return list_to_string(env, annotated_list(n, terms, annotations)); });
}

int zent_annotated_list_to_smtlib2_file(zent_env env, size_t n, zent_term* terms,
                                        const char* const* annotations, FILE* file) {
    return guard(env, -1, [&]() {
        const AnnotatedList list = annotated_list(n, terms, annotations);
        print_to_file(file, [&](std::ostream& out) { print_list(env, list, out); });
        return 0;
    });
}

zent_term zent_from_smtlib1(zent_env env, const char* data) {
    return from_text(env, data, true);
}

zent_term zent_from_smtlib1_file(zent_env env, FILE* file) {
    return from_file(env, file, true);
}

zent_term zent_from_smtlib2(zent_env env, const char* data) {
    return from_text(env, data, false);
}

zent_term zent_from_smtlib2_file(zent_env env, FILE* file) {
    return from_file(env, file, false);
}

zent_term zent_from_string(zent_env env, const char* data) {
    return guard(env, zent_error_term, [&]() {
        // The input is a bare term and not a script, so it is wrapped in an internal command that
        // the SMT-LIB 2 reader can parse. "(and a b)" becomes "(.internal-parse-terms ((and a
        // b)))".
        std::istringstream in("(.internal-parse-terms (" + std::string(text(data)) + "))");
        return mk(read_formula(env, in, false));
    });
}

int zent_named_list_from_smtlib2(zent_env env, const char* data, size_t* n, char*** names,
                                 zent_term** terms) {
    return guard(env, -1, [&]() {
        std::istringstream in(text(data));
        // On success the caller owns the two arrays and each name string. Entry i of the names
        // belongs to entry i of the terms.
        read_named(env, in, n, names, terms);
        return 0;
    });
}

int zent_named_list_from_smtlib2_file(zent_env env, FILE* file, size_t* n, char*** names,
                                      zent_term** terms) {
    return guard(env, -1, [&]() {
        file_istream in(file_of(file));
        read_named(env, in, n, names, terms);
        return 0;
    });
}

int zent_annotated_list_from_smtlib2(zent_env env, const char* data, size_t* n, zent_term** terms,
                                     char*** annotations) {
    return guard(env, -1, [&]() {
        std::istringstream in(text(data));
        // The strings come back as key and value pairs, laid out as zent_annotated_list_to_smtlib2
        // expects them, so term i has the strings 2 * i and 2 * i + 1.
        read_annotated(env, in, n, terms, annotations);
        return 0;
    });
}

int zent_annotated_list_from_smtlib2_file(zent_env env, FILE* file, size_t* n, zent_term** terms,
                                          char*** annotations) {
    return guard(env, -1, [&]() {
        file_istream in(file_of(file));
        read_annotated(env, in, n, terms, annotations);
        return 0;
    });
}

} // extern "C"

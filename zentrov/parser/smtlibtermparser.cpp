// Symbol resolution, bindings, fresh variables and numerals of the SMT-LIB
// term builder; the vocabulary is in smtlibtermparser_handlers.cpp.
#include "zentrov/parser/smtlibtermparser.h"

#include "zentrov/parser/parserinterface.h"
#include "zentrov/terms/scriptnames.h"

#include <gmp.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

namespace zent {

namespace {

// Each row holds the long and the short name of one rounding mode. The row order must match the
// modes array in the constructor, which pairs them by position.
const char* const smtlib2_rounding_names[][2] = {
    {"roundNearestTiesToEven", "RNE"},
    {"roundTowardZero", "RTZ"},
    {"roundTowardPositive", "RTP"},
    {"roundTowardNegative", "RTN"},
};

// The symbol a script declared under the text, or null.
const Symbol* declared_symbol(const TermManager* mgr, const std::string& text) {
    // Declared names are stored in their script_symbol_name form, so the raw text would not find
    // them.
    return mgr->get_signature()->get_symbol(script_symbol_name(text).c_str());
}

// A cheap first test on the leading quote of the name; pop_let_namespace still confirms the
// variable in fresh_vars.
bool is_fresh_name(const Term* t) {
    return t->get_symbol()->get_name()[0] == '\'';
}

bool is_decimal_digits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Returns 0 to 15 for a digit of either case and -1 for any other character, which callers must
// test for.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The copy comes from malloc and must be released with free, unlike the let names, which use new[]
// and delete[].
char* copy_name(const std::string& name) {
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (!copy) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

} // namespace

// Fills the handler table, then binds the predefined names of the dialect as functions without
// parameters. They count as defined names, so a later define_binding of "RNE" or "bit0" is
// refused.
SmtLibTermParser::SmtLibTermParser(TermManager* mgr, bool smtlib1) : mgr(mgr) {
    init_symbol_handlers(smtlib1);
    const Term* zero = mgr->make_bv_number(0, 1);
    const Term* one = mgr->make_bv_number(1, 1);
    const Term* modes[] = {mgr->make_fprounding_even(), mgr->make_fprounding_zero(),
                           mgr->make_fprounding_plus_inf(), mgr->make_fprounding_minus_inf()};
    const std::vector<const Term*> no_params;
    if (smtlib1) {
        define_binding("bit0", no_params, zero);
        define_binding("bit1", no_params, one);
        return;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        define_binding(smtlib2_rounding_names[i][0], no_params, modes[i]);
        define_binding(smtlib2_rounding_names[i][1], no_params, modes[i]);
    }
}

SmtLibTermParser::~SmtLibTermParser() {
    for (auto& entry : symbol_handlers) {
        delete entry.second;
    }
    // The list also holds the null markers of open namespaces, on which delete[] does nothing.
    for (char* name : let_names) {
        delete[] name;
    }
    // Allocates nothing: a parser is also torn down after memory ran out. Neither walking nor
    // emptying the map reads its keys.
    defined_params.clear();
    for (const auto& entry : defined_terms) {
        std::free(const_cast<char*>(entry.first));
    }
    defined_terms.clear();
}

// Takes ownership of the handler. The unique_ptr holds it until the slot exists, so it is not lost
// when inserting the key throws. A second handler for the same text replaces and deletes the
// first.
void SmtLibTermParser::add_handler(const char* text, SymbolHandler* handler) {
    std::unique_ptr<SymbolHandler> owned(handler);
    SymbolHandler*& slot = symbol_handlers[text];
    delete slot;
    slot = owned.release();
}

void SmtLibTermParser::raise_error(const std::string& message) {
    throw ParserInterface::error(message);
}

// The range is checked before the conversion, so strtol cannot overflow: 2147483647 passes and
// 2147483648 returns false. On false, out is left untouched.
bool SmtLibTermParser::to_native_int(const QNumber& value, int* out) {
    if (!value.is_integer() || value < long(INT_MIN) || long(INT_MAX) < value) {
        return false;
    }
    *out = static_cast<int>(std::strtol(value.to_str().c_str(), nullptr, 10));
    return true;
}

// ---- Symbol resolution ------------------------------------------------------

const Term* SmtLibTermParser::make_term(const std::string& name, const DataType* sort,
                                        const std::vector<QNumber>& indices,
                                        const std::vector<const Term*>& args) {
    // Indexed symbols are looked up in the handler table alone; bindings and declared symbols are
    // not consulted for them.
    if (!indices.empty()) {
        auto handler = symbol_handlers.find(name);
        if (handler != symbol_handlers.end()) {
            const Term* t = handler->second->apply_indexed(mgr, name, sort, indices, args);
            if (!t) {
                raise_error("unknown indexed symbol: " + name);
            }
            return t;
        }
        // The form (_ bv10 8): the digits after "bv" are the value and the single index is the
        // width, here 10 in 8 bits. A name whose rest is not decimal, or is empty, is refused by
        // make_number_term.
        if (args.empty() && indices.size() == 1 && name.compare(0, 2, "bv") == 0) {
            bv_digits.assign(name, 2, std::string::npos);
            int w = 0;
            if (!to_native_int(indices[0], &w) || w < 1) {
                raise_error("unknown indexed symbol: " + name);
            }
            return make_number_term(bv_digits, static_cast<std::uint64_t>(w), 10);
        }
        raise_error("unknown indexed symbol: " + name);
    }

    const std::vector<const Term*>* params = nullptr;
    // Bindings come first, so a let name or a definition hides a declared symbol and an
    // interpreted one of the same name.
    if (const Term* bound = do_get_binding(name, &params)) {
        if (sort && sort != bound->get_symbol()->get_output_type()) {
            raise_error("bad type requested for symbol `" + name + "'");
        }
        if (params) {
            // The cache holds images for one argument list and would give wrong terms for another.
            // Clearing it beforehand as well covers an earlier substitution that ended in an
            // exception.
            subst_cache.clear();
            const Term* result = mgr->substitute(bound, *params, args, subst_cache, true);
            subst_cache.clear();
            return result;
        }
        if (!args.empty()) {
            raise_error("wrong number of arguments for symbol `" + name + "'");
        }
        return bound;
    }

    // Symbols declared by the script come before the handlers and before true and false.
    const Symbol* symbol = declared_symbol(mgr, name);
    if (args.empty()) {
        if (symbol) {
            if (sort && sort != symbol->get_output_type()) {
                raise_error("bad type requested for symbol `" + name + "'");
            }
            if (symbol->get_arity() != 0) {
                raise_error("symbol `" + name + "' has non-zero arity");
            }
            return mgr->make_constant(symbol);
        }
        if (name == "true") {
            return mgr->make_true();
        }
        if (name == "false") {
            return mgr->make_false();
        }
        raise_error("unknown symbol: " + name);
    }

    if (symbol) {
        if (sort && sort != symbol->get_output_type()) {
            raise_error("bad type requested for symbol `" + name + "'");
        }
        return mgr->make_uninterpreted_function(symbol, args);
    }
    // Handlers are asked here only with at least one argument, and some of them read args[0]
    // without a check. A null result falls through to the error below.
    auto handler = symbol_handlers.find(name);
    if (handler != symbol_handlers.end()) {
        if (const Term* t = handler->second->apply(mgr, name, sort, args)) {
            return t;
        }
    }
    raise_error("unknown symbol: " + name);
}

// ---- Bindings ---------------------------------------------------------------

const char* SmtLibTermParser::defined_key(const std::string& name) const {
    // Gives back the stored key and not the caller's text, because defined_params compares keys by
    // address.
    auto found = defined_terms.find(name.c_str());
    return found == defined_terms.end() ? nullptr : found->first;
}

const Term* SmtLibTermParser::do_get_binding(const std::string& name,
                                             const std::vector<const Term*>** params) const {
    if (params) {
        *params = nullptr;
    }
    auto let = let_bindings.find(name.c_str());
    if (let != let_bindings.end()) {
        // The innermost binding is last. The list is never empty here, since pop_let_namespace
        // removes an entry along with its last binding.
        return let->second.back();
    }
    auto defined = defined_terms.find(name.c_str());
    if (defined == defined_terms.end()) {
        return nullptr;
    }
    if (params) {
        // Must use the stored key pointer; an equal text at another address would not be found.
        auto found = defined_params.find(defined->first);
        if (found != defined_params.end()) {
            *params = &found->second;
        }
    }
    return defined->second;
}

const Term* SmtLibTermParser::get_binding(const std::string& name) const {
    return do_get_binding(name, nullptr);
}

void SmtLibTermParser::define_binding(const std::string& name, const Term* term) {
    // get_binding also sees open let bindings, so a name that is let-bound at this moment cannot
    // be defined either.
    if (declared_symbol(mgr, name) || get_binding(name)) {
        raise_error("symbol `" + name + "' already defined");
    }
    // The map stores only the pointer, so the text needs a copy that lives until undefine_binding
    // or the destructor frees it.
    char* key = copy_name(name);
    try {
        defined_terms.insert(std::make_pair(key, term));
    } catch (...) {
        std::free(key);
        throw;
    }
}

void SmtLibTermParser::define_binding(const std::string& name,
                                      const std::vector<const Term*>& params, const Term* body) {
    // Copied before the name is defined, so a failure to copy leaves the name undefined.
    std::vector<const Term*> copy(params);
    define_binding(name, body);
    std::swap(defined_params[defined_key(name)], copy);
}

void SmtLibTermParser::undefine_binding(const std::string& name) {
    const char* key = defined_key(name);
    if (!key) {
        raise_error("symbol `" + name + "' is not defined");
    }
    // Both entries go before the text is freed, because erasing from defined_terms compares the
    // characters of the key.
    defined_params.erase(key);
    defined_terms.erase(key);
    std::free(const_cast<char*>(key));
}

void SmtLibTermParser::push_let_namespace() {
    // A null entry marks where a namespace begins; the names bound in it follow.
    let_names.push_back(nullptr);
}

// A let binder and a parameter alike shadow a declared or defined name for the scope of their
// namespace, so the flag changes nothing here.
void SmtLibTermParser::define_let_binding(const std::string& name, const Term* term,
                                          bool /*is_parameter*/) {
    if (let_names.empty()) {
        raise_error("parse error");
    }
    // Only names back to the nearest null marker are compared: the same name twice in one
    // namespace is an error, while a name of an outer namespace may be shadowed.
    for (auto it = let_names.rbegin(); it != let_names.rend() && *it; ++it) {
        if (name == *it) {
            raise_error("symbol `" + name + "' already defined");
        }
    }
    // With the room reserved, the push_back of the name below cannot fail after the binding has
    // been entered, so names and bindings stay paired.
    let_names.reserve(let_names.size() + 1);
    char* copy = new char[name.size() + 1];
    std::memcpy(copy, name.c_str(), name.size() + 1);
    try {
        // A new entry is keyed by this copy: the outermost binding of the name,
        // which is the last one to be popped.
        let_bindings[copy].push_back(term);
    } catch (...) {
        delete[] copy;
        throw;
    }
    let_names.push_back(copy);
    // Counts the bindings per fresh variable, because one variable may be bound under several
    // names at once.
    if (fresh_vars.find(term) != fresh_vars.end()) {
        ++fresh_holds[term];
    }
}

// Undoes the bindings in reverse order down to the null marker, then removes the marker. Reverse
// order matters: the map's key is the copy made by the outermost binding, which must outlive the
// inner ones.
void SmtLibTermParser::pop_let_namespace() {
    while (!let_names.empty() && let_names.back()) {
        char* name = let_names.back();
        auto found = let_bindings.find(name);
        const Term* t = found->second.back();
        found->second.pop_back();
        if (found->second.empty()) {
            // Has to come before the delete[] below, since the key in the map is this same copy of
            // the name.
            let_bindings.erase(name);
        }
        delete[] name;
        let_names.pop_back();
        if (is_fresh_name(t) && fresh_vars.find(t) != fresh_vars.end()) {
            release_fresh(t);
        }
    }
    if (!let_names.empty()) {
        let_names.pop_back();
    }
}

// Drops one hold on the variable and offers it for reuse when none is left. Bound under two names,
// its count goes from 2 to 1 and it stays in use; the second release puts it on the free list, at
// most once.
void SmtLibTermParser::release_fresh(const Term* t) {
    auto held = fresh_holds.find(t);
    if (held != fresh_holds.end() && --held->second > 0) {
        return;
    }
    fresh_holds.erase(t);
    for (const Term* v : free_fresh_vars) {
        if (v == t) {
            return;
        }
    }
    free_fresh_vars.push_back(t);
}

const Term* SmtLibTermParser::make_fresh_variable(const DataType* type) {
    for (std::size_t i = 0; i < free_fresh_vars.size(); ++i) {
        const Term* v = free_fresh_vars[i];
        // Types are compared by pointer. A variable on the free list may have been bound again
        // since, so one that is still held is passed over.
        if (v->get_symbol()->get_output_type() == type &&
            fresh_holds.find(v) == fresh_holds.end()) {
            // Fills the gap with the last entry instead of shifting the rest; the order of the
            // list carries no meaning.
            free_fresh_vars[i] = free_fresh_vars.back();
            free_fresh_vars.pop_back();
            return v;
        }
    }
    const Term* v = mgr->make_fresh_variable(type);
    fresh_vars.insert(v);
    return v;
}

// Every field that holds terms between calls has to be walked here, otherwise its terms are
// missing from the caller's list.
void SmtLibTermParser::collect_terms_to_keep(std::vector<const Term*>& out) const {
    for (const Term* v : fresh_vars) {
        out.push_back(v);
    }
    out.insert(out.end(), free_fresh_vars.begin(), free_fresh_vars.end());
    for (const auto& entry : let_bindings) {
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    }
    for (const auto& entry : defined_terms) {
        out.push_back(entry.second);
    }
    for (const auto& entry : defined_params) {
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    }
}

// ---- Numerals ---------------------------------------------------------------

namespace {

// The value of checked digits; GMP converts a long text in less than
// quadratic time.
QNumber digits_value(const std::string& digits, int base) {
    // mpz_set_str rejects an empty text, so that case gets the default number without calling it.
    if (digits.empty()) {
        return QNumber();
    }
    mpz_t num;
    mpz_t den;
    mpz_init(num);
    mpz_init_set_ui(den, 1);
    mpz_set_str(num, digits.c_str(), base);
    QNumber value(num, den);
    mpz_clear(num);
    mpz_clear(den);
    return value;
}

} // namespace

const Term* SmtLibTermParser::make_number_term(const std::string& text, unsigned base) {
    if (base != 10) {
        raise_error("only base-10 numbers implemented");
    }
    return mgr->make_number(QNumber::from_str(text));
}

const Term* SmtLibTermParser::make_number_term(const std::string& text, std::uint64_t width,
                                               unsigned base) {
    QNumber value;
    if (base == 10) {
        // Keeps signs, decimal points and fractions out of a bit-vector value, and the empty text
        // too.
        if (!is_decimal_digits(text)) {
            raise_error("bad value for number in base 10: " + text);
        }
        value = QNumber::from_str(text);
    } else if (base == 16 || base == 2) {
        // Each character is checked here because digits_value ignores the result of mpz_set_str.
        // The text comes without its #x or #b prefix: "ff" in base 16 is 255.
        for (char c : text) {
            int digit = base == 16 ? hex_digit(c) : (c == '0' ? 0 : c == '1' ? 1 : -1);
            if (digit < 0) {
                raise_error("bad value for number in base " + std::to_string(base) + ": " + text);
            }
        }
        value = digits_value(text, static_cast<int>(base));
    } else {
        raise_error("unsupported base for number: " + std::to_string(base));
    }
    return mgr->make_bv_number(value, width);
}

} // namespace zent

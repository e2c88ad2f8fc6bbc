// Builds the terms that an SMT-LIB reader has recognised: interpreted
// symbols through a table of handlers, let and define bindings, defined
// functions expanded by substitution, and numerals.
#ifndef ZENTROV_PARSER_SMTLIBTERMPARSER_H
#define ZENTROV_PARSER_SMTLIBTERMPARSER_H

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zent {

// Every error raised by the builder itself is a ParserInterface::error;
// errors of the term manager and of the number reader pass through.
class SmtLibTermParser {
public:
    // Knows how to build one interpreted symbol. A handler overrides one of
    // the two applications; null means the inputs do not form the symbol.
    class SymbolHandler {
    public:
        SymbolHandler() = default;
        SymbolHandler(const SymbolHandler&) = delete;
        SymbolHandler& operator=(const SymbolHandler&) = delete;
        virtual ~SymbolHandler();

        virtual const Term* apply(TermManager* mgr, const std::string& name, const DataType* sort,
                                  const std::vector<const Term*>& args);
        virtual const Term* apply_indexed(TermManager* mgr, const std::string& name,
                                          const DataType* sort, const std::vector<QNumber>& indices,
                                          const std::vector<const Term*>& args);

        // Exactly n arguments, or at least n when exact is false.
        void check_arity(const char* name, unsigned n, const std::vector<const Term*>& args,
                         bool exact) const;
        void check_idx_arity(const char* name, unsigned n,
                             const std::vector<QNumber>& indices) const;
        // Index i as a native int.
        int check_idx_int(const char* name, const std::vector<QNumber>& indices, unsigned i) const;
    };

    // smtlib1 selects the SMT-LIB 1 vocabulary and predefined names.
    SmtLibTermParser(TermManager* mgr, bool smtlib1);
    ~SmtLibTermParser();
    SmtLibTermParser(const SmtLibTermParser&) = delete;
    SmtLibTermParser& operator=(const SmtLibTermParser&) = delete;

    // sort is the "as" qualifier or null; never returns null.
    const Term* make_term(const std::string& name, const DataType* sort,
                          const std::vector<QNumber>& indices,
                          const std::vector<const Term*>& args);
    // A rational numeral in base 10.
    const Term* make_number_term(const std::string& text, unsigned base);
    // A bit-vector numeral whose value is written in base 2, 10 or 16.
    const Term* make_number_term(const std::string& text, std::uint64_t width, unsigned base);
    // A variable of the type that no open binding uses.
    const Term* make_fresh_variable(const DataType* type);

    void define_binding(const std::string& name, const Term* term);
    // A defined function: its body over the parameter variables.
    void define_binding(const std::string& name, const std::vector<const Term*>& params,
                        const Term* body);
    // In the innermost let namespace; shadows declared and defined names, let
    // binders as the parameters of a definition.
    void define_let_binding(const std::string& name, const Term* term, bool is_parameter);
    void undefine_binding(const std::string& name);
    const Term* get_binding(const std::string& name) const;
    // As get_binding; *params (when given) receives the parameters of a
    // defined function, else null.
    const Term* do_get_binding(const std::string& name,
                               const std::vector<const Term*>** params) const;

    void push_let_namespace();
    // A namespace must be open.
    void pop_let_namespace();

    // Appends every term the builder refers to (duplicates included).
    void collect_terms_to_keep(std::vector<const Term*>& out) const;

    [[noreturn]] static void raise_error(const std::string& message);
    // Whether value is an integer that fits an int, and then its value.
    static bool to_native_int(const QNumber& value, int* out);

private:
    struct StrEq {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
    };
    // Keys of defined_params are the key pointers of defined_terms.
    struct TermParams_hash_eq {
        std::size_t operator()(const char* p) const { return reinterpret_cast<std::uintptr_t>(p); }
        bool operator()(const char* a, const char* b) const { return a == b; }
    };

    using StrMap = hsh::HashMap<const char*, const Term*, hsh::hash<const char*>, StrEq>;

    void init_symbol_handlers(bool smtlib1);
    void add_handler(const char* text, SymbolHandler* handler);
    // The key of defined_terms equal to name, or null.
    const char* defined_key(const std::string& name) const;
    // Ends one let binding of a fresh variable.
    void release_fresh(const Term* t);

    TermManager* mgr;
    hsh::HashMap<std::string, SymbolHandler*> symbol_handlers;
    hsh::HashMap<const char*, std::vector<const Term*>, hsh::hash<const char*>, StrEq> let_bindings;
    std::vector<char*> let_names;
    StrMap defined_terms;
    hsh::HashMap<const char*, std::vector<const Term*>, TermParams_hash_eq, TermParams_hash_eq>
        defined_params;
    hsh::HashSet<const Term*> fresh_vars;
    std::vector<const Term*> free_fresh_vars;
    // Open let bindings holding each fresh variable; a variable returns to
    // free_fresh_vars only when its count drops to 0 and it is not there.
    hsh::HashMap<const Term*, unsigned long> fresh_holds;
    TermManager::TermMap subst_cache;
    std::string bv_digits;
};

} // namespace zent

#endif

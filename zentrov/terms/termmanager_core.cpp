// The term-making step, its type check, user symbols and the core builders.
#include "zentrov/terms/termmanager.h"

#include <ostream>
#include <sstream>

namespace zent {

namespace {

// Empties the current operation name when the check ends, also by a throw.
class OperationNameReset {
public:
    explicit OperationNameReset(const char*& name) : name_(name) {}
    // Resets to an empty string and not to null, because typecheck reads the first character of
    // the name without a null test.
    ~OperationNameReset() { name_ = ""; }
    OperationNameReset(const OperationNameReset&) = delete;
    OperationNameReset& operator=(const OperationNameReset&) = delete;

private:
    // A reference to the manager's own pointer, so the destructor changes the member and not a
    // local copy.
    const char*& name_;
};

// Returns the exception instead of throwing it, so the throw stays visible at both call sites.
TermManager::error arity_error(const Symbol* s, std::size_t count) {
    std::ostringstream msg;
    msg << "wrong arity for symbol " << s->get_name() << ". expected " << s->get_arity() << ", got "
        << count;
    return TermManager::error(msg.str());
}

} // namespace

// The check runs before the simplifier, so with checking on the simplifier receives arguments that
// fit the symbol. A null from the simplifier means it has no result, and the term is then built as
// given.
const Term* TermManager::make_term(const Symbol* s, const std::vector<const Term*>& args) {
    typecheck(s, args);
    if (simplify_on_ && simplifier_) {
        const Term* simplified = (*simplifier_)(s, args);
        if (simplified) {
            return simplified;
        }
    }
    return do_make_term(s, args);
}

const Term* TermManager::do_make_term(const Symbol* s, const std::vector<const Term*>& args) {
    // A term holds exactly its symbol's arity of children: with type checking
    // off a wrong count would read past the list or drop arguments.
    if (args.size() != s->get_arity()) {
        throw arity_error(s, args.size());
    }
    // A symbol without arguments gets an explicit null, as in make_fresh_variable, since data() of
    // an empty vector need not be null.
    return bank_->make_term(s, args.empty() ? nullptr : args.data());
}

void TermManager::typecheck(const Symbol* s, const std::vector<const Term*>& args) {
    // Set up before the early return, so the operation name is cleared even with checking off.
    // Otherwise a name left by one builder would label an error of a later, unrelated call.
    OperationNameReset reset(op_name_);
    if (!typecheck_on_) {
        return;
    }
    if (args.size() != s->get_arity()) {
        throw arity_error(s, args.size());
    }
    // No builder announced itself, so errors are reported under the symbol's own name.
    if (op_name_[0] == '\0') {
        op_name_ = s->get_name();
    }
    const DataType* type = s->get_type();
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Component i + 1 holds the type of argument i: for two arguments, components 1 and 2 are
        // read. The arity test above keeps the index in step with the argument list.
        typecheck(args[i], type->get_component(i + 1), op_name_);
    }
}

// The actual type may be a subtype of the expected one, so the order of the arguments to
// is_subtype matters.
void TermManager::typecheck(const Term* t, const DataType* expected, const char* name) const {
    const DataType* actual = t->get_symbol()->get_output_type();
    if (universe_->is_subtype(actual, expected)) {
        return;
    }
    throw error("type error. term " + t->to_shallow_str() + " has type " + actual->to_str() +
                ", but " + expected->to_str() + " was expected. (" + name + ")");
}

const Term* TermManager::make_constant(const Symbol* s) {
    return make_application("make_constant", s, {});
}

const Term* TermManager::make_uninterpreted_function(const Symbol* s,
                                                     const std::vector<const Term*>& args) {
    // make_term passes through typecheck, which uses this name in its messages and then clears it.
    op_name_ = "make_uninterpreted_function";
    return make_term(s, args);
}

const Term* TermManager::make_not(const Term* t) {
    return make_application("make_not", not_symbol_, {t});
}

const Term* TermManager::make_and(const Term* a, const Term* b) {
    return make_application("make_and", and_symbol_, {a, b});
}

const Term* TermManager::make_or(const Term* a, const Term* b) {
    return make_application("make_or", or_symbol_, {a, b});
}

const Term* TermManager::make_iff(const Term* a, const Term* b) {
    return make_application("make_iff", iff_symbol_, {a, b});
}

namespace {

// Compares type objects by address, so a subtype of t does not count as t.
bool both_of_type(const Term* a, const Term* b, const DataType* t) {
    return a->get_symbol()->get_output_type() == t && b->get_symbol()->get_output_type() == t;
}

} // namespace

const Term* TermManager::make_plus(const Term* a, const Term* b) {
    // The integer symbol needs both operands to be integers. One integer and one real operand give
    // the rational symbol, as in make_times and make_leq.
    const Symbol* s = both_of_type(a, b, int_type_) ? int_plus_symbol_ : rat_plus_symbol_;
    return make_application("make_plus", s, {a, b});
}

const Term* TermManager::make_times(const Term* a, const Term* b) {
    const Symbol* s = both_of_type(a, b, int_type_) ? int_times_symbol_ : rat_times_symbol_;
    return make_application("make_times", s, {a, b});
}

const Term* TermManager::make_leq(const Term* a, const Term* b) {
    const Symbol* s = both_of_type(a, b, int_type_) ? int_leq_symbol_ : rat_leq_symbol_;
    return make_application("make_leq", s, {a, b});
}

const Term* TermManager::make_floor(const Term* t) {
    return make_application("make_floor", floor_symbol_, {t});
}

const Term* TermManager::make_equal(const Term* a, const Term* b) {
    const DataType* ta = a->get_symbol()->get_output_type();
    const Symbol* s;
    // Arithmetic is recognised by the left operand's type and has two fixed equality symbols; any
    // other type gets an equality symbol indexed by that type. An integer on the left and a real
    // on the right select rat_eq_symbol_.
    if (is_subtype(ta, real_type_)) {
        s = both_of_type(a, b, int_type_) ? int_eq_symbol_ : rat_eq_symbol_;
    } else {
        s = make_equality_symbol(ta);
    }
    return make_application("make_equal", s, {a, b});
}

const Term* TermManager::make_term_ite(const Term* c, const Term* a, const Term* b) {
    const DataType* branch = a->get_symbol()->get_output_type();
    // Arithmetic branches may differ in type: integer with integer stays integer, while integer
    // with real is widened to real. For other types the first branch alone sets the index of the
    // symbol.
    if (is_subtype(branch, real_type_)) {
        branch = both_of_type(a, b, int_type_) ? int_type_ : real_type_;
    }
    const Symbol* s = make_term_ite_symbol(branch);
    return make_application("make_term_ite", s, {c, a, b});
}

const Symbol* TermManager::make_symbol(const std::string& name, const DataType* type) {
    if (name.empty()) {
        throw error("Empty name for symbol");
    }
    // The backquote prefix is what is_interpreted goes by, so a user symbol with it would be taken
    // for an interpreted one.
    if (name[0] == '`') {
        throw error("Symbols can't start with the \"`\" character");
    }
    return signature_->add_symbol(name.c_str(), type);
}

// Tries the plain name first and then numbered suffixes. If x and x_0 are taken, the loop tests x,
// then x_0, and stops at x_1. The chosen name still has to pass the checks of make_symbol.
const Symbol* TermManager::make_unique_symbol(const std::string& name, const DataType* type) {
    std::string candidate = name;
    for (unsigned long counter = 0; signature_->get_symbol(candidate.c_str()); ++counter) {
        candidate = name + "_" + std::to_string(counter);
    }
    return make_symbol(candidate, type);
}

const Term* TermManager::make_fresh_variable(const DataType* type) {
    std::string name = "'" + std::to_string(fresh_var_counter_);
    // Advances before the checks below, so a call that fails still uses up its number and the next
    // call tries another name. With the counter at 3, the name is '3 and the counter becomes 4.
    ++fresh_var_counter_;
    if (signature_->get_symbol(name.c_str())) {
        throw error("impossible to create variable " + name +
                    ", because there's already a symbol with the same name");
    }
    // The variable is built below as a term without children, which does not suit a type that
    // expects arguments.
    if (is_function_type(type, nullptr, nullptr)) {
        throw error("Higher-order variables are not supported");
    }
    const Symbol* s = signature_->add_symbol(name.c_str(), type);
    return bank_->make_term(s, nullptr);
}

void TermManager::free_symbol(const Symbol* s) {
    signature_->remove_symbol(s->get_name());
}

SymbolTag::tag TermManager::get_tag(const Symbol* s) const {
    auto found = tags_.find(s);
    // Symbols without an entry are normal here; copy_indexed_symbol depends on getting UNKNOWN for
    // them instead of a failure.
    return found == tags_.end() ? SymbolTag::UNKNOWN : found->second;
}

// Two signs count: the backquote prefix, for symbols of any arity, and an entry among the
// numerals, for symbols without arguments.
bool TermManager::is_interpreted(const Symbol* s) const {
    if (s->get_name()[0] == '`') {
        return true;
    }
    return s->get_arity() == 0 && numeral_values_.find(s) != numeral_values_.end();
}

// The leading quote is the mark that make_fresh_variable puts on its names, so classification
// rests on the name and needs no separate table.
bool TermManager::is_variable(const Symbol* s) const {
    return s->get_arity() == 0 && s->get_name()[0] == '\'';
}

bool TermManager::is_constant(const Symbol* s) const {
    return s->get_arity() == 0 && !is_interpreted(s) && !is_variable(s);
}

bool TermManager::is_uninterpreted_function(const Symbol* s) const {
    return s->get_arity() > 0 && !is_interpreted(s);
}

// The output pointer may be null when just the answer matters, and it is written only when the
// answer is true. Both sides share one type, so the first argument's component suffices.
bool TermManager::is_equality(const Symbol* s, const DataType** type) const {
    if (equality_symbols_.find(s) == equality_symbols_.end()) {
        return false;
    }
    if (type) {
        *type = s->get_type()->get_component(1);
    }
    return true;
}

bool TermManager::is_term_ite(const Symbol* s, const DataType** type) const {
    if (ite_symbols_.find(s) == ite_symbols_.end()) {
        return false;
    }
    // Component 1 belongs to the condition, so the branch type is read from component 2.
    if (type) {
        *type = s->get_type()->get_component(2);
    }
    return true;
}

// Connectives print one level deep; atoms print in full down to depth 10.
void TermManager::write_literal(std::ostream& out, const Term* t, int depth) const {
    const Symbol* s = t->get_symbol();
    // Negation is not in this test, so it prints through to its argument like an atom.
    if (s == and_symbol_ || s == or_symbol_ || s == iff_symbol_) {
        out << t->to_shallow_str();
        return;
    }
    if (s->get_arity() == 0) {
        out << t->to_str();
        return;
    }
    // The caller starts at 0, so levels 0 to 9 are opened up and a compound term at level 10 is
    // cut to its shallow form. This bounds the output for deeply nested terms.
    if (depth == 10) {
        out << t->to_shallow_str();
        return;
    }
    out << "(" << s->get_name();
    if (is_term_ite(s, nullptr)) {
        // The children are left out and the id stands in for them; debug_get_term finds the term
        // again from that id. A term with id 42 shows <42> after the symbol's name.
        out << "<" << t->get_id() << "> _ _ _";
    } else {
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            out << " ";
            write_literal(out, t->get_child(i), depth + 1);
        }
    }
    out << ")";
}

std::string TermManager::to_shallow_str_literal(const Term* t) const {
    std::ostringstream out;
    write_literal(out, t, 0);
    return out.str();
}

// Scans the whole bank, so the cost grows with the number of terms; an id that no term has gives
// null.
const Term* TermManager::debug_get_term(unsigned long id) const {
    for (const Term* t : *bank_) {
        if (t->get_id() == id) {
            return t;
        }
    }
    return nullptr;
}

} // namespace zent

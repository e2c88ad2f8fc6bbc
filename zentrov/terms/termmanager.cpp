// Construction, the standard signature, interpreted symbols and types.
#include "zentrov/terms/termmanager.h"

#include "zentrov/utils/bvnumber.h"

namespace zent {

TermManager::TermManager()
    : universe_(new TypeUniverse()), signature_(new Signature(universe_.get())),
      bank_(new TermBank()), op_name_(""), typecheck_on_(true), simplify_on_(false),
      bool_args_refused_(true), simplifier_(nullptr), fresh_var_counter_(1) {
    // Needs the universe, the signature and the bank, so it runs in the body, when all three
    // exist.
    initialize_standard_signature();
}

// Terms go before the symbols they apply, symbols before their types.
TermManager::~TermManager() {
    bank_.reset();
    signature_.reset();
    universe_.reset();
}

// Lists the application type, the arguments and the result: {r, r} with b gives four components,
// which compute_arity reads as arity 2. Unlike get_function_type it checks nothing, and the
// connectives need that, as their Bool arguments are refused there while bool_args_refused_ is
// set. type_list_ is scratch space shared with the other type builders.
const DataType* TermManager::make_function_type_of(std::initializer_list<const DataType*> args,
                                                   const DataType* result) {
    type_list_.clear();
    type_list_.push_back(universe_->get_application_type());
    type_list_.insert(type_list_.end(), args.begin(), args.end());
    type_list_.push_back(result);
    return universe_->make_type(type_list_);
}

void TermManager::initialize_standard_signature() {
    // The sorts come first because the code below compares against them: make_equality_symbol
    // tests for bool_type_, and write_type_name for real_type_ and int_type_.
    bool_type_ = universe_->make_type("Bool");
    real_type_ = universe_->make_type("Real");
    int_type_ = universe_->make_type("Int");
    array_type_ = universe_->make_type("Array");
    bv_type_ = universe_->make_type("BitVec");
    fprounding_type_ = universe_->make_type("FPRounding");
    fp_type_ = universe_->make_type("FP");
    universe_->set_subtype(real_type_, int_type_);

    const DataType* b = bool_type_;
    const DataType* r = real_type_;
    const DataType* i = int_type_;
    true_symbol_ = add_interpreted_symbol("true", b, SymbolTag::TRUE);
    false_symbol_ = add_interpreted_symbol("false", b, SymbolTag::FALSE);
    // Arity 0 needs no argument array. As the first entries of a new signature and bank, true and
    // false get 1 and 2 both as symbol ids and as term ids.
    true_term_ = bank_->make_term(true_symbol_, nullptr);
    false_term_ = bank_->make_term(false_symbol_, nullptr);
    not_symbol_ = add_interpreted_symbol("not", make_function_type_of({b}, b), SymbolTag::NOT);
    and_symbol_ = add_interpreted_symbol("and", make_function_type_of({b, b}, b), SymbolTag::AND);
    or_symbol_ = add_interpreted_symbol("or", make_function_type_of({b, b}, b), SymbolTag::OR);
    iff_symbol_ = add_interpreted_symbol("iff", make_function_type_of({b, b}, b), SymbolTag::IFF);
    rat_plus_symbol_ =
        add_interpreted_symbol("+_rat", make_function_type_of({r, r}, r), SymbolTag::PLUS);
    rat_times_symbol_ =
        add_interpreted_symbol("*_rat", make_function_type_of({r, r}, r), SymbolTag::TIMES);
    rat_leq_symbol_ =
        add_interpreted_symbol("<=_rat", make_function_type_of({r, r}, b), SymbolTag::LEQ);
    // Goes through the cache that later requests use, so an equality over Real asked for
    // afterwards finds this symbol instead of building it again.
    rat_eq_symbol_ = make_equality_symbol(r);
    int_plus_symbol_ =
        add_interpreted_symbol("+_int", make_function_type_of({i, i}, i), SymbolTag::PLUS);
    int_times_symbol_ =
        add_interpreted_symbol("*_int", make_function_type_of({i, i}, i), SymbolTag::TIMES);
    int_leq_symbol_ =
        add_interpreted_symbol("<=_int", make_function_type_of({i, i}, b), SymbolTag::LEQ);
    int_eq_symbol_ = make_equality_symbol(i);
    floor_symbol_ =
        add_interpreted_symbol("floor", make_function_type_of({r}, i), SymbolTag::FLOOR);
    const DataType* rm = fprounding_type_;
    // These constants carry the tag UNKNOWN, so the tag does not tell one from another; the stored
    // symbols do.
    fprounding_even_ = add_interpreted_symbol("fprounding_even", rm, SymbolTag::UNKNOWN);
    fprounding_zero_ = add_interpreted_symbol("fprounding_zero", rm, SymbolTag::UNKNOWN);
    fprounding_plus_inf_ = add_interpreted_symbol("fprounding_plus_inf", rm, SymbolTag::UNKNOWN);
    fprounding_minus_inf_ = add_interpreted_symbol("fprounding_minus_inf", rm, SymbolTag::UNKNOWN);
}

void TermManager::reset_text() {
    text_.str(std::string());
    // str drops the text but leaves the stream's error state, and without clear one failed write
    // would silence the later ones.
    text_.clear();
}

const Symbol* TermManager::add_interpreted_symbol(const char* name, const DataType* type,
                                                  SymbolTag::tag tag) {
    reset_text();
    // The backquotes are part of the stored name, which keeps `not` apart from a symbol named
    // plain not. The temporary string below lives until add_symbol returns, and a new symbol gets
    // its own copy of the name.
    text_ << '`' << name << '`';
    const Symbol* s = signature_->add_symbol(text_.str().c_str(), type);
    tags_[s] = tag;
    return s;
}

// Real and Int are written rat and int, so that names such as =_rat take the form of +_rat; other
// sorts go through type_name.
void TermManager::write_type_name(const DataType* t) {
    if (t == real_type_) {
        text_ << "rat";
    } else if (t == int_type_) {
        text_ << "int";
    } else {
        text_ << type_name(t);
    }
}

// Names each compound type once and keeps the text in type_names_ with a running number. A comma
// and a space follow every component, the last included, so the 8-bit vector type is named
// "<BitVec, 8, >" and an array from Int to it "<Array, Int, <BitVec, 8, >, >".
std::string TermManager::type_name(const DataType* t) {
    const auto found = type_names_.find(t);
    if (found != type_names_.end()) {
        return found->second.first;
    }
    if (t->is_simple()) {
        return t->to_str();
    }
    auto named = [this](const DataType* c) {
        return c->is_simple() || type_names_.find(c) != type_names_.end();
    };
    // Compound types are named innermost first, components in order, on a stack of their own:
    // sorts may nest far deeper than the call stack goes. Each entry holds a type and the
    // position of the next component to look at.
    constexpr std::size_t long_name = 64;
    std::vector<std::pair<const DataType*, std::size_t>> stack = {{t, 0}};
    while (!stack.empty()) {
        const DataType* type = stack.back().first;
        std::size_t next = stack.back().second;
        const std::size_t components = type->get_num_components();
        while (next < components && named(type->get_component(next))) {
            ++next;
        }
        // Saved before the push, while back() is still this entry. Once the component has its
        // name, the loop resumes at this same position, finds it named and moves on.
        stack.back().second = next;
        if (next < components) {
            stack.emplace_back(type->get_component(next), 0);
            continue;
        }
        std::string name = "<";
        for (std::size_t i = 0; i < components; ++i) {
            const DataType* c = type->get_component(i);
            std::string part = c->is_simple() ? c->to_str() : type_names_.at(c).first;
            // A compound part of up to 64 characters is written out, and a longer one becomes its
            // number, such as #3. Otherwise an array with the same sort as index and element would
            // double the length of the name at each level of nesting.
            if (!c->is_simple() && part.size() > long_name) {
                part = "#" + std::to_string(type_names_.at(c).second);
            }
            name += part + ", ";
        }
        name += ">";
        // The number is the map's size before the insertion, so the first type named gets 0. It
        // follows the order of requests, so the name of a deeply nested sort can depend on what
        // was named earlier.
        type_names_.emplace(type, std::make_pair(name, type_names_.size()));
        stack.pop_back();
    }
    return type_names_.at(t).first;
}

const Symbol* TermManager::make_equality_symbol(const DataType* t) {
    if (t == bool_type_) {
        throw error("Equality arguments can't be Boolean");
    }
    auto found = equality_symbol_of_type_.find(t);
    if (found != equality_symbol_of_type_.end()) {
        return found->second;
    }
    reset_text();
    text_ << "=_";
    write_type_name(t);
    // Copied out of text_, which add_interpreted_symbol resets before it reads the name.
    std::string name = text_.str();
    const Symbol* s = add_interpreted_symbol(
        name.c_str(), make_function_type_of({t, t}, bool_type_), SymbolTag::EQ);
    equality_symbols_.insert(s);
    equality_symbol_of_type_[t] = s;
    return s;
}

// Keeps one symbol per type, as make_equality_symbol does. For Int it is `ite_int`, from Bool, Int
// and Int to Int: five components, and so arity 3.
const Symbol* TermManager::make_term_ite_symbol(const DataType* t) {
    if (t == bool_type_) {
        throw error("Term-ITE arguments can't be Boolean");
    }
    auto found = ite_symbol_of_type_.find(t);
    if (found != ite_symbol_of_type_.end()) {
        return found->second;
    }
    reset_text();
    text_ << "ite_";
    write_type_name(t);
    std::string name = text_.str();
    const Symbol* s = add_interpreted_symbol(
        name.c_str(), make_function_type_of({bool_type_, t, t}, t), SymbolTag::ITE);
    ite_symbols_.insert(s);
    ite_symbol_of_type_[t] = s;
    return s;
}

// Null under lookup_only means that simple_types_ has no such name, not that the universe has
// none: initialize_standard_signature makes Bool and its other sorts without entering them here.
const DataType* TermManager::get_simple_type(const std::string& name, bool lookup_only) {
    auto found = simple_types_.find(name);
    if (found != simple_types_.end()) {
        return found->second;
    }
    if (lookup_only) {
        return nullptr;
    }
    const DataType* t = universe_->make_type(name);
    simple_types_[name] = t;
    return t;
}

// A width is itself a simple type, named by its decimal digits. Both maps are filled together,
// because get_width_from_type reads the number back from type_widths_ and not from the name.
const DataType* TermManager::get_type_from_width(unsigned long w) {
    auto found = width_types_.find(w);
    if (found != width_types_.end()) {
        return found->second;
    }
    reset_text();
    text_ << w;
    const DataType* t = universe_->make_type(text_.str());
    width_types_[w] = t;
    type_widths_[t] = w;
    return t;
}

const DataType* TermManager::get_bv_type(unsigned long w) {
    const DataType* width = get_type_from_width(w);
    type_list_.clear();
    type_list_.push_back(bv_type_);
    type_list_.push_back(width);
    return universe_->make_type(type_list_);
}

void TermManager::check_fp_widths(unsigned long e, unsigned long s) const {
    // Values of a format reach 2^(2^e) and carry s bits exactly: wider formats cannot be
    // handled, and are refused before any arithmetic.
    if (e > max_fp_exponent_width || s > max_fp_significand_width) {
        throw error("floating-point format too wide: " + std::to_string(e) + " exponent and " +
                    std::to_string(s) + " significand bits");
    }
}

// For 8 and 23 the format becomes a simple type named 8:23, and the result is the pair of fp_type_
// and that type. A new format must also go into type_formats_, the only place where is_fp_type
// finds the widths.
const DataType* TermManager::get_fp_type(unsigned long e, unsigned long s) {
    check_fp_widths(e, s);
    IEEEFloat::format f(e, s);
    const DataType* format_type;
    auto found = format_types_.find(f);
    if (found != format_types_.end()) {
        format_type = found->second;
    } else {
        reset_text();
        text_ << e << ":" << s;
        format_type = universe_->make_type(text_.str());
        format_types_[f] = format_type;
        type_formats_[format_type] = f;
    }
    type_list_.clear();
    type_list_.push_back(fp_type_);
    type_list_.push_back(format_type);
    return universe_->make_type(type_list_);
}

const DataType* TermManager::get_array_type(const DataType* index, const DataType* element) {
    if (index == bool_type_ || element == bool_type_) {
        throw error("Arrays with Bool as argument are not supported");
    }
    if (is_function_type(index, nullptr, nullptr) || is_function_type(element, nullptr, nullptr)) {
        throw error("Arrays with functions as arguments are not supported");
    }
    // The order matters: is_array_type reads the index back as component 1 and the element as
    // component 2.
    type_list_.clear();
    type_list_.push_back(array_type_);
    type_list_.push_back(index);
    type_list_.push_back(element);
    return universe_->make_type(type_list_);
}

const DataType* TermManager::get_function_type(const std::vector<const DataType*>& args,
                                               const DataType* result) {
    // Checked before the scratch list is touched: args may be that list.
    for (const DataType* a : args) {
        if (is_function_type(a, nullptr, nullptr)) {
            throw error("Higher-order functions not supported");
        }
        if (a == bool_type_ && bool_args_refused_) {
            throw error("Functions with Bool arguments not supported");
        }
    }
    if (is_function_type(result, nullptr, nullptr)) {
        throw error("Higher-order functions not supported");
    }
    // Clearing type_list_ would empty args itself. The inner call gets the copy, which has another
    // address, so it builds the type and the recursion ends there.
    if (&args == &type_list_) {
        std::vector<const DataType*> copy(args);
        return get_function_type(copy, result);
    }
    type_list_.clear();
    type_list_.push_back(universe_->get_application_type());
    type_list_.insert(type_list_.end(), args.begin(), args.end());
    type_list_.push_back(result);
    return universe_->make_type(type_list_);
}

const DataType* TermManager::get_compound_type(const std::vector<const DataType*>& components) {
    for (const DataType* c : components) {
        if (c == bool_type_ || is_function_type(c, nullptr, nullptr)) {
            throw error("Higher-order compound types not supported");
        }
    }
    return universe_->make_type(components);
}

// As in the other type tests with outputs, the pointer may be null, and nothing is written when
// the list has the wrong shape. A second component that is not in type_widths_ reads as width 0.
bool TermManager::is_bv_type(const DataType* t, unsigned long* width) const {
    if (t->is_simple() || t->get_num_components() != 2 || t->get_component(0) != bv_type_) {
        return false;
    }
    if (width) {
        *width = get_width_from_type(t->get_component(1));
    }
    return true;
}

unsigned long TermManager::get_width_from_type(const DataType* t) const {
    auto found = type_widths_.find(t);
    return found == type_widths_.end() ? 0 : found->second;
}

bool TermManager::is_fp_type(const DataType* t, unsigned long* e, unsigned long* s) const {
    if (t->is_simple() || t->get_num_components() != 2 || t->get_component(0) != fp_type_) {
        return false;
    }
    IEEEFloat::format f;
    auto found = type_formats_.find(t->get_component(1));
    if (found != type_formats_.end()) {
        f = found->second;
    }
    if (e) {
        *e = f.e;
    }
    if (s) {
        *s = f.s;
    }
    return true;
}

bool TermManager::is_array_type(const DataType* t, const DataType** index,
                                const DataType** element) const {
    if (t->is_simple() || t->get_num_components() != 3 || t->get_component(0) != array_type_) {
        return false;
    }
    if (index) {
        *index = t->get_component(1);
    }
    if (element) {
        *element = t->get_component(2);
    }
    return true;
}

bool TermManager::is_function_type(const DataType* t, std::vector<const DataType*>* args,
                                   const DataType** result) const {
    // A function type needs the application type, at least one argument and a result, so a list of
    // two components is not one even if it begins with the application type.
    if (t->is_simple() || t->get_num_components() < 3 ||
        t->get_component(0) != universe_->get_application_type()) {
        return false;
    }
    std::uint64_t n = t->get_num_components();
    if (args) {
        args->clear();
        // Starts after the application type and stops before the result: with four components it
        // takes 1 and 2.
        for (std::uint64_t i = 1; i + 1 < n; ++i) {
            args->push_back(t->get_component(i));
        }
    }
    if (result) {
        *result = t->get_component(n - 1);
    }
    return true;
}

bool TermManager::is_finite_domain_type(const DataType* t, QNumber* count) const {
    unsigned long w;
    unsigned long e;
    unsigned long s;
    if (t == bool_type_) {
        if (count) {
            *count = 2;
        }
        return true;
    }
    if (is_bv_type(t, &w)) {
        if (count) {
            *count = BVNumber::pow2(w);
        }
        return true;
    }
    if (t == fprounding_type_) {
        if (count) {
            *count = 4;
        }
        return true;
    }
    if (is_fp_type(t, &e, &s)) {
        if (count) {
            *count = BVNumber::pow2(e + s + 1);
        }
        return false;
    }
    return false;
}

// Picks one of the two given types and looks for no third one: when neither is a subtype of the
// other it throws, even if both have a supertype in common.
const DataType* TermManager::get_supertype(const DataType* a, const DataType* b) const {
    if (is_subtype(a, b)) {
        return b;
    }
    if (is_subtype(b, a)) {
        return a;
    }
    throw error("unrelated types: " + a->to_str() + " and " + b->to_str());
}

void TermManager::free_type(const DataType* t) {
    if (t->is_simple()) {
        // Done while t can still give its name. A leftover entry would make get_simple_type return
        // the removed type.
        simple_types_.erase(t->get_name());
    }
    universe_->remove_type(t);
}

} // namespace zent

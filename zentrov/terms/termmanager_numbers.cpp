// Rational numerals and integer congruences.
#include "zentrov/terms/termmanager.h"

namespace zent {

const Term* TermManager::make_number(const QNumber& n) {
    auto cached = numeral_cache_.find(&n);
    if (cached != numeral_cache_.end()) {
        return cached->second;
    }
    std::string text = n.to_str();
    // Numerals are ordinary symbols named by their text, so one may exist although the cache has
    // no entry, for instance after gc has emptied it. It is then reused, provided its type is a
    // subtype of real.
    const Symbol* s = signature_->get_symbol(text.c_str());
    if (!s) {
        // The text decides the type: 3 has no slash and becomes an integer, 1/2 becomes a real.
        const DataType* type = text.find('/') == std::string::npos ? int_type_ : real_type_;
        s = signature_->add_symbol(text.c_str(), type);
    } else if (!is_subtype(s->get_type(), real_type_)) {
        throw error("a symbol for " + text +
                    " already exists, but it has the wrong type: " + s->get_type()->to_str());
    }
    QNumber& value = numeral_values_[s];
    value = n;
    const Term* t = bank_->make_term(s, nullptr);
    // The key is the address of the stored copy, not of n, which may be a temporary as in
    // make_number(int). The cache thus relies on the entries of numeral_values_.
    numeral_cache_[&value] = t;
    return t;
}

const Term* TermManager::make_number(int n) {
    return make_number(QNumber(static_cast<long>(n)));
}

bool TermManager::is_number(const Symbol* s, QNumber* value) const {
    auto found = numeral_values_.find(s);
    if (found == numeral_values_.end()) {
        return false;
    }
    if (value) {
        *value = found->second;
    }
    return true;
}

const Symbol* TermManager::make_int_modular_congruence_symbol(const QNumber& modulus) {
    auto found = congruence_symbols_.find(modulus);
    if (found != congruence_symbols_.end()) {
        return found->second;
    }
    // Accepts 1, 2, 3 and so on; 0, -3 and 1/2 throw. Checking after the lookup is enough, because
    // a refused modulus doesn't get into the cache.
    if (!modulus.is_integer() || sgn(modulus) <= 0) {
        throw Exception("invalid modulus in make_int_modular_congruence_symbol: " +
                        modulus.to_str());
    }
    reset_text();
    text_ << "int_mod_congr_" << modulus.to_str();
    std::string name = text_.str();
    const Symbol* s = add_interpreted_symbol(
        name.c_str(), make_function_type_of({int_type_, int_type_}, bool_type_),
        SymbolTag::INT_MOD_CONGR);
    // Filled together so that is_int_modular_congruence can give back the modulus of any symbol
    // that the lookup above can return.
    congruence_moduli_[s] = modulus;
    congruence_symbols_[modulus] = s;
    return s;
}

const Term* TermManager::make_int_modular_congruence(const QNumber& modulus, const Term* a,
                                                     const Term* b) {
    const Symbol* s = make_int_modular_congruence_symbol(modulus);
    return make_application("make_int_modular_congruence", s, {a, b});
}

bool TermManager::is_int_modular_congruence(const Symbol* s, QNumber* modulus) const {
    // Looks for the symbol itself, so a name such as int_mod_congr_5 alone proves nothing. The
    // output is left untouched on a miss.
    auto found = congruence_moduli_.find(s);
    if (found == congruence_moduli_.end()) {
        return false;
    }
    if (modulus) {
        *modulus = found->second;
    }
    return true;
}

} // namespace zent

/*
 * Keeps the checker's named options in one lazily created set, with a type and a value stored
 * under each name in two maps. Registration fills both maps, while an update replaces only the
 * value. The typed getters reach the stored value by name, and a name without a value ends the
 * process, so callers unsure of a name should ask has_option first.
 */
#include "expression_api/options.h"

#include <cstdlib>
#include <iostream>

namespace brannoc {

Options* Options::instance = nullptr;

Options& Options::get_instance() {
    if (instance == nullptr) {
        // The constructor registers the defaults, so the first caller already finds every built-in
        // option.
        instance = new Options();
    }
    return *instance;
}

void Options::release_options() {
    delete instance;
    // With the pointer cleared, the next get_instance builds a new set with the defaults;
    // references to the old one are no longer valid.
    instance = nullptr;
}

Options::Options() {
    initialize();
}

Options::~Options() = default;

// The C++ type of each default picks the overload and so the option's type: the 2 of
// hybrid_threshold is an int and makes an INTEGER option, where 2u would make an UNSIGNED one.
void Options::initialize() {
    add_option("structural_analysis_conjunct_analysis", false);
    add_option("structural_analysis_inlining", false);
    add_option("structural_analysis_generate_bdds", true);
    add_option("structural_analysis_use_hybrid_quantification", false);
    add_option("low_level_structural_analysis_generate_dnf", false);
    add_option("low_level_structural_analysis_enable_dagostino_optimization", true);
    add_option("low_level_structural_analysis_left_conjunct_before_right", false);
    add_option("simple_structural_analysis_preassert_conjuncts", true);
    add_option("simple_structural_analysis_enable_incrementality", true);
    add_option("hybrid_backjumping", true);
    add_option("hybrid_use_threshold", false);
    add_option("hybrid_threshold", 2);
    add_option("hybrid_cs_opt", true);
    add_option("bdd_encoding_word_bits", true);
    add_option("use_uf", true);
}

void Options::register_option(const std::string& name, opt_type type, OptionValue value) {
    // Registering a name again replaces both its type and its value.
    types_[name] = type;
    values_[name] = std::make_unique<OptionValue>(std::move(value));
}

void Options::add_option(const std::string& name, unsigned int value) {
    register_option(name, UNSIGNED, value);
}

void Options::add_option(const std::string& name, const std::string& value) {
    register_option(name, STRING, value);
}

// Without this overload a string literal would choose the bool one, since pointer to bool is a
// built-in conversion and ranks above the one to std::string.
void Options::add_option(const std::string& name, const char* value) {
    add_option(name, std::string(value));
}

void Options::add_option(const std::string& name, float value) {
    register_option(name, FLOAT, value);
}

void Options::add_option(const std::string& name, bool value) {
    register_option(name, BOOLEAN, value);
}

void Options::add_option(const std::string& name, int value) {
    register_option(name, INTEGER, value);
}

bool Options::has_option(const std::string& name) const {
    return values_.count(name) != 0;
}

bool Options::has_type(const std::string& name, opt_type type) const {
    auto found = types_.find(name);
    // An unknown name gives false for each type, without ending the process.
    return found != types_.end() && found->second == type;
}

bool Options::is_option_bool(const std::string& name) const {
    return has_type(name, BOOLEAN);
}
bool Options::is_option_int(const std::string& name) const {
    return has_type(name, INTEGER);
}
bool Options::is_option_float(const std::string& name) const {
    return has_type(name, FLOAT);
}
bool Options::is_option_unsigned(const std::string& name) const {
    return has_type(name, UNSIGNED);
}
bool Options::is_option_string(const std::string& name) const {
    return has_type(name, STRING);
}
bool Options::is_option_enum(const std::string&) const {
    // No option is registered with an enum type, so the answer does not depend on the name.
    return false;
}

namespace {

// Broken invariants of the set end the process in every build.
[[noreturn]] void invariant_broken(const std::string& message) {
    std::cerr << "brannoc::Options: " << message << std::endl;
    std::abort();
}

} // namespace

void Options::wrong_type(const std::string& name) {
    invariant_broken("option " + name + " read as a type it does not hold");
}

OptionValue& Options::value(const std::string& name) {
    auto found = values_.find(name);
    if (found == values_.end()) {
        invariant_broken("option " + name + " has no value");
    }
    // The reference points into the object held by the map. update_option and a new registration
    // put another object there, so it must not be kept across either.
    return *found->second;
}

const OptionValue& Options::value(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end()) {
        invariant_broken("option " + name + " has no value");
    }
    return *found->second;
}

void Options::update_option(const std::string& name, OptionValue new_value) {
    // types_ is left alone, so the new value should have the registered type; is_option_int and
    // its siblings go on answering from the registration. A name never registered gets a value but
    // no type: has_option is then true and each type test false.
    values_[name] = std::make_unique<OptionValue>(std::move(new_value));
}

bool Options::get_bool_option(const std::string& name) const {
    // The getter has to match the type the option holds: use_uf is read here, hybrid_threshold
    // through get_int_option.
    return get_option<bool>(name);
}
int Options::get_int_option(const std::string& name) const {
    return get_option<int>(name);
}
unsigned int Options::get_unsigned_option(const std::string& name) const {
    return get_option<unsigned int>(name);
}
float Options::get_float_option(const std::string& name) const {
    return get_option<float>(name);
}
const std::string& Options::get_string_option(const std::string& name) const {
    return get_option<std::string>(name);
}

} // namespace brannoc

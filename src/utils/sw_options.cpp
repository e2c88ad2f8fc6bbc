/*
 * Keeps a registry of named, typed options and fills it from the command line. Registration
 * records a type, a help text and a default. Values pass through replace_value and value_cell,
 * which send a name known to the expression API to that API's set and any other name to the local
 * map. parse_options builds its table from the registered names and store_argument converts each
 * argument by the option's type, so options and enumeration values must be registered before
 * parsing. Bad user input is reported and returned as a failure, whereas misuse of the registry
 * aborts the process.
 */
#include "src/utils/sw_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <getopt.h>
#include <iostream>
#include <limits>
#include <vector>

namespace vostrel {

namespace {

// Value of the first entry of the long-option table: above every character,
// so that no entry reads as a short option and, since the entries differ,
// the platform parser reports an abbreviation of several names as ambiguous.
constexpr int first_option_code = 256;

std::string to_lower_case(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        // The cast is needed because tolower is undefined for negative values other than EOF, and
        // a plain char may be negative.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// Counts the digits from the given position on. The terminator is no digit, so the scan stops
// there at the latest; the position may be that of the terminator, which gives 0, but not beyond
// it.
std::size_t digits_at(const char* text, std::size_t at) {
    std::size_t end = at;
    while (std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
    }
    return end - at;
}

// Whether the whole text is a decimal integer: an optional sign and digits, nothing else.
bool is_integer_text(const char* text) {
    // For "-12" sign is 1, digits is 2 and text[3] is the terminator, so the text is accepted. "-"
    // has no digits and "12x" does not end after them, so both are refused.
    const std::size_t sign = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const std::size_t digits = digits_at(text, sign);
    return digits > 0 && text[sign + digits] == '\0';
}

// Whether the whole text is a decimal number: an optional sign, digits with an optional point
// (at least one digit), an optional exponent, nothing else.
bool is_decimal_text(const char* text) {
    std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
    std::size_t digits = digits_at(text, at);
    at += digits;
    if (text[at] == '.') {
        // Digits on both sides of the point are counted together: "5." and ".5" each have one and
        // pass, while "." has none and is refused below.
        const std::size_t fraction = digits_at(text, at + 1);
        digits += fraction;
        at += 1 + fraction;
    }
    if (digits == 0) {
        return false;
    }
    if (text[at] == 'e' || text[at] == 'E') {
        ++at;
        if (text[at] == '+' || text[at] == '-') {
            ++at;
        }
        // An exponent mark must be followed by digits: "1e+5" moves on to the end of the text,
        // "1e+" is refused.
        const std::size_t exponent = digits_at(text, at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    return text[at] == '\0';
}

// The whole text is a decimal integer within the 64-bit range.
bool to_integer(const char* text, long long& value) {
    // strtoll would skip leading blanks and ignore trailing text, so the form is checked first.
    if (!is_integer_text(text)) {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left from an
    // earlier call would reject a good value.
    errno = 0;
    value = std::strtoll(text, nullptr, 10);
    return errno != ERANGE;
}

// The whole text is a decimal number. One nearer to zero than the smallest float is rounded as
// the conversion rounds it; one beyond the largest float becomes the largest float of its sign,
// so that every finite number written is a value (as a time limit, one that never runs out).
bool to_float(const char* text, float& value) {
    // strtof also accepts "inf", "nan" and hexadecimal forms. Refusing them here means that an
    // infinity below can only come from overflow, as with "1e50".
    if (!is_decimal_text(text)) {
        return false;
    }
    value = std::strtof(text, nullptr);
    if (std::isinf(value)) {
        value = std::copysign(std::numeric_limits<float>::max(), value);
    }
    return true;
}

// Broken invariants of the registry end the process in every build.
[[noreturn]] void invariant_broken(const std::string& message) {
    std::cerr << "vostrel::Options: " << message << std::endl;
    std::abort();
}

void report_wrong_argument(const std::string& name, const std::string& reason,
                           const char* argument) {
    std::cerr << "Wrong argument for option --" << name << '\n'
              << reason << '"' << argument << '"' << '\n';
}

} // namespace

Options* Options::instance = nullptr;

// Creates the registry on first use, with the options of initialize already in it.
Options& Options::get_instance() {
    if (instance == nullptr) {
        instance = new Options();
    }
    return *instance;
}

// References obtained from get_instance are invalid after this. The pointer is set to null so that
// a later get_instance builds a new registry with default values.
void Options::release_options() {
    brannoc::Options::release_options();
    delete instance;
    instance = nullptr;
}

// The API's set has to be known before initialize runs, because every registration asks it whether
// it holds the name.
Options::Options() : api_options(&brannoc::Options::get_instance()) {
    initialize();
}

Options::~Options() = default;

// The C++ type of each default picks the add_option overload and with it the option's type: false
// registers a BOOLEAN, 2 an INTEGER.
void Options::initialize() {
    add_option("structural_analysis_conjunct_analysis", false,
               "In structural abstraction mode, enable the conjunct analysis (default false)");
    add_option("structural_analysis_inlining", false,
               "Enable inlining in structural analysis (default false)");
    add_option("structural_analysis_generate_bdds", true,
               "Work directly in BDD when performing structural abstraction instead of working "
               "in Sexp and then converting in BDD one-shot (default true)");
    add_option("structural_analysis_use_hybrid_quantification", false,
               "Use hybrid BDD-AllSMT technique in structural analysis (default false)");
    add_option("low_level_structural_analysis_generate_dnf", false,
               "Generate the DNF in low-level structural abstraction (default false)");
    add_option("low_level_structural_analysis_enable_dagostino_optimization", true,
               "Enable D'Agostino optimization in low-level structural abstraction (default true)");
    add_option(
        "low_level_structural_analysis_left_conjunct_before_right", false,
        "Assert left conjunct before the right in ll structural abstraction (default false)");
    add_option("simple_structural_analysis_preassert_conjuncts", false,
               "Pre-assert conjuncts in structural abstraction (default false)");
    add_option("simple_structural_analysis_enable_incrementality", false,
               "Enable incrementality in structural abstraction (default false)");
    add_option("hybrid_backjumping", true,
               "Use backjumping in TCC when hybrid abstraction is performed (Both structural and "
               "pure hybrid) (default true)");
    add_option("hybrid_use_threshold", false,
               "Use a threshold for BDDArrays in hybrid abstraction (default false)");
    add_option("hybrid_threshold", 2,
               "Specify the threshold for BDDArrays in hybrid abstraction (default 2)");
    add_option("hybrid_cs_opt", true, "Enable CS optimization in Hybrid (default true)");
}

// All the add functions for options end here. Type and help text are overwritten and the value
// becomes the default, so registering a name again discards a value set earlier.
template <typename T>
void Options::register_option(const std::string& name, OptType type, const T& default_value,
                              const std::string& help) {
    // A name the API's set holds takes the type of this registration; any
    // other name may only be registered again with its own type.
    if (!api_options->has_option(name) && options_value_map.count(name) != 0 &&
        !has_option_type(name, type)) {
        invariant_broken("option " + name + " registered again with another type");
    }
    options_type_map[name] = type;
    options_help_map[name] = help;
    // The longest name so far sets the column width of the help output.
    if (name.size() > max_name_length) {
        max_name_length = static_cast<std::uint32_t>(name.size());
    }
    update_option(name, default_value);
}

void Options::add_option(const std::string& name, bool default_value, const std::string& help) {
    register_option(name, BOOLEAN, default_value, help);
}

void Options::add_option(const std::string& name, int default_value, const std::string& help) {
    register_option(name, INTEGER, default_value, help);
}

void Options::add_option(const std::string& name, unsigned int default_value,
                         const std::string& help) {
    register_option(name, UNSIGNED, default_value, help);
}

void Options::add_option(const std::string& name, float default_value, const std::string& help) {
    register_option(name, FLOAT, default_value, help);
}

void Options::add_option(const std::string& name, const std::string& default_value,
                         const std::string& help) {
    register_option(name, STRING, default_value, help);
}

// Without this overload a string literal would convert to bool in preference to std::string and
// register a BOOLEAN option.
void Options::add_option(const std::string& name, const char* default_value,
                         const std::string& help) {
    register_option(name, STRING, std::string(default_value), help);
}

// The value is held as an int, so it is read with get_int_option. The accepted names are added
// separately with add_enumerand.
void Options::add_enum_option(const std::string& name, int default_value, const std::string& help) {
    register_option(name, ENUM, default_value, help);
}

void Options::add_enumerand(const std::string& option_name, int number,
                            const std::string& value_name) {
    // emplace keeps an existing entry and returns false in second, which reveals a repeated name.
    // Names are folded to lower case, so "Fast" and "FAST" collide, while two different names may
    // share one number.
    if (!enums[option_name].emplace(to_lower_case(value_name), number).second) {
        invariant_broken("value " + value_name + " of option " + option_name + " registered twice");
    }
}

void Options::replace_value(const std::string& name, brannoc::OptionValue value) {
    // The same test as in value_cell, so that a value is read from the store it was written to.
    if (api_options->has_option(name)) {
        api_options->update_option(name, std::move(value));
    } else {
        // The old cell is destroyed, so a reference that get_string_option returned for this
        // option becomes invalid with the update.
        options_value_map[name] = std::make_unique<brannoc::OptionValue>(std::move(value));
    }
}

const brannoc::OptionValue& Options::value_cell(const std::string& name) const {
    if (api_options->has_option(name)) {
        return api_options->value(name);
    }
    auto found = options_value_map.find(name);
    if (found == options_value_map.end()) {
        invariant_broken("option " + name + " has no value");
    }
    return *found->second;
}

// Reads the cell as T and aborts if it holds something else. Only int and unsigned int stand in
// for each other: a stored -1 read as unsigned gives 4294967295, whereas a float option read as
// int ends the process.
template <typename T> T Options::get_option(const std::string& name) const {
    const brannoc::OptionValue& cell = value_cell(name);
    if constexpr (std::is_same_v<T, unsigned int>) {
        if (const int* value = std::get_if<int>(&cell)) {
            return static_cast<unsigned int>(*value);
        }
    } else if constexpr (std::is_same_v<T, int>) {
        if (const unsigned int* value = std::get_if<unsigned int>(&cell)) {
            return static_cast<int>(*value);
        }
    }
    const T* value = std::get_if<T>(&cell);
    if (value == nullptr) {
        invariant_broken("option " + name + " read as a type it does not hold");
    }
    return *value;
}

bool Options::get_bool_option(const std::string& name) const {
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

// Does not go through get_option, which returns by value: here the caller gets a reference to the
// stored text.
const std::string& Options::get_string_option(const std::string& name) const {
    const std::string* value = std::get_if<std::string>(&value_cell(name));
    if (value == nullptr) {
        invariant_broken("option " + name + " read as a type it does not hold");
    }
    return *value;
}

bool Options::has_option(const std::string& name) const {
    return api_options->has_option(name) || options_value_map.count(name) != 0;
}

// Considers only values held in the local map. A name whose value lives in the API's set gives
// false even though its type was recorded here, which is why the is_option queries ask the API
// first.
bool Options::has_option_type(const std::string& name, OptType type) const {
    if (options_value_map.count(name) == 0) {
        return false;
    }
    auto found = options_type_map.find(name);
    return found != options_type_map.end() && found->second == type;
}

// For a name the API holds, the API's type decides, not the one given at registration. This and
// the sibling queries answer false for a name in neither store.
bool Options::is_option_bool(const std::string& name) const {
    return api_options->has_option(name) ? api_options->is_option_bool(name)
                                         : has_option_type(name, BOOLEAN);
}

bool Options::is_option_int(const std::string& name) const {
    return api_options->has_option(name) ? api_options->is_option_int(name)
                                         : has_option_type(name, INTEGER);
}

bool Options::is_option_unsigned(const std::string& name) const {
    return api_options->has_option(name) ? api_options->is_option_unsigned(name)
                                         : has_option_type(name, UNSIGNED);
}

bool Options::is_option_float(const std::string& name) const {
    return api_options->has_option(name) ? api_options->is_option_float(name)
                                         : has_option_type(name, FLOAT);
}

bool Options::is_option_string(const std::string& name) const {
    return api_options->has_option(name) ? api_options->is_option_string(name)
                                         : has_option_type(name, STRING);
}

bool Options::is_option_enum(const std::string& name) const {
    return api_options->has_option(name) ? api_options->is_option_enum(name)
                                         : has_option_type(name, ENUM);
}

int Options::parse_options(int argc, char** argv) {
    std::vector<option> table;
    table.reserve(options_help_map.size() + 1);
    for (const auto& entry : options_help_map) {
        const std::string& name = entry.first;
        // The code is the table index plus 256: the third entry gets 258, and subtracting 256
        // later leads back to index 2.
        const int code = first_option_code + static_cast<int>(table.size());
        // The name pointer refers to a key of options_help_map, which stays valid because storing
        // values does not touch that map. An optional argument must be attached with an equals
        // sign: "--x=false" turns x off, but "--x false" turns it on and leaves "false" as a plain
        // argument.
        table.push_back(option{name.c_str(),
                               is_option_bool(name) ? optional_argument : required_argument,
                               nullptr, code});
    }
    // getopt_long recognises the end of the table by an entry of zeros.
    table.push_back(option{nullptr, 0, nullptr, 0});

    for (;;) {
        const int code = getopt_long(argc, argv, "", table.data(), nullptr);
        if (code == -1) {
            return optind;
        }
        if (code < first_option_code) {
            // Unknown or ambiguous option, or a missing value: already reported.
            return -1;
        }
        // Values are stored as they are met: an option given twice keeps the last one, and after
        // an error the options before it stay changed.
        if (!store_argument(table[code - first_option_code].name, optarg)) {
            return -1;
        }
    }
}

// Updates the option only once the argument has passed its checks, so a rejected argument leaves
// the old value in place. The argument may be null only for a boolean option, since the table
// requires one for the other types.
bool Options::store_argument(const std::string& name, const char* argument) {
    if (is_option_bool(name)) {
        // A bare "--name" arrives as null and means true, so the report below is never given a
        // null argument. The comparison is exact: "True" is refused.
        const std::string text = argument != nullptr ? argument : "true";
        if (text != "true" && text != "1" && text != "false" && text != "0") {
            report_wrong_argument(name, "Expected true or false: got ", argument);
            return false;
        }
        update_option(name, text == "true" || text == "1");
        return true;
    }
    if (is_option_string(name)) {
        update_option(name, std::string(argument));
        return true;
    }
    if (is_option_int(name)) {
        // The wider type lets the range be checked before narrowing: 2147483648 is read correctly
        // and then refused instead of wrapping to a negative int.
        long long value = 0;
        if (!to_integer(argument, value) || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            report_wrong_argument(name, "Expected integer: got ", argument);
            return false;
        }
        update_option(name, static_cast<int>(value));
        return true;
    }
    if (is_option_unsigned(name)) {
        // Reading a signed value first means "-1" is refused rather than wrapped to a large
        // number. The largest accepted value is 4294967295.
        long long value = 0;
        if (!to_integer(argument, value) || value < 0 ||
            value > std::numeric_limits<unsigned int>::max()) {
            report_wrong_argument(name, "Expected integer greater or equal to zero: got ",
                                  argument);
            return false;
        }
        update_option(name, static_cast<unsigned int>(value));
        return true;
    }
    if (is_option_float(name)) {
        float value = 0.0f;
        if (!to_float(argument, value)) {
            report_wrong_argument(name, "Expected real number: got ", argument);
            return false;
        }
        update_option(name, value);
        return true;
    }
    // Only enumerations are left at this point, so any other name is an error in the registry and
    // not in the user's input.
    if (!is_option_enum(name)) {
        invariant_broken("option " + name + " has no known type");
    }
    // An option without registered enumerands has no entry here and refuses every argument. The
    // lookup folds case just as add_enumerand does, and the number is stored, not the name.
    auto values = enums.find(name);
    if (values != enums.end()) {
        auto found = values->second.find(to_lower_case(argument));
        if (found != values->second.end()) {
            update_option(name, found->second);
            return true;
        }
    }
    report_wrong_argument(name, "Expected valid enumerand: got ", argument);
    return false;
}

namespace {

// One entry heading: the text left-justified in the common field width.
void print_entry_heading(std::ostream& out, const std::string& text, std::size_t width) {
    out << "   --" << text;
    // The test also protects the subtraction, which is unsigned and would wrap for a text longer
    // than the field.
    if (text.size() < width) {
        out << std::string(width - text.size(), ' ');
    }
    out << '\n';
}

} // namespace

// The field is as wide as the longest name followed by " [=true/false] ".
void Options::print(std::ostream& out) const {
    // The boolean suffix has 15 characters. With a longest name of 10 the width is 25, which that
    // name fills exactly if it is boolean; shorter headings are padded.
    const std::size_t width = max_name_length + 15;
    out << "Options:\n";
    // The map is ordered by key, so the options are listed by name and not in order of
    // registration.
    for (const auto& [name, help] : options_help_map) {
        print_entry_heading(out, name + (is_option_bool(name) ? " [=true/false] " : " <arg> "),
                            width);
        out << "        " << help << "\n\n";
    }
}

void Options::print_help(std::ostream& out) const {
    print(out);
    // Written by hand because the loop in print lists registered options only; the same width
    // keeps it in line with them.
    print_entry_heading(out, "help", max_name_length + 15);
    out << "        Displays this message\n";
}

std::ostream& operator<<(std::ostream& out, const Options& options) {
    options.print(out);
    return out;
}

} // namespace vostrel

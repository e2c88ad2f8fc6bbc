#ifndef TARNWICK_UTILS_SW_OPTIONS_H
#define TARNWICK_UTILS_SW_OPTIONS_H

#include "expression_api/options.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace vostrel {

enum OptType : std::int32_t {
    BOOLEAN = 1,
    INTEGER = 2,
    FLOAT = 3,
    UNSIGNED = 4,
    STRING = 5,
    ENUM = 6,
};

// The process-wide typed option registry and command-line parser. Options
// that the expression API's option set knows keep their values there, so the
// command line configures the abstraction engines directly.
class Options {
public:
    static Options& get_instance();
    // Releases the expression API's option set too.
    static void release_options();

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    virtual ~Options();

    void add_option(const std::string& name, bool default_value, const std::string& help);
    void add_option(const std::string& name, int default_value, const std::string& help);
    void add_option(const std::string& name, unsigned int default_value, const std::string& help);
    void add_option(const std::string& name, float default_value, const std::string& help);
    void add_option(const std::string& name, const std::string& default_value,
                    const std::string& help);
    void add_option(const std::string& name, const char* default_value, const std::string& help);
    void add_enum_option(const std::string& name, int default_value, const std::string& help);
    void add_enumerand(const std::string& option_name, int number, const std::string& value_name);

    // Replaces the option's value; the registered type plays no part.
    template <typename T> void update_option(const std::string& name, const T& value) {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                          std::is_same_v<T, unsigned int> || std::is_same_v<T, float> ||
                          std::is_same_v<T, std::string>,
                      "options hold bool, int, unsigned int, float or text");
        replace_value(name, brannoc::OptionValue(std::in_place_type<T>, value));
    }
    void update_option(const std::string& name, const char* value) {
        update_option(name, std::string(value));
    }

    // An integer option read as unsigned gives the same 32 bits, and the
    // other way round; enumeration options are read as integers.
    bool get_bool_option(const std::string& name) const;
    int get_int_option(const std::string& name) const;
    unsigned int get_unsigned_option(const std::string& name) const;
    float get_float_option(const std::string& name) const;
    const std::string& get_string_option(const std::string& name) const;

    bool has_option(const std::string& name) const;
    bool has_option_type(const std::string& name, OptType type) const;
    bool is_option_bool(const std::string& name) const;
    bool is_option_int(const std::string& name) const;
    bool is_option_unsigned(const std::string& name) const;
    bool is_option_float(const std::string& name) const;
    bool is_option_string(const std::string& name) const;
    bool is_option_enum(const std::string& name) const;

    // Returns the index of the first argument that is not an option (the
    // arguments are reordered so that those follow the options), or -1 after
    // an option error, which is reported on standard error.
    int parse_options(int argc, char** argv);

    void print(std::ostream& out) const;
    void print_help(std::ostream& out) const;

private:
    Options();
    void initialize();

    template <typename T>
    void register_option(const std::string& name, OptType type, const T& default_value,
                         const std::string& help);
    void replace_value(const std::string& name, brannoc::OptionValue value);
    const brannoc::OptionValue& value_cell(const std::string& name) const;
    template <typename T> T get_option(const std::string& name) const;
    // Stores one command-line value; false after reporting an error.
    bool store_argument(const std::string& name, const char* argument);

    static Options* instance;

    std::map<std::string, std::unique_ptr<brannoc::OptionValue>> options_value_map;
    std::map<std::string, std::string> options_help_map;
    std::map<std::string, OptType> options_type_map;
    std::map<std::string, std::map<std::string, std::int32_t>> enums;
    std::uint32_t max_name_length = 0;
    brannoc::Options* api_options;
};

std::ostream& operator<<(std::ostream& out, const Options& options);

} // namespace vostrel

#endif

// A registry of typed options that take their values from text, one option
// at a time or from a command line, with priority levels and help listings.
#ifndef ZENTROV_UTILS_OPTPARSE_H
#define ZENTROV_UTILS_OPTPARSE_H

#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

// Value types and the text each accepts.
enum OptionType : std::int32_t {
    OPT_BOOL = 0,  // exactly "true" or "false"
    OPT_UINT = 1,  // decimal digits, up to 2147483647
    OPT_INT = 2,   // decimal digits, a leading minus allowed; a 32-bit int
    OPT_FLOAT = 3, // digits and at most one point; a finite single-precision value
    OPT_STR = 4,   // any text
    OPT_FLAG = 5   // only the empty text
};

// How Boolean options are written on a command line.
enum OptionBoolStyle {
    OPT_BOOL_NO_PREFIX = 0,  // -name, -no_name
    OPT_BOOL_PLUS_MINUS = 1, // +name, -name
    OPT_BOOL_VALUE = 2       // -name=true, -name=false (any letter case)
};

enum OptionPrintOrder {
    OPT_ORDER_ADDED = 0,
    OPT_ORDER_NAME = 1,
    OPT_ORDER_TYPE_ADDED = 2,
    OPT_ORDER_TYPE_NAME = 3,
    OPT_ORDER_GROUP = 4 // by help group, with a header per group
};

enum OptionPrintStyle {
    OPT_PRINT_TAB = 0,     // head, a blank, a tab, the help unwrapped
    OPT_PRINT_ALIGNED = 1, // help wrapped in a column right of the widest head
    OPT_PRINT_INDENTED = 2 // help wrapped on the following lines, indented by 10
};

class Option {
public:
    Option(const std::string& name, OptionType type, const std::string& help, int group, int order);
    Option(const Option& other);
    Option& operator=(const Option& other);
    ~Option();
    void copy_from(const Option& other);

    std::string name;
    OptionType type;
    std::string help;
    int group; // help group in force at registration, 0 before any
    bool set;
    int order; // registration sequence number, from 1
    int level; // priority level of the value in force; 0 while unset
    // By type: a bool, an int, a float or an owned copy of the text; all
    // zero while unset and for flags.
    union {
        bool b;
        int i;
        float f;
        char* s;
        std::uint64_t raw;
    } value;

private:
    void release();
};

class OptionParser {
public:
    // Its text: the message, ": ", the option, ", value: ", the value and,
    // when there is one, ", command-line: " and the command line.
    class error : public Exception {
    public:
        error(const std::string& msg, const std::string& option, const std::string& value,
              const std::string& cmdline);
        const std::string& option() const { return option_; }
        const std::string& value() const { return value_; }
        const std::string& cmdline() const { return cmdline_; }

    private:
        std::string option_;
        std::string value_;
        std::string cmdline_;
    };

    explicit OptionParser(OptionBoolStyle style);
    OptionParser(const OptionParser&) = delete;
    OptionParser& operator=(const OptionParser&) = delete;

    // False, changing nothing, when the key is registered already.
    bool add_option(const std::string& key, const std::string& name, OptionType type,
                    const std::string& help);
    bool add_option(const std::string& name, OptionType type, const std::string& help);
    // Makes the named group current, creating it (numbered from 1) when new.
    void set_cur_help_group(const std::string& name);
    bool del_option(const std::string& key);
    bool has_option(const std::string& key, OptionType* type = nullptr) const;
    Option* get_option(const std::string& key);
    bool set_option_help(const std::string& key, const std::string& help);
    // The empty text for an unknown key.
    const std::string& get_option_help(const std::string& key) const;

    // True, writing the value, when the key has a value.
    bool get_bool_option(const std::string& key, bool* out) const;
    bool get_int_option(const std::string& key, int* out) const;
    bool get_float_option(const std::string& key, float* out) const;
    bool get_str_option(const std::string& key, std::string* out) const;
    bool get_flag_option(const std::string& key) const;

    // Sets an option from text at a priority level: the value is stored when
    // the option has none yet or the level is not above the held one, and
    // dropped silently otherwise; text that does not fit the type is an
    // error either way ("unknown option", "bad value for option").
    void parse_option(const std::string& key, const std::string& value, int level);
    // Splits one command-line argument into name, value and "no_" prefix.
    void split_option(const std::string& arg, std::string* name, std::string* value,
                      std::string* prefix) const;
    // Sets options from argv[1..argc-1]; other arguments go to rest. There
    // is no end-of-options marker.
    void parse_args(int argc, const char* const* argv, std::vector<std::string>& rest, int level);
    void print_help(std::ostream& out, const std::string& header, OptionPrintOrder order,
                    OptionPrintStyle style) const;
    // Adds the key of every option that has a value.
    void get_options_set(hsh::HashSet<std::string>& out) const;

private:
    const Option* find(const std::string& key) const;
    Option* find_by_name(const std::string& name);
    std::string head(const Option& option) const;

    hsh::HashMap<std::string, Option> options;
    OptionBoolStyle bool_style;
    int num_options;
    hsh::HashMap<std::string, int> groups;
    hsh::HashMap<int, std::string> group_names;
    int num_groups;
    int cur_group;
};

} // namespace zent

#endif

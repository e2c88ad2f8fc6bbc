#ifndef EXPRESSION_API_OPTIONS_H
#define EXPRESSION_API_OPTIONS_H

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace brannoc {

// The value of one option. Each option keeps its value in its own heap cell;
// the checker's option registry replaces these cells directly.
using OptionValue = std::variant<bool, int, unsigned int, float, std::string>;

// The expression API's process-wide set of typed options (settings of the
// abstraction engines, the library start-up and the expression builder).
class Options {
public:
    enum opt_type { BOOLEAN = 1, INTEGER = 2, FLOAT = 3, UNSIGNED = 4, STRING = 5 };
    using ValueMap = std::map<std::string, std::unique_ptr<OptionValue>>;

    static Options& get_instance();
    static void release_options();

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    virtual ~Options();

    // Registering a name again replaces its type and value.
    void add_option(const std::string& name, unsigned int value);
    void add_option(const std::string& name, const std::string& value);
    void add_option(const std::string& name, const char* value);
    void add_option(const std::string& name, float value);
    void add_option(const std::string& name, bool value);
    void add_option(const std::string& name, int value);

    bool has_option(const std::string& name) const;
    bool is_option_bool(const std::string& name) const;
    bool is_option_int(const std::string& name) const;
    bool is_option_float(const std::string& name) const;
    bool is_option_unsigned(const std::string& name) const;
    bool is_option_string(const std::string& name) const;
    bool is_option_enum(const std::string& name) const;

    bool get_bool_option(const std::string& name) const;
    int get_int_option(const std::string& name) const;
    unsigned int get_unsigned_option(const std::string& name) const;
    float get_float_option(const std::string& name) const;
    const std::string& get_string_option(const std::string& name) const;

    template <typename T> T& get_option(const std::string& name) {
        T* stored = std::get_if<T>(&value(name));
        if (stored == nullptr) {
            wrong_type(name);
        }
        return *stored;
    }
    template <typename T> const T& get_option(const std::string& name) const {
        const T* stored = std::get_if<T>(&value(name));
        if (stored == nullptr) {
            wrong_type(name);
        }
        return *stored;
    }

    // The value cell of a registered name.
    OptionValue& value(const std::string& name);
    const OptionValue& value(const std::string& name) const;

    // Replaces the value cell of a registered name; its type stays as registered.
    void update_option(const std::string& name, OptionValue new_value);

    ValueMap::const_iterator begin() const { return values_.begin(); }
    ValueMap::const_iterator end() const { return values_.end(); }

private:
    Options();
    void initialize();
    void register_option(const std::string& name, opt_type type, OptionValue value);
    bool has_type(const std::string& name, opt_type type) const;
    // Reading a value as a type it does not hold is a broken invariant.
    [[noreturn]] static void wrong_type(const std::string& name);

    static Options* instance;

    ValueMap values_;
    std::map<std::string, opt_type> types_;
};

} // namespace brannoc

#endif

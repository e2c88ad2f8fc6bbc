// The bridge between option text and the configuration record.
//
// Values arrive as text with a priority level (0 through the API, 2 from
// configuration text, 3 from the built-in defaults; a smaller level wins,
// and between equal levels the later value). Configuration text is kept as
// named sections of entries and applied when a record is updated, so a bad
// key or value in the text is reported then. update_config copies every set
// option into a record, refusing values outside an option's range; dump
// writes a record back, option by option, through an entry printer.
#ifndef ZENTROV_UTILS_CONFIGURATIONSETTER_H
#define ZENTROV_UTILS_CONFIGURATIONSETTER_H

#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/optparse.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

// The built-in default configuration text, in pieces, null-terminated.
extern const char* const zent_default_config[];

class ConfigurationSetter {
public:
    struct OptEntry {
        std::string name;  // the option key, trimmed
        std::string value; // trimmed
        int level;
    };

    // Receives a record's settings one at a time.
    class ConfigEntryPrinter {
    public:
        virtual ~ConfigEntryPrinter() = default;
        virtual void print(std::ostream& out, const std::string& key, bool value) const = 0;
        virtual void print(std::ostream& out, const std::string& key, int value) const = 0;
        virtual void print(std::ostream& out, const std::string& key, unsigned int value) const = 0;
        virtual void print(std::ostream& out, const std::string& key, double value) const = 0;
        virtual void print(std::ostream& out, const std::string& key,
                           const std::string& value) const = 0;
    };

    ConfigurationSetter();
    virtual ~ConfigurationSetter() = default;
    ConfigurationSetter(const ConfigurationSetter&) = delete;
    ConfigurationSetter& operator=(const ConfigurationSetter&) = delete;

    // Registers every option in its help group; a second call adds nothing.
    void initialize_options();
    // Errors: "unknown option", "bad value for option".
    void set_option(const std::string& name, const std::string& value, int level);
    void set_active_config(const std::string& name);

    // Reads configuration text into the named sections without checking
    // keys or values; stops quietly where the stream fails. Malformed
    // section headers raise "bad format of configuration file".
    void load(std::istream& in, int level);
    void load_default();

    // Applies the default section, then the active section if it exists.
    void parse_active_config();
    // Applies the sections, then copies every set option into the record.
    // A value out of range raises "invalid value for option <key>"; the
    // options copied before it stay copied.
    void update_config(Configuration& config);

    // Every option's value in the record, in the dump order; works without
    // registered options.
    void dump(const Configuration& config, std::ostream& out,
              const ConfigEntryPrinter& printer) const;
    // The record as configuration text, under a section header when the
    // name is not empty. Leaves the stream's boolalpha flag set.
    void dump(const Configuration& config, std::ostream& out, const std::string& section) const;

    const OptionParser& parser() const { return parser_; }

private:
    std::vector<OptEntry>& section(const std::string& name);
    void apply(const std::vector<OptEntry>& entries);

    OptionParser parser_;
    hsh::HashMap<std::string, std::vector<OptEntry>> configs_;
    std::string active_;
};

// Writes entries as configuration text: key, " = ", value, line feed.
class ConfigFileEntryPrinter : public ConfigurationSetter::ConfigEntryPrinter {
public:
    void print(std::ostream& out, const std::string& key, bool value) const override;
    void print(std::ostream& out, const std::string& key, int value) const override;
    void print(std::ostream& out, const std::string& key, unsigned int value) const override;
    void print(std::ostream& out, const std::string& key, double value) const override;
    void print(std::ostream& out, const std::string& key, const std::string& value) const override;
};

} // namespace zent

#endif

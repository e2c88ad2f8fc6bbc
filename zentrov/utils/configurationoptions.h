// The solver's option table: every option's key, type, help group and help
// text, the record field it sets, the values it accepts, and the orders in
// which the setter updates and dumps them. Private to the configuration
// setter.
#ifndef ZENTROV_UTILS_CONFIGURATIONOPTIONS_H
#define ZENTROV_UTILS_CONFIGURATIONOPTIONS_H

#include "zentrov/utils/configuration.h"
#include "zentrov/utils/optparse.h"

#include <cstddef>
#include <string>

namespace zent {
namespace configoptions {

// How the record holds an option's value.
enum class FieldKind {
    Bool,
    Int,
    Unsigned, // an INT option in an unsigned field
    Double,   // a FLOAT option, widened
    Text,
    Sections // a comma-separated list of logging sections
};

// The values update_config stores; anything else is refused.
struct Accepted {
    enum Kind { Any, Between, NotZero, AtLeast } kind;
    int low;
    int high;
};

struct OptionDef {
    const char* key;
    OptionType type;
    int group; // index into group_titles
    FieldKind kind;
    void* (*field)(Configuration&);
    Accepted accepted;
    const char* help; // null: an inner engine's copy of a "dpll." option
};

extern const char* const group_titles[6];
extern const OptionDef options[];
extern const std::size_t num_options;
// Keys in the order update_config reads them, and in the order dump writes them.
extern const char* const update_order[];
extern const char* const dump_order[];

const OptionDef* find(const std::string& key);
// The help text, generated for the inner engines' options.
std::string help_text(const OptionDef& def);
bool accepts(const Accepted& accepted, double value);

} // namespace configoptions
} // namespace zent

#endif

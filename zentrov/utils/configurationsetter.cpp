/*
 * Moves option values from text into the configuration record and back. Entries collected in named
 * sections go through set_option to the parser, which settles competing values by level, and
 * update_config then copies the values that are set into the record. The option table drives both
 * directions, giving each key its field, kind and place in the order. Options have to be
 * registered by initialize_options before values are set, while dump reads only the record.
 */
#include "zentrov/utils/configurationsetter.h"

#include "zentrov/utils/configurationoptions.h"
#include "zentrov/utils/tokenizer.h"

#include <sstream>

namespace zent {

namespace co = configoptions;

namespace {

// The value in the stream's default format; a float is written as its
// double widening, with at most 6 significant digits.
template <class T> [[noreturn]] void raise_invalid_value(const std::string& key, T value) {
    std::ostringstream text;
    text << value;
    throw OptionParser::error("invalid value for option " + key, key, text.str(), "");
}

// Split at every comma, names neither trimmed nor dropped; "ALL" alone
// means every section, which the record holds as the empty list.
std::vector<std::string> split_sections(const std::string& text) {
    std::vector<std::string> names;
    str::Tokenizer::TokenizerImpl<str::Tokenizer::IsDelim> t(text, str::Tokenizer::IsDelim(","));
    for (auto it = t.begin(); it != t.end(); ++it)
        names.push_back(*it);
    // Only a lone name is special: "ALL,a" gives two names and is stored as written.
    if (names.size() == 1 && names[0] == "ALL")
        names.clear();
    return names;
}

// Reverses split_sections for a list with names, so "a" and "b" give "a,b". An empty list would
// give empty text and lose its meaning, so dump handles that case before calling.
std::string join_sections(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            text += ",";
        text += names[i];
    }
    return text;
}

} // namespace

ConfigurationSetter::ConfigurationSetter() : parser_(OPT_BOOL_VALUE) {}

void ConfigurationSetter::initialize_options() {
    // No group has the index -1, so the first option sets a title. After that a title is set only
    // when the group changes.
    int group = -1;
    for (std::size_t i = 0; i < co::num_options; ++i) {
        const co::OptionDef& def = co::options[i];
        if (def.group != group) {
            group = def.group;
            parser_.set_cur_help_group(co::group_titles[group]);
        }
        parser_.add_option(def.key, def.type, co::help_text(def));
    }
}

void ConfigurationSetter::set_option(const std::string& name, const std::string& value, int level) {
    parser_.parse_option(name, value, level);
}

void ConfigurationSetter::set_active_config(const std::string& name) {
    active_ = name;
}

std::vector<ConfigurationSetter::OptEntry>& ConfigurationSetter::section(const std::string& name) {
    return configs_[name];
}

void ConfigurationSetter::apply(const std::vector<OptEntry>& entries) {
    for (const OptEntry& entry : entries)
        set_option(entry.name, entry.value, entry.level);
}

// Order matters between entries of equal level: with "a = 1" in the default section and "a = 2" in
// the active one, both at level 2, a ends as 2. A value set at level 0 beats both. The sections
// keep their entries, so each update applies them again.
void ConfigurationSetter::parse_active_config() {
    apply(section(""));
    if (!active_.empty()) {
        auto it = configs_.find(active_);
        if (it != configs_.end())
            apply(it->second);
    }
}

void ConfigurationSetter::update_config(Configuration& config) {
    parse_active_config();
    for (const char* const* next = co::update_order; *next != nullptr; ++next) {
        // The result of find is used unchecked, so each key in update_order needs a row in the
        // option table.
        const co::OptionDef& def = *co::find(*next);
        void* field = def.field(config);
        // The field's address is untyped, so the kind in the table must match the field's real
        // type. An option with no value takes the continue in its case, which leaves the field as
        // it was and also skips the dependent settings below.
        switch (def.kind) {
        case co::FieldKind::Bool: {
            bool value;
            if (!parser_.get_bool_option(def.key, &value))
                continue;
            *static_cast<bool*>(field) = value;
            break;
        }
        case co::FieldKind::Int:
        case co::FieldKind::Unsigned: {
            int value;
            if (!parser_.get_int_option(def.key, &value))
                continue;
            // Checked while still signed: a range that starts at 0 refuses -1 here, whereas the
            // cast below would turn it into a huge unsigned number.
            if (!co::accepts(def.accepted, value))
                raise_invalid_value(def.key, value);
            if (def.kind == co::FieldKind::Int)
                *static_cast<int*>(field) = value;
            else
                *static_cast<unsigned*>(field) = static_cast<unsigned>(value);
            break;
        }
        case co::FieldKind::Double: {
            // The parser yields a float, so 0.1 lands in the double field as about 0.10000000149.
            float value;
            if (!parser_.get_float_option(def.key, &value))
                continue;
            if (!co::accepts(def.accepted, value))
                raise_invalid_value(def.key, value);
            *static_cast<double*>(field) = value;
            break;
        }
        case co::FieldKind::Text: {
            std::string value;
            if (!parser_.get_str_option(def.key, &value))
                continue;
            *static_cast<std::string*>(field) = value;
            break;
        }
        case co::FieldKind::Sections: {
            std::string value;
            if (!parser_.get_str_option(def.key, &value))
                continue;
            *static_cast<std::vector<std::string>*>(field) = split_sections(value);
            break;
        }
        }

        // Options that set others; an option read later can undo them.
        const std::string key = def.key;
        // The conditions read the record after the store above. Setting interpolation to false
        // does not restore proof_generation or toplevel_propagation.
        if (key == "interpolation" && config.interpolation) {
            config.proof_generation = true;
            config.preprocessor.toplevel_propagation = false;
        } else if (key == "unsat_core_generation" && config.unsat_core_generation != 0) {
            config.preprocessor.toplevel_propagation = false;
            if (config.unsat_core_generation == 1)
                config.proof_generation = true;
            else if (config.unsat_core_generation == 2)
                config.dpll.store_tlemmas = true;
        } else if (key == "theory.arr.enable_nonlinear_strat" &&
                   config.theory.arr.enable_nonlinear_strat) {
            config.theory.arr.enable_nonlinear = true;
        }
    }
}

void ConfigurationSetter::dump(const Configuration& config, std::ostream& out,
                               const ConfigEntryPrinter& printer) const {
    // The accessors hand out mutable addresses; nothing is written here.
    Configuration& record = const_cast<Configuration&>(config);
    for (const char* const* next = co::dump_order; *next != nullptr; ++next) {
        const co::OptionDef& def = *co::find(*next);
        const void* field = def.field(record);
        // The cast picks the print overload, so a printer sees the field's own type, except that a
        // section list arrives as a bool when empty and as text otherwise.
        switch (def.kind) {
        case co::FieldKind::Bool:
            printer.print(out, def.key, *static_cast<const bool*>(field));
            break;
        case co::FieldKind::Int:
            printer.print(out, def.key, *static_cast<const int*>(field));
            break;
        case co::FieldKind::Unsigned:
            printer.print(out, def.key, *static_cast<const unsigned*>(field));
            break;
        case co::FieldKind::Double:
            printer.print(out, def.key, *static_cast<const double*>(field));
            break;
        case co::FieldKind::Text:
            printer.print(out, def.key, *static_cast<const std::string*>(field));
            break;
        case co::FieldKind::Sections: {
            const auto& names = *static_cast<const std::vector<std::string>*>(field);
            if (names.empty())
                printer.print(out, def.key, true); // every section
            else
                printer.print(out, def.key, join_sections(names));
            break;
        }
        }
    }
}

} // namespace zent

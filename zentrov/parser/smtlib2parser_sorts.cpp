// The sorts of the SMT-LIB 2 script reader: predefined, declared, defined,
// indexed, arrays and function sorts.
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/terms/scriptnames.h"

namespace zent {

namespace {

// Recognises the names that placeholder_sort gives its sorts, "1", "2" and so on; an empty name
// does not count. drop_new_simple_sorts uses this test to spare them.
bool is_decimal_name(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// Rewrites body bottom-up with an explicit stack, so a deeply nested sort does not deepen the call
// stack. Every finished sort is kept in images, so a shared part is built once. With the body
// (Pair 1 2) and a map of 1 to Int and 2 to Bool, the result is (Pair Int Bool).
const DataType* SmtLib2AbstractParser::ParametricDataType::instantiate(const SortMap& map) const {
    // Seeding with the map means that a mapped sort is never opened, and that a replacement is not
    // itself rewritten.
    SortMap images(map);
    std::vector<const DataType*> stack(1, body);
    std::vector<const DataType*> components;
    while (!stack.empty()) {
        const DataType* s = stack.back();
        if (images.find(s) != images.end()) {
            stack.pop_back();
            continue;
        }
        if (s->is_simple()) {
            // A simple sort outside the map, such as the constructor's own name, stands for
            // itself.
            images[s] = s;
            stack.pop_back();
            continue;
        }
        // A function sort's first component is the application marker.
        bool function = mgr->is_function_type(s, nullptr, nullptr);
        std::uint64_t n = s->get_num_components();
        bool ready = true;
        for (std::uint64_t i = function ? 1 : 0; i < n; ++i) {
            if (images.find(s->get_component(i)) == images.end()) {
                stack.push_back(s->get_component(i));
                ready = false;
            }
        }
        if (!ready) {
            // s stays below the components just pushed and is examined again once they have
            // images.
            continue;
        }
        stack.pop_back();
        components.clear();
        for (std::uint64_t i = function ? 1 : 0; i < n; ++i) {
            components.push_back(images.find(s->get_component(i))->second);
        }
        const DataType* image;
        if (function) {
            // The result sort comes last, after the argument sorts.
            const DataType* result = components.back();
            components.pop_back();
            image = mgr->get_function_type(components, result);
        } else {
            image = mgr->get_compound_type(components);
        }
        images[s] = image;
    }
    return images.find(body)->second;
}

// Parameter positions count from 1. The stream is shared between calls, so its old text has to be
// dropped first.
const DataType* SmtLib2Parser::placeholder_sort(std::size_t i, bool lookup_only) {
    name_stream.str("");
    name_stream << i;
    return mgr->get_simple_type(name_stream.str(), lookup_only);
}

// Predefined sorts win over defined ones, and those over declared ones. An arity of 0 marks a
// definition without parameters, whose body is used as it stands.
const DataType* SmtLib2Parser::make_sort(const std::string& name) {
    auto predefined = sorts.find(name);
    if (predefined != sorts.end()) {
        return predefined->second;
    }
    auto constructor = parametric_sorts.find(name);
    if (constructor != parametric_sorts.end()) {
        if (constructor->second.arity != 0) {
            raise(ParserInterface::error("wrong number of parameters for sort " + name));
        }
        return constructor->second.body;
    }
    // Lookup only: an unknown name must end in the error below and not create a sort.
    const DataType* simple = mgr->get_simple_type(script_symbol_name(name), true);
    if (!simple) {
        raise(ParserInterface::error("unknown sort: " + name));
    }
    return simple;
}

const DataType* SmtLib2Parser::make_sort(const std::string& name,
                                         const std::vector<unsigned>& indices) {
    // Widths of at least 1, formats with both widths at least 2.
    if (name == "BitVec" && indices.size() == 1 && indices[0] >= 1) {
        return mgr->get_bv_type(indices[0]);
    }
    if (name == "FloatingPoint" && indices.size() == 2 && indices[0] >= 2 && indices[1] >= 2) {
        // The script's second width counts the hidden bit and the term manager's does not: (_
        // FloatingPoint 5 11) asks for the format (5, 10).
        return mgr->get_fp_type(indices[0], indices[1] - 1);
    }
    std::ostringstream message;
    message << "Unknown indexed sort " << name;
    for (unsigned i : indices) {
        message << " " << i;
    }
    raise(ParserInterface::error(message.str()));
}

const DataType* SmtLib2Parser::make_parametric_sort(const std::string& name,
                                                    const std::vector<const DataType*>& args) {
    if (args.empty()) {
        raise(ParserInterface::error("parse error"));
    }
    // Array is tested before the table, so a script's own constructor of that name is not
    // consulted here.
    if (name == "Array") {
        if (args.size() != 2) {
            raise(ParserInterface::error("wrong number of parameters for sort Array"));
        }
        return mgr->get_array_type(args[0], args[1]);
    }
    auto constructor = parametric_sorts.find(name);
    if (constructor == parametric_sorts.end()) {
        raise(ParserInterface::error("sort " + name + " is not parametric"));
    }
    if (constructor->second.arity != args.size()) {
        raise(ParserInterface::error("wrong number of parameters for sort " + name));
    }
    // Binds placeholder i + 1 to argument i; the stored body mentions parameters only through
    // these placeholders.
    SortMap map;
    for (std::size_t i = 0; i < args.size(); ++i) {
        map[placeholder_sort(i + 1, false)] = args[i];
    }
    return constructor->second.instantiate(map);
}

const DataType* SmtLib2Parser::make_function_sort(const std::vector<const DataType*>& list) {
    if (list.empty()) {
        raise(ParserInterface::error("parse error"));
    }
    // A list of one sort has no arguments and denotes that sort; otherwise the last entry is the
    // result sort.
    if (list.size() == 1) {
        return list[0];
    }
    std::vector<const DataType*> args(list.begin(), list.end() - 1);
    return mgr->get_function_type(args, list.back());
}

void SmtLib2Parser::declare_sort(const std::string& name, std::size_t arity) {
    if (arity == 0) {
        const std::string key = script_symbol_name(name);
        // Has to be asked before the next line creates the sort; new_simple_sorts may list only
        // sorts that did not exist before.
        bool known = mgr->get_simple_type(key, true) != nullptr;
        const DataType* sort = mgr->get_simple_type(key, false);
        if (!known) {
            new_simple_sorts.push_back(sort);
        }
        return;
    }
    // The constructor's name is the first component, which keeps two constructors of equal arity
    // apart. (declare-sort Pair 2) stores (Pair 1 2).
    std::vector<const DataType*> components(1,
                                            mgr->get_simple_type(script_symbol_name(name), false));
    for (std::size_t i = 1; i <= arity; ++i) {
        components.push_back(placeholder_sort(i, false));
    }
    parametric_sorts[name] = ParametricDataType(mgr, mgr->get_compound_type(components), arity);
}

void SmtLib2Parser::define_sort(const std::string& name, const std::vector<const DataType*>& params,
                                const DataType* body) {
    mgr->get_simple_type(script_symbol_name(name), false);
    if (params.empty()) {
        parametric_sorts[name] = ParametricDataType(mgr, body, 0);
        return;
    }
    SortMap map;
    for (std::size_t i = 0; i < params.size(); ++i) {
        map[params[i]] = placeholder_sort(i + 1, false);
    }
    // Replaces the parameters by placeholders, so the stored shape no longer depends on the
    // parameter sorts. This must happen before those sorts are dropped. For a parameter X and the
    // body (Array X X), the shape is (Array 1 1).
    const DataType* shape = ParametricDataType(mgr, body, params.size()).instantiate(map);
    parametric_sorts[name] = ParametricDataType(mgr, shape, params.size());
    // Only the sorts that this command's parameters created are dropped; a
    // parameter named like an existing sort leaves that sort alone.
    drop_new_simple_sorts();
}

void SmtLib2Parser::drop_new_simple_sorts() {
    // Placeholder sorts stay: every constructor shares them.
    for (const DataType* created : new_simple_sorts) {
        if (!is_decimal_name(created->get_name())) {
            mgr->free_type(created);
        }
    }
    // The list must not keep pointers to freed sorts, or the next call would free them again.
    new_simple_sorts.clear();
}

} // namespace zent

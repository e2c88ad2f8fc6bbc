/*
 * Declares a class of static members only, so all users share one copy: the const strings are
 * fixed names, the other members are settings that can be changed at run time.
 */
#ifndef TARNWICK_UTILS_CONSTANT_H
#define TARNWICK_UTILS_CONSTANT_H

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vostrel {

// Named constants of the checker framework.
class Constant {
public:
    // These strings are constructed at start-up, so the initializer of a static object in another
    // source file must not count on them.
    static const std::string assertion_function;
    static const std::string assume_function;
    static const std::string exit_function;
    static const std::string return_variable;
    static const std::string havoc_prefix;
    // Separates a variable's name from its SSA index.
    static const std::string ssa_index_sep;
    static const std::string interaction_prefix;
    static const std::string sensitive_function;
    static const std::string nondet_prefix;
    static const std::string main_function;
    static std::unordered_map<std::string, std::uint32_t> port_value;
    static bool map_port_to_int;
    static std::int32_t word_size;
    static bool add_local_pred_global;
    static bool bip_system;
};

} // namespace vostrel

#endif

/*
 * Defines the checker's shared names and settings. The strings are fixed, while the port map, the
 * word size and the flags are process-wide state that starts with the values given here and can be
 * changed during a run.
 */
#include "src/utils/constant.h"

namespace vostrel {

const std::string Constant::assertion_function = "assert";
const std::string Constant::assume_function = "assume";
const std::string Constant::exit_function = "exit";
const std::string Constant::return_variable = "__RET__";
const std::string Constant::havoc_prefix = "__HAVOC__";
const std::string Constant::ssa_index_sep = "__#AT#__";
const std::string Constant::interaction_prefix = "Interaction";
const std::string Constant::sensitive_function = "sensitive";
const std::string Constant::nondet_prefix = "__NONDET";
const std::string Constant::main_function = "main";
std::unordered_map<std::string, std::uint32_t> Constant::port_value;
bool Constant::map_port_to_int = true;
std::int32_t Constant::word_size = 32;
bool Constant::add_local_pred_global = false;
bool Constant::bip_system = false;

} // namespace vostrel

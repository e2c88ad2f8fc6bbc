#ifndef CORE_SIMULATE_SIMULATE_PROMPT_H
#define CORE_SIMULATE_SIMULATE_PROMPT_H

// The prompts of the interactive choice of a state, shared by the BDD and the SAT simulation.
// They read the stream manager's input stream. A read cut short by an interrupt sets the flag
// given (when any) and ends the prompt; the end of input ends it as well.

#include "core/utils/handles.h"

#include <csignal>
#include <string>

// With highest below 1 waits for Return; otherwise asks for a number from 0 to highest. Prints
// the chosen number and returns it; 0 at the end of input, -1 when interrupted.
int Simulate_prompt_choice(StreamMgr_ptr streams, int highest,
                           const volatile sig_atomic_t* interrupted);

// Prints "> " and reads one line of any length into line (without its newline); false at the
// end of input or when interrupted.
bool Simulate_prompt_line(StreamMgr_ptr streams, std::string& line,
                          const volatile sig_atomic_t* interrupted);

#endif

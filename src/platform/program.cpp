#include "platform/program.hpp"

void Halt(int code) { throw ProgramHalt{code}; }

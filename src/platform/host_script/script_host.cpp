// Placeholder.
#include "platform/host_script/script_host.hpp"

// Ignores both arguments and returns a default result, with ExitStatus 1.
ScriptResult RunScript(const std::string&, const ScriptOptions&) { return {}; }

// Shared test helpers.
#include "support/support.hpp"

// A log that reaches up to the machine: the layer check must refuse it.
#include "machine/config.h"

#include "n64_bus.h"

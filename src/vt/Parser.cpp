#include "vt/Parser.h"

#include "cadsim/drawing.h"

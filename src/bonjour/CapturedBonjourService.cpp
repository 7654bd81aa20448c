#include "bonjour/CapturedBonjourService.h"

// A plain value type; everything lives in the header.

#include "platform/runtime/Twips.h"

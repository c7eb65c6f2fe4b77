#include "BookLocator.h"

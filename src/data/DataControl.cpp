#include "DataControl.h"

#include "Criteria.h"

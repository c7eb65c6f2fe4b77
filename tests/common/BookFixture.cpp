#include "BookFixture.h"

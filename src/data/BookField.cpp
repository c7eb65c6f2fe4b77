#include "BookField.h"

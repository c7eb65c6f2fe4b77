#include "ScriptedCommonDialog.h"

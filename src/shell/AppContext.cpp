#include "AppContext.h"
